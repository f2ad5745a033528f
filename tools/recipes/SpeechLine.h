#pragma once

// What the speech recipes and the `speechline` helper program say to each
// other. The recipes start the helper once per line, with its words as
// arguments:
//
//     speechline VOICE WORDS_PER_MINUTE PITCH TEXT
//
// and read from its standard output a status and espeak-ng's sample rate
// (each a native-endian int32_t), then the line's 16-bit mono samples to the
// end of the stream.

#include <cstdint>

enum SpeechLineStatus : int32_t {
    k_speechSpoken = 0,
    k_speechNoEspeak = 1, // espeak-ng could not start (its data missing)
    k_speechNoVoice = 2,  // espeak-ng has no such voice
    k_speechNotSaid = 3,  // espeak-ng refused the text
};

// The helper's exit code when its arguments are wrong.
constexpr int k_speechLineUsage = 2;
