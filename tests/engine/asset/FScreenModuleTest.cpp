/*
 * Tests how the screen module reads a folder's screen file into the asset registry. The fixture
 * writes a ScreenFile holding texts, raw assets, kind-specific assets and an optional owner tail.
 * readScreenFile then registers its records, and textOf, rawOf and the registry show what was
 * registered. Each read that is not a reload adds one binding to the folder, and unbind takes one
 * away. An id's entries leave the registry only when no bound folder still uses them. The tests
 * also cover failed and damaged reads, reads on two threads, and the folder-wide candidate index.
 */
#include "engine/asset/ScreenTestSupport.h"

#include "asset/FAssetCandidates.h"
#include "core/FPlatformService.h"
#include "tools/contentwriters/WidgetRecordWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <set>
#include <thread>

using namespace assettest;

namespace {

// Record 0 is text 12 and record 1 is asset 42, and the damage cases below index into them by
// position. Asset 42 has no flags, so it is loaded during the read. Asset 43 is flagged
// load-on-use, so it waits for its first user.
ScreenFile twoLanguageFile()
{
    ScreenFile file;
    file.records.push_back(text(12, {"Hello", "Bonjour"}));
    file.records.push_back(rawAsset(42));
    file.records.push_back(rawAsset(43, FAsset::k_flagLoadOnUse));
    return file;
}

TEST_F(ScreenTest, WrittenFileReadsBackIntoTheRegistry)
{
    ScreenFile file = twoLanguageFile();
    // This kind-1 record has a negative id. It must come back from the registry's second map as a
    // ByteAsset whose kindByte is the single kind byte.
    ScreenAsset withKindData;
    withKindData.kind = 1;
    withKindData.id = -2;
    withKindData.name = "byte";
    withKindData.kindData = {0x5A};
    file.records.push_back(withKindData);
    ContainerRecord tree;
    tree.widget = {0, 0, 800, 600, 0, 1};
    tree.children.push_back({7, WidgetType::k_image, writeImageRecord({{1, 2, 3, 4, 0, 1}, 42})});
    tree.children.push_back({8, WidgetType::k_label, writeLabelRecord({})});
    // Only the camera keys, the two values and the widget tree are checked on the owner. Nothing
    // is asserted about ignored1.
    ScreenOwnerTail tail;
    tail.cameraKeys = {{1, 2, 3}, {-4, -5, -6}};
    tail.valueA = 100;
    tail.valueB = -200;
    tail.ignored1 = 0xDEADBEEF;
    tail.widgetTree = writeContainerRecord(tree);
    file.owner = tail;
    writeFolder(7, file);

    RecordingOwner owner;
    // A non-null owner receives the tail. Language index 0 picks the first string of each text, so
    // text 12 reads "Hello".
    screens.readScreenFile(&owner, 7, 8, 0, false);
    EXPECT_EQ(textOf(12), "Hello");
    ASSERT_NE(rawOf(42), nullptr);
    EXPECT_TRUE(rawOf(42)->isLoaded()) << "no flags: loaded while the file is read";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rawOf(42)->data()), size_t(rawOf(42)->dataSize())),
              "content 42");
    ASSERT_NE(rawOf(43), nullptr);
    EXPECT_FALSE(rawOf(43)->isLoaded()) << "load on use waits for its first user";
    // addUser on a load-on-use asset makes it load, as the next check shows.
    rawOf(43)->addUser();
    EXPECT_TRUE(rawOf(43)->isLoaded());
    auto* byte = screens.registry().findInSecond(-2).as<ByteAsset>();
    ASSERT_NE(byte, nullptr);
    EXPECT_EQ(byte->kindByte, 0x5A);
    EXPECT_EQ(byte->candidates().size(), 1u) << "007/-00002_0.*";

    ASSERT_EQ(owner.keys.size(), 2u);
    EXPECT_EQ(owner.keys[1].z, -6);
    EXPECT_EQ(owner.values[0], 100);
    EXPECT_EQ(owner.values[1], -200);
    EXPECT_EQ(owner.tree, tail.widgetTree);
    // One read without reload makes exactly one binding.
    EXPECT_EQ(screens.useCount(7), 1);
}

