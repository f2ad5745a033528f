/*
 * Runs the main thread's loop and reads the program's command line. The constructor parses the
 * line into m_arguments, makes the module run inline, publishes the product's names under a lock
 * and wakes the module. Each tick then pumps the platform's messages and turns a nonzero result
 * into a quit request. The nested Service is what other modules find in the process slot, and each
 * of its calls forwards to the owning module. Words joined by joinCommandLine come back unchanged
 * from parseCommandLine.
 */
#include "core/FProcessModule.h"

#include "core/FAction.h"
#include "core/FApplication.h"
#include "core/FErrorMessage.h"
#include "core/FLogStream.h"
#include "core/FPlatformService.h"
#include "core/FStringStream.h"

#include <cctype>
#include <cwctype>
#include <mutex>

namespace {

// Guards both product names; readers copy the handle out under it, so a handle is never copied
// while the constructor replaces it.
std::mutex s_namesLock;
FRefT<FString> s_productShortName;
FRefT<FString> s_productTitle;

bool isBlank(char16_t unit)
{
    return std::iswspace(static_cast<wint_t>(unit)) != 0;
}

bool isAlphanumeric(char16_t unit)
{
    return std::iswalnum(static_cast<wint_t>(unit)) != 0;
}

// A word that starts with a slash and has another slash before any colon or
// blank names a file, not a switch.
bool startsPath(std::u16string_view rest)
{
    // Scanning begins after the leading slash. Example: "/usr/lib x" reaches the second slash and
    // is a path; "/w:/x" stops at the colon and stays a switch; a lone "/" is not a path.
    for (std::size_t i = 1; i < rest.size(); ++i) {
        if (rest[i] == u'/') return true;
        if (rest[i] == u':' || rest[i] == u'"' || isBlank(rest[i])) return false;
    }
    return false;
}

void storeArgument(FProcessService::Arguments& arguments, const FString& name, const FString& value)
{
    // Assigned by key, so a name given twice keeps its last value.
    arguments[name] = value;
    ZIBBO_LOG(k_logDefault, false) << name << ": " << value;
}

FString positionalName(int& position)
{
    FStringStream text;
    // Post-increment: the first positional word is named "0", the next "1".
    text << position++;
    return text.take();
}

} // namespace

FProcessModule::Service::Service(FProcessModule& owner)
    : FProcessService(findServiceSlot(k_slotProcess)), m_owner(owner)
{
}

void FProcessModule::Service::post(FAction* action)
{
    m_owner.postAction(action);
}

void FProcessModule::Service::requestQuitAndCloseWindow()
{
    // The window belongs to the graphics service, which closes it when it
    // sees the quit.
    m_owner.requestQuit();
}

bool FProcessModule::Service::runOnce(int)
{
    return m_owner.runLoopStep();
}

void FProcessModule::Service::processActionsNow()
{
    m_owner.processActions(false);
}

FProcessModule::FProcessModule(FRefT<FString> commandLine)
    : FThreadedModule(k_periodMs), m_service(*this), m_commandLine(std::move(commandLine))
{
    // A null command line leaves the arguments empty.
    if (m_commandLine.get()) parseCommandLine(*m_commandLine.get(), m_arguments);
    setInline(true);
    task().reset();

    const int language = FApplication::readInstalledLanguage();
    FRefT<FString> shortName = makeSharedStringCopy(FString("Zibbo"));
    // Installed language 1 selects the French title; any other value selects the English one.
    FRefT<FString> title = makeSharedStringCopy(FString(productTitleIn(language == 1)));
    {
        std::lock_guard<std::mutex> lock(s_namesLock);
        s_productShortName = shortName;
        s_productTitle = title;
    }
    wakeUp();
}

FProcessModule::~FProcessModule()
{
    m_arguments.clear();
}

FRefT<FString> FProcessModule::productShortName()
{
    std::lock_guard<std::mutex> lock(s_namesLock);
    return s_productShortName;
}

const char* FProcessModule::productTitleIn(bool french)
{
    return french ? "Zobbo au Loin" : "Zibbo Far Afield";
}

FRefT<FString> FProcessModule::productTitle()
{
    std::lock_guard<std::mutex> lock(s_namesLock);
    return s_productTitle;
}

void FProcessModule::tick(uint32_t elapsedMs)
{
    if (auto* platform = findService<FPlatformService>(k_slotPlatform)) {
        // Any nonzero result from the pump ends the main loop through a quit request.
        if (platform->pumpMessages(elapsedMs) != 0) requestQuit();
    }
    wakeUp();
}

bool FProcessModule::runLoopStep()
{
    runOnce();
    // A quit requested during this step already makes it return false.
    return !quitRequested();
}

