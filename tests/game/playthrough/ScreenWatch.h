#pragma once

// What the played-through run looks at on every screen while the player
// plays, sampled on the UI thread a few times a second: every caption shown
// fits its frame, and at each task of a level the strip shows what the task
// asks for. The faults are gathered as sentences that name the screen, the
// level and task, and the label or entry, for the test to list.

#include "game/app/ZibboUserInterface.h"
#include "game/core/GameSession.h"
#include "game/core/Quest.h"
#include "game/core/ScreenKind.h"
#include "game/core/SearchableObject.h"
#include "game/core/TaskData.h"
#include "game/gameplay/HudPanel.h"
#include "game/gameplay/StoryModeScreen.h"
#include "game/playthrough/PlaythroughSupport.h"
#include "game/widgets/HudPanelEntry.h"
#include "graphics/FShapeEmitter.h"
#include "image/FImage.h"
#include "support/LabelFit.h"
#include "ui/FFont.h"
#include "ui/FImageWidget.h"
#include "ui/FLabel.h"
#include "ui/FScreen.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace playthrough {

using Clock = std::chrono::steady_clock;

// The widget and all its parents are visible.
inline bool isShown(const FWidget& widget)
{
    for (const FWidget* shown = &widget; shown != nullptr; shown = shown->parent())
        if (!shown->isVisible()) return false;
    return true;
}

// The alpha of the picture's image at a point of its parent space (0
// outside it, or while its image holds no pixels).
inline int pictureAlphaAt(FImageWidget& picture, const FPointI& point)
{
    FImage* image = picture.getImage().get();
    if (image == nullptr || !image->hasPixels()) return 0;
    const FRectI r = picture.rect();
    if (point.x < r.left || point.x >= r.right || point.y < r.top || point.y >= r.bottom) return 0;
    const FImage* root = FShapeEmitter::rootImage(image);
    if (root == nullptr) return 0;
    const FImagePoint size = image->getRootImageSize();
    int32_t lx = static_cast<int32_t>(int64_t(size.x) * (point.x - r.left) / (r.right - r.left));
    int32_t ly = static_cast<int32_t>(int64_t(size.y) * (point.y - r.top) / (r.bottom - r.top));
    const int32_t mirror = picture.mirror();
    if (mirror == FImageWidget::k_mirrorHorizontal || mirror == FImageWidget::k_mirrorBoth)
        lx = size.x - lx - 1;
    if (mirror == FImageWidget::k_mirrorVertical || mirror == FImageWidget::k_mirrorBoth)
        ly = size.y - ly - 1;
    if (lx < 0 || ly < 0 || lx >= root->width() || ly >= root->height()) return 0;
    // Pixel rows are stored bottom-up; a format without alpha reads as
    // opaque.
    return getImagePixel(*root, {lx, root->height() - ly - 1})[3] * int(picture.colour() >> 24) / 255;
}

// Whether a part of a container is hidden at a point (of the container's
// child space) by a picture drawn after it: an opaque pixel of a later
// shown picture among its siblings.
inline FImageWidget* laterPictureAt(FContainer& container, const FWidget& part, const FPointI& point)
{
    bool later = false;
    for (FWidget* child : container.children()) {
        if (child == &part) {
            later = true;
            continue;
        }
        if (!later || child == nullptr || !child->isVisible()) continue;
        if (auto* picture = dynamic_cast<FImageWidget*>(child);
            picture != nullptr && pictureAlphaAt(*picture, point) >= 192)
            return picture;
    }
    return nullptr;
}
inline bool hiddenByLaterPicture(FContainer& container, const FWidget& part, const FPointI& point)
{
    return laterPictureAt(container, part, point) != nullptr;
}

// "(left, top)-(right, bottom)"
inline std::string rectText(const FRectI& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")-(" + std::to_string(r.right) +
           ", " + std::to_string(r.bottom) + ")";
}

// Whether a part of an entry (a picture) shows ink a player sees inside the
// entry's `area` (of the entry's child space): its tint is not transparent
// and some of its opaque pixels there are not hidden by a picture the entry
// draws over it (its count badge, its overlay). Sampled on a grid.
inline bool pictureInkInside(HudPanelEntry& entry, FImageWidget& picture, const FRectI& area)
{
    if (!isShown(picture) || (picture.colour() >> 24) == 0) return false;
    const FRectI r = picture.rect();
    const FRectI inside{std::max(r.left, area.left), std::max(r.top, area.top), std::min(r.right, area.right),
                        std::min(r.bottom, area.bottom)};
    if (inside.right <= inside.left || inside.bottom <= inside.top) return false;
    constexpr int32_t k_steps = 16;
    for (int32_t j = 0; j < k_steps; ++j)
        for (int32_t i = 0; i < k_steps; ++i) {
            const FPointI point{inside.left + (inside.right - inside.left) * (2 * i + 1) / (2 * k_steps),
                                inside.top + (inside.bottom - inside.top) * (2 * j + 1) / (2 * k_steps)};
            if (pictureAlphaAt(picture, point) >= 32 && !hiddenByLaterPicture(entry, picture, point))
                return true;
        }
    return false;
}