TEST_F(ScreenTest, LanguageChoosesTheStringAndReloadReplacesIt)
{
    writeFolder(3, twoLanguageFile());
    // With two strings, language -1 picks index 1, which is "Bonjour".
    screens.readScreenFile(nullptr, 3, 0, -1, false);
    EXPECT_EQ(textOf(12), "Bonjour") << "-1 keeps the last string";
    FAsset* asset = rawOf(42);
    // A reload (last argument true) replaces the texts with language 0's strings. It keeps the
    // asset pointers and adds no binding, so the count stays at 1.
    screens.readScreenFile(nullptr, 3, 0, 0, true);
    EXPECT_EQ(textOf(12), "Hello");
    EXPECT_EQ(rawOf(42), asset) << "a reload keeps the registered assets";
    EXPECT_EQ(screens.useCount(3), 1) << "a reload is no binding";
}

// Each non-reload read adds a binding and refreshes the texts, and each unbind removes one. Assets
// and texts leave the registry only when the count drops from 1 to 0. Unbinding a folder at 0 has
// no effect.
TEST_F(ScreenTest, SecondBindingCountsAndKeepsTheAssets)
{
    writeFolder(3, twoLanguageFile());
    screens.readScreenFile(nullptr, 3, 0, 0, false);
    FAsset* asset = rawOf(42);
    screens.readScreenFile(nullptr, 3, 0, 1, false);
    EXPECT_EQ(rawOf(42), asset);
    EXPECT_EQ(textOf(12), "Bonjour") << "a later binding refreshes the texts";
    EXPECT_EQ(screens.useCount(3), 2);
    screens.unbind(3);
    EXPECT_EQ(rawOf(42), asset);
    screens.unbind(3);
    EXPECT_EQ(rawOf(42), nullptr);
    EXPECT_EQ(textOf(12), "<none>");
    screens.unbind(3); // nothing bound: nothing happens
    EXPECT_EQ(screens.useCount(3), 0);
}

// Both folders list id 42, but the registry keeps the asset registered first. Unbinding folder 2
// removes only id 50, which no other folder uses.
TEST_F(ScreenTest, SharedIdStaysWhileAnotherFolderUsesIt)
{
    ScreenFile first;
    first.records.push_back(rawAsset(42));
    ScreenFile second;
    second.records.push_back(rawAsset(42));
    second.records.push_back(rawAsset(50));
    writeFolder(1, first);
    writeFolder(2, second);
    screens.readScreenFile(nullptr, 1, 0, 0, false);
    FAsset* firstAsset = rawOf(42);
    screens.readScreenFile(nullptr, 2, 0, 0, false);
    EXPECT_EQ(rawOf(42), firstAsset) << "the first asset with an id stays";
    screens.unbind(2);
    EXPECT_EQ(rawOf(42), firstAsset) << "folder 1 still uses it";
    EXPECT_EQ(rawOf(50), nullptr);
    screens.unbind(1);
    EXPECT_EQ(rawOf(42), nullptr);
}

// Folder 1 binds asset 42 first, so the failed read of folder 5 meets an id that is already taken.
// Rolling back must then remove text 12 and leave folder 1's asset 42 in place.
TEST_F(ScreenTest, FailedReadTakesBackWhatItAdded)
{
    ScreenFile other;
    other.records.push_back(rawAsset(42));
    writeFolder(1, other);
    screens.readScreenFile(nullptr, 1, 0, 0, false);

    ScreenFile broken;
    broken.records.push_back(text(12, {"Hello"}));
    broken.records.push_back(rawAsset(42));
    broken.records.push_back(rawAsset(60));
    std::vector<uint8_t> bytes = writeScreenFile(broken);
    // Cutting three bytes makes the last record (asset 60) end early, after text 12 and asset 42
    // have already been read.
    bytes.resize(bytes.size() - 3); // the last record ends early
    writeFolder(5, broken);
    // writeBytes runs after writeFolder, so the truncated bytes replace the screen file that
    // writeFolder wrote.
    writeBytes(assetPathOf(screenFilePath(5)), bytes);

    // failureOf gives the failure text, and the read must produce one.
    EXPECT_NE(failureOf([&] { screens.readScreenFile(nullptr, 5, 0, 0, false); }), "");
    EXPECT_EQ(screens.useCount(5), 0);
    EXPECT_EQ(textOf(12), "<none>");
    EXPECT_NE(rawOf(42), nullptr) << "folder 1's asset stays";

    // Rewriting the folder restores a complete file. The failed read left no binding behind, so
    // this read counts as a fresh first binding.
    writeFolder(5, broken); // mended: the next binding reads everything
    screens.readScreenFile(nullptr, 5, 0, 0, false);
    EXPECT_EQ(textOf(12), "Hello");
    EXPECT_NE(rawOf(60), nullptr);
    screens.unbind(5);
    // Unbinding folder 5 removes asset 60, which only folder 5 used. Asset 42 stays because folder
    // 1 is still bound.
    EXPECT_EQ(rawOf(60), nullptr);
    EXPECT_NE(rawOf(42), nullptr);
}

