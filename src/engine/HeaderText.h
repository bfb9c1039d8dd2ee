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

// The validator of the last response in the text, as If-Range takes it: a
// strong ETag (quotes kept) when there is one, else the Last-Modified date;
// empty when the response has neither (a weak ETag cannot serve If-Range).
std::string validator(std::string_view text);

// The validator of one header line ("ETag: ..." or "Last-Modified: ..."),
// for readers that see the lines one at a time; empty for any other line.
std::string etagOf(std::string_view line);
std::string lastModifiedOf(std::string_view line);

}  // namespace headertext
