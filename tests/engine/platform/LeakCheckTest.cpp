// The leak check of the address-sanitizer build, run while a thread's
// thread-local block of a library loaded with dlopen starts 16 bytes past a
// page boundary: the sanitizer runtime of GCC 12 takes such a block for an old
// glibc's and makes up a range from the allocator's header in front of it,
// which the check's tracer then faults on. The GL driver's libLLVM gives our
// main thread such a block in some runs; the platform layer's sanitizer
// options keep the check whole, and it must still see what such a block
// holds and still find a block that nothing holds.

#if defined(__SANITIZE_ADDRESS__)

#include <gtest/gtest.h>

#include <sanitizer/lsan_interface.h>

#include <atomic>
#include <cstdint>
#include <dlfcn.h>
#include <future>
#include <thread>
#include <vector>

namespace {

using Hold = void* (*)(unsigned);
using Release = void (*)();

constexpr std::uintptr_t k_page = 4096;
// Where the runtime looks for an old glibc's header.
constexpr std::uintptr_t k_oldHeaderOffset = 16;

// A thread whose thread-local block of the library starts at
// k_oldHeaderOffset in its page; it holds a heap block there and waits until
// it is let go.
class ThreadWithMisleadingBlock
{
public:
    ThreadWithMisleadingBlock(Hold hold, Release release) : m_hold(hold), m_release(release) {}
    ~ThreadWithMisleadingBlock()
    {
        m_letGo.set_value();
        if (m_thread.joinable()) m_thread.join();
    }

    // Threads take turns, each first making a different count of blocks of
    // the size glibc asks for (which moves where its next one lands), until
    // one's block starts at the offset; false when none did.
    bool start(int attempts)
    {
        for (int attempt = 0; attempt < attempts; ++attempt) {
            std::promise<bool> placed;
            std::future<bool> isPlaced = placed.get_future();
            std::thread thread(
                [this, attempt, placed = std::move(placed)]() mutable { run(attempt % 512, placed); });
            if (isPlaced.get()) {
                m_thread = std::move(thread);
                return true;
            }
            thread.join();
        }
        return false;
    }

private:
    void run(int shift, std::promise<bool>& placed)
    {
        std::vector<void*> spacers;
        for (int i = 0; i < shift; ++i)
            spacers.push_back(new char*);
        const auto block = reinterpret_cast<std::uintptr_t>(m_hold(64));
        for (void* spacer : spacers)
            delete static_cast<char**>(spacer);
        const bool misleading = block % k_page == k_oldHeaderOffset;
        const std::shared_future<void> letGo = m_letGoSignal;
        placed.set_value(misleading);
        if (misleading) letGo.wait();
        m_release();
    }

    Hold m_hold;
    Release m_release;
    std::promise<void> m_letGo;
    std::shared_future<void> m_letGoSignal = m_letGo.get_future().share();
    std::thread m_thread;
};

// A block that nothing points to: made on a thread that has ended, its
// address kept only inverted.
std::uintptr_t lostBlock()
{
    std::uintptr_t inverted = 0;
    std::thread([&inverted] { inverted = ~reinterpret_cast<std::uintptr_t>(new char[48]); }).join();
    return inverted;
}

TEST(LeakCheckTest, SurvivesAThreadLocalBlockThatLooksLikeAnOldGlibcsAndStillFindsLeaks)
{
    void* library = ::dlopen(ZIBBO_THREAD_LOCAL_HOLDER, RTLD_NOW);
    ASSERT_NE(library, nullptr) << ::dlerror();
    const auto hold = reinterpret_cast<Hold>(::dlsym(library, "holdOnThisThread"));
    const auto release = reinterpret_cast<Release>(::dlsym(library, "releaseOnThisThread"));
    ASSERT_NE(hold, nullptr);
    ASSERT_NE(release, nullptr);

    ThreadWithMisleadingBlock thread(hold, release);
    if (!thread.start(4096)) GTEST_SKIP() << "no thread-local block landed 16 bytes into a page";
    // What the waiting thread's block holds is reachable: nothing leaked.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);

    // The check still finds a lost block (and prints its report here).
    const std::uintptr_t lost = lostBlock();
    EXPECT_NE(__lsan_do_recoverable_leak_check(), 0);
    delete[] reinterpret_cast<char*>(~lost);
}

} // namespace

#endif