// Each case damages a fresh copy of the two-language file. It expects the report as a substring of
// the failure and no binding left behind.
TEST_F(ScreenTest, DamagedFilesFailWithTheirReport)
{
    struct Case
    {
        const char* what;
        std::function<void(ScreenFile&)> damage;
        const char* report;
    };
    const std::string longName(128, 'n');
    // Both 18 and 20 are rejected, so only format 19 is accepted. Records 0 and 1 are the text and
    // asset 42 of twoLanguageFile.
    const Case cases[] = {
        {"version 18", [](ScreenFile& f) { f.version = 18; }, "Required screen format: 19"},
        {"version 20", [](ScreenFile& f) { f.version = 20; }, "Required screen format: 19"},
        {"tag", [](ScreenFile& f) { f.tag = 0x47575364; }, "Screen must start with file format"},
        {"text name of 128", [&](ScreenFile& f) { std::get<ScreenText>(f.records[0]).name = longName; },
         "Invalid screen file (1)"},
        {"asset name of 128", [&](ScreenFile& f) { std::get<ScreenAsset>(f.records[1]).name = longName; },
         "Invalid screen file (1)"},
        {"unknown kind", [](ScreenFile& f) { std::get<ScreenAsset>(f.records[1]).kind = 9; },
         "Invalid screen file (1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenFile file = twoLanguageFile();
        c.damage(file);
        writeFolder(4, file);
        EXPECT_NE(failureOf([&] { screens.readScreenFile(nullptr, 4, 0, 0, false); }).find(c.report),
                  std::string::npos);
        EXPECT_EQ(screens.useCount(4), 0);
    }
    // 127-character names pass, so 128 is the first length rejected for both texts and assets.
    ScreenFile file = twoLanguageFile();
    std::get<ScreenText>(file.records[0]).name = std::string(127, 'n');
    std::get<ScreenAsset>(file.records[1]).name = std::string(127, 'n');
    writeFolder(4, file);
    screens.readScreenFile(nullptr, 4, 0, 0, false);
    EXPECT_EQ(textOf(12), "Hello") << "names of 127 characters are accepted";
}

// Screens read before the modules have all started keep the window
// answering between records, but only from the main thread, which owns the
// window's events: the game module reads its first screen on its own thread.
TEST_F(ScreenTest, OnlyTheMainThreadPumpsTheWindowWhileTheModulesStart)
{
    // Installs itself in the application's platform slot and records the thread of every
    // pumpMessages call. The set is guarded by a mutex because the recording thread and the
    // reading thread can differ.
    class RecordingPump : public FPlatformService
    {
    public:
        explicit RecordingPump(FApplication& application)
            : FPlatformService(application.serviceSlot(k_slotPlatform))
        {
        }
        int pumpMessages(unsigned) override
        {
            std::lock_guard<std::mutex> lock(m_lock);
            threads.insert(std::this_thread::get_id());
            return 0;
        }
        std::set<std::thread::id> pumpedOn()
        {
            std::lock_guard<std::mutex> lock(m_lock);
            return threads;
        }

    private:
        std::mutex m_lock;
        std::set<std::thread::id> threads;
    };
    RecordingPump pump(application);
    ScreenFile file;
    file.records.push_back(text(12, {"t"}));
    writeFolder(4, file);
    writeFolder(5, file);
    // The other thread's read finishes and is joined before the main thread reads. So the empty
    // set shows that the read from the other thread pumped nothing.
    std::thread other([this] { screens.readScreenFile(nullptr, 5, 0, 0, false); });
    other.join();
    EXPECT_TRUE(pump.pumpedOn().empty());
    screens.readScreenFile(nullptr, 4, 0, 0, false);
    // The main thread's read must pump, and only on this thread.
    EXPECT_EQ(pump.pumpedOn(), std::set<std::thread::id>{std::this_thread::get_id()});
}

// A worker binds and unbinds folders while the UI-like thread binds others
// sharing ids and looks entries up; counts and maps stay consistent.
TEST_F(ScreenTest, BindingOnTwoThreads)
{
    // Every folder shares id 42 and has its own asset 100+folder and text 200+folder. The assets
    // are load-on-use, so binding them does not load them.
    for (int folder = 1; folder <= 4; ++folder) {
        ScreenFile file;
        file.records.push_back(rawAsset(42, FAsset::k_flagLoadOnUse));
        file.records.push_back(rawAsset(static_cast<int16_t>(100 + folder), FAsset::k_flagLoadOnUse));
        file.records.push_back(text(static_cast<int16_t>(200 + folder), {"t"}));
        writeFolder(folder, file);
    }
    // Each round binds two folders and then unbinds both, 40 times. The worker takes folders 1 and
    // 2, and the main thread takes 3 and 4.
    auto run = [&](int firstFolder) {
        for (int i = 0; i < 40; ++i) {
            for (int folder = firstFolder; folder < firstFolder + 2; ++folder) {
                screens.readScreenFile(nullptr, folder, 3, 0, false);
                // Id 42 can vanish between rounds when the other thread's folders and this
                // thread's folders are all unbound. So the pointer is checked before use.
                if (FRawData* shared = rawOf(42)) shared->id();
            }
            for (int folder = firstFolder; folder < firstFolder + 2; ++folder)
                screens.unbind(folder);
        }
    };
    std::thread worker(run, 1);
    run(3);
    worker.join();
    for (int folder = 1; folder <= 4; ++folder)
        EXPECT_EQ(screens.useCount(folder), 0);
    // After every unbind, no asset or text may remain registered, including the shared id 42.
    EXPECT_EQ(screens.registry().assetCount(), 0u);
    EXPECT_EQ(screens.registry().textCount(), 0u);
}

} // namespace

