/*
 * Converts between engine paths, which use backslashes, and std::filesystem paths, passing through
 * UTF-16 text. It also lowers ASCII letters the way archive keys are lowered.
 */
#include "io/FNativePath.h"

#include <stdexcept>
#include <string>
#include <system_error>

std::filesystem::path FNativePath::toNative(const FString& enginePath)
{
    const FString text = shown(enginePath);
    try {
        // Converting to the native encoding may throw. The error is rethrown as the runtime_error
        // that callers catch.
        return std::filesystem::path(std::u16string(text.view()));
    } catch (const std::exception&) {
        throw std::runtime_error("path has no UTF-8 form");
    }
}

FString FNativePath::shown(const FString& enginePath)
{
    std::u16string text(enginePath.view());
    for (char16_t& unit : text)
        if (unit == u'\\') unit = u'/';
    return FString(std::u16string_view(text));
}

bool FNativePath::toEngine(const std::filesystem::path& nativePath, FString& out)
{
    std::u16string text;
    try {
        // u16string() can throw for a name it cannot decode. In that case the function answers
        // false and `out` is left unchanged.
        text = nativePath.u16string();
    } catch (const std::exception&) {
        return false;
    }
    for (char16_t& unit : text)
        if (unit == u'/') unit = u'\\';
    out = FString(std::u16string_view(text));
    return true;
}

FString FNativePath::lowerAscii(const FString& text)
{
    std::u16string lowered(text.view());
    for (char16_t& unit : lowered)
        unit = lowerAscii(unit);
    return FString(std::u16string_view(lowered));
}
