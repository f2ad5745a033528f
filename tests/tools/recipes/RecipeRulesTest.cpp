// What holds for every recipe: the same recipe gives the same bytes, the
// cache makes an unchanged asset only once, a broken recipe fails naming the
// recipe and the key, and `kittool recipe` makes a file from a recipe file.
#include "RecipeTestSupport.h"

#include "engine/core/KernelTestSupport.h"
#include "tools/kittool/KittoolRunSupport.h"
#include "tools/recipes/RecipeCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace {

// There is one recipe for each kind, plus extra lines for other formats of tile, button, effect
// and clip. The first test makes each of them twice.
const char* const k_everyKind[] = {
    R"({ kind = "background", w = 320, h = 200, seed = 9, palette = "jungle" })",
    R"({ kind = "tile", w = 100, h = 100, scene_w = 400, scene_h = 300, x = 100, y = 100, format = "jpg" })",
    R"({ kind = "panel", w = 120, h = 60, label = "Hi" })",
    R"({ kind = "button", w = 120, h = 40, label = "Go", format = "j32" })",
    R"({ kind = "frame", w = 90, h = 70 })",
    R"({ kind = "map", w = 200, h = 150, seed = 5 })",
    R"({ kind = "item", emoji = "owl", x = 300, y = 200, size = 90, angle = -20 })",
    R"({ kind = "item_bling", emoji = "owl", x = 300, y = 200, size = 90, angle = -20 })",
    R"({ kind = "item_panel", emoji = "owl" })",
    R"({ kind = "font", face = "mono", size = 14, characters = "0123456789" })",
    R"({ kind = "speech", text = "Well done!" })",
    R"({ kind = "effect", effect = "chime", seed = 7 })",
    R"({ kind = "effect", effect = "pop", format = "gwsample" })",
    R"({ kind = "music", bars = 1, tempo = 200, seed = 5 })",
    R"({ kind = "clip", w = 64, h = 48, frames = 3 })",
    R"({ kind = "clip", w = 64, h = 48, frames = 3, format = "theora" })",
    R"({ kind = "cursor", shape = "edit", hot_x = 5, hot_y = 5 })",
};

TEST(RecipeRulesTest, EveryKindMakesTheSameBytesTwice)
{
    // These are the kinds actually seen, used afterwards to check the table against recipeKinds().
    std::vector<std::string> kinds;
    for (const char* lua : k_everyKind) {
        const Recipe r = recipe(lua);
        const RecipeAsset first = makeRecipeAsset(r);
        // The second asset is made from a freshly parsed recipe, so parsing is part of what must
        // repeat exactly.
        const RecipeAsset second = makeRecipeAsset(recipe(lua));
        EXPECT_FALSE(first.bytes.empty()) << lua;
        // The vectors are compared with == so that a failure prints only the recipe, not two whole
        // byte dumps.
        EXPECT_TRUE(first.bytes == second.bytes) << lua;
        // The extension must be known from the recipe alone, and it must equal the one the made
        // asset reports.
        EXPECT_EQ(first.extension, recipeExtension(r)) << lua;
        kinds.push_back(r.kind());
    }
    // The table above covers every kind there is.
    for (const std::string& kind : recipeKinds())
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << kind;
}

TEST(RecipeRulesTest, SeedsAndTextsChangeWhatIsMade)
{
    // Each call parses and makes anew, and only the bytes are compared.
    const auto bytes = [](const char* lua) { return makeRecipeAsset(recipe(lua)).bytes; };
    // Each pair below differs in one key only, so different output shows that key is read.
    EXPECT_NE(bytes(R"({ kind = "map", w = 80, h = 60, seed = 1 })"),
              bytes(R"({ kind = "map", w = 80, h = 60, seed = 2 })"));
    EXPECT_NE(bytes(R"({ kind = "speech", text = "One." })"), bytes(R"({ kind = "speech", text = "Two." })"));
    EXPECT_NE(bytes(R"({ kind = "panel", w = 80, h = 60, palette = "snow" })"),
              bytes(R"({ kind = "panel", w = 80, h = 60, palette = "volcano" })"));
    // The optional keys of the world map's media are read, not ignored.
    EXPECT_NE(bytes(R"({ kind = "map", w = 80, h = 60, places = { 0.3, 0.5, 0.7, 0.5 } })"),
              bytes(R"({ kind = "map", w = 80, h = 60, places = { 0.3, 0.5, 0.7, 0.5 }, worlds = 1 })"));
    // An emoji changes a clip's output.
    EXPECT_NE(bytes(R"({ kind = "clip", w = 48, h = 48, frames = 3 })"),
              bytes(R"({ kind = "clip", w = 48, h = 48, frames = 3, emoji = "owl" })"));
    // A bob value changes a clip that has an emoji.
    EXPECT_NE(bytes(R"({ kind = "clip", w = 48, h = 48, frames = 3, emoji = "owl" })"),
              bytes(R"({ kind = "clip", w = 48, h = 48, frames = 3, emoji = "owl", bob = 6 })"));
    // The output with backdrop "none" differs from the output without the key, so the default
    // backdrop is not "none".
    EXPECT_NE(bytes(R"({ kind = "clip", w = 48, h = 48, frames = 3, emoji = "owl" })"),
              bytes(R"({ kind = "clip", w = 48, h = 48, frames = 3, emoji = "owl", backdrop = "none" })"));
}

