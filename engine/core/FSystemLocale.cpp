/*
 * Turns a POSIX locale name into an FSystemLocale. getSystemLocale takes the first non-empty value
 * of LC_ALL, LC_MESSAGES and LANG, and localeFromName maps its language prefix to an
 * interface-language index; any other language reads as index 0.
 */
#include "core/FSystemLocale.h"

#include "core/FOperatingSystem.h"

#include <string>

void localeFromName(const char* name, FSystemLocale& out)
{
    out = FSystemLocale();
    std::string language(name ? name : "");
    // The language is everything before the first '_', '.' or '@': "fr_CA.UTF-8" cuts at index 2,
    // giving "fr". A name with none of these is kept whole.
    language = language.substr(0, language.find_first_of("_.@"));
    if (language == "fr") {
        out.language = FSystemLocale::k_french;
    } else if (language == "it") {
        out.language = 2;
    } else if (language == "de") {
        out.language = 3;
    } else if (language == "es") {
        out.language = 4;
    } else {
        out.language = 0;
        // The neutral locales choose no language, so they read as English.
        if (language == "en" || language.empty() || language == "C" || language == "POSIX")
            out.variant = FSystemLocale::k_englishVariant;
    }
}

void getSystemLocale(FSystemLocale& out)
{
    std::string name;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        name = FOperatingSystem::current().environment(variable);
        if (!name.empty()) break;
    }
    localeFromName(name.empty() ? nullptr : name.c_str(), out);
}
