// kittool validate KIT CONTENT_DIR: checks a built kit against the manifests
// it was built from. Every folder's screen file reads back through the
// engine's reader with every id its class fetches; every asset's member
// decodes through the engine's own loader for its kind (images, fonts,
// sounds, clips), and the kinds that have no media of their own yet are
// counted and listed, not passed as checked; every world's BG grid is whole
// (96 tiles whose size divides the scene); and no id repeats across the
// folders that a world scene binds together (its own and the screens'
// shared folders); and every record of the gameplay animation table names
// an animation of its world. A fault names the folder, the id and the key.
// The kit's target file reads as the game reads it, and every script under
// "Scripts/" runs through the game's script host within its bounds; the game
// data and the worlds' search data read as the game reads them. Members are
// read as the game reads them, and no more of one than its kind may hold
// (FContentBounds), nor more of a folder's pictures together than the game
// takes, nor more of the pictures of the folders one screen binds, or two
// screens bind while one replaces the other, than the game takes of them.
#include "game/core/GameDataAssets.h"
#include "game/core/GameSession.h"
#include "game/core/SearchListGenerator.h"
#include "game/core/World.h"
#include "tools/contentwriters/ScreenFileWriter.h"
#include "tools/gamedata/AnimTable.h"
#include "tools/kittool/KitCommand.h"
#include "tools/kittool/KitManifest.h"
#include "tools/kittool/KitScreenBases.h"
#include "tools/kittool/KitSession.h"

#include "asset/FAssetKits.h"
#include "asset/FPictureTally.h"
#include "audio/FAudioGWSampleModule.h"
#include "audio/FAudioVorbisModule.h"
#include "audio/FSample.h"
#include "core/FDebug.h"
#include "core/FMemory.h"
#include "core/FXmlSerializer.h"
#include "image/FImage.h"
#include "image/FImageLoaderModule.h"
#include "image/FPictureBound.h"
#include "image/FPngLoader.h"
#include "io/FContentBounds.h"
#include "io/FFile.h"
#include "io/FFileSystemModule.h"
#include "io/FMemoryInStream.h"
#include "io/FMemoryStreambuf.h"
#include "io/FNativePath.h"
#include "script/FScriptInstance.h"
#include "ui/FFont.h"
#include "ui/FFontModule.h"
#include "video/FGWVideo.h"
#include "video/FVideoStreamHost.h"
#include "video/FVideoTarget.h"
#include "video/FVideoTheora.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// The folders every world scene binds beside its own.
const int32_t k_sharedFolders[] = {5, 12, 23, 25, 32};
const int32_t k_sceneWidth = 2400;
const int32_t k_sceneHeight = 1600;
const std::size_t k_gridTiles = 96;

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

[[noreturn]] void fault(const ScreenManifest& m, const ManifestAsset& a, const std::string& problem)
{
    throw std::runtime_error(m.where() + ", asset " + std::to_string(a.id) + ", key '" + a.member +
                             "': " + problem);
}

// The most a member of its kind may hold when it is taken whole
// (FContentBounds); the game streams pictures, sounds and clips, which
// validate reads as the game does.
int64_t boundOf(const std::string& name)
{
    const std::string extension = lower(fs::path(name).extension().string());
    if (extension == ".xml") return FContentBounds::k_dataBytes;
    if (extension == ".lua") return FContentBounds::k_scriptBytes;
    return FContentBounds::k_memberBytes;
}

class KitMembers
{
public:
    explicit KitMembers(const FRefT<FFileSystem>& kit) : m_kit(kit)
    {
        for (const auto& entry : kit->entries()) {
            const std::string name = entry.first.toUtf8();
            std::string stem = lower(name);
            std::replace(stem.begin(), stem.end(), '\\', '/');
            const auto dot = stem.rfind('.');
            if (dot != std::string::npos && stem.find('/', dot) == std::string::npos) stem.resize(dot);
            m_byStem[stem] = name;
        }
    }

    // The member's name for a name without its ending, or an empty text.
    std::string find(const std::string& stem) const
    {
        const auto it = m_byStem.find(lower(stem));
        return it == m_byStem.end() ? std::string() : it->second;
    }

