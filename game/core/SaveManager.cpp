/*
 * Saves files with a salted SHA-1 side file and recovers saves cut short. A save writes the data
 * and digest to temporaries, flushes the folder, renames the digest temporary to a committed name,
 * then moves both into place; recoverAt, run before every commit and find, finishes a committed
 * save whose digest matches its data and drops other leftovers. saveData hands out a memory stream
 * whose bytes writeChecksum passes to store, which commits on this thread or through a background
 * writer. noteResult keeps each file's latest failure for retryFailedSaves, and settle waits for
 * the writer before this thread touches files.
 */
#include "game/core/SaveManager.h"

#include "core/FLogStream.h"
#include "core/FMemory.h"
#include "core/FUtilPlatform.h"
#include "io/FFolderFileSystem.h"
#include "io/FMemoryInStream.h"
#include "io/FMemoryOutStreambuf.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The digest covers these texts around the file's bytes, without their
// terminating zeros.
const char k_salt1[] = "TroisQuatreRoulePommeBaluchonTirel";
const char k_salt2[] = "LapinBleuSousLeComptoirIlPleutSurLaGrangeVer";
// Checking the lengths makes an edit to either text fail the build rather than change every
// digest, which would make every saved file fail its check.
static_assert(sizeof(k_salt1) - 1 == 34 && sizeof(k_salt2) - 1 == 44);

const char16_t k_sideSuffix[] = u".crc";
const char16_t k_dataTemp[] = u".tmp";
// The digest is written under this name first, so a half-written digest never carries the
// committed name.
const char16_t k_sideTemp[] = u".crc.tmp";
// The presence of this name marks a save whose data and digest were both on the disk before the
// pair went in place.
const char16_t k_sideCommitted[] = u".crc.new";
const char16_t k_badSuffix[] = u".bad";

FString withSuffix(const FString& name, const char16_t* suffix)
{
    FString result = name;
    result += FString(suffix);
    return result;
}

template <class T> FRefT<T> nullTarget()
{
    return makeSignaledRef<T>(nullptr);
}

bool sameDigest(const FDigestBytes& digest, const std::string& side)
{
    // The lengths are compared first, so memcmp never reads past the shorter buffer.
    return side.size() == digest.length && std::memcmp(side.data(), digest.data(), side.size()) == 0;
}

} // namespace

// A null storage falls back to the current durable storage.
SaveManager::SaveManager(FDurableStorage* storage)
    : m_storage(storage != nullptr ? *storage : FDurableStorage::current())
{
}

SaveManager::~SaveManager() = default;

bool SaveManager::attachDefaultFileSystem()
{
    // The file system is made once; when allocation gives null it stays empty, and pathOf and
    // findFiles then answer empty. The result is true either way.
    if (m_fileSystem.get() == nullptr) {
        FFolderFileSystem* folder =
            engineNew<FFolderFileSystem>(k_memObject, FFolderFileSystem::k_folderUserAppData);
        if (folder != nullptr) m_fileSystem = FRefT<FFileSystem>(makeSignaledRef(folder));
    }
    return true;
}

FString SaveManager::pathOf(const FString& name)
{
    // commit, keepAsBad and writeChecksum all refuse the empty path given here.
    if (m_fileSystem.get() == nullptr) return FString();
    FString path = m_fileSystem->root();
    if (path.empty()) return FString();
    path += name;
    return path;
}

FDigestBytes SaveManager::digestOf(const std::string& bytes)
{
    FDigestContext* context = FDigest::newSha1Context();
    FDigestBytes digest;
    // The context is destroyed on both paths; on a throw it is freed before the exception goes on.
    try {
        FDigest::update(context, k_salt1, sizeof(k_salt1) - 1);
        // An empty file still gets a digest, of the two texts alone.
        if (!bytes.empty()) FDigest::update(context, bytes.data(), bytes.size());
        FDigest::update(context, k_salt2, sizeof(k_salt2) - 1);
        digest = FDigest::finishDigest(context);
    } catch (...) {
        FDigest::destroyDigestContext(context);
        throw;
    }
    FDigest::destroyDigestContext(context);
    return digest;
}

