/*
 * An asset's load state machine. setSource stores the stream and, unless the asset loads on use or
 * unloads when unused, either buffers it (preload) or completes it at once. complete reaches the
 * loaded state through loadContent, which hands the asset to its loader, and unload moves it back
 * toward an earlier state or drops its source. Users (addUser, dropUser) drive loading and
 * unloading, pins put an unload off until the last unpin, and m_lock guards the state changes.
 * Each step run through guarded turns a failure into an empty, failed, unloaded asset instead of
 * an exception.
 */
#include "asset/FAsset.h"

#include "asset/FAssetCandidates.h"
#include "asset/FAssetLoader.h"
#include "asset/FAssetStream.h"
#include "asset/FScreenFormat.h"
#include "core/FApplication.h"
#include "core/FAssetReportListener.h"
#include "core/FDebug.h"
#include "core/FErrorMessage.h"
#include "core/FLogStream.h"
#include "io/FContentBounds.h"

#include <exception>

FAsset::FAsset()
{
    FAssetReportListener::report(FAssetReportListener::Event::created, this);
}

FAsset::~FAsset()
{
    FAssetReportListener::report(FAssetReportListener::Event::deleted, this);
}

void FAsset::reportName() const
{
    FAssetReportListener::report(FAssetReportListener::Event::named, this);
}

void FAsset::reportType() const
{
    FAssetReportListener::report(FAssetReportListener::Event::typed, this);
}

// Unlike handleFor(nullptr), which gives a plain FRef, this gives a holder with a null target that
// still carries the deleter.
FRef FAsset::emptyHandle()
{
    return makeHolderRef(nullptr, &FRefDeleters::deleteObject<FAsset>);
}

FRef FAsset::handleFor(FAsset* asset)
{
    return asset != nullptr ? makeHolderRef(asset, &FRefDeleters::deleteObject<FAsset>) : FRef();
}

// The value is stored before the report, so a listener reading the state sees the new one.
void FAsset::setState(int32_t state)
{
    m_state.store(state);
    FAssetReportListener::report(FAssetReportListener::Event::stateChanged, this, state);
}

void FAsset::markLoaded()
{
    FMutexLock lock(m_lock);
    m_failed = false;
    setState(k_loaded);
}

// Packs the four booleans into one byte, and setEntryFlags unpacks it; for example, keepSource
// with preload gives k_flagKeepSource | k_flagPreload.
uint8_t FAsset::entryFlags() const
{
    return static_cast<uint8_t>((m_loadOnUse ? k_flagLoadOnUse : 0) |
                                (m_unloadWhenUnused ? k_flagUnloadWhenUnused : 0) |
                                (m_keepSource ? k_flagKeepSource : 0) | (m_preload ? k_flagPreload : 0));
}

void FAsset::setEntryFlags(uint8_t flags)
{
    m_loadOnUse = (flags & k_flagLoadOnUse) != 0;
    m_unloadWhenUnused = (flags & k_flagUnloadWhenUnused) != 0;
    m_keepSource = (flags & k_flagKeepSource) != 0;
    m_preload = (flags & k_flagPreload) != 0;
}

FString FAsset::firstExtension() const
{
    return m_candidates.empty() ? FString() : m_candidates.front()->extension();
}

// The first choice whose extension matches wins; with no match, or no candidates (empty
// extension), the loader is left as it was.
void FAsset::chooseLoaderByExtension(std::span<const LoaderChoice> choices)
{
    const FString extension = firstExtension();
    for (const LoaderChoice& choice : choices) {
        if (extension == choice.extension) {
            setLoader(findService<FAssetLoader>(choice.slot));
            return;
        }
    }
}

FInStream* FAsset::waitSource()
{
    FMutexLock lock(m_lock);
    return m_source.isNull() ? nullptr : waitForRefTarget(m_source);
}

FRefT<FInStream> FAsset::sourceHandle()
{
    FMutexLock lock(m_lock);
    return m_source;
}

void FAsset::dropSource()
{
    m_source = FRefT<FInStream>();
}