    // Every member's name.
    std::vector<std::string> names() const
    {
        std::vector<std::string> all;
        for (const auto& entry : m_byStem)
            all.push_back(entry.second);
        return all;
    }

    // A stream over the member, read as the game reads it.
    FRefT<FInStream> open(const std::string& name) const
    {
        FString engineName;
        if (!FNativePath::toEngine(name, engineName)) throw std::runtime_error("not a member name: " + name);
        return FFile::open(engineName, *m_kit.get());
    }

    // The member's bytes; one past the bound of its kind is refused before
    // it is read, as the game refuses it.
    std::vector<uint8_t> read(const std::string& name) const
    {
        const FRefT<FInStream> member = open(name);
        FContentBounds::checkSize("member " + name, member->remaining(), boundOf(name));
        std::vector<uint8_t> bytes(static_cast<std::size_t>(member->remaining()));
        if (member->buffer()->sgetn(reinterpret_cast<char*>(bytes.data()),
                                    static_cast<std::streamsize>(bytes.size())) !=
            static_cast<std::streamsize>(bytes.size()))
            throw std::runtime_error("member " + name + " is shorter than it says");
        return bytes;
    }

private:
    FRefT<FFileSystem> m_kit;
    std::map<std::string, std::string> m_byStem;
};

// Reads a clip's header and shows its first frame through the engine's
// player, which takes the member as the game's does.
void checkVideo(FRefT<FInStream> member, bool gw)
{
    FVideoStreamHost host(std::move(member), false);
    std::unique_ptr<FVideoPlayer> player;
    if (gw)
        player = std::make_unique<FGWVideo>(host);
    else
        player = std::make_unique<FVideoTheora>(host);
    player->readHeader();
    FVideoTarget target;
    if (player->seekFrame(target, 0) != 0) throw std::runtime_error("the clip shows no first frame");
    target.setCurrentFrame(0);
    const FImage* picture = target.sourceImage().get();
    if (picture == nullptr || picture->width() <= 0 || picture->height() <= 0)
        throw std::runtime_error("the clip's first frame has no picture");
}

void checkFont(FRefT<FInStream> member)
{
    // The font's glyph sheet loads through the PNG loader service.
    FImageLoaderModule png{k_slotPngLoader, &FPngLoader::load};
    FFontModule loader;
    FFont font;
    font.setEntryFlags(FAsset::k_flagLoadOnUse);
    font.setLoader(&loader);
    font.setSource(std::move(member));
    font.complete();
    if (!font.isLoaded()) throw std::runtime_error("the font does not load");
}

struct Tally
{
    std::map<std::string, std::size_t> decoded; // by extension
    std::map<std::string, std::size_t> noMedia; // by kind and extension
    // What each folder's pictures take decoded, counted as the game counts it.
    FPictureTally pictures;
};

