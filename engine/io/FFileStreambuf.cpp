/*
 * Opens engine paths as binary std::filebuf objects and serves their bytes through the engine's
 * buffered input streambuf. The constructor measures the file by seeking to its end, then sizes
 * the read buffer from that length. underflow refills through bufferedUnderflow. readSource and
 * backUpSource read and reposition the underlying file. A seek that lands inside the current get
 * area only moves the read pointer; any other seek drops the area and moves the file.
 */
#include "io/FFileStreambuf.h"

#include "core/FErrorMessage.h"
#include "io/FNativePath.h"
#include "io/FSeekTarget.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// ate and binary are ignored here, and binary is always added when the file is opened. Only these
// combinations of in, out, trunc and app are accepted, so, for example, in|app is refused.
bool isEngineOpenMode(std::ios_base::openmode mode)
{
    using std::ios_base;
    const ios_base::openmode choice = mode & ~(ios_base::ate | ios_base::binary);
    return choice == ios_base::in || choice == ios_base::out || choice == (ios_base::out | ios_base::trunc) ||
           choice == (ios_base::out | ios_base::app) || choice == (ios_base::in | ios_base::out) ||
           choice == (ios_base::in | ios_base::out | ios_base::trunc);
}

// False when something other than a file (a folder, a pipe, a device) has
// the path.
bool isFileOrMissing(const FString& path)
{
    std::error_code error;
    try {
        const std::filesystem::file_status status =
            std::filesystem::status(FNativePath::toNative(path), error);
        // An error from status() counts as acceptable, so the open that follows reports the real
        // failure.
        return error || status.type() == std::filesystem::file_type::regular ||
               status.type() == std::filesystem::file_type::not_found;
    } catch (const std::exception&) {
        return true; // a name with no form on this system: the open says so
    }
}

} // namespace

std::unique_ptr<std::filebuf> FFileStreambuf::open(const FString& path, std::ios_base::openmode mode)
{
    auto file = std::make_unique<std::filebuf>();
    bool opened = false;
    // What is read must be a file: a folder opens but fails its first read,
    // and a pipe would hold the open until someone writes to it.
    if ((mode & std::ios_base::out) == 0 && !isFileOrMissing(path))
        ZIBBO_FAIL(msgFileCorrupted,
                   "Could not open file " << FNativePath::shown(path) << ": it is not a file");
    // An unsupported mode leaves opened false, so it fails with the same message as an open that
    // failed.
    if (isEngineOpenMode(mode)) {
        try {
            // toNative can throw for a name that has no UTF-8 form. The catch turns that into the
            // same open failure.
            opened = file->open(FNativePath::toNative(path), mode | std::ios_base::binary) != nullptr;
        } catch (const std::exception&) {
            opened = false;
        }
    }
    if (!opened) ZIBBO_FAIL(msgFileCorrupted, "Could not open file " << FNativePath::shown(path));
    return file;
}

int64_t FFileStreambuf::bufferSizeFor(int64_t size)
{
    const int64_t s = std::min(size, k_maxBlock);
    // Rounds up to a multiple of 32 and adds 64 bytes. For example, a 100-byte file gives (131 /
    // 32) * 32 + 64 = 192. Files larger than k_maxBlock get a buffer sized from k_maxBlock.
    return (s + 31) / 32 * 32 + 64;
}

FFileStreambuf::FFileStreambuf(const FString& path) : FInStreambuf(0), m_file(open(path, std::ios_base::in))
{
    // Seeks to the end to learn the length, then back to the start. A failed seek returns -1,
    // which the clamp below turns into a size of 0.
    const auto end = m_file->pubseekoff(0, std::ios_base::end, std::ios_base::in);
    m_file->pubseekpos(0, std::ios_base::in);
    m_dataSize = std::max<int64_t>(0, static_cast<int64_t>(end));
    m_bufferSize = bufferSizeFor(m_dataSize);
}

FFileStreambuf::~FFileStreambuf() = default;

FFileStreambuf::int_type FFileStreambuf::underflow()
{
    return bufferedUnderflow(m_bufferSize, m_dataSize);
}

int64_t FFileStreambuf::backUpSource(int64_t wanted)
{
    // Moves the file back `wanted` bytes before the current area's start and reports the whole
    // count as done.
    m_file->pubseekpos(m_currentEback - wanted, std::ios_base::in);
    return wanted;
}

void FFileStreambuf::readSource(char* dest, int64_t count)
{
    int64_t totalRead = 0;
    try {
        totalRead = static_cast<int64_t>(m_file->sgetn(dest, static_cast<std::streamsize>(count)));
    } catch (const std::exception& failure) {
        // The system's read error (the disk, or what the file became since).
        ZIBBO_FAIL(msgFileCorrupted, "read (" << failure.what() << ")");
    }
    // A read that comes up short means the file shrank or failed. It raises an error instead of
    // returning part of the data.
    if (totalRead != count)
        ZIBBO_FAIL(msgFileCorrupted, "totalRead (" << totalRead << ") == toRead (" << count << ")");
}

FFileStreambuf::pos_type FFileStreambuf::seekoff(off_type off, std::ios_base::seekdir dir,
                                                 std::ios_base::openmode)
{
    const int64_t here = position();
    const int64_t target = FSeekTarget::resolve(off, dir, here, m_currentEback, m_dataSize, "Inherited::");
    // Seeking to the current position changes nothing.
    if (target == here) return pos_type(here);

    const int64_t areaStart = m_currentEback;
    const int64_t areaEnd = m_currentEback + (egptr() - eback());
    // A target equal to the area's end is allowed: the read pointer rests at egptr and the next
    // read underflows. For example, with an area of 256 bytes starting at 1000, a target of 1100
    // puts gptr at eback + 100.
    if (eback() != nullptr && target >= areaStart && target <= areaEnd) {
        setg(eback(), eback() + (target - areaStart), egptr());
        return pos_type(target);
    }
    // Outside the area, the get area is emptied and its start is recorded as the target, so the
    // next underflow reads from there.
    clearGetArea();
    m_currentEback = target;
    m_file->pubseekpos(target, std::ios_base::in);
    return pos_type(target);
}

FFileStreambuf::pos_type FFileStreambuf::seekpos(pos_type pos, std::ios_base::openmode mode)
{
    return seekoff(off_type(pos), std::ios_base::beg, mode);
}