namespace {

// Steps 3 of a committed save at `path`: the new pair goes in place, the
// data first.
bool finishCommitted(FDurableStorage& storage, const FString& path)
{
    const FString dataTemp = withSuffix(path, k_dataTemp);
    // Data first: if a crash falls between the two renames, the committed digest still describes
    // data already in place, which committedSideMatches then checks against the file itself.
    if (storage.exists(dataTemp) && !storage.replace(dataTemp, path)) return false;
    return storage.replace(withSuffix(path, k_sideCommitted), withSuffix(path, k_sideSuffix));
}

// Whether the committed side file at `path` holds the digest of the data the
// interrupted save was putting in place ("<path>.tmp", or the file itself
// once that was renamed). Unreadable: it cannot be told.
FDurableStorage::Read committedSideMatches(FDurableStorage& storage, const FString& path, bool& matches)
{
    using Read = FDurableStorage::Read;
    matches = false;
    const FString dataTemp = withSuffix(path, k_dataTemp);
    std::string side;
    std::string data;
    Read result = storage.read(withSuffix(path, k_sideCommitted), side, SaveManager::k_maxFileBytes);
    // A missing or too large committed side skips the data read and counts as no match; only
    // unreadable is passed up.
    if (result == Read::whole)
        result = storage.read(storage.exists(dataTemp) ? dataTemp : path, data, SaveManager::k_maxFileBytes);
    if (result == Read::unreadable) return result;
    // Example: a whole side file equal to the digest of the whole data gives a match; a tooLarge
    // or missing read leaves matches false.
    matches = result == Read::whole && sameDigest(SaveManager::digestOf(data), side);
    return result;
}

// Finishes or rolls back an interrupted save of `name` at `path`; false when
// a committed save could not be finished, or its leftovers cannot be read.
bool recoverAt(FDurableStorage& storage, const FString& name, const FString& path)
{
    bool finished = true;
    if (storage.exists(withSuffix(path, k_sideCommitted))) {
        bool matches = false;
        if (committedSideMatches(storage, path, matches) == FDurableStorage::Read::unreadable) {
            ZIBBO_LOG(k_logRelease, false) << "SaveManager: the leftovers of an interrupted save of " << name
                                           << " cannot be read; they are left as they are.";
            // False stops commit, so a new save does not write over leftovers it could not judge.
            return false;
        }
        if (matches) {
            finished = finishCommitted(storage, path);
            ZIBBO_LOG(k_logRelease, false) << "SaveManager: " << (finished ? "finished" : "could not finish")
                                           << " an interrupted save of " << name;
        } else {
            // Not the digest of the new data: no save of ours committed it,
            // and it must not replace the side file of the file that is there.
            storage.remove(withSuffix(path, k_sideCommitted));
            storage.remove(withSuffix(path, k_dataTemp));
            ZIBBO_LOG(k_logRelease, false)
                << "SaveManager: dropped a checksum of " << name << " that matches no saved data";
        }
    } else {
        // Without a committed digest the data temporary was never committed, so it goes and the
        // file on the disk stays as it was.
        storage.remove(withSuffix(path, k_dataTemp));
    }
    // The digest temporary is never part of a committed save, so it is removed on every path that
    // reaches here.
    storage.remove(withSuffix(path, k_sideTemp));
    return finished;
}

} // namespace

bool SaveManager::commit(FDurableStorage& storage, const SaveWriter::Save& save)
{
    const FString& path = save.path;
    // Leftovers of an earlier save are settled first so the new temporaries cannot be mixed with
    // them.
    if (path.empty() || !recoverAt(storage, save.name, path)) return false;
    const FDigestBytes digest = digestOf(save.bytes);
    const FString dataTemp = withSuffix(path, k_dataTemp);
    const FString sideTemp = withSuffix(path, k_sideTemp);
    const FString sideCommitted = withSuffix(path, k_sideCommitted);
    if (!storage.write(dataTemp, save.bytes.data(), save.bytes.size()) ||
        !storage.write(sideTemp, digest.data(), digest.length) ||
        // Both temporaries must be on the disk before the commit's name is.
        !storage.flushFolder(save.folder) || !storage.replace(sideTemp, sideCommitted)) {
        // A failure before the commit rename leaves the previous pair in place; only the
        // temporaries are removed.
        storage.remove(dataTemp);
        storage.remove(sideTemp);
        ZIBBO_LOG(k_logRelease, false)
            << "SaveManager: could not save " << save.name << "; the previous save stays.";
        return false;
    }
    // Committed: a failure from here on is finished by the next recovery.
    return finishCommitted(storage, path);
}