// Decodes one asset's member; answers the picture's logical size for images.
std::pair<int32_t, int32_t> checkAsset(const KitMembers& members, const ScreenManifest& m,
                                       const ManifestAsset& a, Tally& tally)
{
    const std::string name = members.find(assetFileName(m.folder, a.id, ""));
    if (name.empty()) fault(m, a, "the kit holds no member for it");
    const std::string extension = lower(fs::path(name).extension().string());
    try {
        const FRefT<FInStream> member = members.open(name);
        // A skin has no file of its own: its parts are assets of their own,
        // decoded as such, and the screen file names them (checked above).
        if (a.kindCode == 6 && a.recipe) {
            ++tally.decoded["skin (its parts)"];
            return {0, 0};
        }
        // The kinds the demo design makes no media for keep their placeholder.
        const std::vector<uint8_t> placeholder = placeholderBytes(m, a);
        if (member->remaining() == static_cast<int64_t>(placeholder.size()) &&
            members.read(name) == placeholder) {
            ++tally.noMedia[a.kind + " (placeholder " + extension + ")"];
            return {0, 0};
        }
        // A file its kind does not load, such as a track under pattern music,
        // which the game never loads: the asset would stay silent or blank.
        if (!manifestKindTakes(a.kindCode, extension))
            throw std::runtime_error("no " + a.kind + " asset loads a " + extension + " file");
        FImage image;
        bool picture = false;
        {
            const FPictureBound::Charge charge(&tally.pictures, m.folder, a.id);
            picture = kitLoadImage(name, *member, image);
        }
        if (picture) {
            if (image.width() <= 0 || image.height() <= 0) throw std::runtime_error("the picture is empty");
            ++tally.decoded[extension];
            return {image.width(), image.height()};
        }
        if (extension == ".gwsample" || extension == ".vorbis") {
            FAudioGWSampleModule gwSampleLoader;
            FAudioVorbisModule vorbisLoader;
            FSample sample;
            kitLoadSample(member,
                          extension == ".vorbis" ? static_cast<FAssetLoader&>(vorbisLoader) : gwSampleLoader,
                          sample);
        } else if (extension == ".gwvideo" || extension == ".theora") {
            checkVideo(member, extension == ".gwvideo");
        } else if (extension == ".font" || extension == ".gwfont") {
            checkFont(member);
        } else if (a.kindCode == 0 && extension == ".xml") {
            // Game data and tables: documents the game reads whole (what the
            // game checks further of them follows below).
            const std::vector<uint8_t> bytes = members.read(name);
            FXmlSerializer document(FMemoryInStream::make(std::string(bytes.begin(), bytes.end())),
                                    FXmlSerializer::ForContent{});
        } else {
            ++tally.noMedia[a.kind + " (" + extension + ")"];
            return {0, 0};
        }
        ++tally.decoded[extension];
    } catch (const std::exception& e) {
        fault(m, a, "member " + name + ": " + e.what());
    } catch (...) {
        fault(m, a, "member " + name + " does not decode (the loader's report is above)");
    }
    return {0, 0};
}

void checkGrid(const ScreenManifest& m, const std::map<int32_t, std::pair<int32_t, int32_t>>& sizes)
{
    std::vector<const ManifestAsset*> tiles;
    for (const ManifestAsset& a : m.assets)
        if (a.table == "BG") tiles.push_back(&a);
    if (tiles.size() != k_gridTiles)
        throw std::runtime_error(m.where() + ", table 'BG': " + std::to_string(tiles.size()) + " tiles, " +
                                 std::to_string(k_gridTiles) + " expected");
    const auto [w, h] = sizes.at(tiles.front()->id);
    if (w <= 0 || h <= 0 || k_sceneWidth % w != 0 || k_sceneHeight % h != 0)
        fault(m, *tiles.front(),
              "the first BG tile is " + std::to_string(w) + " x " + std::to_string(h) +
                  ", which does not divide " + std::to_string(k_sceneWidth) + " x " +
                  std::to_string(k_sceneHeight));
}

// No asset or text id of a world folder appears in another folder bound with it.
void checkBoundIds(const std::vector<ScreenManifest>& all)
{
    std::map<int32_t, const ScreenManifest*> byFolder;
    for (const ScreenManifest& m : all)
        byFolder[m.folder] = &m;
    for (const ScreenManifest& world : all) {
        if (world.world == 0) continue;
        std::vector<const ScreenManifest*> bound{&world};
        for (int32_t folder : k_sharedFolders)
            if (byFolder.count(folder) != 0) bound.push_back(byFolder[folder]);
        std::map<int32_t, const ScreenManifest*> assets;
        std::map<int32_t, const ScreenManifest*> texts;
        auto claim = [&](std::map<int32_t, const ScreenManifest*>& seen, const ScreenManifest* m, int32_t id,
                         const std::string& what, const std::string& key) {
            const auto [it, fresh] = seen.emplace(id, m);
            if (!fresh)
                throw std::runtime_error(m->where() + ", " + what + " " + std::to_string(id) + ", key '" +
                                         key + "': the id is also in folder " +
                                         std::to_string(it->second->folder) + ", which world " +
                                         std::to_string(world.world) + " binds with it");
        };
        for (const ScreenManifest* m : bound) {
            for (const ManifestAsset& a : m->assets)
                claim(assets, m, a.id, "asset", a.member);
            for (const ManifestText& t : m->texts)
                claim(texts, m, t.id, "text", t.member);
        }
    }
}

