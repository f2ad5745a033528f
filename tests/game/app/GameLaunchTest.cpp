// The real game, started headless beside a kit with the tuning values: it
// launches the game module, which shows the intro screen. Without the intro's
// folder in the kit it ends with the report naming the missing file; with the
// start-up folders it runs the intro, the slides and the animation by itself
// and then builds the splash screen, which ends with the report naming the
// first of the splash screen's folders that this kit leaves out.

#include "engine/core/KernelTestSupport.h"
#include "support/GameProcess.h"
#include "support/ScreenFiles.h"
#include "tools/audiowriters/VorbisWriter.h"
#include "tools/contentwriters/ScreenFileWriter.h"
#include "tools/videowriters/GwVideoWriter.h"
#include "tools/zipwriter/ZipWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using gameprocess::readFile;

TEST(GameLaunchTest, AKitWithoutTheIntroFolderEndsTheGameWithTheMissingFileReport)
{
    ScratchFolder scratch;
    ZipWriter kit;
    kit.add("GWTarget", writeTarget("Launch"));
    kit.add("Scripts/params.lua", readFile(std::string(ZIBBO_CONTENT_DIR) + "/Scripts/params.lua"));
    kit.writeTo("Zibbo.zip");

    const pid_t pid = gameprocess::start(ZIBBO_GAME_BINARY, {}, "game-launch", "stderr.txt");
    ASSERT_GT(pid, 0);

    const int exitCode = gameprocess::waitForExit(pid, 20000);
    const std::string errors = readFile("stderr.txt");
    EXPECT_EQ(exitCode, 1) << errors;
    EXPECT_NE(errors.find("No file is named: 004/GWScreen"), std::string::npos) << errors;
}

// Writes a kit (by default Zibbo.zip) with the tuning values and the
// start-up folders (intro, slides, animation) into the current folder. A
// damaged kit has ten header bytes of the animation's music zeroed; the zip's
// own checksums stay right, so only the sound's decoder can tell.
void writeStartUpKit(const std::string& kitName = "Zibbo.zip", bool damagedMusic = false)
{
    ZipWriter kit;
    kit.add("GWTarget", writeTarget("Launch"));
    kit.add("Scripts/params.lua", readFile(std::string(ZIBBO_CONTENT_DIR) + "/Scripts/params.lua"));
    const std::filesystem::path files = std::filesystem::current_path() / "files";
    for (const char* folder : {"004", "010", "017"}) {
        ASSERT_TRUE(writeScreenFiles(std::string(SCREEN_MANIFESTS) + "/" + folder + ".lua", files));
    }
    // The clip and the music are real media: 20 frames at 20 fps and a
    // second of silence.
    GwVideoFile video = gwPictureVideo(20, 16, 12, 5);
    video.frameRate = 20;
    const std::vector<uint8_t> clip = writeGwVideo(video);
    std::vector<uint8_t> music = writeVorbis(VorbisSpec{}, std::vector<int16_t>(44100 * 2, 0));
    if (damagedMusic) std::fill(music.begin() + 20, music.begin() + 30, uint8_t{0});
    for (const auto& entry : std::filesystem::recursive_directory_iterator(files)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = std::filesystem::relative(entry.path(), files).generic_string();
        if (name == "017/006633_0.gwvideo")
            kit.add(name, std::string(clip.begin(), clip.end()));
        else if (name.starts_with("017/006632_0.")) // the music's placeholder, of any ending
            kit.add("017/006632_0.vorbis", std::string(music.begin(), music.end()));
        else
            kit.add(name, readFile(entry.path().string()));
    }
    kit.writeTo(kitName);
}

TEST(GameLaunchTest, TheStartUpChainRunsByItselfToTheSplashScreen)
{
    ScratchFolder scratch;
    ASSERT_NO_FATAL_FAILURE(writeStartUpKit());

    const auto begin = std::chrono::steady_clock::now();
    const pid_t pid = gameprocess::start(ZIBBO_GAME_BINARY, {}, "game-startup", "stderr.txt");
    ASSERT_GT(pid, 0);
    const int exitCode = gameprocess::waitForExit(pid, 60000);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin)
            .count();
    const std::string errors = readFile("stderr.txt");
    EXPECT_EQ(exitCode, 1) << errors;
    EXPECT_NE(errors.find("No file is named: 012/GWScreen"), std::string::npos) << errors;
    // The intro, the slides and the clip take 3350 + 3250 + 1000 ms.
    EXPECT_GE(ms, 7600);
}

