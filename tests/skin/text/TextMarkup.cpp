#include "TextMarkup.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace qm::skintest {
namespace {

struct Tag {
  bool closing = false;
  char kind = 0;
  std::string argument;
};

// A tag is '{', an optional '/', one lower-case letter, optionally a blank and
// an argument, then '}'. Anything else in braces is ordinary text.
bool parseTag(const std::string& text, size_t at, Tag& tag, size_t& length) {
  if (text[at] != '{') return false;
  size_t close = text.find('}', at);
  if (close == std::string::npos) return false;
  std::string body = text.substr(at + 1, close - at - 1);
  // In "{x {f 1}" the first brace is refused here, so the scan goes on and still finds "{f 1}" as
  // a tag.
  if (body.find('{') != std::string::npos) return false;
  size_t pos = 0;
  tag = Tag{};
  if (pos < body.size() && body[pos] == '/') {
    tag.closing = true;
    ++pos;
  }
  if (pos >= body.size() || !std::islower(static_cast<unsigned char>(body[pos]))) return false;
  tag.kind = body[pos++];
  if (pos < body.size()) {
    if (body[pos] != ' ') return false;
    tag.argument = body.substr(pos + 1);
  }
  length = close - at + 1;
  return true;
}

bool isLineBreak(const Tag& tag) {
  return tag.kind == 'n';
}

}  // namespace

std::vector<std::string> TextMarkup::tags(const std::string& text) {
  std::vector<std::string> result;
  Tag tag;
  size_t length = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (parseTag(text, i, tag, length)) {
      result.push_back(text.substr(i, length));
      i += length - 1;
    }
  }
  return result;
}

std::vector<std::string> TextMarkup::balance(const std::string& text) {
  std::vector<std::string> result;
  std::vector<char> open;
  Tag tag;
  size_t length = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!parseTag(text, i, tag, length)) continue;
    i += length - 1;
    if (isLineBreak(tag)) continue;
    if (!tag.closing) {
      open.push_back(tag.kind);
      continue;
    }
    if (!open.empty() && open.back() == tag.kind) {
      open.pop_back();
      continue;
    }
    // The closer does not match the innermost opener. If its kind is open further out, only that
    // opener is removed, so the ones inside it can still close normally and one crossing gives one
    // entry.
    auto deeper = std::find(open.rbegin(), open.rend(), tag.kind);
    if (deeper == open.rend()) {
      result.push_back(std::string("stray /") + tag.kind);
    } else {
      result.push_back(std::string("cross /") + tag.kind);
      // base() of a reverse iterator points one element past it, hence the step with next() to
      // erase the opener that was found.
      open.erase(std::next(deeper).base());
    }
  }
  for (char kind : open) result.push_back(std::string("open ") + kind);
  std::sort(result.begin(), result.end());
  return result;
}

std::vector<std::string> TextMarkup::printfConversions(const std::string& text) {
  static const std::string kFlags = "-+ #0";
  static const std::string kConversions = "diouxXeEfFgGaAcspn";
  std::vector<std::string> result;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    size_t pos = i + 1;
    if (pos < text.size() && text[pos] == '%') {
      result.emplace_back("%%");
      // Skips the second sign too, or it would be read as the start of another conversion.
      i = pos;
      continue;
    }
    while (pos < text.size() && kFlags.find(text[pos]) != std::string::npos) ++pos;
    while (pos < text.size() && (std::isdigit(static_cast<unsigned char>(text[pos])) || text[pos] == '*')) ++pos;
    if (pos < text.size() && text[pos] == '.') {
      ++pos;
      while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) ++pos;
    }
    while (pos < text.size() && std::string("hlLzjtwI").find(text[pos]) != std::string::npos) ++pos;
    if (pos < text.size() && kConversions.find(text[pos]) != std::string::npos) {
      result.push_back(text.substr(i, pos - i + 1));
      i = pos;
    } else {
      // The scan resumes right after this sign, so a later '%' inside the rejected piece is judged
      // by itself: "%5%" gives "%?" twice.
      result.emplace_back("%?");
    }
  }
  return result;
}

MarkupLayout TextMarkup::layout(const std::string& text) {
  MarkupLayout out;
  std::vector<int> fonts;
  int underline = 0;
  auto breakLine = [&out](bool onlyInsideLine) {
    if (onlyInsideLine && (out.text.empty() || out.text.back() == '\n')) return;
    out.text.push_back('\n');
  };
  Tag tag;
  size_t length = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (parseTag(text, i, tag, length)) {
      i += length;
      switch (tag.kind) {
        case 'f':
          if (tag.closing) {
            if (!fonts.empty()) fonts.pop_back();
          } else {
            // A missing or non-numeric argument gives font 0, since atoi returns 0 for it.
            fonts.push_back(std::atoi(tag.argument.c_str()));
          }
          break;
        case 'u':
          underline += tag.closing ? (underline > 0 ? -1 : 0) : 1;
          break;
        case 'n':
          if (!tag.closing) breakLine(false);
          break;
        case 'p':
          // A paragraph starts on a new line; a blank line's space follows it.
          breakLine(true);
          // After "Body" the two calls add "\n\n": the first ends the line, the second makes the
          // blank one.
          if (tag.closing) breakLine(false);
          break;
        default:
          break;
      }
      continue;
    }
    // Searching from i + 1 guarantees progress: a '{' that starts no tag is copied as text
    // together with what follows it, up to the next brace.
    size_t next = text.find('{', i + 1);
    if (next == std::string::npos) next = text.size();
    size_t start = out.text.size();
    out.text.append(text, i, next - i);
    out.spans.push_back({start, out.text.size(), fonts.empty() ? -1 : fonts.back(), underline > 0});
    i = next;
  }
  return out;
}

}  // namespace qm::skintest