// The folders one screen binds at once.
struct ScreenFolders
{
    std::string what; // "the screen of folder 029 with world folder 036"
    int32_t screen = 0;
    std::set<int32_t> folders;
};

std::string folderNumber(int32_t folder)
{
    char text[16];
    std::snprintf(text, sizeof text, "%03d", static_cast<int>(folder));
    return text;
}

// Every screen the manifests describe, with the folders it binds: its own,
// its parts and, through its base, the base layout's (KitScreenBases); a
// screen built on a base that builds a world's scene, once with each world.
std::vector<ScreenFolders> screenFolders(const std::vector<ScreenManifest>& all)
{
    std::map<int32_t, const ScreenManifest*> byFolder;
    for (const ScreenManifest& m : all)
        byFolder[m.folder] = &m;
    std::vector<ScreenFolders> screens;
    for (const ScreenManifest& m : all) {
        if (m.world != 0 || m.isPart()) continue;
        ScreenFolders screen{"the screen of folder " + folderNumber(m.folder), m.folder, {}};
        bool world = false;
        for (const ScreenManifest* layout = &m; layout != nullptr;) {
            if (!screen.folders.insert(layout->folder).second)
                throw std::runtime_error(m.where() + ": its bases bind folder " +
                                         std::to_string(layout->folder) + " twice");
            screen.folders.insert(layout->parts.begin(), layout->parts.end());
            if (layout->base == "FScreen") break;
            const KitScreenBase* base = kitScreenBase(layout->base);
            if (base == nullptr)
                throw std::runtime_error(layout->where() + ": no screen base '" + layout->base +
                                         "' is known to bind folders");
            world = world || base->buildsWorldScene;
            const auto found = byFolder.find(base->folder);
            if (found == byFolder.end())
                throw std::runtime_error(layout->where() + ": its base " + layout->base + " binds folder " +
                                         std::to_string(base->folder) + ", which has no manifest");
            layout = found->second;
        }
        if (!world) {
            screens.push_back(screen);
            continue;
        }
        for (const ScreenManifest& scene : all) {
            if (scene.world == 0) continue;
            ScreenFolders level = screen;
            level.what += " with world folder " + folderNumber(scene.folder);
            level.folders.insert(scene.folder);
            screens.push_back(level);
        }
    }
    return screens;
}

// The pictures of every screen's folders together, and of every two screens
// of different kinds (a screen change builds the new screen while the old one
// is bound; the game keeps a screen of the kind on show rather than building
// another), within what the game takes of them: counted as the game counts
// them, with every picture of each folder decoded. Answers the most counted.
int64_t checkScreenPictures(const std::vector<ScreenFolders>& screens, const FPictureTally& tally)
{
    int64_t most = 0;
    auto check = [&](const ScreenFolders& first, const ScreenFolders* second) {
        std::set<int32_t> folders = first.folders;
        if (second != nullptr) folders.insert(second->folders.begin(), second->folders.end());
        const std::string what = second == nullptr ? first.what
                                                   : first.what + " and " + second->what +
                                                         ", bound together while one replaces the other";
        const std::string refused = what + ": the pictures pass what the game takes (the report is above)";
        try {
            most = std::max(most, tally.checkTogether(std::vector<int32_t>(folders.begin(), folders.end())));
        } catch (const FDebug::VellumcoreException&) {
            throw std::runtime_error(refused);
        } catch (const FDebug::TreatedException&) {
            throw std::runtime_error(refused);
        }
    };
    for (const ScreenFolders& screen : screens)
        check(screen, nullptr);
    for (std::size_t i = 0; i < screens.size(); ++i)
        for (std::size_t j = i + 1; j < screens.size(); ++j)
            if (screens[i].screen != screens[j].screen) check(screens[i], &screens[j]);
    return most;
}