// Whether a label of an entry shows a letter inside the entry's `area`: its
// text is not transparent and some laid-out glyph other than a space lies
// wholly inside the area, its middle not hidden by a picture drawn over it.
inline bool labelInkInside(HudPanelEntry& entry, FLabel& label, const FRectI& area)
{
    if (!isShown(label) || label.text().empty() || (label.colourTable()[0] >> 24) == 0) return false;
    FFont* font = label.font().get();
    if (font == nullptr) return false;
    for (const FLabel::GlyphRun& run : label.runs()) {
        if (run.shadow) continue;
        const std::u16string_view text = run.line.text.view();
        const int32_t x = label.rect().left + run.position.x + FFont::horizontalOffset(run.line);
        const int32_t y =
            label.rect().top + run.position.y + font->verticalOffset(run.line.verticalAlignment);
        const int32_t top = y + static_cast<int32_t>(run.line.box[1]);
        const int32_t bottom = y + static_cast<int32_t>(run.line.box[3]);
        for (const FPlacedGlyph& glyph : run.line.glyphs) {
            const bool blank = glyph.index < 0 || static_cast<std::size_t>(glyph.index) >= text.size() ||
                               text[static_cast<std::size_t>(glyph.index)] == u' ';
            if (blank) continue;
            const int32_t left = x + glyph.inkLeft, right = x + glyph.end;
            if (left >= area.left && right <= area.right && top >= area.top && bottom <= area.bottom &&
                !hiddenByLaterPicture(entry, label, {(left + right) / 2, (top + bottom) / 2}))
                return true;
        }
    }
    return false;
}

// What a strip entry shows of what it asks for: its picture or silhouette,
// its caption or its panel text, with ink inside the entry; empty when it
// shows none of them (its frame, overlay and count badge do not say what to
// find). `why` then says what each part lacks, and `loading` whether its
// picture is still being read (it has an image that holds no pixels yet).
inline std::string entryShows(HudPanelEntry& entry, std::string& why, bool& loading)
{
    loading = false;
    const FRectI own = entry.rect();
    const FPointI corner = entry.toChildSpace({own.left, own.top}, entry.parent());
    const FRectI area{corner.x, corner.y, corner.x + (own.right - own.left),
                      corner.y + (own.bottom - own.top)};
    if (FImageWidget* icon = entry.icon(); icon != nullptr && pictureInkInside(entry, *icon, area))
        return (icon->colour() & 0x00FFFFFFu) == 0 ? "its silhouette" : "its picture";
    for (FLabel* label : {entry.caption(), entry.textLabel()})
        if (label != nullptr && labelInkInside(entry, *label, area))
            return "\"" + label->text().toUtf8() + "\"";
    const auto pictureState = [&area, &entry, &loading](FImageWidget* icon) -> std::string {
        if (icon == nullptr) return "no picture";
        if (!isShown(*icon)) return "picture hidden";
        if ((icon->colour() >> 24) == 0) return "picture transparent";
        FImage* image = icon->getImage().get();
        if (image == nullptr) return "picture without an image";
        if (!image->hasPixels()) {
            loading = true;
            return "picture not loaded";
        }
        const FRectI r = icon->rect();
        if (r.right <= area.left || r.left >= area.right || r.bottom <= area.top || r.top >= area.bottom)
            return "picture at " + rectText(r) + " outside the entry";
        const FPointI middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        const char* names[] = {"count badge", "overlay", "highlight", "frame"};
        const FImageWidget* parts[] = {entry.badge(), entry.overlay(), entry.highlight(), entry.background()};
        std::string under;
        if (const FImageWidget* cover = laterPictureAt(entry, *icon, middle))
            for (std::size_t k = 0; k < std::size(parts); ++k)
                if (parts[k] == cover)
                    under = std::string(" (its ") + names[k] + " at " + rectText(cover->rect()) +
                            " lies over it)";
        return "picture at " + rectText(r) + " with no opaque pixel that the entry leaves uncovered" + under;
    };
    const auto labelState = [](FLabel* label, const char* name) -> std::string {
        if (label == nullptr) return std::string("no ") + name;
        if (label->text().empty()) return std::string("empty ") + name;
        if (!isShown(*label)) return std::string(name) + " \"" + label->text().toUtf8() + "\" hidden";
        return std::string(name) + " \"" + label->text().toUtf8() + "\" at " + rectText(label->rect()) +
               " not drawn inside the entry";
    };
    why = "entry " + rectText(area) + ": " + pictureState(entry.icon()) + ", " +
          labelState(entry.caption(), "caption") + ", " + labelState(entry.textLabel(), "panel text");
    return {};
}

