/*
 * Fails with the corrupted report when a declared size exceeds its bound; a size equal to the
 * bound passes.
 */
#include "io/FContentBounds.h"

#include "core/FErrorMessage.h"

void FContentBounds::checkSize(std::string_view what, std::int64_t declared, std::int64_t bound)
{
    if (declared > bound) ZIBBO_FAIL(msgFileCorrupted, what << " (" << declared << " bytes) <= " << bound);
}
