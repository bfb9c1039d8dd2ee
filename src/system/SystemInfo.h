// What the installer knows about the machine: the operating system's name
// and bitness, the user's interface language as a locale name, file
// versions, the registry helpers, text conversions, and the marketing tags of
// the analytics hits. (The country and start-up language that follow from
// the interface language are in language/LanguageTable.h.)
// None of them keeps state; all are safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Registry.h"

namespace FuntionImpl {

// The operating system's display name (os-release); empty when unknown.
std::string GetOsName();
// True on a 64-bit operating system (where the Windows version asks whether
// a 32-bit program runs on a 64-bit system).
bool IsWow64();

// The user's interface language as "Language_Country", e.g.
// "English_United States"; an unknown id gives "0x0417_0x0417".
std::string GetUiLocaleName();
std::string UiLocaleNameForLanguageId(std::uint16_t languageId);

// "a.b.c.d" from the file's version note; empty when it has none.
std::string GetFileVersionString(std::string_view path);

// The value's text; empty when the key or value is missing, is not text, or
// is too long for the 260-byte buffer the Windows version reads into (130 UTF-16
// units or more).
std::string ReadRegistryString(platform::registry::Root root, std::string_view subKey, std::string_view name);
bool WriteRegistryString(platform::registry::Root root, std::string_view subKey, std::string_view name,
                         std::string_view value);

// Text is UTF-8 throughout; the Windows version's conversions reduce
// to making outside text valid UTF-8.
std::string WideToUtf8(std::string_view text);
std::string WideToAnsi(std::string_view text);

// "PPC" for the paid-traffic sites, "SEO" for every other site.
std::string GetTrafficType(int siteId);
// The marketing channel of a site, partly decided by the download address.
std::string GetChannelTag(int siteId, std::string_view downloadUrl);

}  // namespace FuntionImpl
