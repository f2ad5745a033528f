// speechline: says one line with espeak-ng and writes its samples to standard
// output (see tools/recipes/SpeechLine.h).
//
// espeak-ng carries its voice state (the pitch flutter's phase, the wave
// generator's position) from one utterance to the next and has no call that
// resets it, so the same text said twice in one process gives different
// samples. A line said as the first utterance of a fresh process is always
// the same; this small program is that process, started without copying the
// large multithreaded program that asks for the line.
#include "tools/recipes/SpeechLine.h"

#include <espeak-ng/speak_lib.h>

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int collect(short* wav, int count, espeak_EVENT* events)
{
    auto* out = static_cast<std::vector<int16_t>*>(events->user_data);
    if (wav != nullptr && count > 0) out->insert(out->end(), wav, wav + count);
    return 0; // go on
}

bool writeAll(int fd, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool readNumber(const char* text, int& value)
{
    const char* end = text + std::strlen(text);
    const auto [rest, error] = std::from_chars(text, end, value);
    return error == std::errc() && rest == end;
}

} // namespace

int main(int argc, char** argv)
{
    int wordsPerMinute = 0;
    int pitch = 0;
    if (argc != 5 || !readNumber(argv[2], wordsPerMinute) || !readNumber(argv[3], pitch)) {
        std::fprintf(stderr, "usage: speechline VOICE WORDS_PER_MINUTE PITCH TEXT\n");
        return k_speechLineUsage;
    }
    const char* voice = argv[1];
    const std::string text = argv[4];
    std::vector<int16_t> samples;
    int32_t status = k_speechSpoken;
    int32_t rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
    if (rate <= 0) {
        status = k_speechNoEspeak;
    } else if (espeak_SetVoiceByName(voice) != EE_OK) {
        status = k_speechNoVoice;
    } else {
        espeak_SetSynthCallback(collect);
        espeak_SetParameter(espeakRATE, wordsPerMinute, 0);
        espeak_SetParameter(espeakPITCH, pitch, 0);
        espeak_SetParameter(espeakRANGE, 50, 0);
        espeak_SetParameter(espeakVOLUME, 100, 0);
        if (espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                         &samples) != EE_OK)
            status = k_speechNotSaid;
    }
    const bool written = writeAll(STDOUT_FILENO, &status, sizeof status) &&
                         writeAll(STDOUT_FILENO, &rate, sizeof rate) &&
                         writeAll(STDOUT_FILENO, samples.data(), samples.size() * sizeof(int16_t));
    // espeak_Terminate can wait for ever on espeak-ng's own worker thread after
    // synchronous output; nothing is left to free, so the process ends without it.
    std::fflush(stderr);
    ::_exit(written ? 0 : 1);
}
