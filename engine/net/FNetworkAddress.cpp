/*
 * Turns a host text into an IPv4 address and port held in network byte order, and formats them
 * back as dotted text. resolve tries the socket system's numeric parse first and only then a name
 * look-up bounded by the time-out, keeping the look-up's error. setFromSocketAddress copies an
 * address that the socket calls returned, as it is. Both filling paths set the IPv4 family and set
 * the valid flag last, and toText refuses while the address is not valid.
 */
#include "net/FNetworkAddress.h"

#include "core/FLogStream.h"
#include "core/FStringStream.h"

#include <bit>
#include <string>

FNetworkAddress::FNetworkAddress(FSocketSystem& sockets) : m_sockets(&sockets) {}

FNetworkAddress::FNetworkAddress(FSocketSystem& sockets, const FRefT<FString>& host, int port,
                                 int lookUpTimeoutMs)
    : m_sockets(&sockets)
{
    resolve(host, port, lookUpTimeoutMs);
}

bool FNetworkAddress::resolve(const FRefT<FString>& host, int port, int lookUpTimeoutMs)
{
    // Cleared first so that a failed call, or one with an empty handle, leaves a previously valid
    // address invalid; m_lastError changes only when the name look-up fails.
    m_valid = false;
    if (host.get() == nullptr) return false;
    const std::string text = host->toUtf8();
    std::uint32_t address = 0;
    // A numeric text of 0.0.0.0 reads as "no address" and goes to the name look-up.
    if (m_sockets->parseNumericHost(text.c_str(), address) && address != 0) {
        ZIBBO_LOG(k_logNetworkSmartRaw, true) << "Host name " << text << " is a valid I.P adress.";
    } else {
        ZIBBO_LOG(k_logNetworkSmartRaw, true) << "Resolving host name " << text;
        FSocketFailure failure;
        if (!m_sockets->resolveHost(text.c_str(), address, lookUpTimeoutMs, failure)) {
            m_lastError = logSocketError(failure);
            ZIBBO_LOG(k_logNetworkSmartRaw, true)
                << "Host name couldn't be resolved: given hostname is invalid.";
            return false;
        }
        ZIBBO_LOG(k_logNetworkSmartRaw, true)
            << "Host name " << text << " resolved to " << dottedText(address) << ".";
    }
    m_family = k_familyIpv4;
    // The int port is cut to 16 bits and then swapped: on a little-endian machine 8080 (0x1F90) is
    // stored as 0x901F.
    m_port = toNetworkOrder(static_cast<std::uint16_t>(port));
    m_address = address;
    m_valid = true;
    return true;
}

bool FNetworkAddress::toText(FString& text, int* port) const
{
    if (!m_valid) return false;
    text = FString(dottedText(m_address).c_str());
    if (port != nullptr) *port = hostPort();
    return true;
}

void FNetworkAddress::setFromSocketAddress(const FSocketSystem::Address& address)
{
    m_family = k_familyIpv4;
    m_address = address.address;
    m_port = address.port;
    m_valid = true;
}

void FNetworkAddress::hostPortText(FStringStream& line, const FNetworkAddress& address)
{
    line << dottedText(address.m_address) << ":" << address.hostPort();
}

FString FNetworkAddress::hostPortText() const
{
    FStringStream line;
    hostPortText(line, *this);
    return line.take();
}

FRefT<FNetworkAddress> FNetworkAddress::copy() const
{
    // The default copy constructor makes the copy point at the same socket system as this address.
    return makeRef(engineNew<FNetworkAddress>(k_memObject, *this));
}

int FNetworkAddress::hostPort() const
{
    // The swap is its own inverse, so the stored 0x901F comes back as 8080.
    return toHostOrder(m_port);
}

std::string FNetworkAddress::dottedText(std::uint32_t address)
{
    // In network order the first byte in memory is the first number.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&address);
    return std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." + std::to_string(bytes[2]) + "." +
           std::to_string(bytes[3]);
}

std::uint16_t FNetworkAddress::toNetworkOrder(std::uint16_t port)
{
    // Chosen at compile time: on a big-endian machine host and network order agree, and the port
    // is returned unchanged.
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<std::uint16_t>((port >> 8) | (port << 8));
    else
        return port;
}