class ScreenWatch
{
public:
    // An entry whose picture is in (or that has none) and that shows nothing
    // of what it asks for for this much game time is a fault: long enough
    // for its layout to settle. How long a picture takes to be read depends
    // on the machine, not on the game: an entry is not judged by time while
    // its picture is being read.
    static constexpr uint32_t k_emptyEntryLimitMs = 1500;
    // An entry whose picture was still being read at every look over this
    // much game time, and never came in.
    static constexpr uint32_t k_neverLoadedLimitMs = 20000;
    // A search task whose strip was up this much game time with no entry
    // showing.
    static constexpr uint32_t k_emptyStripLimitMs = 3000;
    static constexpr auto k_period = std::chrono::milliseconds(250);

    ~ScreenWatch() { stop(); }

    void start()
    {
        m_sampling.start([this] { sample(); });
    }
    // Ends the sampling and judges the tasks whose strip never showed an
    // entry.
    void stop()
    {
        m_sampling.stop();
        std::lock_guard<std::mutex> lock(m_sampling.lock);
        for (auto& [key, task] : m_tasks)
            if (!task.judged && !task.anyEntry && isSearchTask(task.type) &&
                task.stripShownForMs >= k_emptyStripLimitMs) {
                task.judged = true;
                m_stripFaults.push_back(task.name + ": the strip showed no entry for " +
                                        std::to_string(task.stripShownForMs / 1000.0).substr(0, 4) +
                                        " s of game time of the task");
            }
        for (auto& [key, record] : m_entries)
            if (!record.reported && !record.everShown && record.loadingForMs >= k_neverLoadedLimitMs) {
                record.reported = true;
                m_stripFaults.push_back(record.name +
                                        " never showed its picture: it was still being read at "
                                        "every look over " +
                                        std::to_string(record.loadingForMs / 1000) + " s of game time");
            }
    }
    // The part of the route the player is in ("level-1"), for the faults'
    // sentences.
    void setStage(const std::string& stage)
    {
        std::lock_guard<std::mutex> lock(m_sampling.lock);
        m_stage = stage;
    }

    std::vector<std::string> labelFaults() const
    {
        std::lock_guard<std::mutex> lock(m_sampling.lock);
        return m_labelFaults;
    }
    std::vector<std::string> stripFaults() const
    {
        std::lock_guard<std::mutex> lock(m_sampling.lock);
        return m_stripFaults;
    }
    // Figures for the notes: the samples taken, the labels and strip entries
    // looked at and the tasks seen.
    std::string summary() const
    {
        std::lock_guard<std::mutex> lock(m_sampling.lock);
        return std::to_string(m_samples) + " samples, " + std::to_string(m_labelsSeen) + " label looks, " +
               std::to_string(m_entriesSeen) + " strip entry looks over " + std::to_string(m_tasks.size()) +
               " tasks";
    }

private:
    struct EntrySample
    {
        const void* id = nullptr;
        int32_t index = 0;
        std::string item;
        std::string shows;
        std::string why;
        bool loading = false;
    };
    struct Sample
    {
        int32_t kind = k_noScreen;
        std::vector<std::string> labelFaults;
        std::size_t labels = 0;
        // The game's clock when the look was taken.
        uint32_t gameMs = 0;
        bool level = false;
        int32_t questId = -1;
        int32_t taskIndex = -1;
        int32_t taskType = -1;
        bool stripShown = false;
        std::vector<EntrySample> entries;
    };
    struct TaskSeen
    {
        std::string name;
        int32_t type = -1;
        bool anyEntry = false;
        bool judged = false;
        uint32_t stripShownForMs = 0;
    };
    struct EntrySeen
    {
        std::string name;
        std::optional<uint32_t> emptySince;
        uint32_t loadingForMs = 0;
        bool everShown = false;
        bool reported = false;
    };

    static bool isSearchTask(int32_t type) { return (type >= 0 && type <= 9) || (type >= 12 && type <= 14); }

    static std::size_t countLabels(FWidget& widget)
    {
        if (!widget.isVisible()) return 0;
        std::size_t n = dynamic_cast<FLabel*>(&widget) != nullptr ? 1 : 0;
        if (auto* container = dynamic_cast<FContainer*>(&widget))
            for (FWidget* child : container->children())
                if (child != nullptr) n += countLabels(*child);
        return n;
    }

