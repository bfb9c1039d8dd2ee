/*
 * Turns text with brace tags into plain text plus style runs and links, both given as byte offsets
 * into that text. Parser::run walks the source once; tags change style_, and append() adds text
 * and starts a new run when the style differs from the current run's. Because a run ends where the
 * text ends at that moment, flush() has to come before text in a new style is added, and once more
 * at the end.
 */
#include "uikit/core/Markup.h"

#include <cctype>

#include "uikit/core/AttrParse.h"

namespace uikit {
namespace {

// The style in force at one point. -1 for font and link and 0 for colour mean unset, and text with
// nothing set gets no run.
struct Style {
  int font = -1;
  Color color = 0;
  bool underline = false;
  bool bold = false;
  bool italic = false;
  int link = -1;
  bool colorInLink = false;
  bool plain() const { return font < 0 && color == 0 && !underline && !bold && !italic && link < 0; }
  bool operator==(const Style&) const = default;
};

// An open tag with the whole style from before it; closeTag() takes back only the fields that kind
// of tag changes.
struct Open {
  char kind;
  Style before;
};

class Parser {
 public:
  explicit Parser(std::string_view src) : src_(src) {}

  // Can run only once per Parser, since the result is moved out.
  MarkupText run() {
    size_t i = 0;
    while (i < src_.size()) {
      if (src_[i] == '{') {
        size_t close = src_.find('}', i + 1);
        // A tag holds at most 63 characters between its braces. When it is no tag, only the '{'
        // becomes text and scanning goes on right behind it, so "{ {b}x" gives "{ x" with a bold
        // x.
        if (close != std::string_view::npos && close - i <= 64 && tag(src_.substr(i + 1, close - i - 1))) {
          i = close + 1;
          continue;
        }
      }
      append(std::string_view(&src_[i], 1));
      ++i;
    }
    closeLink();
    flush();
    return std::move(out_);
  }

 private:
  // Returns false when the braces do not hold a tag we know: then they are text.
  bool tag(std::string_view body) {
    if (body.empty()) return false;
    bool closing = body.front() == '/';
    if (closing) body.remove_prefix(1);
    if (body.empty()) return false;
    char kind = static_cast<char>(std::tolower(static_cast<unsigned char>(body.front())));
    std::string_view arg = body.substr(1);
    if (!arg.empty() && arg.front() != ' ') return false;  // "{foo}" is text
    while (!arg.empty() && arg.front() == ' ') arg.remove_prefix(1);
    while (!arg.empty() && arg.back() == ' ') arg.remove_suffix(1);
    switch (kind) {
      case 'f':
      case 'c':
      case 'a':
      case 'u':
      case 'b':
      case 'i':
      case 'p':
      case 'n':
      case 's':
      case 'x':
        break;
      default:
        return false;
    }
    if (closing) {
      closeTag(kind);
      return true;
    }
    switch (kind) {
      case 'n':
        append("\n");
        return true;
      case 'p':
        // Starts a new line unless the text is already at one. With the closing tag's newlines,
        // "a{p}b{/p}c" becomes "a\nb\n\nc".
        if (!out_.text.empty() && out_.text.back() != '\n') append("\n");
        push(kind);
        return true;
      case 'f':
        push(kind);
        style_.font = attr::parseInt(arg, -1);
        return true;
      case 'c': {
        // Pushed even if the colour turns out unreadable, so that its closing tag pairs with it
        // and not with an outer {c}.
        push(kind);
        Color c = 0;
        if (attr::parseColor(arg, c)) {
          style_.color = c;
          style_.colorInLink = style_.link >= 0;
        }
        return true;
      }
      case 'a':
        closeLink();
        push(kind);
        // The index of the entry pushed just below, so it must be taken before the push.
        style_.link = static_cast<int>(out_.links.size());
        style_.colorInLink = false;
        out_.links.push_back({out_.text.size(), out_.text.size(), std::string(arg)});
        return true;
      case 'u':
        push(kind);
        style_.underline = true;
        return true;
      case 'b':
        push(kind);
        style_.bold = true;
        return true;
      case 'i':
        push(kind);
        style_.italic = true;
        return true;
      default:
        return true;  // {s}, {x n}: accepted, no effect
    }
  }

  void push(char kind) {
    if (stack_.size() < 256) stack_.push_back({kind, style_});
  }

  // Finds the innermost open tag of this kind, even under others. In "{b}x{i}y{/b}z{/i}" x is
  // bold, y is bold and italic, and z stays italic.
  void closeTag(char kind) {
    for (size_t k = stack_.size(); k-- > 0;) {
      if (stack_[k].kind != kind) continue;
      if (kind == 'a') closeLink();
      // Undo only this tag's own change; tags opened inside it stay in force.
      Style restored = style_;
      const Style& b = stack_[k].before;
      switch (kind) {
        case 'f':
          restored.font = b.font;
          break;
        case 'c':
          restored.color = b.color;
          restored.colorInLink = b.colorInLink;
          break;
        case 'a':
          restored.link = b.link;
          restored.colorInLink = b.colorInLink;
          break;
        case 'u':
          restored.underline = b.underline;
          break;
        case 'b':
          restored.bold = b.bold;
          break;
        case 'i':
          restored.italic = b.italic;
          break;
        case 'p':
          if (!out_.text.empty() && out_.text.back() != '\n') append("\n");
          append("\n");
          break;
        default:
          break;
      }
      style_ = restored;
      stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(k));
      return;
    }
    // A closing tag with nothing open has no effect.
  }

  void closeLink() {
    if (style_.link >= 0) out_.links[static_cast<size_t>(style_.link)].end = out_.text.size();
  }

  // Compares styles only when text arrives, so tags with no text between them make no run, and
  // "{b}a{/b}{b}c{/b}" yields a single run from 0 to 2.
  void append(std::string_view s) {
    if (!(style_ == runStyle_)) {
      flush();
      runStyle_ = style_;
      runStart_ = out_.text.size();
    }
    out_.text.append(s);
    if (style_.link >= 0) out_.links[static_cast<size_t>(style_.link)].end = out_.text.size();
  }

  void flush() {
    if (out_.text.size() > runStart_ && !runStyle_.plain()) {
      out_.runs.push_back({runStart_, out_.text.size(), runStyle_.font, runStyle_.color, runStyle_.underline,
                           runStyle_.bold, runStyle_.italic, runStyle_.link,
                           runStyle_.link >= 0 && runStyle_.colorInLink});
    }
    runStart_ = out_.text.size();
  }

  std::string_view src_;
  MarkupText out_;
  Style style_;
  Style runStyle_;
  size_t runStart_ = 0;
  std::vector<Open> stack_;
};

}  // namespace

MarkupText Markup::parse(std::string_view source) {
  return Parser(source).run();
}

}  // namespace uikit
