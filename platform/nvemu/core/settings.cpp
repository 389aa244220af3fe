/*
 * Turns environment values into a Settings and matches extension names against its hidden list.
 * ReadSettings passes each looked-up value to a reader; the switch and number readers leave the
 * field alone on text they cannot use and add a line to `problems`, so the fields' initial values
 * serve as defaults. Hides and UnknownNames both match through NamedIn, so a name is reported as
 * unknown by the same rule that hides.
 */
#include "settings.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

namespace nvemu {

namespace {

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    // The casts matter: tolower is undefined for a negative char other than EOF.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The name without a GL_ prefix in any case.
std::string_view WithoutPrefix(std::string_view name) {
    // A bare "GL_" is kept whole, so stripping never produces an empty name.
    if (name.size() > 3 && SameLetters(name.substr(0, 3), "gl_"))
        name.remove_prefix(3);
    return name;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// An on/off setting; unset and empty are off.
void ReadSwitch(const char* name, const char* value, bool& on, std::vector<std::string>& problems) {
    if (value == nullptr)
        return;
    std::string_view text = Trimmed(value);
    // Whole words are compared, so "On" matches but "11" does not.
    for (const char* yes : {"1", "yes", "true", "on"})
        if (SameLetters(text, yes)) {
            on = true;
            return;
        }
    for (const char* no : {"", "0", "no", "false", "off"})
        if (SameLetters(text, no)) {
            on = false;
            return;
        }
    problems.push_back(std::string(name) + "=" + Quoted(value) +
                       " is not 1 or 0 (yes/no, true/false, on/off); ignored");
}

void ReadUnits(const char* value, int& units, std::vector<std::string>& problems) {
    if (value == nullptr || Trimmed(value).empty())
        return;
    const std::string text(Trimmed(value));
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(text.c_str(), &end, 10);
    // strtol alone would take "+8" as 8, so the first character must be a digit. The end test
    // refuses "8x", and the lower bound refuses 0, which in maxTextureUnits means the host's
    // count.
    if (end == text.c_str() || *end != '\0' || errno != 0 || number < 1 || number > INT_MAX ||
        !std::isdigit(static_cast<unsigned char>(text[0]))) {
        problems.push_back("NVEMU_MAX_TEXTURE_UNITS=" + Quoted(value) +
                           " is not a whole number from 1; ignored");
        return;
    }
    units = static_cast<int>(number);
}

// A whole number from 0 to `largest`, or `value` left as it is.
void ReadCount(const char* name, const char* value, std::size_t largest, std::size_t& count,
               std::vector<std::string>& problems) {
    if (value == nullptr || Trimmed(value).empty())
        return;
    const std::string text(Trimmed(value));
    char* end = nullptr;
    errno = 0;
    const unsigned long long number = std::strtoull(text.c_str(), &end, 10);
    // strtoull accepts a minus sign and wraps the result, so "-1" is refused by the digit test.
    // Zero passes, as it turns a cache bound off.
    if (*end != '\0' || errno != 0 || number > largest ||
        !std::isdigit(static_cast<unsigned char>(text[0]))) {
        problems.push_back(std::string(name) + "=" + Quoted(value) +
                           " is not a whole number up to " + std::to_string(largest) + "; ignored");
        return;
    }
    count = static_cast<std::size_t>(number);
}

void ReadHidden(const char* value, Settings& settings) {
    if (value == nullptr)
        return;
    std::string_view list = value;
    while (!list.empty()) {
        // Runs of separators are skipped together, so ", ," adds no empty name.
        const std::size_t start = list.find_first_not_of(", \t\n");
        if (start == std::string_view::npos)
            break;
        list.remove_prefix(start);
        // The last name has no separator after it; min turns npos into the rest of the list.
        // "all,GL_X" gives end 3, then 4.
        const std::size_t end = std::min(list.find_first_of(", \t\n"), list.size());
        const std::string_view name = list.substr(0, end);
        if (SameLetters(name, "all"))
            settings.hideEmulated = true;
        else
            settings.hidden.emplace_back(name);
        // The separator itself stays for the next round's skip.
        list.remove_prefix(end);
    }
}

} // namespace

Settings ReadSettings(const char* (*lookup)(const char* name)) {
    Settings settings;
    ReadHidden(lookup("NVEMU_HIDE_EXTENSIONS"), settings);
    ReadUnits(lookup("NVEMU_MAX_TEXTURE_UNITS"), settings.maxTextureUnits, settings.problems);
    // The variable is negative and the field positive: unset leaves this false, and so listRebase
    // true.
    bool noRebase = false;
    ReadSwitch("NVEMU_NO_LIST_REBASE", lookup("NVEMU_NO_LIST_REBASE"), noRebase, settings.problems);
    settings.listRebase = !noRebase;
    bool noTextBatch = false;
    ReadSwitch("NVEMU_NO_TEXT_BATCH", lookup("NVEMU_NO_TEXT_BATCH"), noTextBatch,
               settings.problems);
    settings.textBatch = !noTextBatch;
    ReadSwitch("NVEMU_VERBOSE", lookup("NVEMU_VERBOSE"), settings.verbose, settings.problems);
    ReadCount("NVEMU_PROGRAM_CACHE_PROGRAMS", lookup("NVEMU_PROGRAM_CACHE_PROGRAMS"), INT_MAX,
              settings.programCache.programs, settings.problems);
    // The bound passes through megabytes so that an unset or refused value gives it back
    // unchanged: 160 << 20 becomes 160 and returns to 160 << 20.
    std::size_t megabytes = settings.programCache.bytes >> 20;
    ReadCount("NVEMU_PROGRAM_CACHE_MB", lookup("NVEMU_PROGRAM_CACHE_MB"), 1 << 20, megabytes,
              settings.problems);
    settings.programCache.bytes = megabytes << 20;
    return settings;
}

// Both sides lose their prefix, so "nv_x" matches "GL_NV_x"; part of a name matches nothing.
bool NamedIn(const std::vector<std::string>& hidden, std::string_view extension) {
    const std::string_view bare = WithoutPrefix(extension);
    for (const std::string& name : hidden)
        if (SameLetters(WithoutPrefix(name), bare))
            return true;
    return false;
}

std::vector<std::string> UnknownNames(const Settings& settings, std::string_view host,
                                      const std::vector<const char*>& emulated) {
    std::vector<std::string> unknown;
    for (const std::string& name : settings.hidden) {
        // A list of one lets NamedIn judge each name separately.
        const std::vector<std::string> one = {name};
        bool known = std::any_of(emulated.begin(), emulated.end(),
                                 [&one](const char* extension) { return NamedIn(one, extension); });
        // Walks the host's string only if no emulated extension matched. For "GL_A GL_B", end is 4
        // and 5 characters go, then the last 4; the min stops removal at the string's end. Doubled
        // spaces give end 0, which is not a name.
        for (std::string_view rest = host; !known && !rest.empty();) {
            const std::size_t end = std::min(rest.find(' '), rest.size());
            known = end > 0 && NamedIn(one, rest.substr(0, end));
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
        if (!known)
            unknown.push_back(name);
    }
    return unknown;
}

// "all" spares extensions that are not emulated, while a listed name hides either kind.
bool Hides(const Settings& settings, std::string_view extension, bool emulated) {
    return (emulated && settings.hideEmulated) || NamedIn(settings.hidden, extension);
}

} // namespace nvemu
