#include "game/core/SaveManager.h"

#include "RefusingStorage.h"
#include "SaveFolder.h"
#include "SavedProfiles.h"

#include "core/FUtilPlatform.h"
#include "io/FDigest.h"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace {

using SaveManagerTest = SaveFolderTest;

// Saves `bytes` under `name` through the save path of the game.
bool save(SaveManager& manager, const char* name, const std::string& bytes)
{
    {
        const FRefT<FOutStream> stream = manager.saveData(FString(name), 4096);
        if (waitForRefTarget(stream) == nullptr) return false;
        stream->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    return manager.writeChecksum(FString(name));
}

// The bytes a load hands out, or "<null>" when it refused the file.
std::string load(SaveManager& manager, const char* name)
{
    const FRefT<FInStream> stream = manager.loadData(FString(name));
    FInStream* in = waitForRefTarget(stream);
    if (in == nullptr) return "<null>";
    return std::string((std::istreambuf_iterator<char>(*in)), std::istreambuf_iterator<char>());
}

TEST_F(SaveManagerTest, TheDigestCoversBothSaltsAroundTheBytes)
{
    EXPECT_EQ(FDigest::toHex(SaveManager::digestOf("")), FString("5e17f92e8cfed39c739b1f30ee68c732d045fe74"));
    // The plain SHA-1 of "abc" (FIPS 180 example) through the same context.
    FDigestContext* context = FDigest::newSha1Context();
    FDigest::update(context, "abc", 3);
    const FDigestBytes abc = FDigest::finishDigest(context);
    FDigest::destroyDigestContext(context);
    EXPECT_EQ(FDigest::toHex(abc), FString("a9993e364706816aba3e25717850c26c9cd0d89d"));

    SaveManager manager;
    manager.attachDefaultFileSystem();
    ASSERT_TRUE(save(manager, "empty.dat", ""));
    EXPECT_EQ(readFile("empty.dat.crc"),
              std::string(reinterpret_cast<const char*>(SaveManager::digestOf("").data()), 20));
    EXPECT_EQ(load(manager, "empty.dat"), "");
}

TEST_F(SaveManagerTest, ASaveLeavesExactlyTheFileAndItsSideFile)
{
    SaveManager manager;
    manager.attachDefaultFileSystem();
    ASSERT_TRUE(save(manager, "a.dat", "first"));
    ASSERT_TRUE(save(manager, "a.dat", "second save"));
    EXPECT_EQ(load(manager, "a.dat"), "second save");
    EXPECT_EQ(manager.lastFileName(), FString("a.dat"));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.dat", "a.dat.crc"}));
    EXPECT_TRUE(manager.verifyChecksum(FString("a.dat")));
    EXPECT_EQ(load(manager, "missing.dat"), "<null>");

    // Without new content the side file is written for the file as it is.
    writeFile("b.dat", "made elsewhere");
    EXPECT_FALSE(manager.verifyChecksum(FString("b.dat")));
    EXPECT_TRUE(manager.writeChecksum(FString("b.dat")));
    EXPECT_EQ(load(manager, "b.dat"), "made elsewhere");
    EXPECT_FALSE(manager.writeChecksum(FString("nothing.dat")));
    EXPECT_EQ(manager.computeChecksum(FString("nothing.dat")).length, 0u);
}

TEST_F(SaveManagerTest, AnyChangeOfTheFileOrItsSideFileFailsTheLoad)
{
    SaveManager manager;
    manager.attachDefaultFileSystem();
    const std::string data = "<root><name>Ann</name></root>";
    ASSERT_TRUE(save(manager, "p.dat", data));
    const std::string side = readFile("p.dat.crc");
    ASSERT_EQ(side.size(), 20u);

    struct Case
    {
        std::string what;
        std::string data;
        std::string side; // "<none>": no side file
    };
    std::vector<Case> cases;
    for (size_t i = 0; i < data.size(); ++i) {
        std::string changed = data;
        changed[i] = static_cast<char>(changed[i] ^ 0x01);
        cases.push_back({"data byte " + std::to_string(i), changed, side});
    }
    for (size_t i = 0; i < side.size(); ++i) {
        std::string changed = side;
        changed[i] = static_cast<char>(changed[i] ^ 0x80);
        cases.push_back({"side byte " + std::to_string(i), data, changed});
    }
    cases.push_back({"side of 0 bytes", data, ""});
    cases.push_back({"side of 19 bytes", data, side.substr(0, 19)});
    cases.push_back({"side of 21 bytes", data, side + "x"});
    cases.push_back({"no side file", data, "<none>"});
    cases.push_back({"data cut short", data.substr(0, data.size() - 1), side});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("p.dat", c.data);
        std::filesystem::remove(folder() / "p.dat.crc");
        if (c.side != "<none>") writeFile("p.dat.crc", c.side);
        EXPECT_EQ(load(manager, "p.dat"), "<null>");
        EXPECT_FALSE(manager.verifyChecksum(FString("p.dat")));
    }
    writeFile("p.dat", data);
    writeFile("p.dat.crc", side);
    EXPECT_EQ(load(manager, "p.dat"), data);
}