// Every record of the gameplay animation table names an animation of its
// world's Anim table (a level takes each record's animation from the table by
// name, and it must be there). Answers the number of records checked; none
// when the kit's table is still a placeholder.
std::size_t checkAnimationTable(const KitMembers& members, const std::vector<ScreenManifest>& all)
{
    using namespace GameDataAssets;
    const ScreenManifest* holder = nullptr;
    const ManifestAsset* table = nullptr;
    for (const ScreenManifest& m : all)
        for (const ManifestAsset& a : m.assets)
            if (m.folder == k_animationTableFolder && a.id == k_animationTableAsset) {
                holder = &m;
                table = &a;
            }
    if (table == nullptr) return 0;
    const std::string name = members.find(assetFileName(holder->folder, table->id, ""));
    if (name.empty() || lower(fs::path(name).extension().string()) != ".xml") return 0;
    const std::vector<uint8_t> bytes = members.read(name);
    const FRefT<std::istringstream> file =
        makeSignaledRef(engineNew<std::istringstream>(k_memObject, std::string(bytes.begin(), bytes.end())));
    std::size_t checked = 0;
    try {
        FXmlSerializer xml(file);
        for (const ScreenManifest& world : all) {
            if (world.world == 0) continue;
            std::set<std::string> anims;
            for (const ManifestAsset& a : world.assets)
                if (a.table == "Anim") anims.insert(a.member);
            std::vector<AnimTableRecord> records;
            AnimTable::serializeWorld(xml, world.world - 1, records);
            for (std::size_t i = 0; i < records.size(); ++i) {
                if (anims.count(records[i].name) != 0) continue;
                throw std::runtime_error("section " + AnimTable::sectionName(world.world - 1) + ", record " +
                                         std::to_string(i) + ": the animation '" + records[i].name +
                                         "' is not in the Anim table of " + world.where());
            }
            checked += records.size();
        }
    } catch (const std::exception& e) {
        fault(*holder, *table, "member " + name + ": " + e.what());
    }
    return checked;
}

struct GameDataChecked
{
    std::size_t quests = 0;         // in the game data
    std::size_t searchedWorlds = 0; // whose search data every quest of the world read
};

// The game data read as the game reads it, and every world's search data
// with the checks a level of each of its quests makes: a kit that would stop
// the game at its splash screen or at a level fails here. Nothing is checked
// while the game data is still a placeholder.
std::optional<GameDataChecked> checkGameData(const KitMembers& members)
{
    using namespace GameDataAssets;
    auto xmlMember = [&](int32_t folder, int32_t id) {
        const std::string name = members.find(assetFileName(folder, id, ""));
        return lower(fs::path(name).extension().string()) == ".xml" ? name : std::string();
    };
    const std::string gameData = xmlMember(k_gameDataFolder, k_gameDataAsset);
    if (gameData.empty()) return std::nullopt;
    auto document = [&](const std::string& name) {
        const std::vector<uint8_t> bytes = members.read(name);
        return FMemoryInStream::make(std::string(bytes.begin(), bytes.end()));
    };
    std::string reading = gameData;
    GameDataChecked checked;
    try {
        GameSession session(nullptr, GameSession::Tuning{});
        session.loadGameStructure(document(gameData));
        for (const World& world : session.structure().worlds()) {
            checked.quests += world.quests().size();
            const std::string searchData = xmlMember(k_searchDataFolder, searchDataAsset(world.index()));
            if (searchData.empty()) continue;
            reading = searchData;
            SearchListGenerator generator(&session);
            FXmlSerializer xml(document(searchData), FXmlSerializer::ForContent{});
            generator.readSearchData(xml, world.index());
            for (const Quest& quest : world.quests())
                generator.requireCategoriesFor(quest, world.index());
            ++checked.searchedWorlds;
        }
    } catch (const FDebug::VellumcoreException&) {
        throw std::runtime_error(reading + " does not read as the game reads it (its report is above)");
    } catch (const FDebug::TreatedException&) {
        throw std::runtime_error(reading + " does not read as the game reads it (its report is above)");
    }
    return checked;
}

// The game refuses a kit without a target file it can read.
void checkTarget(const KitMembers& members)
{
    const std::string name = members.find("GWTarget");
    if (lower(name) != "gwtarget")
        throw std::runtime_error("the kit holds no GWTarget: a file required by the application is missing");
    const std::vector<uint8_t> bytes = members.read(name);
    try {
        const FRefT<FInStream> reader = FMemoryInStream::make(std::string(bytes.begin(), bytes.end()));
        FAssetKits::readTarget(*reader.get());
    } catch (const FDebug::VellumcoreException&) {
        throw std::runtime_error("GWTarget is damaged (the reader's report is above)");
    } catch (const FDebug::TreatedException&) {
        throw std::runtime_error("GWTarget is damaged (the reader's report is above)");
    }
}

