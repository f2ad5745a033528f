#pragma once

// For the harnesses of Ogg readers: every whole page of the input gets its
// checksum set anew, so that mutations reach the packets inside the pages
// instead of ending at libogg's checksum test.

#include <ogg/ogg.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

inline void setOggPageChecksums(std::vector<uint8_t>& bytes)
{
    constexpr std::size_t k_pageHeader = 27;
    std::size_t at = 0;
    while (at + k_pageHeader <= bytes.size()) {
        if (std::memcmp(&bytes[at], "OggS", 4) != 0) {
            ++at;
            continue;
        }
        const std::size_t headerLength = k_pageHeader + bytes[at + 26];
        if (at + headerLength > bytes.size()) return;
        std::size_t bodyLength = 0;
        for (std::size_t i = k_pageHeader; i < headerLength; ++i)
            bodyLength += bytes[at + i];
        if (at + headerLength + bodyLength > bytes.size()) return;
        ogg_page page{&bytes[at], static_cast<long>(headerLength), &bytes[at + headerLength],
                      static_cast<long>(bodyLength)};
        ogg_page_checksum_set(&page);
        at += headerLength + bodyLength;
    }
}
