#pragma once

#include "core/FString.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class FThreadTask;

// Writes saved files on a pooled worker thread, so that a save does not hold
// up the thread that asks for it (the UI thread: each save flushes the disk
// six times). The saves are written one at a time, in the order they were
// handed over, so a later save of a file never lands before an earlier one;
// a save that still waits is replaced by a newer save of the same file,
// which would write over it at once. What became of each save goes back to
// the asking thread through takeFinished.
class SaveWriter
{
public:
    // How long the destructor waits for the saves handed over; a worker
    // still writing after that is left to end on its own.
    static constexpr uint32_t k_endWaitMs = 5000;

    // A save as it is handed over: the bytes are a copy made when it was
    // asked for.
    struct Save
    {
        FString name;
        FString path;   // the file's engine path
        FString folder; // the folder that holds it
        std::string bytes;
        uint64_t sequence = 0;
    };
    struct Finished
    {
        Save save;
        bool written = false;
    };
    // Writes one save on the worker; true when it reached the disk. It must
    // not use anything that the writer's owner may destroy.
    using Commit = std::function<bool(const Save&)>;

    explicit SaveWriter(Commit commit);
    ~SaveWriter();
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;

    // Queues the save and starts the worker when it is idle.
    void write(Save save);
    // The saves written or failed since the last call, in the order they
    // were written.
    std::vector<Finished> takeFinished();
    // True once every save handed over has been written or has failed; waits
    // at most `milliseconds` (FUtilPlatform::k_infinite: for ever) for it.
    bool waitIdle(uint32_t milliseconds);
    // The saves handed over and not finished yet.
    std::size_t pending() const;

    struct State;

private:
    void startWorker();

    std::shared_ptr<State> m_state;
    std::unique_ptr<FThreadTask> m_task;
};
