// The user's interface language as a Windows language id, which the
// installer's language tables are keyed by. It comes from the locale
// environment (LC_ALL, then LC_MESSAGES, then LANG); "C" and "POSIX" count
// as English (United States), 0x0409.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// The language id of the current environment.
std::uint16_t userDefaultUiLanguage();

// The id a language without an id of its own gets (as a custom locale does
// on the system this id scheme comes from). No language table of the
// installer holds it, so their fallbacks for an unknown language apply
// instead of a guess that the user reads English.
inline constexpr std::uint16_t kUnknownLanguageId = 0x1000;

// The language id of one locale name such as "ja_JP.UTF-8", "es_MX",
// "sr_RS@latin" or "de". A known language in an unknown territory gives the
// language's main id; an unknown language gives kUnknownLanguageId.
std::uint16_t languageIdForLocale(std::string_view locale);

}  // namespace platform
