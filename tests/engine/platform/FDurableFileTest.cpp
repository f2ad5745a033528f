#include "platform/FDurableFile.h"

#include "io/FNativePath.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Read = FDurableStorage::Read;

class FDurableFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zibbo-durable-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    FString path(const std::string& name)
    {
        FString engine;
        EXPECT_TRUE(FNativePath::toEngine(m_folder / name, engine));
        return engine;
    }

    std::filesystem::path m_folder;
};

TEST_F(FDurableFileTest, WritesReadsReplacesAndRemoves)
{
    ASSERT_TRUE(FDurableFile::write(path("a"), "hello", 5));
    ASSERT_TRUE(FDurableFile::write(path("b"), "", 0));
    std::string bytes = "stale";
    ASSERT_EQ(FDurableFile::read(path("a"), bytes, 5), Read::whole);
    EXPECT_EQ(bytes, "hello");
    ASSERT_EQ(FDurableFile::read(path("b"), bytes, 5), Read::whole);
    EXPECT_EQ(bytes, "");
    // Larger than allowed, missing and a folder are refused and leave the bytes.
    bytes = "kept";
    EXPECT_EQ(FDurableFile::read(path("a"), bytes, 4), Read::tooLarge);
    EXPECT_EQ(FDurableFile::read(path("none"), bytes, 100), Read::missing);
    EXPECT_EQ(FDurableFile::read(path("none/a"), bytes, 100), Read::missing);
    EXPECT_EQ(FDurableFile::read(path(""), bytes, 100), Read::unreadable);
    EXPECT_EQ(bytes, "kept");

    ASSERT_TRUE(FDurableFile::replace(path("a"), path("b")));
    EXPECT_FALSE(FDurableFile::exists(path("a")));
    ASSERT_EQ(FDurableFile::read(path("b"), bytes, 100), Read::whole);
    EXPECT_EQ(bytes, "hello");
    EXPECT_FALSE(FDurableFile::replace(path("a"), path("c")));

    EXPECT_TRUE(FDurableFile::remove(path("b")));
    EXPECT_TRUE(FDurableFile::remove(path("b"))); // already gone
    EXPECT_FALSE(FDurableFile::exists(path("b")));
    EXPECT_TRUE(FDurableFile::flushFolder(path("")));
}

TEST_F(FDurableFileTest, AWriteThatCannotHappenLeavesNoFile)
{
    EXPECT_FALSE(FDurableFile::write(path("missing/a"), "x", 1));
    std::ofstream(m_folder / "plain") << "x";
    EXPECT_FALSE(FDurableFile::write(path("plain/a"), "x", 1));
    EXPECT_FALSE(FDurableFile::flushFolder(path("missing")));
    EXPECT_FALSE(FDurableFile::exists(path("missing/a")));
}

// A pipe (or another file that is not a regular one) where a saved file is
// expected is refused at once, never opened for good: reading one would wait
// until something writes to it, writing one until something reads it.
TEST_F(FDurableFileTest, PipesAreRefusedWithoutWaiting)
{
    ASSERT_EQ(mkfifo((m_folder / "pipe").c_str(), 0600), 0);
    const std::string pipe = (m_folder / "pipe").string();
    // Each alone: a reader and a writer of the same pipe would let each other go.
    std::string bytes = "kept";
    auto read = std::async(std::launch::async, [&] { return FDurableFile::read(path("pipe"), bytes, 100); });
    if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Lets the stuck call go, so that the test can end.
        const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        read.wait();
        if (writer >= 0) close(writer);
        FAIL() << "the read waited on the pipe";
    }
    auto write = std::async(std::launch::async, [&] { return FDurableFile::write(path("pipe"), "x", 1); });
    if (write.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
        write.wait();
        if (reader >= 0) close(reader);
        FAIL() << "the write waited on the pipe";
    }
    EXPECT_EQ(read.get(), Read::unreadable);
    EXPECT_FALSE(write.get());
    EXPECT_EQ(bytes, "kept");
    EXPECT_TRUE(std::filesystem::is_fifo(m_folder / "pipe"));

    // A file that cannot be opened is unreadable, not missing. The superuser
    // opens any file whatever its rights, so only another user can see it.
    std::ofstream(m_folder / "private") << "x";
    std::filesystem::permissions(m_folder / "private", std::filesystem::perms::none);
    if (geteuid() != 0) {
        EXPECT_EQ(FDurableFile::read(path("private"), bytes, 100), Read::unreadable);
    }
}

} // namespace
