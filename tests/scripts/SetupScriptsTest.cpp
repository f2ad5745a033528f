// scripts/setup installs only the packages that are missing, and
// scripts/configure runs CMake only when the build folder is not configured
// from this checkout with the options asked for. Both run here against
// stand-ins for dpkg-query, apt-get, id and cmake that record what they were
// asked, so nothing on the machine is installed or configured.
#include "engine/core/KernelTestSupport.h"
#include "tools/kittool/KittoolRunSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

void writeText(const fs::path& path, const std::string& text)
{
    spill(path, std::vector<uint8_t>(text.begin(), text.end()));
}

void writeProgram(const fs::path& path, const std::string& text)
{
    writeText(path, "#!/usr/bin/env bash\n" + text);
    fs::permissions(path, fs::perms::owner_all);
}

// A copy of one of our scripts in scratch/scripts (the scripts find their
// files beside themselves and the checkout above), and the stand-ins in
// scratch/bin, which come first on the path.
class SetupScriptsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories("scripts");
        for (const char* name : {"setup", "configure"})
            fs::copy_file(fs::path(SCRIPTS_DIR) / name, fs::path("scripts") / name);
        // dpkg-query -W -f=FORMAT PACKAGE...: a line for each package dpkg knows
        // (those in installed.txt, and "half" left with its configuration only).
        writeProgram("bin/dpkg-query", R"(shift 2
known=1
for p in "$@"; do
  if grep -qx "$p" installed.txt; then echo "$p:amd64 install ok installed"
  elif [ "$p" = half ]; then echo "half deinstall ok config-files"
  else echo "dpkg-query: no packages found matching $p" >&2; known=0; fi
done
[ $known = 1 ]
)");
        writeProgram("bin/apt-get", "echo \"apt-get $*\" >>apt.log\n");
        writeProgram("bin/id", "echo \"${FAKE_UID:-0}\"\n");
        writeProgram("bin/cmake", "echo \"cmake $*\" >>cmake.log\n");
    }

    int run(const std::string& command)
    {
        return exitCodeOf("PATH=" + (m_scratch.path() / "bin").string() + ":$PATH " + command +
                          " >out.txt 2>err.txt");
    }

    ScratchFolder m_scratch;
};

TEST_F(SetupScriptsTest, SetupInstallsOnlyWhatIsMissing)
{
    writeText("scripts/packages.txt", "# the build\ncmake\n\n  ninja-build \nzip\n# tools\nhalf\nunzip\n");

    // Everything there: nothing to do.
    writeText("installed.txt", "cmake\nninja-build\nzip\nhalf\nunzip\n");
    EXPECT_EQ(run("bash scripts/setup"), 0) << slurp("err.txt");
    EXPECT_FALSE(fs::exists("apt.log"));

    // A package dpkg has never seen and one removed with its configuration
    // kept are both installed, and only they, as root.
    writeText("installed.txt", "cmake\nninja-build\nzip\n");
    EXPECT_EQ(run("bash scripts/setup"), 0) << slurp("err.txt");
    EXPECT_EQ(slurp("apt.log"),
              "apt-get update -qq\napt-get install -y --no-install-recommends half unzip\n");

    // Another user is told the command to run, and nothing is installed.
    fs::remove("apt.log");
    EXPECT_EQ(run("FAKE_UID=1000 bash scripts/setup"), 1);
    EXPECT_NE(slurp("err.txt").find("apt-get install -y --no-install-recommends half unzip"),
              std::string::npos)
        << slurp("err.txt");
    EXPECT_FALSE(fs::exists("apt.log"));
}

TEST_F(SetupScriptsTest, ConfigureRunsCMakeOnlyWhenTheFolderDoesNotMatch)
{
    const std::string home = "CMAKE_HOME_DIRECTORY:INTERNAL=" + fs::canonical(".").string() + "\n";
    const std::string configured = home + "CMAKE_BUILD_TYPE:STRING=Release\n"
                                          "ZIBBO_WERROR_EXTRA:BOOL=OFF\n"
                                          "ZIBBO_WERROR:BOOL=ON\n"
                                          "ZIBBO_RECIPE_CACHE:PATH=/tmp/a cache\n";
    struct Case
    {
        const char* what;
        std::string cache;   // empty: no cache
        bool buildFile;      // the build tool's file is there
        std::string options; // after the build folder
        bool runsCMake;
    } cases[] = {
        {"the same options", configured, true, "-DCMAKE_BUILD_TYPE=Release -DZIBBO_WERROR=ON", false},
        {"an option with its type", configured, true, "-DZIBBO_WERROR:BOOL=ON -G Ninja", false},
        {"a value with a space", configured, true, "'-DZIBBO_RECIPE_CACHE=/tmp/a cache'", false},
        {"another warnings setting", configured, true, "-DCMAKE_BUILD_TYPE=Release -DZIBBO_WERROR=OFF", true},
        {"another build type", configured, true, "-DCMAKE_BUILD_TYPE=Debug -DZIBBO_WERROR=ON", true},
        {"the later of two values counts", configured, true,
         "-DCMAKE_BUILD_TYPE=Debug -DZIBBO_WERROR=ON -DCMAKE_BUILD_TYPE=Release", false},
        {"the later of two values differs", configured, true,
         "-DCMAKE_BUILD_TYPE=Release -DZIBBO_WERROR=ON -DCMAKE_BUILD_TYPE=Debug", true},
        {"an option the folder never had", configured, true, "-DZIBBO_SANITIZE=asan", true},
        {"a new folder", "", false, "-DCMAKE_BUILD_TYPE=Release", true},
        {"an interrupted configure", configured, false, "-DCMAKE_BUILD_TYPE=Release", true},
        {"a folder of another checkout",
         "CMAKE_HOME_DIRECTORY:INTERNAL=/somewhere/else\nCMAKE_BUILD_TYPE:STRING=Release\n", true,
         "-DCMAKE_BUILD_TYPE=Release", true},
    };
    for (const Case& c : cases) {
        fs::remove_all("b");
        fs::remove("cmake.log");
        fs::create_directories("b");
        if (!c.cache.empty()) writeText("b/CMakeCache.txt", c.cache);
        if (c.buildFile) writeText("b/build.ninja", "");
        EXPECT_EQ(run("bash scripts/configure b " + c.options), 0) << c.what << slurp("err.txt");
        const std::string log = slurp("cmake.log");
        if (c.runsCMake)
            EXPECT_EQ(log.rfind("cmake -S " + fs::canonical(".").string() + " -B b ", 0), 0u)
                << c.what << log;
        else
            EXPECT_EQ(log, "") << c.what;
    }
}

} // namespace