// Lines are spoken by helper processes started from many threads at once (as
// the kit build does): each thread must get its own line, the same bytes as
// when it is spoken alone, and none may wait on another's helper.
TEST(RecipeRulesTest, LinesSpokenOnSeveralThreadsAreTheLinesSpokenAlone)
{
    // These are 24 speech lines that differ only in their number, all at the same speed.
    std::vector<std::string> texts;
    for (int i = 0; i < 24; ++i)
        texts.push_back(R"({ kind = "speech", text = "Line )" + std::to_string(i) + R"(.", speed = 300 })");
    // Each line is first made alone on this thread, and that result is the reference for the
    // threaded run.
    std::vector<std::vector<uint8_t>> alone;
    for (const std::string& text : texts)
        alone.push_back(makeRecipeAsset(recipe(text)).bytes);
    // Each slot is filled in advance, so each thread writes only the slots it claimed and the
    // vector itself never changes size.
    std::vector<std::vector<uint8_t>> together(texts.size());
    // Each post-increment hands out a distinct index. Indices 0 to 23 are claimed once each, and a
    // thread stops on the first index it claims at 24 or above.
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    // There are 8 threads for 24 lines, so most threads make several lines while others are making
    // theirs.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (std::size_t i = next++; i < texts.size(); i = next++)
                together[i] = makeRecipeAsset(recipe(texts[i])).bytes;
        });
    // All threads are joined before any slot is read.
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_FALSE(alone[i].empty()) << texts[i];
        // A line made alongside others must be byte-for-byte the line made alone.
        EXPECT_TRUE(together[i] == alone[i]) << texts[i];
    }
    // Two different texts must give different sounds. Otherwise the equality above would hold even
    // if every line came out the same.
    EXPECT_NE(alone[0], alone[1]);
}

TEST(RecipeRulesTest, TheCacheMakesAnUnchangedAssetOnce)
{
    ScratchFolder scratch;
    const Recipe panel = recipe(R"({ kind = "panel", w = 64, h = 32, label = "A" })");
    // The cache folder is given as the relative path "cache".
    RecipeCache cache("cache");
    const RecipeAsset made = cache.make(panel);
    // A first make of an unseen recipe counts as made, not reused.
    EXPECT_EQ(cache.made(), 1);
    // The entry is stored as a regular file. A panel with no format key is stored with the .png
    // ending.
    EXPECT_TRUE(std::filesystem::is_regular_file(cache.entryPath(panel)));
    EXPECT_EQ(cache.entryPath(panel).extension(), ".png");

    // Keys in another order read alike; a new cache on the folder finds it.
    RecipeCache again("cache");
    // The same keys in another order must give the same cache key, so this second cache finds the
    // entry written by the first.
    const RecipeAsset reused = again.make(recipe(R"({ label = "A", h = 32, w = 64, kind = "panel" })"));
    // The counts are per cache object. What is found comes from the folder, not from state carried
    // over in memory.
    EXPECT_EQ(again.made(), 0);
    EXPECT_EQ(again.reused(), 1);
    EXPECT_EQ(reused.bytes, made.bytes);
    EXPECT_EQ(reused.extension, ".png");

    // Any change of a value makes the asset again under a new key.
    const Recipe changed = recipe(R"({ kind = "panel", w = 64, h = 32, label = "B" })");
    // Only the label differs, yet the key changes.
    EXPECT_NE(RecipeCache::key(changed), RecipeCache::key(panel));
    again.make(changed);
    // The changed recipe is made anew, so this cache's made count goes from 0 to 1.
    EXPECT_EQ(again.made(), 1);
    // The key of the panel is 40 characters long.
    EXPECT_EQ(RecipeCache::key(panel).size(), 40u);
}

