#pragma once

// Shared by the video harnesses: one player of kind P over the input as the
// source of a stream host, its header read and then played by `play`.
// Failure reports are the expected answer to bad input, so they are
// quietened and caught; anything else (a crash, a hang, a sanitizer report, a
// huge allocation) is a fault.

#include "core/FDebug.h"
#include "core/FMemory.h"
#include "io/FInStream.h"
#include "io/FMemoryStreambuf.h"
#include "support/QuietErrorHandler.h"
#include "video/FVideoStreamHost.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Inputs above this size are passed over: a video's code paths show in far less.
constexpr std::size_t k_maximumVideoFuzzInput = 1 << 20;

// The input as bytes that the harness may change; false for an input passed over.
inline bool takeVideoFuzzInput(const uint8_t* data, std::size_t size, std::vector<uint8_t>& bytes)
{
    QuietErrorHandler::installForProcess();
    if (size > k_maximumVideoFuzzInput) return false;
    bytes.assign(data, data + size);
    return true;
}

template <class P, class Play>
void playVideoFuzzInput(std::vector<uint8_t>& bytes, bool keepSource, Play play)
{
    FVideoStreamHost host(FInStream::make(engineNew<FMemoryStreambuf>(k_memStream, bytes.data(),
                                                                      static_cast<int64_t>(bytes.size()))),
                          keepSource);
    P player(host);
    try {
        player.readHeader();
        play(player, host);
    } catch (const FDebug::VellumcoreException&) {
    } catch (const FDebug::TreatedException&) {
    }
}
