#pragma once

// The listener in the application's network-notification slot (20): told of
// every HTTP client's outcome, on the thread that finished the work. The UI
// module fills the slot and hands each event to the current screen on the UI
// thread; a listener of the same kind in slot 47 hears of it there first.

#include "core/FAppListener.h"
#include "core/FRef.h"
#include "core/FString.h"

#include <cstdint>

class FHttpClient;
class FInStream;

class FNetworkNotificationListener : public FAppListener6
{
public:
    using FAppListener6::FAppListener6;

    // A request failed: one of FHttpClient's failure codes, or the HTTP
    // status of a final reply other than 200.
    virtual void requestFailed(FHttpClient* client, int32_t code) = 0;
    virtual void getSent(FHttpClient* client) = 0;
    // A complete reply body, as a read stream over its bytes.
    virtual void replyReceived(FHttpClient* client, FRefT<FInStream> body) = 0;
    // A text about a request; no client of this engine sends one.
    virtual void textReceived(FHttpClient* client, FRefT<FString> text) = 0;
    virtual void postSent(FHttpClient* client) = 0;
    // A GET job ended with a clean disconnection.
    virtual void getDisconnected(FHttpClient* client) = 0;
};
