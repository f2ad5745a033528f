// Writes a drawn 800 x 600 frame (RGBA rows as read back from the screen) to
// a PNG file, for people to look at what a render test drew.
#pragma once

#include "tools/imagewriters/PngWriter.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace framepng {

inline void write(const std::vector<uint8_t>& pixels, const std::filesystem::path& path)
{
    const std::vector<uint8_t> bytes = writePng(PngPicture::rgba(800, 600, pixels));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace framepng