void SaveManager::findFiles(FFileEntryMap& found, const FString& name)
{
    found.clear();
    if (m_fileSystem.get() == nullptr) return;
    // The writer is waited for, then the file's leftovers are settled, so the listing shows the
    // file as recovery left it.
    settle();
    recoverAt(m_storage, name, pathOf(name));
    found = m_fileSystem->find(name);
}

SaveManager::Load SaveManager::verifyBytes(const FString& name, const std::string& bytes)
{
    std::string side;
    const FDurableStorage::Read read =
        m_storage.read(withSuffix(pathOf(name), k_sideSuffix), side, k_maxFileBytes);
    // Unreadable is kept apart from damaged so the caller leaves the file as it is rather than
    // keeping it aside.
    if (read == FDurableStorage::Read::unreadable) return Load::unreadable;
    if (read == FDurableStorage::Read::missing) {
        ZIBBO_LOG(k_logDefault, false) << name << ": Error Verifying Checksum: checksum file not found!";
        return Load::damaged;
    }
    const FDigestBytes digest = digestOf(bytes);
    // A too large side file ends here too, as a length mismatch.
    if (read != FDurableStorage::Read::whole || side.size() != digest.length) {
        ZIBBO_LOG(k_logDefault, false) << name << ": CheckSum Length Mismatched!";
        return Load::damaged;
    }
    if (!sameDigest(digest, side)) {
        ZIBBO_LOG(k_logDefault, false) << name << ": CheckSum Mismatched!";
        return Load::damaged;
    }
    ZIBBO_LOG(k_logDefault, false) << name << ": CheckSum OK!";
    return Load::loaded;
}

bool SaveManager::verifyChecksum(const FString& name)
{
    settle();
    std::string bytes;
    // Any read other than whole answers false; the log line is written only when the side file is
    // missing as well.
    if (m_storage.read(pathOf(name), bytes, k_maxFileBytes) != FDurableStorage::Read::whole) {
        if (!m_storage.exists(withSuffix(pathOf(name), k_sideSuffix))) {
            ZIBBO_LOG(k_logDefault, false) << name << ": Error Verifying Checksum: checksum file not found!";
        }
        return false;
    }
    return verifyBytes(name, bytes) == Load::loaded;
}

FDigestBytes SaveManager::computeChecksum(const FString& name)
{
    settle();
    std::string bytes;
    if (m_storage.read(pathOf(name), bytes, k_maxFileBytes) != FDurableStorage::Read::whole) {
        ZIBBO_LOG(k_logDefault, false) << "Error Writing Checksum: " << name << " file not found!";
        return FDigestBytes();
    }
    return digestOf(bytes);
}

FRefT<FInStream> SaveManager::loadData(const FString& name, Load* outcome)
{
    Load result = Load::missing;
    FRefT<FInStream> stream = nullTarget<FInStream>();
    FFileEntryMap found;
    // findFiles settles the writer and recovers the file first, so the bytes read are those of a
    // finished save.
    findFiles(found, name);
    std::string bytes;
    const FDurableStorage::Read read =
        found.empty() ? FDurableStorage::Read::missing : m_storage.read(pathOf(name), bytes, k_maxFileBytes);
    if (read == FDurableStorage::Read::missing) {
        ZIBBO_LOG(k_logDefault, false) << "SaveManager::loadData(): File '" << name << "' not found.";
    } else if (read == FDurableStorage::Read::unreadable) {
        result = Load::unreadable;
    } else if (read == FDurableStorage::Read::tooLarge) {
        // A file over k_maxFileBytes is reported as damaged, so it is never parsed.
        ZIBBO_LOG(k_logRelease, false) << "SaveManager: " << name << " is too large (more than "
                                       << static_cast<uint64_t>(k_maxFileBytes) << " bytes); it is not read.";
        result = Load::damaged;
    } else {
        // The bytes that are judged are the bytes that are parsed.
        result = verifyBytes(name, bytes);
        if (result == Load::damaged) {
            ZIBBO_LOG(k_logDefault, false)
                << "SaveManager::loadData(): Checksum mismatch for file '" << name << "'";
        } else if (result == Load::loaded) {
            // The name is remembered only for a file that passed its check.
            m_lastFileName = name;
            stream = FMemoryInStream::make(std::move(bytes));
        }
    }
    if (result == Load::unreadable) {
        ZIBBO_LOG(k_logRelease, false) << "SaveManager: " << name << " cannot be read; it is left as it is.";
    }
    if (outcome != nullptr) *outcome = result;
    return stream;
}

