/*
 * Fills the FVorbisCodec call table at run time by looking up symbols in libavcodec and libavutil.
 * loaded() uses double-checked locking. An acquire load of s_ready returns the table without the
 * lock once it is ready. Otherwise, under s_lock, resolve fills a local table, the local is copied
 * into s_calls, and a release store of s_ready publishes it, so no reader sees a partly filled
 * table. A failed resolve leaves s_calls and s_ready unchanged, so the next call tries again.
 */
#include "audio/FVorbisCodec.h"

#include "core/FMutex.h"
#include "core/FOperatingSystem.h"

#include <atomic>
#include <string>

namespace {

FMutex s_lock;
FVorbisCodec s_calls;
std::atomic<bool> s_ready{false};

// The file name of a library in the version the calls were compiled against.
std::string soname(const char* name, int major)
{
    // A name of x and a major of n give "libx.so.n".
    return std::string("lib") + name + ".so." + std::to_string(major);
}

template <typename Call> bool find(Call& call, const std::string& library, const char* symbol)
{
    // Null when the library or the symbol cannot be found.
    call = reinterpret_cast<Call>(FOperatingSystem::current().librarySymbol(library.c_str(), symbol));
    return call != nullptr;
}

bool resolve(FVorbisCodec& calls)
{
    const std::string codec = soname("avcodec", LIBAVCODEC_VERSION_MAJOR);
    const std::string util = soname("avutil", LIBAVUTIL_VERSION_MAJOR);
    // Looked up only to silence logging; it is not kept in the table.
    decltype(&::av_log_set_callback) setLog = nullptr;
    // The && chain stops at the first missing call, leaving the later fields of the local table
    // null.
    const bool all =
        find(calls.findDecoder, codec, "avcodec_find_decoder") &&
        find(calls.allocContext, codec, "avcodec_alloc_context3") &&
        find(calls.open, codec, "avcodec_open2") && find(calls.sendPacket, codec, "avcodec_send_packet") &&
        find(calls.receiveFrame, codec, "avcodec_receive_frame") &&
        find(calls.freeContext, codec, "avcodec_free_context") &&
        find(calls.allocPacket, codec, "av_packet_alloc") &&
        find(calls.freePacket, codec, "av_packet_free") && find(calls.allocFrame, util, "av_frame_alloc") &&
        find(calls.freeFrame, util, "av_frame_free") && find(calls.unrefFrame, util, "av_frame_unref") &&
        find(calls.mallocz, util, "av_mallocz") && find(setLog, util, "av_log_set_callback");
    if (!all) return false;
    // A damaged file fails or plays as libvorbis would play it, without a
    // word from the library.
    setLog([](void*, int, const char*, va_list) {});
    return true;
}

} // namespace

const FVorbisCodec* FVorbisCodec::loaded()
{
    if (s_ready.load(std::memory_order_acquire)) return &s_calls;
    FMutexLock hold(s_lock);
    // Checked again under the lock, since another thread may have published the table since the
    // first load.
    if (s_ready.load(std::memory_order_relaxed)) return &s_calls;
    FVorbisCodec found;
    // A failure returns null without touching s_calls.
    if (!resolve(found)) return nullptr;
    s_calls = found;
    s_ready.store(true, std::memory_order_release);
    return &s_calls;
}
