// Spoken lines: the recipe's text said by espeak-ng, synthesised into memory
// (synchronous output, no sound device) and encoded like every other sound.
//
// Each line is the first utterance of a process of its own, the small
// `speechline` helper (see tools/recipes/SpeechLine.h for why), so the same
// recipe always gives the same samples and lines may be spoken on several
// threads at once. The helper is started with posix_spawn, which does not
// copy the calling program: a fork of a large program whose other threads
// keep writing their memory would stall them all on copied pages.
#include "tools/recipes/RecipeKinds.h"

#include "tools/recipes/RecipeSound.h"
#include "tools/recipes/SpeechLine.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace {

// The helper's path in the build tree, set by the build.
const char* const k_speechLinePath = ZIBBO_SPEECHLINE_PATH;

struct Line
{
    std::string text;
    std::string voice;
    int wordsPerMinute = 150;
    int pitch = 50;
};

std::runtime_error cannotSpeak(const std::string& what, int error)
{
    return std::runtime_error("cannot speak: " + what + ": " + std::strerror(error));
}

// Starts the helper with its standard output on a new pipe; answers its
// process and the pipe's reading end.
std::pair<pid_t, int> startHelper(const Line& line)
{
    // Close-on-exec: a helper that another thread starts meanwhile must not
    // hold this pipe's writing end open, or this reader would wait for it.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw cannotSpeak("pipe", errno);
    posix_spawn_file_actions_t actions;
    int error = posix_spawn_file_actions_init(&actions);
    if (error == 0) {
        // The copy on standard output is not closed on exec.
        error = posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        const std::string speed = std::to_string(line.wordsPerMinute);
        const std::string pitch = std::to_string(line.pitch);
        char* const argv[] = {const_cast<char*>(k_speechLinePath),  const_cast<char*>(line.voice.c_str()),
                              const_cast<char*>(speed.c_str()),     const_cast<char*>(pitch.c_str()),
                              const_cast<char*>(line.text.c_str()), nullptr};
        pid_t child = -1;
        if (error == 0) error = ::posix_spawn(&child, k_speechLinePath, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (error == 0) {
            ::close(fds[1]);
            return {child, fds[0]};
        }
    }
    ::close(fds[0]);
    ::close(fds[1]);
    throw cannotSpeak(k_speechLinePath, error);
}

RecipeSound speak(const Recipe& recipe, const Line& line)
{
    const auto [child, input] = startHelper(line);
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    int readError = 0;
    for (;;) {
        const ssize_t n = ::read(input, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) readError = errno;
        if (n <= 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(input);
    int wait = 0;
    while (::waitpid(child, &wait, 0) < 0 && errno == EINTR) {
    }
    if (readError != 0) throw cannotSpeak("reading from speechline", readError);
    if (!WIFEXITED(wait) || WEXITSTATUS(wait) != 0 || bytes.size() < 8)
        throw std::runtime_error("espeak-ng ended without speaking recipe " + recipe.name());
    int32_t status = -1;
    int32_t rate = 0;
    std::memcpy(&status, bytes.data(), 4);
    std::memcpy(&rate, bytes.data() + 4, 4);
    if (status == k_speechNoEspeak)
        throw std::runtime_error("espeak-ng cannot start (is espeak-ng-data installed?)");
    if (status == k_speechNoVoice) recipe.fail("voice", "espeak-ng has no voice '" + line.voice + "'");
    if (status != k_speechSpoken) recipe.fail("text", "espeak-ng could not say it");
    RecipeSound sound;
    sound.channels = 1;
    sound.rate = rate;
    sound.samples.resize((bytes.size() - 8) / sizeof(int16_t));
    std::memcpy(sound.samples.data(), bytes.data() + 8, sound.samples.size() * sizeof(int16_t));
    return sound;
}

RecipeAsset speech(const Recipe& recipe)
{
    Line line;
    line.text = recipe.text("text");
    if (line.text.empty()) recipe.fail("text", "nothing to say");
    line.voice = recipe.text("voice", "en");
    line.wordsPerMinute = recipe.integer("speed", 80, 450, 150);
    line.pitch = recipe.integer("pitch", 0, 99, 50);
    const RecipeSound sound = speak(recipe, line);
    if (sound.samples.empty()) recipe.fail("text", "espeak-ng said nothing");
    return encodeRecipeSound(recipe, sound);
}

} // namespace

const std::vector<RecipeKind>& speechRecipeKinds()
{
    static const std::vector<RecipeKind> kinds = {{"speech", recipeSoundExtension, speech}};
    return kinds;
}