TEST_F(SaveManagerTest, RecoveryFinishesCommittedSavesAndDropsUncommittedOnes)
{
    const std::string oldData = "old", newData = "new";
    auto digest = [](const std::string& bytes) {
        return std::string(reinterpret_cast<const char*>(SaveManager::digestOf(bytes).data()), 20);
    };
    const struct
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files; // besides the old pair
        std::string expected;
    } cases[] = {
        {"data temp only", {{"f.tmp", newData}}, oldData},
        {"both temps, not committed", {{"f.tmp", newData}, {"f.crc.tmp", digest(newData)}}, oldData},
        {"partial side temp", {{"f.tmp", newData}, {"f.crc.tmp", digest(newData).substr(0, 7)}}, oldData},
        {"committed", {{"f.tmp", newData}, {"f.crc.new", digest(newData)}}, newData},
        {"committed, data in place", {{"f", newData}, {"f.crc.new", digest(newData)}}, newData},
        // A checksum of no data of ours is no commit: it must not replace the
        // side file of the good pair.
        {"garbage commit", {{"f.crc.new", "garbage"}}, oldData},
        {"garbage commit of 20 bytes", {{"f.crc.new", std::string(20, 'g')}}, oldData},
        {"empty commit", {{"f.crc.new", ""}}, oldData},
        {"commit of other data", {{"f.tmp", newData}, {"f.crc.new", digest("other")}}, oldData},
        {"commit of the old data beside new data",
         {{"f.tmp", newData}, {"f.crc.new", digest(oldData)}},
         oldData},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder());
        writeFile("f", oldData);
        writeFile("f.crc", digest(oldData));
        for (const auto& [name, bytes] : c.files)
            writeFile(name, bytes);
        SaveManager manager;
        manager.attachDefaultFileSystem();
        EXPECT_EQ(load(manager, "f"), c.expected);
        for (const char* leftover : {"f.tmp", "f.crc.tmp", "f.crc.new"})
            EXPECT_FALSE(exists(leftover)) << leftover;
        // A save after recovery stands on its own.
        ASSERT_TRUE(save(manager, "f", "next"));
        EXPECT_EQ(load(manager, "f"), "next");
    }
}

TEST_F(SaveManagerTest, AFailedFileIsKeptAsBad)
{
    SaveManager manager;
    manager.attachDefaultFileSystem();
    ASSERT_TRUE(save(manager, "p.dat", "one"));
    writeFile("p.dat", "tampered");
    EXPECT_TRUE(manager.keepAsBad(FString("p.dat")));
    EXPECT_EQ(readFile("p.dat.bad"), "tampered");
    EXPECT_EQ(readFile("p.dat.crc.bad").size(), 20u);
    EXPECT_FALSE(exists("p.dat"));
    EXPECT_FALSE(exists("p.dat.crc"));
}

