// What a sound may take of memory: a sound file kept in memory whole (a
// preloaded track) and a sound decoded whole are bounded; past its bound a
// sound is damaged content and fails with the "corrupted" report, before it
// takes what it claims.
#include "SampleTestSupport.h"
#include "engine/core/KernelTestSupport.h"

#include "audio/FAudioGWSampleModule.h"
#include "audio/FAudioVorbisModule.h"
#include "core/FLocalizedMessages.h"
#include "io/FContentBounds.h"
#include "io/FFileInStream.h"
#include "tools/audiowriters/GwSampleWriter.h"
#include "tools/audiowriters/VorbisWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace audiotest;

std::string corruptedReport(const std::string& technical)
{
    return utf8(FLocalizedMessages::text(msgFileCorrupted)) + "\n\n" + technical;
}

// Writes `bytes` at the start of a file of `size` bytes whose rest holds
// nothing on the disk; answers a stream over the file.
FRefT<FInStream> fileOf(const std::vector<uint8_t>& bytes, std::uintmax_t size)
{
    const std::filesystem::path path = std::filesystem::current_path() / "sound.bin";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::filesystem::resize_file(path, size);
    return FFileInStream::open(FString(path.string().c_str()));
}

// The first failure report of loading a sample from `source` with the flags
// of its screen-file entry; empty when it loads.
std::string sampleFailure(FAssetLoader& loader, FRefT<FInStream> source, uint8_t flags)
{
    RecordingErrorHandler handler;
    auto* sample = engineNew<FSample>(k_memObject);
    FRefT<FSample> handle(FAsset::handleFor(sample));
    sample->setEntryFlags(flags);
    sample->setLoader(&loader);
    sample->setSource(std::move(source));
    sample->complete();
    if (!sample->hasFailed()) return std::string();
    return handler.texts.empty() ? std::string("failed") : utf8(handler.texts.front());
}

// A track streams from a copy of its file in memory: a file that says it is
// larger than any sound file needs is refused before a byte of it is read;
// one at the bound is read and plays.
TEST(SoundBoundsTest, APreloadedTrackPastTheBoundOfSoundFilesIsRefusedBeforeItIsRead)
{
    ScratchFolder scratch;
    FAudioVorbisModule loader;
    const std::vector<uint8_t> track = writeVorbis(VorbisSpec{}, std::vector<int16_t>(44100 * 2, 0));
    const uint8_t music = FAsset::k_flagLoadOnUse | FAsset::k_flagKeepSource | FAsset::k_flagPreload;
    const auto bound = static_cast<std::uintmax_t>(FContentBounds::k_soundBytes);
    const std::string failure = sampleFailure(loader, fileOf(track, bound + 1), music);
    EXPECT_EQ(failure.rfind(corruptedReport("asset 0 read whole (33554433 bytes) <= 33554432"), 0), 0u)
        << failure;
    EXPECT_EQ(sampleFailure(loader, fileOf(track, bound), music), "");
}

// Silence packs hours into a few kilobytes of Vorbis packets: a sound
// decoded whole past ten minutes of 48 kHz stereo fails as soon as it passes
// them, not once it has decoded all it holds.
TEST(SoundBoundsTest, AVorbisSoundThatDecodesPastTheBoundFailsAsItPassesIt)
{
    FAudioVorbisModule loader;
    VorbisSpec spec;
    spec.rate = 48000;
    const std::vector<int16_t> second(48000 * 2, 0);
    spec.repeats = 3;
    EXPECT_EQ(sampleFailure(loader, bytesStream(writeVorbis(spec, second)), FAsset::k_flagLoadOnUse), "");
    spec.repeats = 700;
    const std::vector<uint8_t> bomb = writeVorbis(spec, second);
    EXPECT_LT(bomb.size(), 1u << 20);
    const std::string failure = sampleFailure(loader, bytesStream(bomb), FAsset::k_flagLoadOnUse);
    const std::string start = corruptedReport("Vorbis sound decoded whole (");
    EXPECT_EQ(failure.rfind(start, 0), 0u) << failure;
    EXPECT_NE(failure.find(" bytes) <= 115200000", start.size()), std::string::npos) << failure;
}

// A GWSample says how much it decodes to before a sample is decoded: past the
// bound it is refused at once, although its data is all there.
TEST(SoundBoundsTest, AGwSampleThatSaysItDecodesPastTheBoundIsRefusedAtOnce)
{
    ScratchFolder scratch;
    FAudioGWSampleModule loader;
    std::vector<uint8_t> file = writeGwSample(GwSampleSpec{}, std::vector<int16_t>(8, 0));
    const uint32_t pcmBytes = static_cast<uint32_t>(FContentBounds::k_decodedSoundBytes) + 2;
    for (int i = 0; i < 4; ++i)
        file[4 + static_cast<std::size_t>(i)] = static_cast<uint8_t>(pcmBytes >> (24 - 8 * i));
    // Mono: two samples a byte.
    const std::uintmax_t data = (pcmBytes / 2 + 1) / 2;
    const std::string failure = sampleFailure(loader, fileOf(file, 24 + data), FAsset::k_flagLoadOnUse);
    EXPECT_EQ(
        failure.rfind(corruptedReport("GWSample sound decoded whole (115200002 bytes) <= 115200000"), 0), 0u)
        << failure;
}

} // namespace
