/*
 * Reads a debug host from the command line, connects one TCP end point to it and then turns each
 * service call into a text message sent over that end point. The constructor builds the Service
 * first, then connects; a successful connect announces every log channel through that Service.
 * Each Service operation checks isReporting, which reads the atomic m_connected, before it formats
 * anything; the owner's send then writes the whole message under m_sendLock. A failed or short
 * send drops the end point and clears m_connected, so later calls format nothing. The destructor
 * takes the log lock and then the send lock, so no message is still being sent when the service
 * and end point go away.
 */
#include "net/FDebugChannelModule.h"

#include "core/FApplication.h"
#include "core/FLogChannel.h"
#include "core/FLogStream.h"
#include "core/FOperatingSystem.h"
#include "net/FNetworkAddress.h"
#include "net/FNetworkEndPoint.h"

#include <charconv>
#include <sstream>

namespace {

// The switch counts only at the very start of the command line and must match exactly, in this
// case.
constexpr std::u16string_view k_debugSwitch = u"/debug:";

// Null when no application exists; the Service constructor hands this slot to its base.
FAppListener** debugChannelSlot()
{
    FApplication* application = FApplication::instance();
    return application ? application->serviceSlot(k_slotDebugChannel) : nullptr;
}

// The six ASCII blank units that end an unquoted host.
bool isBlank(char16_t unit)
{
    return unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\r' || unit == u'\v' || unit == u'\f';
}

} // namespace

// m_service must exist before connect, which sends the channel names through it; with no command
// line or no host the module stays unconnected and its service reports nothing.
FDebugChannelModule::FDebugChannelModule(FSocketSystem& sockets, const FRefT<FString>& commandLine,
                                         int32_t sendTimeoutMs, int32_t connectTimeoutMs)
    : m_service(std::make_unique<Service>(*this))
{
    if (commandLine.get() == nullptr) return;
    const FString host = hostFromCommandLine(*commandLine);
    if (!host.empty()) connect(sockets, host, sendTimeoutMs, connectTimeoutMs);
}

FDebugChannelModule::~FDebugChannelModule()
{
    // Log lines reach the channel under the log lock: taking it makes sure
    // none is being sent while the channel leaves its slot.
    if (FApplication* application = FApplication::instance()) {
        FMutexLock guard(application->logLock());
        m_service.reset();
    }
    // Covers the case with no application; after the guarded reset above it does nothing.
    m_service.reset();
    // Waits for a send already in progress on another thread before the end point is destroyed.
    std::lock_guard<std::mutex> guard(m_sendLock);
    m_connected = false;
    m_endPoint.reset();
}

void FDebugChannelModule::connect(FSocketSystem& sockets, const FString& host, int32_t sendTimeoutMs,
                                  int32_t connectTimeoutMs)
{
    const int port = viewerPort();
    // The look-up has the connect's bound: a name server that never answers
    // holds the start no longer than a host that never answers.
    const FNetworkAddress address(sockets, makeSharedStringCopy(host), port, connectTimeoutMs);
    auto endPoint = std::make_unique<FNetworkEndPoint>(sockets);
    endPoint->setConnectTimeout(connectTimeoutMs);
    // The reason names the step that failed: for example, a host that resolves but refuses the
    // connection gives "nothing listens there".
    if (!address.isValid() || !endPoint->connect(address)) {
        const char* why = !address.isValid() && address.lastError() == k_netTimedOut
                              ? "its name was not found in time"
                          : !address.isValid()                              ? "the host was not found"
                          : endPoint->lastError() == k_netTimedOut          ? "it did not answer in time"
                          : endPoint->lastError() == k_netConnectionRefused ? "nothing listens there"
                                                                            : "the connection failed";
        ZIBBO_LOG(k_logRelease, false) << "Debug channel: no viewer at " << host << ":" << port << " (" << why
                                       << "); running without it.";
        return;
    }
    // Each later send is bounded by this time-out, and a send that misses it closes the channel.
    endPoint->setSendTimeout(sendTimeoutMs);
    {
        // The end point and the flag change together under the send lock, so send and isConnected
        // never see one without the other.
        std::lock_guard<std::mutex> guard(m_sendLock);
        m_endPoint = std::move(endPoint);
        m_connected = true;
    }
    // The viewer learns every channel, last registered first, then the end of the list.
    for (const FLogChannel* channel = FLogChannel::first(); channel != nullptr; channel = channel->next)
        m_service->logType(channel->name);
    // An empty name marks the end of the list: it goes out as "MSG_LOG_TYPE&&" and the zero byte.
    m_service->logType("");
}

// Reads the end point under the lock rather than the relaxed flag the senders use.
bool FDebugChannelModule::isConnected() const
{
    std::lock_guard<std::mutex> guard(m_sendLock);
    return m_endPoint != nullptr;
}

// For example, "/debug:viewer -x" gives "viewer", and "/debug:\"my viewer\" -x" gives "my viewer";
// a quote that never closes keeps the rest of the text, and nothing after the switch gives empty
// text.
FString FDebugChannelModule::hostFromCommandLine(const FString& commandLine)
{
    std::u16string_view rest = commandLine.view();
    if (rest.substr(0, k_debugSwitch.size()) != k_debugSwitch) return FString();
    rest.remove_prefix(k_debugSwitch.size());
    // A value with blanks arrives in double quotes.
    if (!rest.empty() && rest.front() == u'"') {
        rest.remove_prefix(1);
        return FString(rest.substr(0, rest.find(u'"')));
    }
    std::size_t end = 0;
    while (end < rest.size() && !isBlank(rest[end]))
        ++end;
    return FString(rest.substr(0, end));
}

