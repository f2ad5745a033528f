#pragma once

#include "io/FDurableStorage.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// The program's durable storage with a switch that makes it refuse what a
// full or read-only disk refuses, and one that holds every write until it is
// let go (a slow disk). Installed while it lives, so that every save manager
// made meanwhile goes through it (the game module's one too, when the module
// is made after it); reads always pass.
class RefusingStorage : public FDurableStorage
{
public:
    enum Refusal : uint32_t {
        k_none = 0,
        k_write = 1,   // a full disk: no file can be written
        k_replace = 2, // no rename
        k_remove = 4,
        k_flush = 8,
        k_readOnly = k_write | k_replace | k_remove | k_flush,
    };

    RefusingStorage() : m_inner(FDurableStorage::current()) { m_previous = FDurableStorage::install(this); }
    ~RefusingStorage() override { FDurableStorage::install(m_previous); }
    RefusingStorage(const RefusingStorage&) = delete;
    RefusingStorage& operator=(const RefusingStorage&) = delete;

    void refuse(uint32_t refusals) { m_refusals = refusals; }
    // Writes refused so far.
    int refusedWrites() const { return m_refusedWrites; }
    // While held, every write waits (on whichever thread asked) until the
    // hold is let go.
    void hold(bool held)
    {
        {
            std::lock_guard<std::mutex> guard(m_holdLock);
            m_held = held;
        }
        m_holdChanged.notify_all();
    }
    // Writes that have begun, held or not.
    int writesBegun() const { return m_writesBegun; }

    bool write(const FString& path, const void* data, size_t size) override
    {
        ++m_writesBegun;
        {
            std::unique_lock<std::mutex> guard(m_holdLock);
            m_holdChanged.wait(guard, [this] { return !m_held; });
        }
        if (refuses(k_write)) {
            ++m_refusedWrites;
            return false;
        }
        return m_inner.write(path, data, size);
    }
    bool replace(const FString& from, const FString& to) override
    {
        return !refuses(k_replace) && m_inner.replace(from, to);
    }
    bool remove(const FString& path) override { return !refuses(k_remove) && m_inner.remove(path); }
    bool exists(const FString& path) override { return m_inner.exists(path); }
    Read read(const FString& path, std::string& bytes, size_t maxBytes) override
    {
        return m_inner.read(path, bytes, maxBytes);
    }
    bool flushFolder(const FString& folder) override
    {
        return !refuses(k_flush) && m_inner.flushFolder(folder);
    }

private:
    bool refuses(Refusal refusal) const { return (m_refusals.load() & refusal) != 0; }

    FDurableStorage& m_inner;
    FDurableStorage* m_previous = nullptr;
    std::atomic<uint32_t> m_refusals{k_none};
    std::atomic<int> m_refusedWrites{0};
    std::atomic<int> m_writesBegun{0};
    std::mutex m_holdLock;
    std::condition_variable m_holdChanged;
    bool m_held = false;
};