// Runs every script of the kit through the game's script host, the kit
// mounted alone, as the game runs its tuning values; one past its bounds
// fails here as it would fail the game's start. Answers the scripts run.
std::size_t checkScripts(KitSession& session, const std::string& kitPath, const KitMembers& members)
{
    FFileSystemModule files;
    const std::list<FRefT<FFileSystem>> folders = files.mounted();
    for (const FRefT<FFileSystem>& folder : folders)
        files.service().unmount(folder);
    FRefT<FFileSystem> kit;
    files.service().mountArchive(kit, session.kitEntry(kitPath));
    std::size_t run = 0;
    for (const std::string& name : members.names()) {
        if (lower(name).rfind("scripts/", 0) != 0 || lower(fs::path(name).extension().string()) != ".lua")
            continue;
        const std::string script = name.substr(8);
        try {
            FScriptInstance instance(session.application(), script.c_str());
            instance.waitUntilExecuted();
        } catch (const FDebug::VellumcoreException&) {
            throw std::runtime_error("Scripts/" + script + " does not run (its report is above)");
        } catch (const FDebug::TreatedException&) {
            throw std::runtime_error("Scripts/" + script + " does not run (its report is above)");
        }
        ++run;
    }
    return run;
}

std::vector<ScreenManifest> contentManifests(const fs::path& content)
{
    std::vector<ScreenManifest> all;
    for (const char* part : {"screens", "worlds"}) {
        if (!fs::is_directory(content / part)) continue;
        std::vector<ScreenManifest> some = readScreenManifests((content / part).string());
        all.insert(all.end(), some.begin(), some.end());
    }
    return all;
}

} // namespace

int kitValidate(const KitArgs& args)
{
    if (args.size() != 2) return kitUsage("validate");
    KitSession session;
    const KitMembers members(session.openKit(args[0]));
    const std::vector<ScreenManifest> all = contentManifests(args[1]);
    if (all.empty()) throw std::runtime_error(args[1] + " holds no manifests");
    checkBoundIds(all);
    const std::vector<ScreenFolders> screens = screenFolders(all);
    Tally tally;
    std::size_t assets = 0;
    for (const ScreenManifest& m : all) {
        const std::string screen = members.find(screenFilePath(m.folder));
        if (screen.empty())
            throw std::runtime_error(m.where() + ": the kit holds no " + screenFilePath(m.folder));
        checkScreenFileBytes(m, members.read(screen));
        std::map<int32_t, std::pair<int32_t, int32_t>> sizes;
        for (const ManifestAsset& a : m.assets)
            sizes[a.id] = checkAsset(members, m, a, tally);
        if (m.world != 0) checkGrid(m, sizes);
        assets += m.assets.size();
    }
    const int64_t screenPictures = checkScreenPictures(screens, tally.pictures);
    const std::size_t animations = checkAnimationTable(members, all);
    const std::optional<GameDataChecked> gameData = checkGameData(members);
    checkTarget(members);
    const std::size_t scripts = checkScripts(session, args[0], members);
    std::printf("%zu folders, %zu assets checked\n", all.size(), assets);
    std::printf("  scripts run within their bounds: %zu\n", scripts);
    if (animations != 0)
        std::printf("  animation records naming their world's animations: %zu\n", animations);
    if (gameData)
        std::printf(
            "  game data read as the game reads it: %zu quests; search data read as a level reads it: "
            "%zu worlds\n",
            gameData->quests, gameData->searchedWorlds);
    std::printf("  pictures of the folders bound at once, decoded: at most %lld bytes\n",
                static_cast<long long>(screenPictures));
    for (const auto& [extension, count] : tally.decoded)
        std::printf("  decoded %s: %zu\n", extension.c_str(), count);
    for (const auto& [kind, count] : tally.noMedia)
        std::printf("  no media of its own yet, not decoded: %s: %zu\n", kind.c_str(), count);
    return 0;
}