// A second start while the game runs hands its command line to the running
// copy and ends with success; the running copy goes on. The bound tells a
// hand-over from a copy that hangs or runs the game itself; how fast a
// hand-over is depends on the machine (a sanitized build on two loaded cores
// takes seconds just to load), so it is not what this checks.
TEST(GameLaunchTest, ASecondStartHandsItsCommandLineOverAndEnds)
{
    ScratchFolder scratch;
    ASSERT_NO_FATAL_FAILURE(writeStartUpKit());
    std::filesystem::create_directories("home");
    // Under the leak checker the copy that drew its window would end with
    // the blocks SDL's video driver keeps until the process goes: they are
    // the library's, not the game's.
    std::ofstream("sdl-leaks.supp") << "leak:libSDL2\n";
    const std::vector<std::string> settings{"HOME=" + (scratch.path() / "home").string(),
                                            "XDG_DATA_HOME=", "XDG_RUNTIME_DIR=" + scratch.path().string(),
                                            "LSAN_OPTIONS=suppressions=" +
                                                (scratch.path() / "sdl-leaks.supp").string()};
    const pid_t first = gameprocess::start(ZIBBO_GAME_BINARY, {}, "game-handover", "first.txt", settings);
    ASSERT_GT(first, 0);
    // Once it listens, the first copy takes a second start's command line
    // (it handles SIGTERM from its first moments on, well before).
    ASSERT_TRUE(gameprocess::listensOnUnixSocket(first, 20000)) << readFile("first.txt");

    const pid_t second =
        gameprocess::start(ZIBBO_GAME_BINARY, {"/level:3"}, "game-handover", "second.txt", settings);
    ASSERT_GT(second, 0);
    const int secondExit = gameprocess::waitForExit(second, 20000);
    const std::string said = readFile("second.txt");
    EXPECT_EQ(secondExit, 0) << said;
    EXPECT_EQ(said, "The command line was handed over to the copy of the game that runs\n");

    // The first copy still runs, and ends when asked to.
    int status = 0;
    EXPECT_EQ(::waitpid(first, &status, WNOHANG), 0) << readFile("first.txt");
    ::kill(first, SIGTERM);
    EXPECT_EQ(gameprocess::waitForExit(first, 20000), 0) << readFile("first.txt");
}