TEST_F(SaveManagerTest, FilesDamagedAgainKeepTheOlderCopiesUntilTheOldestMustGo)
{
    SaveManager manager;
    manager.attachDefaultFileSystem();
    static_assert(SaveManager::k_keptBadCopies == 3, "the table below keeps three");
    // Each damage leaves a file with (or without) a side file of its own;
    // after it, the kept copies from the newest to the oldest, "-" for none.
    struct Damage
    {
        const char* content;
        bool side;
        std::vector<std::string> kept;
        std::vector<std::string> keptSides;
    } const damages[] = {
        {"first", true, {"first", "-", "-"}, {"first", "-", "-"}},
        {"second", false, {"second", "first", "-"}, {"-", "first", "-"}},
        {"third", true, {"third", "second", "first"}, {"third", "-", "first"}},
        // Full: the oldest goes first.
        {"fourth", true, {"fourth", "third", "second"}, {"fourth", "third", "-"}},
    };
    const auto keptName = [](const char* name, int age) {
        return SaveManager::keptBadName(FString(name), age).toUtf8();
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.content);
        writeFile("p.dat", damage.content);
        // A side file that names its own file's content, so that pairs can be told apart.
        if (damage.side) writeFile("p.dat.crc", damage.content);
        ASSERT_TRUE(manager.keepAsBad(FString("p.dat")));
        EXPECT_FALSE(exists("p.dat") || exists("p.dat.crc"));
        for (int age = 0; age < SaveManager::k_keptBadCopies; ++age) {
            const std::string data = keptName("p.dat", age);
            const std::string side = keptName("p.dat.crc", age);
            EXPECT_EQ(exists(data) ? readFile(data) : "-", damage.kept[static_cast<size_t>(age)]) << data;
            EXPECT_EQ(exists(side) ? readFile(side) : "-", damage.keptSides[static_cast<size_t>(age)])
                << side;
        }
        EXPECT_FALSE(exists(keptName("p.dat", SaveManager::k_keptBadCopies)));
    }
    EXPECT_EQ(keptName("p.dat", 0), "p.dat.bad");
    EXPECT_EQ(keptName("p.dat", 2), "p.dat.bad.2");

    // A gap (a copy a maintainer took away) is filled before anything goes.
    std::filesystem::remove(folder() / "p.dat.bad.1");
    writeFile("p.dat", "fifth");
    ASSERT_TRUE(manager.keepAsBad(FString("p.dat")));
    EXPECT_EQ(readFile("p.dat.bad"), "fifth");
    EXPECT_EQ(readFile("p.dat.bad.1"), "fourth");
    EXPECT_EQ(readFile("p.dat.bad.2"), "second");

    // A copy that cannot move older leaves the file where it is and loses
    // no kept copy.
    RefusingStorage storage;
    SaveManager refused(&storage);
    refused.attachDefaultFileSystem();
    storage.refuse(RefusingStorage::k_replace);
    writeFile("p.dat", "sixth");
    EXPECT_FALSE(refused.keepAsBad(FString("p.dat")));
    EXPECT_EQ(readFile("p.dat"), "sixth");
    EXPECT_EQ(readFile("p.dat.bad"), "fifth");
    EXPECT_EQ(readFile("p.dat.bad.1"), "fourth");
    EXPECT_EQ(readFile("p.dat.bad.2"), "second");
}

TEST_F(SaveManagerTest, NothingIsSavedWithoutAFolder)
{
    SaveManager detached;
    EXPECT_EQ(waitForRefTarget(detached.saveData(FString("a.dat"), 100)), nullptr);
    EXPECT_FALSE(detached.writeChecksum(FString("a.dat")));
    EXPECT_EQ(load(detached, "a.dat"), "<null>");

    blockDataFolder();
    SaveManager blocked;
    blocked.attachDefaultFileSystem();
    EXPECT_FALSE(save(blocked, "a.dat", "data"));
}

// Passes every operation to the installed storage and notes what it was
// asked, by the last part of each name.
class RecordingStorage : public FDurableStorage
{
public:
    bool write(const FString& path, const void* data, size_t size) override
    {
        note("write", path);
        return FDurableStorage::current().write(path, data, size);
    }
    bool replace(const FString& from, const FString& to) override
    {
        note("replace", from, to);
        return FDurableStorage::current().replace(from, to);
    }
    bool remove(const FString& path) override
    {
        note("remove", path);
        return FDurableStorage::current().remove(path);
    }
    bool exists(const FString& path) override { return FDurableStorage::current().exists(path); }
    Read read(const FString& path, std::string& bytes, size_t maxBytes) override
    {
        return FDurableStorage::current().read(path, bytes, maxBytes);
    }
    bool flushFolder(const FString& folder) override
    {
        calls.push_back("flush");
        return FDurableStorage::current().flushFolder(folder);
    }

