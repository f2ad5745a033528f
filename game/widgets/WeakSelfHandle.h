#pragma once

#include "core/FRef.h"

// A handle on its owner that reads the owner while it lives and null once it
// is gone: for holders that outlast the owner without owning it. The owner
// keeps one as a member and hands out copies of handle().
template <class T> class WeakSelfHandle
{
public:
    // Owns nothing: the holder only tells whether the owner still lives.
    explicit WeakSelfHandle(T* owner) : m_self(makeHolderRef(owner, nullptr)) {}
    ~WeakSelfHandle() { clear(); }
    WeakSelfHandle(const WeakSelfHandle&) = delete;
    WeakSelfHandle& operator=(const WeakSelfHandle&) = delete;

    FRefT<T> handle() const { return FRefT<T>(m_self); }
    // Every handle handed out reads null from now on.
    void clear() { m_self.setTarget(nullptr); }

private:
    FRef m_self;
};
