#pragma once

// The most that the engine takes into memory from one file of a kit, kind by
// kind, from the pictures of one screen folder together, and from the
// pictures of the folders bound at once (FPictureTally). A kit is content
// anyone can replace, and a zip member says how large it is before a byte is
// inflated: a megabyte of deflated zeros declares a gigabyte. A member past
// the bound of its kind is damaged, and its read fails with the "corrupted"
// report before a block of the declared size is allocated.
//
// | what is taken whole                         | bound       | the demo kit's largest |
// | a script, the tuning values                 | 1 MB        | 2 KB                   |
// | raw data: game data, search data, tables    | 16 MB       | 63 KB                  |
// | a sound file kept in memory (music)         | 32 MB       | 400 KB                 |
// | a GW video, held whole while it plays       | 64 MB       | 4.6 MB                 |
// | any other member preloaded whole            | 64 MB       | (none)                 |
// | a sound decoded whole (16-bit samples)      | 10 minutes  | 40 s                   |
// |                                             | of 48 kHz   |                        |
// |                                             | stereo      |                        |
// |                                             | (115 MB)    |                        |
// | a picture's side (each decoder checks its   | 4096, or    | 2400 x 1600            |
// |   header before allocating a pixel)         | less when   |                        |
// |                                             | the drawing |                        |
// |                                             | device takes|                        |
// |                                             | no larger   |                        |
// |                                             | texture     |                        |
// | the pictures of one screen folder together, | 128 MB      | 41 MB (a world; with   |
// |   decoded (4 bytes a pixel, counted from    |             | the folders a level    |
// |   each header before its pixels are         |             | binds beside it, 47 MB)|
// |   allocated)                                |             |                        |
// | the pictures of every folder bound at once  | 256 MB      | 49 MB played (a level  |
// |   (a screen's folders, and the old screen's |             | of world 12 beside the |
// |   while a new one builds), with the held    |             | loading screen); every |
// |   pictures of folders no longer bound,      |             | picture decoded: 73 MB |
// |   counted as above                          |             | (that level), 100 MB   |
// |                                             |             | (it and the world map, |
// |                                             |             | a pair validate counts)|
//
// The save files are the game's own (its save manager bounds them at 1 MB).

#include <cstdint>
#include <string_view>

namespace FContentBounds {

inline constexpr std::int64_t k_scriptBytes = std::int64_t{1} << 20;
inline constexpr std::int64_t k_dataBytes = std::int64_t{16} << 20;
inline constexpr std::int64_t k_soundBytes = std::int64_t{32} << 20;
inline constexpr std::int64_t k_videoBytes = std::int64_t{64} << 20;
inline constexpr std::int64_t k_memberBytes = std::int64_t{64} << 20;
inline constexpr std::int64_t k_decodedSoundBytes = std::int64_t{10} * 60 * 48000 * 2 * 2;
inline constexpr std::int32_t k_pictureSide = 4096;
inline constexpr std::int64_t k_folderPictureBytes = std::int64_t{128} << 20;
inline constexpr std::int64_t k_screenPictureBytes = std::int64_t{256} << 20;

// Fails with the "corrupted" report when `declared` bytes of `what` are past
// `bound`: "<what> (<declared> bytes) <= <bound>".
void checkSize(std::string_view what, std::int64_t declared, std::int64_t bound);

} // namespace FContentBounds
