#pragma once

#include "core/FRef.h"
#include "core/FString.h"
#include "game/core/SaveWriter.h"
#include "io/FDigest.h"
#include "io/FDurableStorage.h"
#include "io/FFileSystem.h"
#include "io/FInStream.h"
#include "io/FOutStream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class FMemoryOutStreambuf;

// The game's gateway to its saved files. Every saved file has a side file,
// its name followed by ".crc", holding the 20-byte SHA-1 digest of a fixed
// prefix, the file's bytes and a fixed suffix; a file whose side file is
// missing or does not match loads as absent.
//
// Crash safety. A save is two files, and a crash between writing them must
// never leave a data file next to the side file of another save (the next
// start would take the pair as damaged and replace the player's profile).
// A save therefore runs:
//   1. "<name>.tmp" (the data) and "<name>.crc.tmp" (its digest) are written
//      and flushed to the disk, and then the folder that names them;
//   2. the commit: "<name>.crc.tmp" is renamed to "<name>.crc.new"; once that
//      name exists, the new pair is complete on the disk;
//   3. "<name>.tmp" is renamed over "<name>", then "<name>.crc.new" over
//      "<name>.crc".
// Every rename is followed by a flush of the folder, so that after a power
// cut too the names appear in this order. Before anything reads or
// writes the file, recovery looks at the leftovers: with "<name>.crc.new"
// present and holding the digest of the new data ("<name>.tmp", or the file
// itself once that is in place) the save had committed, so steps 3 are
// finished (the data first, when "<name>.tmp" is still there); otherwise it
// had not (or the leftover is not one of ours), so "<name>.tmp",
// "<name>.crc.tmp" and "<name>.crc.new" are removed. Either way the pair
// that is judged afterwards was written by one save: the previous one or the
// new.
//
// A file (or side file) that is there but cannot be read (no permission, not
// a regular file) is not judged at all: nothing is known of its content, so
// it is neither damaged nor replaced, and the player is told.
//
// The checksum work reads the save manager's own folder only (never a file
// of the same name in another mounted file system).
//
// Threads. All operations run on the UI thread. Once background writes are
// started, a save hands a copy of its content to a worker (SaveWriter), which
// writes it in the order above, one save after the other; what failed comes
// back when the UI thread collects it. Reading or judging a file on the UI
// thread first waits until the worker is done.
class SaveManager
{
public:
    // Larger files are not ours; they are not read into memory.
    static constexpr size_t k_maxFileBytes = 1 << 20;
    // Copies kept of each file that failed its check: a file damaged again
    // must not take the only copy of the one damaged before.
    static constexpr int32_t k_keptBadCopies = 3;

    // The files go through `storage` (null: the storage the program
    // installed), which must outlive the manager.
    explicit SaveManager(FDurableStorage* storage = nullptr);
    ~SaveManager();
    SaveManager(const SaveManager&) = delete;
    SaveManager& operator=(const SaveManager&) = delete;

    // Attaches the user data folder ("<XDG data>/Nuvant/<product>/") unless
    // a file system is attached already. Answers true.
    bool attachDefaultFileSystem();
    const FRefT<FFileSystem>& fileSystem() const { return m_fileSystem; }

    // The entries of the folder that match `name` (empty: no such file),
    // after recovery of an interrupted save of it.
    void findFiles(FFileEntryMap& found, const FString& name);
    // What loadData found.
    enum class Load {
        loaded,
        missing, // no file system, or no file of that name
        // It failed its check (no side file, or one that does not match), or
        // it is larger than k_maxFileBytes.
        damaged,
        // It or its side file is there but cannot be read: it is left as it
        // is, as nothing is known of its content.
        unreadable,
    };
    // The file's bytes when it passed its check, else a handle with a null
    // target; `outcome` (when given) says which of the above it was.
    FRefT<FInStream> loadData(const FString& name, Load* outcome = nullptr);
    // A stream that takes at most `allowed` bytes of the new content of
    // `name`; nothing reaches the disk until writeChecksum. Null target when
    // no file system is attached.
    FRefT<FOutStream> saveData(const FString& name, int32_t allowed);
    // Puts the content written since saveData(name) and its side file on the
    // disk as described above. Without such content, writes the side file of
    // the file as it is. False when the save did not reach the disk (full
    // disk, missing folder); the previous save then stays, and the content
    // is kept as a failed save. With background writes: true once the
    // content is handed to the worker; a failure is known once collected.
    bool writeChecksum(const FString& name);