// Each case must fail, and each message is checked only as the start of the error text.
TEST(RecipeRulesTest, BrokenRecipesNameTheRecipeAndTheKey)
{
    struct Case
    {
        const char* lua;
        const char* message; // what the failure must say after "recipe 33/1041: "
    } cases[] = {
        {R"({ kind = "sculpture" })", "key 'kind': unknown kind 'sculpture'"},
        {R"({ w = 10, h = 10 })", "key 'kind': missing"},
        {R"({ kind = "panel", h = 10 })", "key 'w': missing"},
        {R"({ kind = "panel", w = "wide", h = 10 })", "key 'w': a number expected"},
        {R"({ kind = "panel", w = 0, h = 10 })", "key 'w': 0 is outside 1..8192"},
        {R"({ kind = "panel", w = 10.5, h = 10 })", "key 'w': a whole number expected"},
        {R"({ kind = "panel", w = 10, h = 10, palette = "mars" })", "key 'palette': unknown palette 'mars'"},
        {R"({ kind = "panel", w = 10, h = 10, format = "gif" })",
         "key 'format': 'gif' is not one of png, jpg, j32"},
        {R"({ kind = "item", emoji = "unicorn_spaceship", x = 1, y = 1, size = 50 })",
         "key 'emoji': unknown emoji name 'unicorn_spaceship'"},
        {R"({ kind = "item", emoji = "key", x = 1, y = 1 })", "key 'size': missing"},
        {R"({ kind = "item", emoji = "key", x = 5000, y = 100, size = 50 })",
         "key 'x': the item lies outside"},
        {R"({ kind = "effect", effect = "boom" })", "key 'effect': 'boom' is not one of"},
        {R"({ kind = "effect" })", "key 'effect': missing"},
        {R"({ kind = "speech", text = "" })", "key 'text': nothing to say"},
        {R"({ kind = "speech", text = "Hi", voice = "klingon-xx" })", "key 'voice': espeak-ng has no voice"},
        {R"({ kind = "font", face = "comic", size = 10 })", "key 'face': 'comic' is not one of"},
        {R"({ kind = "clip", w = 64, h = 48 })", "key 'frames': missing"},
        {R"({ kind = "clip", w = 64, h = 48, frames = 2, backdrop = "sky" })",
         "key 'backdrop': 'sky' is not one of scene, none"},
        {R"({ kind = "clip", w = 64, h = 48, frames = 2, emoji = "unicorn_spaceship" })",
         "key 'emoji': unknown emoji name 'unicorn_spaceship'"},
        {R"({ kind = "clip", w = 64, h = 48, frames = 2, margin = { 1, 2, 3 } })",
         "key 'margin': needs 4 numbers"},
        {R"({ kind = "clip", w = 64, h = 48, frames = 2, margin = { 40, 0, 10, 0 } })",
         "key 'margin': leaves less than 16 x 16"},
        {R"({ kind = "clip", w = 64, h = 48, frames = 2, margin = { 4, 0, 0, 0 }, pictures = "jpg" })",
         "key 'margin': needs format gwvideo with png pictures"},
        {R"({ kind = "panel", w = 10, h = 10, corner = 60 })", "key 'corner': 60 is outside 0..50"},
        {R"({ kind = "panel", w = 10, h = 10, label = "Hi", label_size = 300 })",
         "key 'label_size': 300 is outside 6..256"},
        {R"({ kind = "panel", w = 10, h = 10, label = "Hi", label_y = 1.5 })", "key 'label_y': a fraction"},
        {R"({ kind = "cursor", size = 24 })", "key 'size': a pointer picture is 16 or 32 pixels"},
        {R"({ kind = "cursor", size = 16, hot_x = 16 })", "key 'hot_x': 16 is outside 0..15"},
        {R"({ kind = "cursor", shape = "hand" })", "key 'shape': 'hand' is not one of"},
        {R"({ kind = "map", w = 80, h = 60, worlds = 1,
              places = { 0.1, 0.1, 0.2, 0.2, 0.3, 0.3, 0.4, 0.4, 0.5, 0.5, 0.6, 0.6, 0.7, 0.7,
                         0.8, 0.8, 0.9, 0.9, 0.1, 0.9, 0.2, 0.8, 0.3, 0.7, 0.4, 0.6 } })",
         "key 'worlds': wants at most 12 places"},
        {R"({ kind = "panel", w = 10, h = 10, tags = { 1, "x" } })", "key 'tags': entry 2 is not a number"},
        {R"({ kind = "panel", w = 10, h = 10, on = function() end })",
         "key 'on': a function cannot be a recipe value"},
    };
    for (const Case& c : cases) {
        try {
            // The recipe is parsed under the name "33/1041", and the error text must carry this
            // name.
            makeRecipeAsset(recipe(c.lua, "33/1041"));
            // Reaching this line means nothing was thrown, which fails the case.
            ADD_FAILURE() << c.lua << " was made";
        } catch (const RecipeError& e) {
            // rfind at position 0 tests for a prefix. This lets open-ended messages such as
            // "'boom' is not one of" be followed by the list of choices. Any other exception type
            // escapes and fails the test.
            EXPECT_EQ(std::string(e.what()).rfind(std::string("recipe 33/1041: ") + c.message, 0), 0u)
                << c.lua << " said: " << e.what();
        }
    }
}

