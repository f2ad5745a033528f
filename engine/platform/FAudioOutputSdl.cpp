#include "platform/FAudioOutputSdl.h"

#include "audio/FAudioRing.h"
#include "core/FLogChannel.h"
#include "core/FLogStream.h"

#include <SDL.h>

#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>

namespace {

// ALSA's error handler: the source file, line and function of the complaint,
// an error number and a printf format with its arguments.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);

// ALSA prints every step of its configuration that finds no card straight to
// standard error; a player without a sound card would see eight lines of it
// before the game's own. Its complaints go to the System channel instead.
void alsaComplaint(const char* file, int line, const char* function, int, const char* format, ...)
{
    if (!k_logSystem.isOn()) return;
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    ZIBBO_LOG(k_logSystem, false) << "ALSA " << file << " (" << line << ") " << function << ": " << text;
}

// SDL opens ALSA at run time under this name; opened here first, it is the
// same library, and its error handler is set before SDL asks it for a
// device. The handle is kept for the life of the process, so that the
// library (and the handler in it) stays when SDL closes and opens it again.
// Without ALSA there is nothing to quieten.
void quietenAlsa()
{
    static std::once_flag once;
    std::call_once(once, [] {
        void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return;
        using SetHandler = int (*)(AlsaErrorHandler);
        if (auto set = reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler")))
            set(&alsaComplaint);
    });
}

} // namespace

FAudioOutputSdl::~FAudioOutputSdl()
{
    close();
}

std::unique_ptr<FAudioOutput> FAudioOutputSdl::create()
{
    return std::make_unique<FAudioOutputSdl>();
}

void FAudioOutputSdl::callback(void* ring, std::uint8_t* stream, int length)
{
    static_cast<FAudioRing*>(ring)->read(stream, static_cast<std::size_t>(length));
}

bool FAudioOutputSdl::open(FAudioRing& ring)
{
    const bool opened = openDevice(ring);
    // SDL keeps per-thread data (its error text) for the calling thread, which
    // is one of our workers, not an SDL thread: nothing would free it.
    SDL_TLSCleanup();
    return opened;
}

bool FAudioOutputSdl::openDevice(FAudioRing& ring)
{
    quietenAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        // The one line a player sees: the game goes on, silent.
        ZIBBO_LOG(k_logRelease, false)
            << "No sound device could be opened (" << SDL_GetError() << "); the game plays without sound.";
        return false;
    }
    m_subsystem = true;
    SDL_AudioSpec wanted{};
    wanted.freq = 44100;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = k_deviceFrames;
    wanted.callback = &FAudioOutputSdl::callback;
    wanted.userdata = &ring;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware takes.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (m_device == 0) {
        ZIBBO_LOG(k_logRelease, false)
            << "No sound device could be opened (" << SDL_GetError() << "); the game plays without sound.";
        close();
        return false;
    }
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

void FAudioOutputSdl::close()
{
    if (m_device != 0) {
        SDL_CloseAudioDevice(m_device);
        m_device = 0;
    }
    if (m_subsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_subsystem = false;
    }
}