// Exceptions of other types still propagate; on a caught one, the data is released with force and
// the source dropped before the state goes back to unloaded.
template <class Step> void FAsset::guarded(Step step)
{
    // The loader has raised its failure report already (or ran out of
    // memory): the asset stays failed and empty instead of reading as
    // loaded, and the thread that asked for it goes on.
    bool failed = false;
    try {
        step();
    } catch (const FDebug::VellumcoreException&) {
        failed = true;
    } catch (const FDebug::TreatedException&) {
        failed = true;
    } catch (const std::exception&) {
        failed = true;
    }
    if (!failed) return;
    releaseData(true);
    dropSource();
    m_failed = true;
    m_completed = false;
    setState(k_unloaded);
    ZIBBO_LOG(k_logWarn, false) << "Asset " << m_id << " failed to load and stays empty";
}

void FAsset::setSource(FRefT<FInStream> stream)
{
    FMutexLock lock(m_lock);
    // Reassigned only when the holder differs, so handing in the current source keeps it as it is.
    if (stream.holder() != m_source.holder()) m_source = std::move(stream);
    m_failed = false;
    setState(k_requested);
    m_completed = false;
    // An asset that loads on use or unloads when unused stays requested until a user calls
    // ensureLoaded.
    if (!m_loadOnUse && !m_unloadWhenUnused) {
        if (m_preload)
            loadNow();
        else
            complete();
    }
}

void FAsset::ensureLoaded()
{
    if (!m_completed) complete();
}

void FAsset::reopenSource()
{
    if (m_sourceIndex < 0 || m_sourceIndex >= static_cast<int32_t>(m_candidates.size())) return;
    FAssetLoader::openSource(*this, m_candidates[static_cast<size_t>(m_sourceIndex)]);
}

void FAsset::complete()
{
    // Checked once without the lock as a fast path and then the state is checked under it.
    if (m_completed) return;
    FMutexLock lock(m_lock);
    if (m_failed) return;
    if (m_state == k_loaded) {
        m_completed = true;
        return;
    }
    // An unloaded asset first reopens its chosen candidate; a failed reopen stops here, failed.
    if (m_state == k_unloaded) {
        guarded([this] { reopenSource(); });
        if (m_failed) return;
    }
    // Set by a partial unload that kept a live source, so the loader reads it again from the
    // start.
    if (m_rewindPending) {
        if (FInStream* stream = m_source.isNull() ? nullptr : waitForRefTarget(m_source)) {
            stream->clear();
            stream->seekg(0);
        }
        m_rewindPending = false;
    }
    if (m_preload && m_state == k_requested) loadNow();
    if (m_failed) return;
    // If the load throws, guarded sets the state back from loaded to unloaded and complete returns
    // uncompleted.
    if (m_state != k_loaded) {
        setState(k_loaded);
        guarded([this] { loadContent(); });
        if (m_failed) return;
        // The source survives a load only when it was buffered (preload) or the asset keeps it.
        if (!m_preload && !m_keepSource) dropSource();
        m_completed = true;
    }
    m_loadOnUse = false;
}

void FAsset::loadContent()
{
    // An asset without a loader completes with no content read; a missing source gets one reopen
    // before the load fails.
    if (m_loader == nullptr) return;
    if (m_source.isNull() || waitForRefTarget(m_source) == nullptr) reopenSource();
    if (m_source.isNull() || waitForRefTarget(m_source) == nullptr)
        ZIBBO_FAIL(msgIllegalOperation, "source of asset (" << m_id << ") != NULL");
    m_loader->load(*this);
}

// Only a requested asset is buffered: its stream is replaced by the rest of it read into memory,
// at most wholeReadBound bytes.
void FAsset::loadNow()
{
    FMutexLock lock(m_lock);
    if (m_state == k_unloaded) {
        m_completed = false;
        guarded([this] { reopenSource(); });
        if (m_failed) return;
    }
    if (m_state != k_requested) return;
    setState(k_buffered);
    m_completed = false;
    m_loadOnUse = false;
    guarded([this] {
        FInStream* stream = m_source.isNull() ? nullptr : waitForRefTarget(m_source);
        if (stream == nullptr) ZIBBO_FAIL(msgIllegalOperation, "source of asset (" << m_id << ") != NULL");
        m_source = FAssetStream::readRest(*stream, wholeReadBound(), FAssetStream::describe(*this));
    });
}