TEST(RecipeRulesTest, KittoolRecipeMakesOneAssetFromARecipeFile)
{
    ScratchFolder scratch;
    // The path of the tool comes from the macro KITTOOL_PATH.
    const std::string kittool = KITTOOL_PATH;
    const auto write = [](const char* path, const std::string& text) {
        spill(path, std::vector<uint8_t>(text.begin(), text.end()));
    };
    // The recipe file is Lua that returns the recipe table.
    write("key.lua", R"(return { kind = "item_panel", emoji = "key", icon = 64 })");
    // The output path has no ending, and stderr is shown if the run fails.
    ASSERT_EQ(exitCodeOf(kittool + " recipe key.lua out/key --cache cache >out.txt 2>err.txt"), 0)
        << slurp("err.txt");
    // The tool adds .png to out/key.
    ASSERT_TRUE(std::filesystem::is_regular_file("out/key.png")) << "the file ending is added";
    // The decode subcommand prints the picture's size to stdout, and icon = 64 must give 64 x 64.
    EXPECT_EQ(exitCodeOf(kittool + " decode out/key.png plain.png >out.txt 2>err.txt"), 0)
        << slurp("err.txt");
    EXPECT_NE(slurp("out.txt").find("64 x 64"), std::string::npos) << slurp("out.txt");

    // The same recipe with the same cache is taken from the cache, even under a new output name.
    // The file must be identical.
    ASSERT_EQ(exitCodeOf(kittool + " recipe key.lua again.png --cache cache >out.txt 2>err.txt"), 0);
    EXPECT_NE(slurp("out.txt").find("(from the cache)"), std::string::npos) << slurp("out.txt");
    EXPECT_EQ(slurp("again.png"), slurp("out/key.png"));

    // Without --cache, a .jpg name for a recipe that makes .png exits with 1.
    EXPECT_EQ(exitCodeOf(kittool + " recipe key.lua wrong.jpg >out.txt 2>err.txt"), 1);
    EXPECT_NE(slurp("err.txt").find("makes a .png file, not .jpg"), std::string::npos) << slurp("err.txt");
    // This recipe also lacks x, y and size. The expected text shows that the unknown emoji is
    // reported first, under the file name as given.
    write("bad.lua", R"(return { kind = "item", emoji = "dragon_egg" })");
    EXPECT_EQ(exitCodeOf(kittool + " recipe bad.lua bad.png >out.txt 2>err.txt"), 1);
    EXPECT_NE(slurp("err.txt").find("recipe bad.lua: key 'emoji'"), std::string::npos) << slurp("err.txt");
    // A missing output path exits with 2, which keeps it apart from the 1 of a failed recipe.
    EXPECT_EQ(exitCodeOf(kittool + " recipe key.lua >out.txt 2>err.txt"), 2);
}

} // namespace