namespace {

// The folder-wide index lists for each id exactly what a search of that id's
// own pattern lists, in the same order.
TEST_F(ScreenTest, FolderIndexListsWhatEachIdsOwnSearchLists)
{
    // Id 42 has three files (.b, .a, .TXT) and id -2 has one. None of the names with 43 may count
    // for 43: one has suffix _1, one has seven digits, one has no extension, and one is in folder
    // 010. Id 7 has no files at all.
    for (const char* name : {"009/000042_0.b", "009/000042_0.a", "009/000042_0.TXT", "009/-00002_0.x",
                             "009/000043_1.x", "009/0000430_0.x", "009/000043_0", "010/000043_0.x"})
        writeBytes(assetPathOf(name), {1});
    const FAssetCandidates index(9);
    auto names = [](const std::vector<FRefT<FFileEntry>>& entries) {
        std::vector<std::string> all;
        for (const auto& e : entries)
            all.push_back(e->name().toUtf8());
        return all;
    };
    for (int32_t id : {42, -2, 43, 7}) {
        SCOPED_TRACE(id);
        // The whole lists are compared, so order matters as well as membership.
        EXPECT_EQ(names(index.find(id)), names(FAssetCandidates::search(9, id)));
    }
    EXPECT_EQ(index.find(42).size(), 3u);
    EXPECT_EQ(index.find(-2).size(), 1u);
    EXPECT_TRUE(index.find(43).empty());
}

} // namespace
