#pragma once

#include <cstdint>

// What an owner keeps of a callback it handed to a holder (a sound channel's
// end call, the voice-finished call), so that when it goes it takes back only
// its own. The holder counts how often its callback was set: a freed clone's
// address can come back for the next owner's clone, so the count tells where
// the stored pointer may not.
class CallbackTicket
{
public:
    // Right after setting the holder's callback: `handed` false when the
    // owner set null; `setsNow` the holder's count after the set.
    void take(bool handed, std::uint32_t setsNow)
    {
        m_held = handed;
        m_set = setsNow;
    }
    // True while nobody set the holder's callback after this owner.
    bool isStillOurs(std::uint32_t setsNow) const { return m_held && setsNow == m_set; }
    void drop() { m_held = false; }

private:
    bool m_held = false;
    std::uint32_t m_set = 0;
};