// Trace for `/w:800 "my file" x`: the slash starts switch w, the colon opens its value, and the
// blank stores w=800. The quote opens positional 0, which the closing quote stores as "my file". x
// becomes positional 1 and is stored at the end of the text.
void FProcessModule::parseCommandLine(const FString& commandLine, FProcessService::Arguments& arguments)
{
    enum State {
        k_between,
        k_name,
        k_value,
        k_quoted,
    };
    State state = k_between;
    FString name, value;
    int position = 0;
    const std::u16string_view text = commandLine.view();
    // Where the switch being read starts, for the failure texts: the player
    // (or a shortcut) typed it and must see which word is wrong.
    std::size_t switchStart = 0;
    const auto currentWord = [&] {
        std::size_t end = switchStart;
        while (end < text.size() && !isBlank(text[end]))
            ++end;
        return text.substr(switchStart, end - switchStart);
    };
    const auto failNameless = [&] {
        ZIBBO_FAIL_TEXT("Malformed command line: " << currentWord()
                                                   << " gives a value to a switch without a name");
    };
    // A value ends at a blank, its closing quote or the end of the line; a
    // value without a name ("/:x") is malformed.
    const auto storeValue = [&] {
        if (name.empty()) failNameless();
        storeArgument(arguments, name, value);
    };

    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        switch (state) {
        case k_between:
            // A path such as /usr/x falls to the last branch and becomes a positional word whose
            // value starts with the slash.
            if (unit == u'/' && !startsPath(text.substr(i))) {
                name.clear();
                switchStart = i;
                state = k_name;
            } else if (isBlank(unit)) {
            } else if (unit == u'"') {
                name = positionalName(position);
                value.clear();
                state = k_quoted;
            } else {
                name = positionalName(position);
                value.clear();
                value.pushBack(unit);
                state = k_value;
            }
            break;
        case k_name:
            if (unit == u':') {
                if (name.empty()) failNameless();
                value.clear();
                state = k_value;
            } else if (isBlank(unit)) {
                // A switch without a colon is stored with an empty value.
                storeArgument(arguments, name, FString());
                state = k_between;
            } else if (isAlphanumeric(unit)) {
                name.pushBack(unit);
            } else {
                // Any other character, such as '-' in "/full-screen", stops the parse with a
                // failure naming the whole word.
                ZIBBO_FAIL_TEXT(
                    "Malformed command line: the switch "
                    << currentWord() << " holds '" << unit
                    << "'; a switch name is made of letters and digits, and ':' starts its value");
            }
            break;
        case k_value:
            // A quote opens quoting only as the value's first unit, so /n:"a b" gives "a b" while
            // a"b keeps its quote.
            if (unit == u'"' && value.empty()) {
                state = k_quoted;
            } else if (isBlank(unit)) {
                storeValue();
                state = k_between;
            } else {
                value.pushBack(unit);
            }
            break;
        case k_quoted:
            // There is no escape: the first quote after the opening one always closes the value.
            if (unit == u'"') {
                storeValue();
                state = k_between;
            } else {
                value.pushBack(unit);
            }
            break;
        }
    }

    // Flushes what the end of the text cut off; an unclosed quote still stores what it read.
    if (state == k_name) {
        storeArgument(arguments, name, FString());
    } else if (state == k_value || state == k_quoted) {
        storeValue();
    }
}

FRefT<FString> FProcessModule::commandLineOf(const std::vector<std::string>& words)
{
    return makeSharedStringCopy(FString::fromSystemBytes(joinCommandLine(words)));
}

std::string FProcessModule::joinCommandLine(const std::vector<std::string>& words)
{
    std::string line;
    for (const std::string& word : words) {
        if (!line.empty()) line += ' ';
        // Only words with a blank, or with no characters, need quotes; an empty word becomes "",
        // which the parser reads back as an empty positional value.
        const bool blank = word.find_first_of(" \t\n\r\v\f") != std::string::npos;
        if (!blank && !word.empty()) {
            line += word;
            continue;
        }
        // A switch keeps its name outside the quotes, so that it stays a switch.
        std::size_t colon = std::string::npos;
        if (word.size() > 1 && word[0] == '/') {
            const std::size_t end = word.find(':');
            // The name must be non-empty and alphanumeric, the same rule the parser applies, or
            // else the slash word is quoted whole. Example: "/save:My Game" becomes /save:"My
            // Game", while "/a-b:c d" becomes "/a-b:c d" in quotes.
            bool alphanumeric = end != std::string::npos && end > 1;
            for (std::size_t i = 1; alphanumeric && i < end; ++i)
                alphanumeric = std::isalnum(static_cast<unsigned char>(word[i])) != 0;
            if (alphanumeric) colon = end;
        }
        if (colon != std::string::npos)
            line += word.substr(0, colon + 1) + '"' + word.substr(colon + 1) + '"';
        else
            line += '"' + word + '"';
    }
    return line;
}
