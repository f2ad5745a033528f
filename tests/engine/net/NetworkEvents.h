/*
 * Records each callback the HTTP clients make on the application's network-notification slot as an
 * Event, appended to one mutex-guarded list. Callbacks may come from the network thread. waitFor
 * blocks on a condition variable until enough events have arrived or 10 seconds pass. take hands
 * the list over and leaves it empty for the next case. Events compare field by field, and PrintTo
 * lets gtest print them in failure messages.
 */
#pragma once

// Records what the HTTP clients tell the network-notification slot, from any
// thread, and lets a test wait (bounded) for a number of events.

#include "core/FApplication.h"
#include "io/FInStream.h"
#include "net/FNetworkNotificationListener.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

class NetworkEvents : public FNetworkNotificationListener
{
public:
    // code is non-zero only for "failed", and body is filled only for "reply" and "text".
    struct Event
    {
        std::string kind; // "failed", "getSent", "reply", "text", "postSent", "disconnected"
        int32_t code = 0;
        std::string body;
        bool operator==(const Event&) const = default;
    };

    // Construction registers this listener in the application's notification slot, so clients
    // created afterwards report to it.
    explicit NetworkEvents(FApplication& application)
        : FNetworkNotificationListener(application.serviceSlot(k_slotNetworkNotifications))
    {
    }

    void requestFailed(FHttpClient*, int32_t code) override { add({"failed", code, {}}); }
    void getSent(FHttpClient*) override { add({"getSent", 0, {}}); }
    // The body is read in one call, sized from the bytes the stream still holds.
    void replyReceived(FHttpClient*, FRefT<FInStream> body) override
    {
        std::string bytes(static_cast<std::size_t>(body->remaining()), '\0');
        body->read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        add({"reply", 0, bytes});
    }
    void textReceived(FHttpClient*, FRefT<FString> text) override { add({"text", 0, text->toUtf8()}); }
    void postSent(FHttpClient*) override { add({"postSent", 0, {}}); }
    void getDisconnected(FHttpClient*) override { add({"disconnected", 0, {}}); }

    // The events once `count` have arrived or 10 seconds have passed.
    std::vector<Event> waitFor(std::size_t count)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        // The predicate is checked before waiting and after each wake-up, so events that arrived
        // earlier or spurious wake-ups are handled. On time-out fewer events are returned, and
        // nothing is removed.
        m_arrived.wait_for(guard, std::chrono::seconds(10), [&] { return m_events.size() >= count; });
        return m_events;
    }
    // Swapping in an empty vector both returns and clears the list under one lock.
    std::vector<Event> take()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        std::vector<Event> events;
        events.swap(m_events);
        return events;
    }

private:
    void add(Event event)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_events.push_back(std::move(event));
        // notify_all wakes every waiter, and each one re-checks its own count.
        m_arrived.notify_all();
    }

    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::vector<Event> m_events;
};

// gtest finds this overload by argument lookup and uses it to print Events in failure messages.
inline void PrintTo(const NetworkEvents::Event& event, std::ostream* out)
{
    *out << "{" << event.kind << ", " << event.code << ", \"" << event.body << "\"}";
}
