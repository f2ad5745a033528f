// The Vorbis header path (page scan, the three headers over any number of
// pages, the loop comments) and the decode that follows it. Page checksums
// are set anew first, so that mutations reach the headers and the audio
// packets. The Linux system is installed, as in the game, so that the audio
// packets reach the codec library it loads.
#include "OggPages.h"
#include "SoundFuzz.h"

#include "audio/FAudioVorbisModule.h"
#include "platform/FOperatingSystemLinux.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FOperatingSystemLinux::install();
    std::vector<uint8_t> bytes(data, data + size);
    setOggPageChecksums(bytes);
    return fuzzSoundLoader<FAudioVorbisModule>(bytes.data(), bytes.size());
}
