// The Theora player over arbitrary bytes: the page scan and the three
// headers, the first frame decoded on load, then two targets playing one
// video (shown and skipped frames), a restart, a play past the end, a
// released target and a header read again under a playing target. Every
// page's checksum is set anew before the input is played, so that mutations
// reach the headers and frame packets instead of ending at the page checksum.
#include "OggPages.h"
#include "VideoFuzz.h"

#include "video/FVideoTarget.h"
#include "video/FVideoTheora.h"

namespace {

// Frames played per target: enough to cross pages, few enough that one input
// stays quick.
constexpr int32_t k_framesPlayed = 10;
// Larger pictures take long to convert without reaching other code.
constexpr int64_t k_maximumPlayedArea = 256 * 256;

void show(FVideoTheora& player, FVideoTarget& target, int32_t frame, bool noOutput = false)
{
    target.setCurrentFrame(player.seekFrame(target, frame, noOutput));
}

void play(FVideoTheora& player, FVideoStreamHost& host)
{
    if (int64_t{host.width()} * host.height() > k_maximumPlayedArea) return;
    FVideoTarget first;
    FVideoTarget second;
    for (int32_t n = 0; n < k_framesPlayed; ++n) {
        show(player, first, n, n % 3 == 1);
        if (n % 2 == 0) show(player, second, n / 2);
    }
    // Past the end of a short clip, then from the start again.
    for (int32_t n = k_framesPlayed; n < k_framesPlayed + 2; ++n)
        show(player, first, n);
    show(player, first, 0);
    show(player, first, 1);
    player.releaseTarget(second);
    show(player, second, 3);
    // A header read again from where the stream was left, the targets
    // keeping their decoders.
    player.readHeader();
    show(player, first, 2);
    show(player, second, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes;
    if (!takeVideoFuzzInput(data, size, bytes)) return 0;
    setOggPageChecksums(bytes);
    playVideoFuzzInput<FVideoTheora>(bytes, true, play);
    return 0;
}