FRefT<FOutStream> SaveManager::saveData(const FString& name, int32_t allowed)
{
    // A new saveData drops any stream writeChecksum has not yet taken, so only the latest stream
    // can be stored.
    m_lastFileName = name;
    m_pendingStream = FRefT<FOutStream>();
    m_pendingBuffer = nullptr;
    if (m_fileSystem.get() == nullptr) return nullTarget<FOutStream>();
    FMemoryOutStreambuf* buffer = engineNew<FMemoryOutStreambuf>(k_memObject, allowed);
    if (buffer == nullptr) return nullTarget<FOutStream>();
    m_pendingStream = FOutStream::make(buffer);
    m_pendingBuffer = buffer;
    m_pendingName = name;
    return m_pendingStream;
}

void SaveManager::startBackgroundWrites()
{
    // Only one writer is made; a second call keeps the first.
    if (m_writer != nullptr) return;
    // The worker may outlive this manager; the storage outlives both.
    FDurableStorage* storage = &m_storage;
    m_writer = std::make_unique<SaveWriter>(
        [storage](const SaveWriter::Save& save) { return commit(*storage, save); });
}

bool SaveManager::waitForPendingSaves(uint32_t milliseconds)
{
    // With no writer there is nothing to wait for; finished results are collected either way so
    // their outcomes reach noteResult.
    const bool idle = m_writer == nullptr || m_writer->waitIdle(milliseconds);
    collectFinishedSaves();
    return idle;
}

void SaveManager::settle()
{
    // The worker and this thread never work on the same files at once.
    if (m_writer != nullptr) waitForPendingSaves(FUtilPlatform::k_infinite);
}

void SaveManager::collectFinishedSaves()
{
    if (m_writer == nullptr) return;
    for (SaveWriter::Finished& finished : m_writer->takeFinished())
        noteResult(std::move(finished.save), finished.written);
}

bool SaveManager::isSuperseded(const SaveWriter::Save& save) const
{
    const auto latest = std::find_if(m_latestSaves.begin(), m_latestSaves.end(),
                                     [&](const auto& entry) { return entry.first == save.name; });
    // Example: saves of a file numbered 3 and 5; when 3 comes back the latest is 5, so its result
    // is dropped.
    return latest != m_latestSaves.end() && latest->second > save.sequence;
}

void SaveManager::noteResult(SaveWriter::Save save, bool written)
{
    // A later save of the file was asked for: what became of it decides.
    if (isSuperseded(save)) return;
    const auto failed = std::find_if(m_failedSaves.begin(), m_failedSaves.end(),
                                     [&](const SaveWriter::Save& entry) { return entry.name == save.name; });
    // A success clears the file's recorded failure; a failure replaces the one on record, so each
    // file has at most one entry.
    if (written) {
        if (failed != m_failedSaves.end()) m_failedSaves.erase(failed);
        return;
    }
    if (failed != m_failedSaves.end())
        *failed = std::move(save);
    else
        m_failedSaves.push_back(std::move(save));
    m_newFailure = true;
}

bool SaveManager::store(const FString& name, const std::string& bytes)
{
    // Sequence numbers rise with every store, so a later save of a name always has the higher
    // number; the folder path, taken from an empty name, is what commit flushes.
    SaveWriter::Save save{name, pathOf(name), pathOf(FString()), bytes, ++m_lastSequence};
    const auto latest = std::find_if(m_latestSaves.begin(), m_latestSaves.end(),
                                     [&](const auto& entry) { return entry.first == name; });
    if (latest != m_latestSaves.end())
        latest->second = save.sequence;
    else
        m_latestSaves.emplace_back(name, save.sequence);
    // With a writer the answer is true once the save is handed over, not once written; its outcome
    // arrives later through collectFinishedSaves.
    if (m_writer != nullptr) {
        m_writer->write(std::move(save));
        return true;
    }
    const bool written = commit(m_storage, save);
    noteResult(std::move(save), written);
    return written;
}

