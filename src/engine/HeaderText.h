// Reading the size and the redirect target out of the header text a
// header-only request collected (every response of a redirect chain, first
// response first, cut to 2000 characters). Pure functions of the text, so
// the fuzz target can drive them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace headertext {

// The address after the first "Location:" (also inside "Content-Location:"),
// from two characters after its colon up to the next CR LF. nullopt when the
// text holds no "Location:" at all; an empty text when the line is cut off
// (no CR LF) or empty, which the caller treats as unusable.
std::optional<std::string> location(std::string_view text);

// The size: the number after the first "/" of the "Content-Range:" header
// (up to a following "Server:"), else the number after "Content-Length:".
// 0 when neither is present or no number follows.
std::int64_t contentLength(std::string_view text);

// The value of a header of the last response in the text (name matched
// without regard to case, blanks around the value dropped); empty when the
// last response has no such header.
std::string lastValue(std::string_view text, std::string_view name);

// The value of one header line when its name matches; nullopt otherwise.
std::optional<std::string_view> lineValue(std::string_view line, std::string_view name);

// An ETag as a server sends it: strong ("x") or weak (W/"x"); empty for a
// value that is neither.
std::string entityTag(std::string_view value);
bool isStrongTag(std::string_view tag);
// Two tags name the same entity by their opaque part (weak comparison):
// a server may weaken the tag of a file it just wrote without changing it.
bool sameOpaqueTag(std::string_view a, std::string_view b);

// Only a strong ETag can serve If-Range for a resumed download: a weak one
// or a date lets the server answer with the whole body whenever it likes.
// Empty when the last response has none.
std::string strongEtag(std::string_view text);

// A Content-Encoding that changes the body's bytes (anything but empty or
// "identity"): such an answer is not the file, as no encoding is ever asked.
bool isTransformingEncoding(std::string_view coding);

}  // namespace headertext
