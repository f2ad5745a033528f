/*
 * Keeps a per-folder account of the bytes that decoded pictures take. Through FContentBounds it
 * refuses any charge that would push one folder past its bound, or the counting folders together
 * past the screen bound. A folder marked bound counts all its pictures; any other folder counts
 * only pictures with a live hold. A Hold records its folder and picture and shares the tally's
 * state, so releasing it after the tally is gone still updates the counts. Charges are made under
 * the state's lock, and refusals are raised after the lock is dropped.
 */
#include "asset/FPictureTally.h"

#include <cstdio>
#include <string>

namespace {

struct CountedPicture
{
    // The size last charged for the picture; a recharge replaces it.
    int64_t bytes = 0;
    // Images holding the picture's pixels (or decoding it).
    int32_t holds = 0;
};

struct CountedFolder
{
    std::map<int32_t, CountedPicture> pictures;
    int64_t total = 0;
    // What the held pictures take.
    int64_t held = 0;
    bool bound = false;

    // For example, a folder with pictures of 300 and 500 bytes where only the 500-byte one is held
    // counts 800 when bound and 500 otherwise.
    int64_t counted() const { return bound ? total : held; }
};

void refuseFolders(const std::vector<int32_t>& folders, int64_t total, int64_t bound)
{
    // Folders 1, 3 and 12 give "pictures of folders 001, 003 and 012 together".
    std::string what = folders.size() == 1 ? "pictures of folder " : "pictures of folders ";
    for (std::size_t i = 0; i < folders.size(); ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%03d", static_cast<int>(folders[i]));
        if (i > 0) what += i + 1 < folders.size() ? ", " : " and ";
        what += number;
    }
    what += " together";
    // checkSize judges the summed total against the bound and makes the report.
    FContentBounds::checkSize(what, total, bound);
}

} // namespace

struct FPictureTally::State
{
    FMutex lock;
    // Defaults until setBounds replaces them.
    int64_t folderBound = FContentBounds::k_folderPictureBytes;
    int64_t screenBound = FContentBounds::k_screenPictureBytes;
    std::map<int32_t, CountedFolder> folders;

    // The folders that count something, and what they count together, with
    // folder `changed` counting `counted` in place of what it counts now.
    std::pair<std::vector<int32_t>, int64_t> countedWith(int32_t changed, int64_t counted) const
    {
        std::pair<std::vector<int32_t>, int64_t> sum{{}, 0};
        for (const auto& [number, folder] : folders) {
            const int64_t bytes = number == changed ? counted : folder.counted();
            // Folders counting nothing are left out of both the list and the sum.
            if (bytes <= 0) continue;
            sum.first.push_back(number);
            sum.second += bytes;
        }
        return sum;
    }

    void letGo(int32_t folder, int32_t id)
    {
        FMutexLock guard(lock);
        // operator[] creates missing entries, so letting go of an unknown picture leaves empty
        // entries behind.
        CountedFolder& counted = folders[folder];
        CountedPicture& picture = counted.pictures[id];
        // Held bytes drop only at the last hold. A 500-byte picture with two holds stays held
        // after the first letGo; the second subtracts 500.
        if (picture.holds > 0 && --picture.holds == 0) counted.held -= picture.bytes;
    }
};

FPictureTally::Hold::Hold(Hold&& other) noexcept
    : m_state(std::move(other.m_state)), m_folder(other.m_folder), m_id(other.m_id)
{
}

FPictureTally::Hold& FPictureTally::Hold::operator=(Hold&& other) noexcept
{
    if (this != &other) {
        release();
        m_state = std::move(other.m_state);
        m_folder = other.m_folder;
        m_id = other.m_id;
    }
    return *this;
}

void FPictureTally::Hold::release()
{
    // Moving the pointer out first empties the hold, so a second release or the moved-from side
    // does nothing.
    if (const std::shared_ptr<State> state = std::move(m_state)) state->letGo(m_folder, m_id);
}

FPictureTally::FPictureTally() : m_state(std::make_shared<State>()) {}

FPictureTally::~FPictureTally() = default;

void FPictureTally::charge(int32_t folder, int32_t id, int64_t bytes, Hold& hold)
{
    State& state = *m_state;
    // A hold that already holds this picture is recharged for a new size without taking another
    // hold.
    const bool ours = hold.m_state == m_state && hold.m_folder == folder && hold.m_id == id;
    // A hold on another picture is let go first, even if this charge is then refused.
    if (!ours) hold.release();
    std::pair<std::vector<int32_t>, int64_t> refused;
    int64_t bound = 0;
    {
        FMutexLock lock(state.lock);
        CountedFolder& counted = state.folders[folder];
        const auto found = counted.pictures.find(id);
        const CountedPicture before = found != counted.pictures.end() ? found->second : CountedPicture{};
        // The picture's new size replaces its old one: a total of 1000 with the picture at 300,
        // recharged at 500, gives 1200.
        const int64_t total = counted.total - before.bytes + bytes;
        if (total > state.folderBound) {
            refused = {{folder}, total};
            bound = state.folderBound;
        } else {
            // The picture counts as held from now on: its decode is under way.
            const int64_t held = counted.held - (before.holds > 0 ? before.bytes : 0) + bytes;
            // The screen check uses this folder's would-be count together with every other
            // folder's current count.
            refused = state.countedWith(folder, counted.bound ? total : held);
            bound = state.screenBound;
            if (refused.second <= bound) {
                CountedPicture& picture = counted.pictures[id];
                picture.bytes = bytes;
                counted.total = total;
                counted.held = held;
                if (!ours) {
                    ++picture.holds;
                    hold.m_state = m_state;
                    hold.m_folder = folder;
                    hold.m_id = id;
                }
                // On refusal nothing below runs, so the counts and the hold stay as they were,
                // apart from the earlier release of another picture's hold.
                return;
            }
        }
    }
    // The report is raised without the lock: it may wait for the player.
    refuseFolders(refused.first, refused.second, bound);
}

void FPictureTally::setFolderBound(int32_t folder, bool bound)
{
    FMutexLock lock(m_state->lock);
    // Switches which figure counted() gives this folder in later screen checks.
    m_state->folders[folder].bound = bound;
}

int64_t FPictureTally::checkTogether(const std::vector<int32_t>& folders) const
{
    std::vector<int32_t> counting;
    int64_t total = 0;
    int64_t bound = 0;
    {
        FMutexLock lock(m_state->lock);
        bound = m_state->screenBound;
        // Sums each listed folder's full total whatever its bound flag, and returns the total
        // whether or not it passes the bound.
        for (const auto& [number, folder] : m_state->folders) {
            bool listed = false;
            for (int32_t wanted : folders)
                listed = listed || wanted == number;
            if (!listed || folder.total <= 0) continue;
            counting.push_back(number);
            total += folder.total;
        }
    }
    if (total > bound) refuseFolders(counting, total, bound);
    return total;
}

void FPictureTally::setBounds(int64_t folderBytes, int64_t screenBytes)
{
    FMutexLock lock(m_state->lock);
    // New bounds apply to later charges only; counts already past them are not rechecked here.
    m_state->folderBound = folderBytes;
    m_state->screenBound = screenBytes;
}