    // Runs on the UI thread.
    static Sample look()
    {
        Sample sample;
        ZibboUserInterface* ui = ZibboUserInterface::getInstance();
        if (ui == nullptr) return sample;
        FScreen* screen = ui->currentScreen().get();
        if (screen == nullptr) return sample;
        sample.kind = ui->currentKind();
        sample.gameMs = gameNowMs();
        if (isShown(*screen)) {
            sample.labelFaults = labelfit::faults(*screen, true);
            sample.labels = countLabels(*screen);
        }
        auto* story = dynamic_cast<StoryModeScreen*>(screen);
        if (story == nullptr || !story->isLevelSetUp()) return sample;
        GameSession* session = story->getGameSession();
        Quest* quest = session != nullptr ? session->currentQuest() : nullptr;
        TaskData* task = quest != nullptr ? quest->getCurrentTask() : nullptr;
        HudPanel* panel = story->hudPanel();
        if (task == nullptr || panel == nullptr) return sample;
        sample.level = true;
        sample.questId = quest->questId();
        sample.taskIndex = task->index();
        sample.taskType = task->taskType();
        sample.stripShown = isShown(*panel);
        if (!sample.stripShown) return sample;
        for (int32_t i = 0; i < panel->entryCount(); ++i) {
            const FRefT<HudPanelEntry> entry = panel->entryAt(i);
            if (entry.isNull() || entry->isCompleted() || !isShown(*entry)) continue;
            EntrySample seen;
            seen.id = entry.get();
            seen.index = i;
            for (const SearchableObject* item : entry->items())
                if (item != nullptr) seen.item += (seen.item.empty() ? "" : ", ") + item->fileName();
            seen.shows = entryShows(*entry, seen.why, seen.loading);
            sample.entries.push_back(std::move(seen));
        }
        return sample;
    }

    void sample()
    {
        std::unique_lock<std::mutex> lock(m_sampling.lock);
        std::optional<uint32_t> last;
        while (!m_sampling.stopped) {
            lock.unlock();
            const Sample seen = onUi([] { return look(); });
            lock.lock();
            // Game time between two looks: what the game lived through.
            if (seen.kind != k_noScreen) {
                note(seen, last ? seen.gameMs - *last : 0);
                last = seen.gameMs;
            }
            m_sampling.changed.wait_for(lock, k_period, [this] { return m_sampling.stopped; });
        }
    }

    // With the lock held.
    void note(const Sample& seen, uint32_t sinceMs)
    {
        const uint32_t now = seen.gameMs;
        if (seen.kind == k_noScreen) return;
        ++m_samples;
        m_labelsSeen += seen.labels;
        const std::string screen = screenClassName(seen.kind);
        for (const std::string& fault : seen.labelFaults) {
            const bool level = seen.kind == k_storyModeScreen && !m_stage.empty();
            const std::string sentence = screen + (level ? " (" + m_stage + ")" : "") + ": " + fault;
            if (m_labelSeen.insert(screen + fault).second) m_labelFaults.push_back(sentence);
        }
        if (!seen.level) return;
        const std::string key =
            m_stage + "/" + std::to_string(seen.questId) + "/" + std::to_string(seen.taskIndex);
        TaskSeen& task = m_tasks[key];
        if (task.name.empty()) {
            task.name = m_stage + ", quest " + std::to_string(seen.questId) + " task " +
                        std::to_string(seen.taskIndex) + " (type " + std::to_string(seen.taskType) + ")";
            task.type = seen.taskType;
        }
        if (seen.stripShown) task.stripShownForMs += sinceMs;
        for (const EntrySample& entry : seen.entries) {
            ++m_entriesSeen;
            task.anyEntry = true;
            EntrySeen& record = m_entries[{key, entry.id, entry.item}];
            const std::string name =
                task.name + ": strip entry " + std::to_string(entry.index) + " (" + entry.item + ")";
            record.name = name;
            if (!entry.shows.empty()) {
                record.everShown = true;
                record.emptySince.reset();
                continue;
            }
            if (entry.loading) {
                record.loadingForMs += sinceMs;
                record.emptySince.reset();
                continue;
            }
            if (!record.emptySince) record.emptySince = now;
            if (!record.reported && now - *record.emptySince >= k_emptyEntryLimitMs) {
                record.reported = true;
                m_stripFaults.push_back(name + " shows no picture, silhouette or caption (" + entry.why +
                                        ")");
            }
        }
    }

    SamplerThread m_sampling;
    std::string m_stage;
    std::size_t m_samples = 0;
    std::size_t m_labelsSeen = 0;
    std::size_t m_entriesSeen = 0;
    std::vector<std::string> m_labelFaults;
    std::set<std::string> m_labelSeen;
    std::vector<std::string> m_stripFaults;
    std::map<std::string, TaskSeen> m_tasks;
    std::map<std::tuple<std::string, const void*, std::string>, EntrySeen> m_entries;
};

} // namespace playthrough