    std::vector<std::string> calls;

private:
    static std::string leaf(const FString& path)
    {
        const std::string text = path.toUtf8();
        return text.substr(text.find_last_of('\\') + 1);
    }
    void note(const char* what, const FString& path, const FString& to = FString())
    {
        calls.push_back(std::string(what) + " " + leaf(path) + (to.empty() ? "" : " " + leaf(to)));
    }
};

TEST_F(SaveManagerTest, TheFilesGoThroughTheStorageItWasGivenInCrashSafeOrder)
{
    RecordingStorage storage;
    SaveManager manager(&storage);
    manager.attachDefaultFileSystem();
    ASSERT_TRUE(save(manager, "a.dat", "data"));
    EXPECT_EQ(storage.calls, (std::vector<std::string>{
                                 "remove a.dat.tmp", "remove a.dat.crc.tmp", // leftovers of an earlier save
                                 "write a.dat.tmp", "write a.dat.crc.tmp", "flush",
                                 "replace a.dat.crc.tmp a.dat.crc.new", // the commit
                                 "replace a.dat.tmp a.dat", "replace a.dat.crc.new a.dat.crc"}));
    EXPECT_EQ(load(manager, "a.dat"), "data");

    // A storage that can do nothing (none installed) fails every save and load.
    FDurableStorage none;
    SaveManager without(&none);
    without.attachDefaultFileSystem();
    EXPECT_FALSE(save(without, "b.dat", "data"));
    EXPECT_FALSE(exists("b.dat"));
    EXPECT_EQ(load(without, "a.dat"), "<null>");
}

TEST_F(SaveManagerTest, BackgroundWritesTakeACopyWhenAskedAndBringWhatFailedBack)
{
    RefusingStorage storage;
    SaveManager manager(&storage);
    manager.attachDefaultFileSystem();
    manager.startBackgroundWrites();
    ProfileManager profiles(manager);
    PlayerProfile& profile = *profiles.getProfile(0);
    const auto savedName = [] {
        PlayerProfile saved(FString("<>"));
        return loadSavedProfile(0, saved) ? saved.name().toUtf8() : "<failed>";
    };

    // Asked for while the disk holds every write: the asking thread goes on,
    // and what lands is the profile as it was when asked for.
    storage.hold(true);
    profile.setName(FString("Ann"));
    EXPECT_TRUE(profiles.saveProfile(0));
    profile.setName(FString("Bo"));
    EXPECT_FALSE(manager.waitForPendingSaves(10));
    storage.hold(false);
    EXPECT_TRUE(manager.waitForPendingSaves(FUtilPlatform::k_infinite));
    EXPECT_EQ(savedName(), "Ann");
    EXPECT_FALSE(manager.takeNewFailure());

    // A failure is known once collected, and its content is kept to try again.
    storage.refuse(RefusingStorage::k_write);
    profile.setName(FString("Cy"));
    EXPECT_TRUE(profiles.saveProfile(0));
    EXPECT_TRUE(manager.waitForPendingSaves(FUtilPlatform::k_infinite));
    EXPECT_TRUE(manager.hasFailedSaves());
    EXPECT_TRUE(manager.takeNewFailure());
    storage.refuse(RefusingStorage::k_none);
    EXPECT_TRUE(manager.retryFailedSaves());
    // Reading waits for the worker.
    EXPECT_NE(load(manager, "Pdl_0.p").find("<name>Cy</name>"), std::string::npos);
    EXPECT_FALSE(manager.hasFailedSaves());
    EXPECT_FALSE(manager.takeNewFailure());

    // A failure followed by a later save of the file that lands: the later
    // save decides, whichever way the two met on the worker.
    storage.refuse(RefusingStorage::k_write);
    profile.setName(FString("Dee"));
    profiles.saveProfile(0);
    storage.refuse(RefusingStorage::k_none);
    profile.setName(FString("Eve"));
    profiles.saveProfile(0);
    EXPECT_TRUE(manager.waitForPendingSaves(FUtilPlatform::k_infinite));
    EXPECT_FALSE(manager.hasFailedSaves());
    EXPECT_FALSE(manager.takeNewFailure());
    EXPECT_EQ(savedName(), "Eve");
    for (const char* leftover : {"Pdl_0.p.tmp", "Pdl_0.p.crc.tmp", "Pdl_0.p.crc.new"})
        EXPECT_FALSE(exists(leftover)) << leftover;
}

