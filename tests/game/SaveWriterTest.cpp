// The save worker: the saves handed over are written on another thread in
// the order they were asked for, a save still waiting is replaced by a newer
// one of the same file, the asking thread never waits for the disk, what
// became of each save comes back to it, and the end waits for what is left.
#include "game/core/SaveWriter.h"

#include "core/FUtilPlatform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Notes "name:bytes" of every save it writes; while held, a save waits before
// it is written, as on a slow disk. Saves whose name begins with "fail" fail.
class SlowDisk
{
public:
    bool commit(const SaveWriter::Save& save)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        ++m_begun;
        m_changed.notify_all();
        m_changed.wait(guard, [this] { return !m_held; });
        const std::string name = save.name.toUtf8();
        m_written.push_back(name + ":" + save.bytes);
        return name.rfind("fail", 0) != 0;
    }
    void hold(bool held)
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_held = held;
        }
        m_changed.notify_all();
    }
    // Waits until `count` saves have begun.
    void waitBegun(int count)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        m_changed.wait(guard, [&] { return m_begun >= count; });
    }
    std::vector<std::string> written()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_written;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_held = false;
    int m_begun = 0;
    std::vector<std::string> m_written;
};

SaveWriter::Save saveOf(const char* name, const char* bytes, uint64_t sequence)
{
    SaveWriter::Save save;
    save.name = FString(name);
    save.bytes = bytes;
    save.sequence = sequence;
    return save;
}

SaveWriter::Commit onto(SlowDisk& disk)
{
    return [&disk](const SaveWriter::Save& save) { return disk.commit(save); };
}

TEST(SaveWriterTest, SavesAreWrittenInOrderAndAWaitingOneIsReplacedByANewerOfItsFile)
{
    SlowDisk disk;
    SaveWriter writer(onto(disk));
    disk.hold(true);
    writer.write(saveOf("a", "1", 1));
    disk.waitBegun(1);
    // The worker waits for the disk; the asking thread goes on.
    writer.write(saveOf("b", "1", 2));
    writer.write(saveOf("a", "2", 3));
    writer.write(saveOf("a", "3", 4));
    EXPECT_EQ(writer.pending(), 3u);
    EXPECT_FALSE(writer.waitIdle(10));
    EXPECT_TRUE(writer.takeFinished().empty());

    disk.hold(false);
    ASSERT_TRUE(writer.waitIdle(FUtilPlatform::k_infinite));
    EXPECT_EQ(disk.written(), (std::vector<std::string>{"a:1", "b:1", "a:3"}));
    std::vector<uint64_t> sequences;
    for (const SaveWriter::Finished& finished : writer.takeFinished()) {
        sequences.push_back(finished.save.sequence);
        EXPECT_TRUE(finished.written);
    }
    EXPECT_EQ(sequences, (std::vector<uint64_t>{1, 2, 4}));
    EXPECT_EQ(writer.pending(), 0u);
    EXPECT_TRUE(writer.takeFinished().empty());
}

TEST(SaveWriterTest, AFailureComesBackAndTheWorkerStartsAgainAfterEachIdle)
{
    SlowDisk disk;
    SaveWriter writer(onto(disk));
    const struct
    {
        const char* name;
        bool written;
    } saves[] = {{"ok", true}, {"fail", false}, {"ok", true}, {"fail", false}};
    uint64_t sequence = 0;
    for (const auto& save : saves) {
        writer.write(saveOf(save.name, "x", ++sequence));
        ASSERT_TRUE(writer.waitIdle(FUtilPlatform::k_infinite)) << sequence;
        const std::vector<SaveWriter::Finished> finished = writer.takeFinished();
        ASSERT_EQ(finished.size(), 1u) << sequence;
        EXPECT_EQ(finished[0].written, save.written) << sequence;
        EXPECT_EQ(finished[0].save.bytes, "x");
    }
    EXPECT_EQ(disk.written().size(), 4u);
}

TEST(SaveWriterTest, TheEndWaitsForTheSavesHandedOver)
{
    SlowDisk disk;
    disk.hold(true);
    std::thread letGo;
    {
        SaveWriter writer(onto(disk));
        writer.write(saveOf("a", "1", 1));
        writer.write(saveOf("b", "1", 2));
        disk.waitBegun(1);
        letGo = std::thread([&disk] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            disk.hold(false);
        });
    }
    letGo.join();
    EXPECT_EQ(disk.written(), (std::vector<std::string>{"a:1", "b:1"}));
}

} // namespace