bool SaveManager::retryFailedSaves()
{
    collectFinishedSaves();
    bool handedOver = true;
    // A copy, since store can change m_failedSaves through noteResult while this loop runs.
    const std::vector<SaveWriter::Save> failed = m_failedSaves;
    for (const SaveWriter::Save& save : failed) {
        // Written again now, the older bytes would land after the newer ones.
        if (isSuperseded(save)) continue;
        // store stands first, so every failed file is tried even after one hand-over failed.
        handedOver = store(save.name, save.bytes) && handedOver;
    }
    return handedOver;
}

bool SaveManager::writeChecksum(const FString& name)
{
    // Only the stream saveData handed out for this very name is stored; otherwise the side file is
    // rebuilt from the file on the disk.
    if (m_pendingBuffer != nullptr && m_pendingName == name) {
        bool written = false;
        // A stream in a bad state is not stored and counts as a new failure.
        if (m_pendingStream->good()) {
            written = store(name, m_pendingBuffer->bytes());
        } else {
            m_newFailure = true;
        }
        // The pending stream is dropped either way, so a second call for the name takes the disk
        // path.
        m_pendingStream = FRefT<FOutStream>();
        m_pendingBuffer = nullptr;
        return written;
    }
    // No new content: the side file of the file as it stands.
    settle();
    const FDigestBytes digest = computeChecksum(name);
    const FString path = pathOf(name);
    if (digest.bytes.get() == nullptr || path.empty()) return false;
    const FString sideTemp = withSuffix(path, k_sideTemp);
    // The side file goes through its temporary and a rename, so a reader never sees half a digest.
    return m_storage.write(sideTemp, digest.data(), digest.length) &&
           m_storage.replace(sideTemp, withSuffix(path, k_sideSuffix));
}

FString SaveManager::keptBadName(const FString& name, int32_t age)
{
    FString kept = withSuffix(name, k_badSuffix);
    // Example: "Pdl_2.p" at age 0 is "Pdl_2.p.bad", at age 2 "Pdl_2.p.bad.2".
    if (age > 0) kept += FString(("." + std::to_string(age)).c_str());
    return kept;
}

bool SaveManager::moveKeptCopy(const FString& path, int32_t from, int32_t to)
{
    const FString side = withSuffix(path, k_sideSuffix);
    if (!m_storage.replace(keptBadName(path, from), keptBadName(path, to))) return false;
    // The pair at `to` is one file's: a side file of the copy it replaced goes.
    const FString sideFrom = keptBadName(side, from);
    return m_storage.exists(sideFrom) ? m_storage.replace(sideFrom, keptBadName(side, to))
                                      : m_storage.remove(keptBadName(side, to));
}

bool SaveManager::keepAsBad(const FString& name)
{
    settle();
    const FString path = pathOf(name);
    if (path.empty()) return false;
    // Room at age 0: the copies up to the first free age (or up to the
    // oldest, which goes) move one place older, the oldest first.
    int32_t free = 0;
    // Example, if k_keptBadCopies were 3: ages 0 and 1 taken gives free 2, so age 1 moves to 2 and
    // age 0 to 1; the scan stops at 2 even when it is taken, and that oldest copy is replaced.
    while (free < k_keptBadCopies - 1 && m_storage.exists(keptBadName(path, free)))
        ++free;
    bool kept = true;
    // The oldest moves first so no rename lands on a copy that has not moved yet; a failed move
    // stops the chain.
    for (int32_t age = free; kept && age > 0; --age)
        kept = moveKeptCopy(path, age - 1, age);
    if (kept) {
        const FString side = withSuffix(path, k_sideSuffix);
        // The side file is moved, or a stale one at age 0 removed, even when the data's move
        // failed; the answer is false if either step failed.
        kept = m_storage.replace(path, keptBadName(path, 0));
        kept = (m_storage.exists(side) ? m_storage.replace(side, keptBadName(side, 0))
                                       : m_storage.remove(keptBadName(side, 0))) &&
               kept;
    }
    // Why the file is not taken was said where that was found (a failed
    // check, a malformed or too large file).
    ZIBBO_LOG(k_logRelease, false) << "SaveManager: " << name
                                   << (kept ? " is kept as " : " could not be kept as ") << name << ".bad";
    return kept;
}