// For example, ("MSG_FPS", {"60"}) gives "MSG_FPS&60&" followed by '\0'; the zero byte is stored
// in the string, so its size counts it and send writes it too.
std::string FDebugChannelModule::composeMessage(std::string_view name,
                                                std::initializer_list<std::string_view> fields)
{
    std::string message(name);
    message += '&';
    for (std::string_view field : fields) {
        message += field;
        message += '&';
    }
    message += '\0';
    return message;
}

// Uses the stream's pointer formatting, so the same address always gives the same text and the
// viewer can match events on one object.
std::string FDebugChannelModule::objectText(const void* object)
{
    std::ostringstream text;
    text << object;
    return text.str();
}

// An unset or empty variable gives k_port without a log line; "8080" gives 8080, while "80x" (text
// left over), "0" or "70000" (out of range) log a line and fall back to k_port.
int FDebugChannelModule::viewerPort()
{
    const std::string text = FOperatingSystem::current().environment(k_portVariable);
    if (text.empty()) return k_port;
    int port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error == std::errc() && end == text.data() + text.size() && port >= 1 && port <= 65535) return port;
    ZIBBO_LOG(k_logRelease, false) << k_portVariable << " is not a port number (" << text.c_str()
                                   << "): the debug channel uses port " << k_port << ".";
    return k_port;
}

// Any send that writes fewer bytes than the message holds counts as lost: the end point is dropped
// and the flag cleared, so every later call returns at once.
void FDebugChannelModule::send(const std::string& message)
{
    const char* lost = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_sendLock);
        if (m_endPoint == nullptr) return;
        if (m_endPoint->send(message.data(), message.size()) == static_cast<int64_t>(message.size())) return;
        lost =
            m_endPoint->lastError() == k_netTimedOut ? "the viewer stopped reading" : "the connection failed";
        m_connected = false;
        m_endPoint.reset();
    }
    // Told after the send lock is let go: this line comes back here while the
    // channel is closed, and goes to the process log.
    ZIBBO_LOG(k_logRelease, false) << "Debug channel closed: " << lost << ".";
}

FDebugChannelModule::Service::Service(FDebugChannelModule& owner)
    : FDebugChannelService(debugChannelSlot()), m_owner(owner)
{
}

// The check here covers callers whose fields are already text; the others check before building
// their field strings.
void FDebugChannelModule::Service::send(std::string_view name, std::initializer_list<std::string_view> fields)
{
    // Without a viewer nothing is composed; a channel closing meanwhile drops
    // the message in the send.
    if (!isReporting()) return;
    m_owner.send(composeMessage(name, fields));
}

void FDebugChannelModule::Service::logLine(const char* channel, const char* text)
{
    send("MSG_LOG", {channel, text});
}

void FDebugChannelModule::Service::logType(const char* channel)
{
    send("MSG_LOG_TYPE", {channel});
}

// The check comes first because the field strings are built before Service::send could skip them.
void FDebugChannelModule::Service::ramAllocation(const void* block, uint32_t size)
{
    if (!isReporting()) return;
    send("MSG_RAM_ALLOCATION", {objectText(block), std::to_string(size)});
}

void FDebugChannelModule::Service::ramDeallocation(const void* block)
{
    if (!isReporting()) return;
    send("MSG_RAM_DEALLOCATION", {objectText(block)});
}

void FDebugChannelModule::Service::framesPerSecond(int fps)
{
    if (!isReporting()) return;
    send("MSG_FPS", {std::to_string(fps)});
}

void FDebugChannelModule::Service::vramAllocation(int a, int b, int c)
{
    if (!isReporting()) return;
    send("MSG_VRAM_ALLOCATION", {std::to_string(a), std::to_string(b), std::to_string(c)});
}

void FDebugChannelModule::Service::vramDeallocation(int a)
{
    if (!isReporting()) return;
    send("MSG_VRAM_DEALLOCATION", {std::to_string(a)});
}

void FDebugChannelModule::Service::clearWidgets()
{
    send("MSG_CLEAR_WIDGETS", {});
}

// A null description still sends an empty field, so the message always has three fields.
void FDebugChannelModule::Service::addWidget(const void* parent, const void* widget, const char* description)
{
    if (!isReporting()) return;
    send("MSG_ADD_WIDGET",
         {objectText(parent), objectText(widget), description != nullptr ? description : ""});
}

void FDebugChannelModule::Service::reparentWidget(const void* widget, const void* parent)
{
    if (!isReporting()) return;
    send("MSG_REPARENT_WIDGET", {objectText(widget), objectText(parent)});
}

void FDebugChannelModule::Service::assetNew(const void* asset)
{
    if (!isReporting()) return;
    send("MSG_ASSET_NEW", {objectText(asset)});
}

void FDebugChannelModule::Service::assetName(const void* asset)
{
    if (!isReporting()) return;
    const std::string id = objectText(asset);
    // The address stands for both the asset's identifier and its name.
    send("MSG_ASSET_NAME", {id, id});
}

void FDebugChannelModule::Service::assetType(const void* asset)
{
    if (!isReporting()) return;
    // Every asset is reported under the one type "FAsset".
    send("MSG_ASSET_TYPE", {objectText(asset), "FAsset"});
}

void FDebugChannelModule::Service::assetState(const void* asset, int state)
{
    if (!isReporting()) return;
    send("MSG_ASSET_STATE", {objectText(asset), std::to_string(state)});
}

void FDebugChannelModule::Service::assetDelete(const void* asset)
{
    if (!isReporting()) return;
    send("MSG_ASSET_DELETE", {objectText(asset)});
}