    // From now on the saves are written on a worker thread.
    void startBackgroundWrites();
    bool writesInBackground() const { return m_writer != nullptr; }
    // Waits at most `milliseconds` (FUtilPlatform::k_infinite: for ever)
    // until every save handed to the worker is written or failed, and
    // collects them; false when saves were still being written.
    bool waitForPendingSaves(uint32_t milliseconds);
    // Takes in what became of the saves the worker has finished: a failure
    // becomes a failed save, unless a later save of the same file was asked
    // for. Called on the UI thread once per frame.
    void collectFinishedSaves();

    // Saves that did not reach the disk: the newest content of each file
    // whose last save failed, kept until a later save of that file lands, so
    // that the player can try again without losing the progress.
    bool hasFailedSaves() const { return !m_failedSaves.empty(); }
    // Writes every failed save again, unless a later save of the same file is
    // still on its way (its bytes are newer, and what becomes of it decides);
    // true when all of them reached the disk (with background writes: were
    // handed to the worker, or have a later save there).
    bool retryFailedSaves();
    // Drops the failed saves: the save data is being set up anew from what
    // is on the disk.
    void forgetFailedSaves() { m_failedSaves.clear(); }
    // True once for the saves that failed since the last call.
    bool takeNewFailure() { return std::exchange(m_newFailure, false); }
    bool verifyChecksum(const FString& name);
    // The digest of the file in the folder, or an empty buffer with length 0
    // when there is no such file.
    FDigestBytes computeChecksum(const FString& name);
    // Keeps a file that is not taken (it failed its check, or is malformed or
    // too large), and its side file, as "<name>.bad" and "<name>.crc.bad",
    // so that replacing it does not destroy it. The copies kept before move
    // one place older ("<name>.bad.1" and "<name>.crc.bad.1", then ".2",
    // ...); of k_keptBadCopies, the oldest goes first. False when nothing
    // could be kept; the file is then left where it is, and no kept copy is
    // lost.
    bool keepAsBad(const FString& name);
    // The name of a kept copy of `name`: "<name>.bad" (age 0, the newest),
    // "<name>.bad.1", ...
    static FString keptBadName(const FString& name, int32_t age);

    // The digest of salt 1, `bytes` and salt 2.
    static FDigestBytes digestOf(const std::string& bytes);

    bool savesDisabled() const { return m_savesDisabled; }
    void disableSaves() { m_savesDisabled = true; }
    const FString& lastFileName() const { return m_lastFileName; }

private:
    // The engine path of `name` in the attached folder (empty without one).
    FString pathOf(const FString& name);
    // Writes one save as described above, on whichever thread runs it.
    static bool commit(FDurableStorage& storage, const SaveWriter::Save& save);
    // Commits `bytes` as `name` (or hands them to the worker) and keeps the
    // failed saves up to date.
    bool store(const FString& name, const std::string& bytes);
    void noteResult(SaveWriter::Save save, bool written);
    // Whether a later save of the same file than `save` was asked for.
    bool isSuperseded(const SaveWriter::Save& save) const;
    // Waits until the worker has written everything handed to it.
    void settle();
    Load verifyBytes(const FString& name, const std::string& bytes);
    // Moves the kept copy of `path` of age `from`, and its side file, to age
    // `to`; a copy without a side file leaves none at `to`.
    bool moveKeptCopy(const FString& path, int32_t from, int32_t to);

    FDurableStorage& m_storage;
    FRefT<FFileSystem> m_fileSystem;
    FString m_lastFileName;
    bool m_savesDisabled = false;
    FString m_pendingName;
    FRefT<FOutStream> m_pendingStream;
    FMemoryOutStreambuf* m_pendingBuffer = nullptr;
    // In the order the files first failed.
    std::vector<SaveWriter::Save> m_failedSaves;
    bool m_newFailure = false;
    // The last save asked for of each file.
    std::vector<std::pair<FString, uint64_t>> m_latestSaves;
    uint64_t m_lastSequence = 0;
    // Last: it is destroyed first, waiting for the saves handed to it.
    std::unique_ptr<SaveWriter> m_writer;
};
