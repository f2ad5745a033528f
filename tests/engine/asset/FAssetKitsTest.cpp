/*
 * Tests how the screen module finds and mounts its zip asset kits for a locale. It covers the
 * suffix built from language and variant, the file patterns derived from that suffix, the priority
 * each update extension gets, and which kit's member wins when several kits hold the same name.
 * The KitTest fixture writes kits into a scratch folder with ZipWriter, optionally adding a
 * GWTarget member whose text becomes the application name. It then loads the kits and reads
 * members back through the file-system service. Later cases check the reports for a missing main
 * kit, a missing or oversized GWTarget, a missing screen file, and a member whose declared size
 * passes its bound.
 */
#include "engine/asset/ScreenTestSupport.h"

#include "asset/FAssetKits.h"
#include "core/FLocalizedMessages.h"
#include "core/FSystemLocale.h"
#include "io/FContentBounds.h"
#include "io/FFileSystemService.h"
#include "tools/zipwriter/ZipWriter.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace assettest;

namespace {

// Only language and variant are set; every other field keeps FSystemLocale's defaults.
FSystemLocale localeOf(int16_t language, int16_t variant)
{
    FSystemLocale locale;
    locale.language = language;
    locale.variant = variant;
    return locale;
}

TEST(AssetKitsTest, SuffixAndPatternsPerLanguage)
{
    struct Case
    {
        int16_t language;
        int16_t variant;
        const char* suffix;
    };
    // A negative variant is left out of the suffix, and a negative language gives an empty suffix,
    // so the patterns fall back to the bare names, e.g. "Zibbo.zip" and "Update.u*".
    const Case cases[] = {{0, 26, "_0_26"}, {1, -1, "_1"}, {3, -1, "_3"}, {-1, -1, ""}};
    for (const Case& c : cases) {
        const FString suffix = FAssetKits::languageSuffix(localeOf(c.language, c.variant));
        EXPECT_EQ(suffix.toUtf8(), c.suffix);
        EXPECT_EQ(FAssetKits::mainPattern(suffix).toUtf8(), std::string("Zibbo") + c.suffix + ".zip");
        EXPECT_EQ(FAssetKits::updatePattern(suffix).toUtf8(), std::string("Update") + c.suffix + ".u*");
        EXPECT_EQ(FAssetKits::languagePattern(suffix).toUtf8(), std::string("Language") + c.suffix + ".u*");
    }
}

TEST(AssetKitsTest, PriorityOfUpdateExtensions)
{
    struct Case
    {
        const char16_t* extension;
        int32_t priority;
    };
    // Case is ignored (".U01" ranks as ".u01" at 8), a bare ".u" ranks with ".u00" at 7, ".u10"
    // and ".ub0" share 43, and anything that is not an update extension, including the empty one,
    // gets -1.
    const Case cases[] = {{u".u00", 7}, {u".u01", 8}, {u".u02", 9}, {u".u10", 43}, {u".ub0", 43},
                          {u".ua0", 7}, {u".U01", 8}, {u".u", 7},   {u".zip", -1}, {u"", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(FAssetKits::priorityOfExtension(FString(c.extension)), c.priority)
            << FString(c.extension).toUtf8();
}

class KitTest : public ScreenTest
{
protected:
    // Writes the zip `name` into the scratch folder with one member. withTarget adds a GWTarget
    // holding "Zibbo " + name, which becomes the application name once the kits load.
    void kit(const std::string& name, const std::string& member, const std::string& content,
             bool withTarget = false)
    {
        ZipWriter writer;
        writer.add(member, content);
        if (withTarget) writer.add("GWTarget", writeTarget("Zibbo " + name));
        writer.writeTo(scratch.path() / name);
    }

    // Opens a mounted member by name through the file-system service, waits for the stream handle
    // to get its target, and reads all remaining bytes. A name no mounted kit holds fails, which
    // failureOf captures.
    std::string readByName(const std::string& name)
    {
        FRefT<FInStream> stream;
        files.service().openByName(stream, FString(name.c_str()));
        FInStream* in = waitForRefTarget(stream);
        std::string all(static_cast<size_t>(in->remaining()), '\0');
        in->read(all.data(), static_cast<std::streamsize>(all.size()));
        return all;
    }
};

TEST_F(KitTest, SuffixedKitsWinAndUpdatesOverrideInExtensionOrder)
{
    kit("Zibbo_3.zip", "a.txt", "main", true);
    kit("Zibbo.zip", "b.txt", "unsuffixed main");
    kit("Update_3.u02", "a.txt", "update two");
    kit("Update_3.u01", "a.txt", "update one");
    kit("Language_3.u00", "l.txt", "german");
    // Language 3 gives suffix "_3", so Zibbo_3.zip is the main kit and Update_3.u01, Update_3.u02
    // and Language_3.u00 join it: four kits.
    screens.loadAssetKits(localeOf(3, -1));
    EXPECT_EQ(readByName("a.txt"), "update two") << ".u02 (9) wins over .u01 (8) and the main kit (6)";
    EXPECT_EQ(readByName("l.txt"), "german");
    EXPECT_EQ(application.name().toUtf8(), "Zibbo Zibbo_3.zip");
    EXPECT_EQ(screens.kits().size(), 4u) << "the unsuffixed main kit is not mounted";
    // b.txt exists only in the unmounted Zibbo.zip, so reading it reports a failure.
    EXPECT_EQ(failureOf([&] { readByName("b.txt"); }).empty(), false);
}

TEST_F(KitTest, MissingSuffixedKitFallsBackButTheLanguageKitKeepsItsSuffix)
{
    kit("Zibbo.zip", "a.txt", "main", true);
    kit("Update.u00", "a.txt", "update");
    kit("Language.u00", "l.txt", "unsuffixed language");
    kit("Language_3.u00", "l.txt", "german");
    // With no Zibbo_3.zip, the main and update kits fall back to the unsuffixed names, yet
    // Language_3.u00 is still chosen over Language.u00. The three kits mounted are Zibbo.zip,
    // Update.u00 and Language_3.u00.
    screens.loadAssetKits(localeOf(3, -1));
    EXPECT_EQ(readByName("a.txt"), "update");
    EXPECT_EQ(readByName("l.txt"), "german");
    EXPECT_EQ(screens.kits().size(), 3u);
}

TEST_F(KitTest, NoMainKitIsAFailureNamingIt)
{
    // With no kit in the folder, locale (0, 26) would take Zibbo_0_26.zip, but the report names
    // the unsuffixed Zibbo.zip.
    const std::string failure = failureOf([&] { screens.loadAssetKits(localeOf(0, 26)); });
    EXPECT_NE(failure.find("A file required by the application is missing"), std::string::npos) << failure;
    EXPECT_NE(failure.find("Zibbo.zip"), std::string::npos) << failure;
}

// A main kit without its target file, also an empty one, is an installation
// to repair, not a fault of the program.
TEST_F(KitTest, AKitWithoutItsTargetFileIsAMissingFile)
{
    for (const bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "an empty kit" : "a kit without GWTarget");
        ZipWriter writer;
        if (!empty) writer.add("a.txt", "main");
        writer.writeTo(scratch.path() / "Zibbo.zip");
        // A fresh module each round loads the kit just rewritten under the same name.
        FScreenModule module(&makeScreenObject);
        const std::string failure = failureOf([&] { module.loadAssetKits(localeOf(0, 26)); });
        EXPECT_NE(failure.find("A file required by the application is missing"), std::string::npos)
            << failure;
        EXPECT_NE(failure.find("GWTarget"), std::string::npos) << failure;
    }
}

TEST_F(KitTest, TargetTextLongerThanItsBlockIsRefused)
{
    ZipWriter writer;
    // 512 characters is one past the 511 a target text may hold. It is refused and the application
    // name stays empty, while exactly 511 loads and becomes the name.
    writer.add("GWTarget", writeTarget(std::string(512, 'x')));
    writer.writeTo(scratch.path() / "Zibbo.zip");
    EXPECT_NE(failureOf([&] { screens.loadAssetKits(localeOf(0, 26)); }).find("GWTarget length (512) <= 511"),
              std::string::npos);
    EXPECT_TRUE(application.name().empty());

    ZipWriter exact;
    exact.add("GWTarget", writeTarget(std::string(511, 'y')));
    exact.writeTo(scratch.path() / "Zibbo.zip");
    FScreenModule again(&makeScreenObject);
    again.loadAssetKits(localeOf(0, 26));
    EXPECT_EQ(application.name().toUtf8(), std::string(511, 'y'));
}

} // namespace

// A kit without a screen folder the game binds is an installation to repair,
// as its player is told, not a fault of the program.
TEST_F(KitTest, AFolderWithoutItsScreenFileIsAMissingFile)
{
    kit("Zibbo.zip", "a.txt", "main", true);
    screens.loadAssetKits(localeOf(0, 26));
    // The kit has no 031/GWScreen. The report must start with the localized missing-file text, a
    // blank line and the zero-padded path, and screen 31 gains no user.
    const std::string failure = failureOf([&] { screens.readScreenFile(nullptr, 31, 0, 0, false); });
    EXPECT_EQ(failure.rfind(
                  utf8(FLocalizedMessages::text(msgFileMissing)) + "\n\nNo file is named: 031/GWScreen", 0),
              0u)
        << failure;
    EXPECT_EQ(screens.useCount(31), 0);
}

// A kit's member says how large it is before a byte of it is inflated (a
// megabyte of deflated zeros declares a gigabyte). One past the bound of its
// kind is damaged: its whole read fails with the "corrupted" report before a
// block of the declared size is allocated; one at the bound loads.
TEST_F(KitTest, AMemberPastTheBoundOfItsKindIsRefusedBeforeItIsRead)
{
    struct Case
    {
        const char* what;
        int16_t kind; // 0 raw data (read whole when it loads), 1 an asset of no kind of its own
        uint8_t flags;
        std::size_t bytes;                // zeros the member holds
        std::optional<uint32_t> declared; // the size its directory entry gives, when not its own
        const char* report;               // null: it loads
    };
    // The expected reports show this bound is 16777216, so data + 1 is 16777217.
    const auto data = static_cast<std::size_t>(FContentBounds::k_dataBytes);
    // Kind 0 is bounded by k_dataBytes, and a preloaded asset of kind 1 by 67108864. A declared
    // size replaces the member's real 16 bytes, so the check runs on the directory entry before
    // anything is inflated.
    const Case cases[] = {
        {"game data declared as a gigabyte", 0, 0, 16, 1u << 30,
         "asset 42 read whole (1073741824 bytes) <= 16777216"},
        {"raw data one past its bound", 0, 0, data + 1, std::nullopt,
         "asset 42 read whole (16777217 bytes) <= 16777216"},
        {"raw data at its bound", 0, 0, data, std::nullopt, nullptr},
        {"a preloaded asset declared as 4 GB", 1, FAsset::k_flagPreload, 16, 0xFFFFFFFFu,
         "asset 42 read whole (4294967295 bytes) <= 67108864"},
    };
    const std::string corrupted = utf8(FLocalizedMessages::text(msgFileCorrupted));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenFile file;
        ScreenAsset asset = rawAsset(42, c.flags);
        asset.kind = c.kind;
        if (c.kind == 1) asset.kindData = {0};
        file.records.push_back(asset);
        ZipWriter writer;
        writer.add("GWTarget", writeTarget("Bounds"));
        writer.add("007/GWScreen", writeScreenFile(file));
        // uncompressedSizeField overrides the size written in the directory entry; nullopt keeps
        // the true size.
        writer.add("007/000042_0.dat", std::vector<uint8_t>(c.bytes, 0)).uncompressedSizeField = c.declared;
        writer.writeTo(scratch.path() / "Zibbo.zip");
        FScreenModule module(&makeScreenObject);
        module.loadAssetKits(localeOf(0, 26));
        // Counting reports first lets each case require exactly one new report, or none.
        const std::size_t before = handler.texts.size();
        // The read may throw after reporting; only the report is checked, so the exception is
        // swallowed.
        try {
            module.readScreenFile(nullptr, 7, 0, 0, false);
        } catch (const FDebug::VellumcoreException&) {
        }
        // At the bound nothing is reported, and the raw data found in the registry holds every
        // byte written.
        if (c.report == nullptr) {
            EXPECT_EQ(handler.texts.size(), before);
            auto* raw = module.registry().findInSecond(42).as<FRawData>();
            ASSERT_NE(raw, nullptr);
            EXPECT_EQ(raw->dataSize(), static_cast<int64_t>(c.bytes));
            continue;
        }
        ASSERT_EQ(handler.texts.size(), before + 1);
        const std::string failure = utf8(handler.texts.back());
        // rfind at position 0 succeeds only if the report starts with the corrupted text, a blank
        // line and this case's bound line.
        EXPECT_EQ(failure.rfind(corrupted + "\n\n" + c.report, 0), 0u) << failure;
    }
}