// Passes everything to the installed storage, but every write waits until
// the test lets it go, and then passes or fails as the test said.
class GatedStorage : public FDurableStorage
{
public:
    bool write(const FString& path, const void* data, size_t size) override
    {
        bool pass = false;
        {
            std::unique_lock<std::mutex> guard(m_lock);
            ++m_waiting;
            m_changed.notify_all();
            m_changed.wait(guard, [this] { return !m_verdicts.empty(); });
            pass = m_verdicts.front();
            m_verdicts.pop_front();
            --m_waiting;
        }
        return pass && FDurableStorage::current().write(path, data, size);
    }
    bool replace(const FString& from, const FString& to) override
    {
        return FDurableStorage::current().replace(from, to);
    }
    bool remove(const FString& path) override { return FDurableStorage::current().remove(path); }
    bool exists(const FString& path) override { return FDurableStorage::current().exists(path); }
    Read read(const FString& path, std::string& bytes, size_t maxBytes) override
    {
        return FDurableStorage::current().read(path, bytes, maxBytes);
    }
    bool flushFolder(const FString& folder) override
    {
        return FDurableStorage::current().flushFolder(folder);
    }

    // Lets the next write go, passing or failing.
    void let(bool pass)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_verdicts.push_back(pass);
        m_changed.notify_all();
    }
    // Waits until a write is held (and so its save has left the queue).
    void awaitHeldWrite()
    {
        std::unique_lock<std::mutex> guard(m_lock);
        m_changed.wait(guard, [this] { return m_waiting > 0 && m_verdicts.empty(); });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<bool> m_verdicts;
    int m_waiting = 0;
};

// A save writes two files; each of the gate's verdicts goes to one write.
void letSave(GatedStorage& storage, bool pass)
{
    storage.let(pass);
    if (pass) {
        storage.awaitHeldWrite();
        storage.let(true);
    }
}

// A failure that comes back while a later save of the same file is still
// being written is not one: the later save decides. Trying again meanwhile
// writes nothing older over what is on its way.
TEST_F(SaveManagerTest, ALaterSaveOnItsWayDecidesAndIsNeverWrittenOverWithOlderBytes)
{
    GatedStorage storage;
    SaveManager manager(&storage);
    manager.attachDefaultFileSystem();
    manager.startBackgroundWrites();

    // "old" fails while "new" waits behind it.
    ASSERT_TRUE(save(manager, "f", "old"));
    storage.awaitHeldWrite();
    ASSERT_TRUE(save(manager, "f", "new"));
    letSave(storage, false);
    storage.awaitHeldWrite();
    manager.collectFinishedSaves();
    EXPECT_FALSE(manager.hasFailedSaves());
    EXPECT_FALSE(manager.takeNewFailure());
    letSave(storage, true);
    ASSERT_TRUE(manager.waitForPendingSaves(FUtilPlatform::k_infinite));
    EXPECT_FALSE(manager.hasFailedSaves());
    EXPECT_EQ(load(manager, "f"), "new");

    // "older" failed and is collected; "newer" is being written when the
    // player tries again.
    ASSERT_TRUE(save(manager, "f", "older"));
    letSave(storage, false);
    ASSERT_TRUE(manager.waitForPendingSaves(FUtilPlatform::k_infinite));
    ASSERT_TRUE(manager.hasFailedSaves());
    ASSERT_TRUE(save(manager, "f", "newer"));
    storage.awaitHeldWrite();
    EXPECT_TRUE(manager.retryFailedSaves());
    letSave(storage, true);
    // Anything handed over by the retry would be written now.
    for (int i = 0; i < 2; ++i)
        storage.let(true);
    ASSERT_TRUE(manager.waitForPendingSaves(FUtilPlatform::k_infinite));
    EXPECT_FALSE(manager.hasFailedSaves());
    EXPECT_EQ(load(manager, "f"), "newer");
}

} // namespace
