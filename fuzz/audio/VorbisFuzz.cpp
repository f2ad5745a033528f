// The Vorbis header path (page scan, the three headers over any number of
// pages, the loop comments) and the decode that follows it. Page checksums
// are set anew first, so that mutations reach the headers and the audio
// packets.
#include "OggPages.h"
#include "SoundFuzz.h"

#include "audio/FAudioVorbisModule.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    setOggPageChecksums(bytes);
    return fuzzSoundLoader<FAudioVorbisModule>(bytes.data(), bytes.size());
}