// A running copy that holds the lock but takes no connection (its queue is
// full: stuck before it could accept) holds a second start no longer than
// the connect's bound, and a termination signal ends the wait at once;
// either way the second start says that the command line could not be
// handed over, and ends with the hand-over's failure.
TEST(GameLaunchTest, ASecondStartThatCannotConnectEndsAtTheBoundOrWhenSignalled)
{
    constexpr int k_handOverFailed = 2;
    const std::string failed =
        "Another copy of the game is running, but the command line could not be handed to it: ";
    const struct
    {
        int signal; // 0: none
        const char* why;
    } cases[] = {
        {0, "the running copy did not take the connection within 5 s"},
        {SIGTERM, "the game was asked to stop while it waited for the running copy"},
        {SIGINT, "the game was asked to stop while it waited for the running copy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal == 0 ? "no signal" : strsignal(c.signal));
        ScratchFolder scratch;
        const std::filesystem::path run = scratch.path() / "run";
        std::filesystem::create_directory(run);
        std::filesystem::permissions(run, std::filesystem::perms::owner_all);
        // The names the game takes from its instance (the helpers add the
        // test's process id to it).
        const std::string stem = (run / ("zibbo-stuck-" + std::to_string(::getpid()))).string();
        const int lock = ::open((stem + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(lock, 0);
        ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string socketPath = stem + ".socket";
        ASSERT_LT(socketPath.size(), sizeof address.sun_path);
        std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
        const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(listener, 0), 0);
        const int queued = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        ASSERT_EQ(::connect(queued, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

        const pid_t second = gameprocess::start(ZIBBO_GAME_BINARY, {"/level:3"}, "stuck", "second.txt",
                                                {"XDG_RUNTIME_DIR=" + run.string()});
        ASSERT_GT(second, 0);
        const bool waits = gameprocess::waitsInSystemCall(second, SYS_connect, 20000);
        if (c.signal != 0) ::kill(second, c.signal);
        const int exitCode =
            gameprocess::waitForExit(second, static_cast<int>(30000 * gameprocess::k_slowdown));
        ::close(queued);
        ::close(listener);
        ::close(lock);
        const std::string said = readFile("second.txt");
        EXPECT_TRUE(waits) << said;
        // -1: still waiting (then killed); 128 and a signal's number: ended by it.
        EXPECT_EQ(exitCode, k_handOverFailed) << said;
        EXPECT_EQ(said, failed + c.why + "\n");
    }
}

// What the player is told when the installation or the machine lacks
// something: one clear message each, and where the game can go on without it
// (saves, sound) it runs on to the splash screen, which this kit leaves out.
// Nothing else reaches standard error.
TEST(GameLaunchTest, EachMissingPieceIsSaidInOneMessageAndTheGameGoesOnWhereItCan)
{
    enum Kit { k_none, k_damaged, k_folder, k_startUp };
    const struct
    {
        const char* name;
        Kit kit;
        std::vector<std::string> settings;
        std::vector<std::string> arguments;
        int exitCode;
        std::vector<std::string> said;
    } cases[] = {
        {"normal run", k_startUp, {}, {}, 1, {"No file is named: 012/GWScreen"}},
        // A file name with an emoji, and one from a Latin-1 system: the
        // command line is the system's text, not the program's.
        {"arguments that are not plain UTF-8 text",
         k_startUp,
         {},
         {"/tmp/a\xF0\x9F\x98\x80.zip", "caf\xE9"},
         1,
         {"No file is named: 012/GWScreen"}},
        {"no kit", k_none, {}, {}, 1, {"A file required by the application is missing", "Zibbo.zip"}},
        {"damaged kit", k_damaged, {}, {}, 1, {"A file required by the application is corrupted"}},
        {"a folder named as the kit",
         k_folder,
         {},
         {},
         1,
         {"A file required by the application is corrupted", "/Zibbo.zip: it is not a file"}},
        {"saves folder cannot be made",
         k_startUp,
         {"XDG_DATA_HOME=@/blocker/data"},
         {},
         1,
         {"The folder for settings and saves cannot be made (@/blocker/data/Nuvant/Zibbo); the game goes on, "
          "but nothing will be saved.",
          "No file is named: 012/GWScreen"}},
        {"no sound device",
         k_startUp,
         {"SDL_AUDIODRIVER=none-here"},
         {},
         1,
         {"No sound device could be opened (", "); the game plays without sound.",
          "No file is named: 012/GWScreen"}},
        {"no display",
         k_none,
         {"SDL_VIDEODRIVER=x11", "DISPLAY=", "WAYLAND_DISPLAY="},
         {},
         1,
         {"x11 not available"}},
    };
    ScratchFolder scratch;
    ASSERT_NO_FATAL_FAILURE(writeStartUpKit());
    std::ofstream("blocker") << "a file where a folder would go";
    std::vector<pid_t> games;
    int index = 0;
    auto substitute = [&scratch](std::string text) {
        for (std::size_t at; (at = text.find('@')) != std::string::npos;)
            text.replace(at, 1, scratch.path().string());
        return text;
    };
    // Each case runs in a folder of its own, all at once.
    for (const auto& c : cases) {
        const std::filesystem::path folder = scratch.path() / std::to_string(index++);
        std::filesystem::create_directories(folder / "home");
        // The runtime folder is private, as a session's is.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        if (c.kit == k_startUp) std::filesystem::copy_file("Zibbo.zip", folder / "Zibbo.zip");
        if (c.kit == k_damaged) std::ofstream(folder / "Zibbo.zip") << std::string(4000, 'Z');
        if (c.kit == k_folder) std::filesystem::create_directories(folder / "Zibbo.zip" / "inside");
        std::vector<std::string> settings{"HOME=" + (folder / "home").string(),
                                          "XDG_DATA_HOME=", "XDG_RUNTIME_DIR=" + folder.string()};
        for (const std::string& setting : c.settings)
            settings.push_back(substitute(setting));
        // The game also looks for its kit beside its own binary, where a
        // developer's build may hold one: a case without a kit runs a copy.
        std::string binary = ZIBBO_GAME_BINARY;
        if (c.kit == k_none || c.kit == k_folder) {
            std::filesystem::copy_file(binary, folder / "zibbo");
            binary = (folder / "zibbo").string();
        }
        std::filesystem::current_path(folder);
        games.push_back(gameprocess::start(binary, c.arguments, "game-message-" + std::to_string(index),
                                           "stderr.txt", settings));
        std::filesystem::current_path(scratch.path());
    }
    index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path folder = scratch.path() / std::to_string(index);
        ASSERT_GT(games[static_cast<std::size_t>(index++)], 0);
        const int exitCode = gameprocess::waitForExit(games[static_cast<std::size_t>(index - 1)], 60000);
        const std::string errors = readFile((folder / "stderr.txt").string());
        EXPECT_EQ(exitCode, c.exitCode) << errors;
        // In order, each once, and the first at the very start.
        std::size_t from = 0;
        for (const std::string& expected : c.said) {
            const std::string text = substitute(expected);
            const std::size_t at = errors.find(text, from);
            ASSERT_NE(at, std::string::npos) << text << "\n" << errors;
            EXPECT_EQ(errors.find(text, at + 1), std::string::npos) << errors;
            if (from == 0 && c.kit != k_startUp) {
                EXPECT_LT(at, 200u) << errors;
            }
            from = at + text.size();
        }
        if (c.kit == k_startUp) {
            // The first line is the case's own message, or the report's title
            // (the game's name).
            const std::string first = errors.substr(0, errors.find('\n'));
            EXPECT_TRUE(first == "Zibbo Far Afield" ||
                        first.find(substitute(c.said.front())) != std::string::npos)
                << errors;
        }
    }
}

// A damaged sound is found by its decoder on a worker while the UI thread is
// still starting the animation's music: the game ends with the report every
// time, never by a fault of its own (the stop once freed the game module
// under the UI thread). Several copies at once try the race.
TEST(GameLaunchTest, ADamagedSoundEndsTheGameWithItsReportEveryTime)
{
    ScratchFolder scratch;
    ASSERT_NO_FATAL_FAILURE(writeStartUpKit("Zibbo.zip", true));
    constexpr int k_copies = 6;
    std::vector<pid_t> games;
    for (int i = 0; i < k_copies; ++i)
        games.push_back(gameprocess::start(ZIBBO_GAME_BINARY, {}, "game-damaged-" + std::to_string(i),
                                           "stderr" + std::to_string(i) + ".txt"));
    for (int i = 0; i < k_copies; ++i) {
        if (games[static_cast<std::size_t>(i)] <= 0) {
            ADD_FAILURE() << "copy " << i << " did not start";
            continue;
        }
        const int exitCode = gameprocess::waitForExit(games[static_cast<std::size_t>(i)], 60000);
        const std::string errors = readFile("stderr" + std::to_string(i) + ".txt");
        EXPECT_EQ(exitCode, 1) << errors;
        EXPECT_NE(errors.find("A file required by the application is corrupted"), std::string::npos)
            << errors;
    }
}

// A kit is replaceable content: tuning values that start with a line taking
// more memory or time than a script may have end the game with a report
// naming the script, also when the player asks it to close meanwhile.
TEST(GameLaunchTest, TuningValuesPastTheirBoundsEndTheGameWithAReport)
{
    const struct
    {
        const char* firstLine;
        const char* report;
    } cases[] = {
        {"string.rep('x', 2^30)",
         "string.rep: a result of 1073741824 bytes is past the script's memory limit"},
        {"string.find(string.rep('a', 400), string.rep('.-', 4)..'b')",
         "the script ran past its budget of instructions"},
        {"local t = {} for i = 1, 1e9 do t[i] = i end", "the script ran past its memory limit of 64 MB"},
        // Ended the game with signal 11: a count that overflowed, past the stack.
        {"local x = {unpack({}, -2^31, 2^31 - 1)}", "Scripts/params.lua:1: too many results to unpack"},
        // A handler that ran with the hooks off, deaf to every bound and to the signal.
        {"xpcall(function() error('x') end, function() while true do end end)",
         "the script ran past its budget of instructions"},
        {"xpcall(function() while true do end end, function() while true do end end)",
         "the script ran past its budget of instructions"},
    };
    const std::string params = readFile(std::string(ZIBBO_CONTENT_DIR) + "/Scripts/params.lua");
    for (const auto& c : cases) {
        for (const bool terminate : {false, true}) {
            SCOPED_TRACE(std::string(c.firstLine) + (terminate ? " (SIGTERM)" : ""));
            ScratchFolder scratch;
            ZipWriter kit;
            kit.add("GWTarget", writeTarget("Launch"));
            kit.add("Scripts/params.lua", std::string(c.firstLine) + "\n" + params);
            kit.writeTo("Zibbo.zip");

            const pid_t pid = gameprocess::start(ZIBBO_GAME_BINARY, {}, "game-bounds", "stderr.txt");
            ASSERT_GT(pid, 0);
            if (terminate && gameprocess::catchesSignal(pid, SIGTERM, 20000)) {
                ::kill(pid, SIGTERM);
            }
            const int exitCode = gameprocess::waitForExit(pid, 20000);
            const std::string errors = readFile("stderr.txt");
            if (terminate) {
                // Ended before or after its report, never by the signal's default.
                EXPECT_TRUE(exitCode == 0 || exitCode == 1) << exitCode << errors;
                continue;
            }
            EXPECT_EQ(exitCode, 1) << errors;
            EXPECT_NE(errors.find("Error while executing Scripts/params.lua"), std::string::npos) << errors;
            EXPECT_NE(errors.find(c.report), std::string::npos) << errors;
        }
    }
}

// A stop asked while a slow kit script runs (here one that only its time
// limit of ten seconds would end) ends the script at once, and the game soon
// after with its normal result; it ended nine seconds later. The script
// says (through the log) when it runs, so that the signal comes while it
// does, and not during a slower step of a loaded machine's start. Both
// termination signals ask for that stop; the window's own handling of
// SIGINT would only quit once the script had run to its limit.
TEST(GameLaunchTest, ATerminationSignalDuringASlowScriptEndsTheGameSoon)
{
    constexpr int k_limitMs = static_cast<int>(4000 * gameprocess::k_slowdown);
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        ScratchFolder scratch;
        ZipWriter kit;
        kit.add("GWTarget", writeTarget("Launch"));
        kit.add("Scripts/params.lua", "print('the slow script runs')\nlocal s = string.rep('x', 2^22)\n"
                                      "for i = 1, 1e6 do local c = s .. 'y' end\n" +
                                          readFile(std::string(ZIBBO_CONTENT_DIR) + "/Scripts/params.lua"));
        kit.writeTo("Zibbo.zip");

        const pid_t pid = gameprocess::start(ZIBBO_GAME_BINARY, {}, "game-slow-script", "stderr.txt");
        ASSERT_GT(pid, 0);
        const auto started = std::chrono::steady_clock::now();
        bool runs = true;
        while (runs && readFile("stderr.txt").find("the slow script runs") == std::string::npos) {
            runs = std::chrono::steady_clock::now() - started < std::chrono::seconds(30);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!runs) {
            ::kill(pid, SIGKILL);
            gameprocess::waitForExit(pid, 5000);
            ADD_FAILURE() << "the script never said that it runs\n" << readFile("stderr.txt");
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        const auto signalled = std::chrono::steady_clock::now();
        ::kill(pid, signal);
        const int exitCode = gameprocess::waitForExit(pid, 30000);
        const auto stopMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - signalled)
                                .count();
        const std::string errors = readFile("stderr.txt");
        EXPECT_EQ(exitCode, 0) << errors;
        EXPECT_LT(stopMs, k_limitMs) << errors;
        // Stopped, not failed: no report of the script's.
        EXPECT_EQ(errors.find("Error while executing"), std::string::npos) << errors;
    }
}

} // namespace