void FAsset::unload(bool forced)
{
    // While pinned, the unload is only recorded; the last unpin replays it if no user is left.
    if (m_pins > 0) {
        m_unloadPending = true;
        return;
    }
    bool complete = forced;
    // Without force, release mode unloads fully, keep mode never unloads, and otherwise only an
    // unload-when-unused or preloaded asset goes on, partially.
    if (!forced) {
        if (m_loadMode == k_modeRelease)
            complete = true;
        else if (m_loadMode == k_modeKeep)
            return;
        else if (!m_unloadWhenUnused && !m_preload)
            return;
    }
    // Cleared under the lock: a load finishing on another thread sets the
    // flag under it, and a clear made before taking the lock would be
    // overwritten, leaving an unloaded asset that reads as completed.
    FMutexLock lock(m_lock);
    m_completed = false;
    if (!complete) {
        if (m_state == k_loaded) {
            releaseData(false);
            // A partial unload returns to buffered (preload), initial (has a loader) or requested;
            // without a live source it is unloaded instead.
            setState(m_preload ? k_buffered : (m_loader != nullptr ? k_initial : k_requested));
            if (m_source.isNull() || waitForRefTarget(m_source) == nullptr) m_state = k_unloaded;
        }
        if (!m_source.isNull() && waitForRefTarget(m_source) != nullptr) {
            // A live source is dropped for an unload-when-unused asset with a loader, and
            // otherwise kept and rewound on the next complete.
            if (m_unloadWhenUnused && m_loader != nullptr) {
                dropSource();
                m_state = k_unloaded;
            } else {
                m_rewindPending = true;
            }
        }
        return;
    }
    if (m_state != k_unloaded) {
        // A full unload releases data only if content was loaded or the source kept, then drops
        // the source.
        if (m_state == k_loaded || m_keepSource) releaseData(forced);
        setState(k_unloaded);
        dropSource();
    }
}

void FAsset::openFirstSource()
{
    // Already on the first candidate (index 0), or with none, nothing is reopened.
    if (m_candidates.empty() || m_sourceIndex == 0) return;
    FMutexLock lock(m_lock);
    if (m_state != k_unloaded) unload(true);
    onFirstSource(m_candidates.front());
    m_completed = false;
    m_sourceIndex = 0;
    guarded([this] { FAssetLoader::openSource(*this, m_candidates.front()); });
}

int32_t FAsset::addRef()
{
    return ++m_references;
}

int32_t FAsset::release()
{
    return --m_references;
}

void FAsset::addUser()
{
    ++m_users;
    ensureLoaded();
}

void FAsset::dropUser()
{
    // The count is checked again under the lock in unloadIfUnused, since a user may arrive in
    // between.
    if (--m_users < 1) unloadIfUnused();
}

void FAsset::unloadIfUnused()
{
    // The last user often leaves from a destructor (a widget, a sound
    // channel). Once the run unwinds every wait (a fatal failure, a stop held
    // up by a slow module) the unload's waits for the source would throw out
    // of it: the asset then stays as it is, to go with its owner.
    try {
        // A user that arrived on another thread since the count fell keeps
        // the content: it may already have found it loaded.
        FMutexLock lock(m_lock);
        if (m_users < 1) unload(false);
    } catch (const FDebug::TreatedException&) {
    }
}

void FAsset::pin()
{
    ++m_pins;
}

void FAsset::unpin()
{
    // Only the unpin that reaches zero, with an unload recorded and no users, replays the unload;
    // exchange clears the record so it runs once.
    if (--m_pins == 0 && m_unloadPending.exchange(false) && m_users < 1) unloadIfUnused();
}

void FAsset::resolveLinks(FScreenRegistry&) {}

void FAsset::readKindData(FInStream&) {}

void FAsset::onFirstSource(const FRefT<FFileEntry>&) {}

void FAsset::releaseData(bool) {}

int64_t FAsset::wholeReadBound() const
{
    return FContentBounds::k_memberBytes;
}

// Each entry's flags and load mode overwrite the previous ones, so the last entry counts; its
// leading int16 is read and discarded.
void FAsset::readScreenEntry(int32_t folder, FInStream& reader, const FAssetCandidates* index)
{
    m_id = reader.readInt16();
    m_folder = folder;
    FScreenFormat::skipName(reader);
    reportName();
    const int16_t entries = reader.readInt16();
    for (int16_t i = 0; i < entries; ++i) {
        reader.readInt16();
        setEntryFlags(reader.readUInt8());
        m_loadMode = reader.readUInt8();
    }
    // Candidates come from the given index when there is one, else from a search of the folder by
    // id.
    m_candidates = index != nullptr ? index->find(m_id) : FAssetCandidates::search(folder, m_id);
    readKindData(reader);
}
