/*
 * Caps picture sides at the smaller of the device's texture side and the fixed content bound, and
 * adds each checked picture's bytes to the calling thread's innermost Charge. Charges stack per
 * thread through m_outer, so they must be destroyed in reverse order of construction, on the
 * thread that made them.
 */
#include "image/FPictureBound.h"

#include "asset/FPictureTally.h"
#include "core/FErrorMessage.h"
#include "io/FContentBounds.h"

#include <algorithm>
#include <atomic>

namespace {

// 0: no device known.
std::atomic<int32_t> g_deviceSide{0};

// The innermost Charge of this thread, or null.
thread_local FPictureBound::Charge* t_charge = nullptr;

} // namespace

int32_t FPictureBound::largestSide()
{
    const int32_t device = g_deviceSide.load();
    return device > 0 ? std::min(device, FContentBounds::k_pictureSide) : FContentBounds::k_pictureSide;
}

void FPictureBound::setDeviceSide(int32_t side)
{
    // A negative side becomes 0, which largestSide reads as no device.
    g_deviceSide = std::max(side, 0);
}

void FPictureBound::check(const char* format, int64_t width, int64_t height)
{
    const int32_t side = largestSide();
    if (width > side || height > side)
        ZIBBO_FAIL(msgFileCorrupted, format << ": picture (" << width << " x " << height << ") within "
                                            << side << " x " << side);
    // This runs only after the bound passed, so a refused picture is never counted.
    if (t_charge != nullptr) t_charge->add(width * height * 4);
}

FPictureBound::Charge::Charge(FPictureTally* tally, int32_t folder, int32_t id)
    : m_tally(tally), m_folder(folder), m_id(id), m_outer(t_charge)
{
    t_charge = this;
}

FPictureBound::Charge::~Charge()
{
    t_charge = m_outer;
}

void FPictureBound::Charge::add(int64_t bytes)
{
    m_bytes += bytes;
    // The running total is sent, so a picture and its parts count together under one id: for
    // example, 100 x 100 plus a 100 x 100 alpha sends 40000, then 80000.
    if (m_tally != nullptr && m_folder >= 0) m_tally->charge(m_folder, m_id, m_bytes, m_hold);
}
