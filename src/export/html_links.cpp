#include "export/html_links.h"

#include <cstddef>
#include <cstdint>

#include "export/percent_escape.h"
#include "platform/text.h"

namespace ovelin {
namespace {

constexpr std::size_t npos = std::string_view::npos;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsTagNameChar(char c) { return IsLetter(c) || (c >= '0' && c <= '9'); }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Finds needle (lower case) in text from start, ASCII case ignored.
std::size_t FindIgnoreCase(std::string_view text, std::string_view needle, std::size_t start) {
  if (needle.size() > text.size()) return npos;
  for (std::size_t i = start; i + needle.size() <= text.size(); ++i) {
    std::size_t j = 0;
    while (j < needle.size() && Lower(text[i + j]) == needle[j]) ++j;
    if (j == needle.size()) return i;
  }
  return npos;
}

bool Is(std::string_view name, std::string_view lower) { return EqualsIgnoreCase(name, lower); }

// The elements whose text is not markup: a "<" inside them starts no tag.
bool HasRawText(std::string_view tag) {
  return Is(tag, "script") || Is(tag, "style") || Is(tag, "xmp") || Is(tag, "textarea") ||
         Is(tag, "title");
}

LinkKind KindOf(std::string_view tag, std::string_view attribute) {
  if (Is(attribute, "src") || Is(attribute, "lowsrc")) {
    if (Is(tag, "img") || Is(tag, "input") || Is(tag, "embed")) return LinkKind::kImage;
    if (Is(tag, "frame") || Is(tag, "iframe")) return LinkKind::kPage;
    return LinkKind::kOther;
  }
  if (Is(attribute, "href")) {
    if (Is(tag, "base")) return LinkKind::kBase;
    if (Is(tag, "a") || Is(tag, "area") || Is(tag, "link")) return LinkKind::kPage;
    return LinkKind::kOther;
  }
  if (Is(attribute, "background")) {
    if (Is(tag, "body") || Is(tag, "table") || Is(tag, "tr") || Is(tag, "td") || Is(tag, "th")) {
      return LinkKind::kBackground;
    }
    return LinkKind::kOther;
  }
  if (Is(attribute, "action") && Is(tag, "form")) return LinkKind::kForm;
  return LinkKind::kOther;
}

bool IsLinkAttribute(std::string_view attribute) {
  return Is(attribute, "src") || Is(attribute, "lowsrc") || Is(attribute, "href") ||
         Is(attribute, "background") || Is(attribute, "action");
}

// Appends the UTF-8-free byte of a numeric reference: the pages are
// single-byte text, so only codes up to 255 are decoded.
bool DecodeNumeric(std::string_view digits, bool hex, std::string* out) {
  if (digits.empty() || digits.size() > 6) return false;
  std::uint32_t code = 0;
  for (const char c : digits) {
    std::uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (hex && Lower(c) >= 'a' && Lower(c) <= 'f') {
      digit = static_cast<std::uint32_t>(Lower(c) - 'a' + 10);
    } else {
      return false;
    }
    code = code * (hex ? 16 : 10) + digit;
  }
  if (code == 0 || code > 255) return false;
  out->push_back(static_cast<char>(code));
  return true;
}

// Decodes &amp; &lt; &gt; &quot; &#NN; &#xNN; (the ';' may be missing, as old
// pages often leave it out); anything else stays as written.
std::string DecodeReferences(std::string_view text) {
  static constexpr struct {
    std::string_view name;
    char byte;
  } kNamed[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"nbsp", '\xA0'}};
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != '&') {
      out.push_back(text[i++]);
      continue;
    }
    std::size_t end = i + 1;
    const bool numeric = end < text.size() && text[end] == '#';
    const bool hex = numeric && end + 1 < text.size() && Lower(text[end + 1]) == 'x';
    const std::size_t start = end + (numeric ? 1 : 0) + (hex ? 1 : 0);
    end = start;
    while (end < text.size() && IsTagNameChar(text[end])) ++end;
    const std::string_view body = text.substr(start, end - start);
    bool decoded = false;
    if (numeric) {
      decoded = DecodeNumeric(body, hex, &out);
    } else {
      for (const auto& named : kNamed) {
        if (Is(body, named.name)) {
          out.push_back(named.byte);
          decoded = true;
          break;
        }
      }
    }
    if (!decoded) {
      out.push_back(text[i++]);
      continue;
    }
    i = end < text.size() && text[end] == ';' ? end + 1 : end;
  }
  return out;
}

// One link value found by the scanner: where its bytes stand in the page.
struct ValueSpan {
  std::size_t begin;
  std::size_t end;
};

// Walks the page tag by tag. For every link attribute it calls found with
// the value's span; it returns nothing else.
class TagScanner {
 public:
  TagScanner(std::string_view html,
             const std::function<void(const ValueSpan&, const HtmlLink&)>& found)
      : html_(html), found_(found) {}

  void Run() {
    std::size_t pos = 0;
    while ((pos = html_.find('<', pos)) != npos) pos = AtAngle(pos);
  }

 private:
  // pos is at a '<'; returns where scanning goes on.
  std::size_t AtAngle(std::size_t pos) {
    const std::string_view rest = html_.substr(pos);
    if (rest.starts_with("<!--")) return SkipComment(pos);
    if (rest.size() > 1 && (rest[1] == '!' || rest[1] == '?' || rest[1] == '/')) {
      const std::size_t close = html_.find('>', pos + 1);
      return close == npos ? html_.size() : close + 1;
    }
    if (rest.size() < 2 || !IsLetter(rest[1])) return pos + 1;
    return ScanTag(pos + 1);
  }

  // A comment runs to "-->"; one never closed ends at the first '>', as the
  // browsers of the time ended it, rather than swallowing the page.
  std::size_t SkipComment(std::size_t pos) {
    std::size_t close = html_.find("-->", pos + 4);
    if (close != npos) return close + 3;
    close = html_.find('>', pos + 4);
    return close == npos ? html_.size() : close + 1;
  }

  std::size_t ScanTag(std::size_t pos) {
    std::size_t end = pos;
    while (end < html_.size() && IsTagNameChar(html_[end])) ++end;
    const std::string_view tag = html_.substr(pos, end - pos);
    pos = end;
    for (;;) {
      while (pos < html_.size() && (IsSpace(html_[pos]) || html_[pos] == '/')) ++pos;
      if (pos >= html_.size()) return pos;
      if (html_[pos] == '>') return AfterTag(tag, pos + 1);
      if (html_[pos] == '<') return pos;  // a tag never closed: the next one starts here
      pos = ScanAttribute(tag, pos);
      if (pos == npos) return html_.size();
      if (closed_at_) {
        closed_at_ = false;
        return AfterTag(tag, pos);
      }
    }
  }

  // The raw text of script and the like runs to its end tag.
  std::size_t AfterTag(std::string_view tag, std::size_t pos) {
    if (!HasRawText(tag)) return pos;
    std::string lower = "</";
    for (const char c : tag) lower.push_back(Lower(c));
    const std::size_t close = FindIgnoreCase(html_, lower, pos);
    return close == npos ? html_.size() : close;
  }

  // pos is at an attribute's name; returns the position after it and its
  // value. Sets closed_at_ when the value's end also ended the tag.
  std::size_t ScanAttribute(std::string_view tag, std::size_t pos) {
    const std::size_t name_begin = pos;
    while (pos < html_.size() && !IsSpace(html_[pos]) && html_[pos] != '=' && html_[pos] != '>' &&
           html_[pos] != '<') {
      ++pos;
    }
    if (pos == name_begin) ++pos;  // a stray '=': step over it
    const std::string_view attribute = html_.substr(name_begin, pos - name_begin);
    std::size_t after_name = pos;
    while (after_name < html_.size() && IsSpace(html_[after_name])) ++after_name;
    if (after_name >= html_.size() || html_[after_name] != '=') return pos;
    pos = after_name + 1;
    while (pos < html_.size() && IsSpace(html_[pos])) ++pos;
    if (pos >= html_.size()) return pos;

    ValueSpan span{pos, pos};
    std::size_t next;
    const char quote = html_[pos];
    if (quote == '"' || quote == '\'') {
      span.begin = pos + 1;
      const std::size_t close = html_.find(quote, span.begin);
      const std::size_t angle = html_.find('>', span.begin);
      const bool runs_over_tags =
          close == npos ||
          (angle < close && html_.substr(span.begin, close - span.begin).find('<') != npos);
      if (runs_over_tags) {
        // A quote never closed: the value ends where the tag does, as
        // browsers of the time read <a href="x.html>.
        span.end = angle == npos ? html_.size() : angle;
        next = span.end;
        closed_at_ = angle != npos;
        if (closed_at_) next = angle + 1;
      } else {
        span.end = close;
        next = close + 1;
      }
    } else {
      std::size_t end = pos;
      while (end < html_.size() && !IsSpace(html_[end]) && html_[end] != '>') ++end;
      span.end = end;
      next = end;
    }
    if (IsLinkAttribute(attribute)) {
      HtmlLink link;
      link.kind = KindOf(tag, attribute);
      link.tag = tag;
      link.attribute = attribute;
      link.value = DecodeReferences(html_.substr(span.begin, span.end - span.begin));
      found_(span, link);
    }
    return next;
  }

  std::string_view html_;
  const std::function<void(const ValueSpan&, const HtmlLink&)>& found_;
  bool closed_at_ = false;
};

}  // namespace

std::string RewriteHtmlLinks(std::string_view html, const LinkRewriter& rewrite) {
  std::string out;
  out.reserve(html.size() + html.size() / 8);
  std::size_t copied = 0;
  const std::function<void(const ValueSpan&, const HtmlLink&)> found = [&](const ValueSpan& span,
                                                                           const HtmlLink& link) {
    std::optional<std::string> replacement = rewrite(link);
    if (!replacement) return;
    out.append(html.substr(copied, span.begin - copied));
    out.append(*replacement);
    copied = span.end;
  };
  TagScanner(html, found).Run();
  out.append(html.substr(copied));
  return out;
}

void VisitHtmlLinks(std::string_view html, const std::function<void(const HtmlLink&)>& visit) {
  const std::function<void(const ValueSpan&, const HtmlLink&)> found =
      [&](const ValueSpan&, const HtmlLink& link) { visit(link); };
  TagScanner(html, found).Run();
}

std::string AttributeSafe(std::string_view url) {
  std::string out;
  out.reserve(url.size());
  for (const char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '&') {
      out += "&amp;";
    } else if (byte <= 0x20 || byte == 0x7F || c == '"' || c == '\'' || c == '<' || c == '>') {
      AppendPercentEscape(&out, byte);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string HtmlTitle(std::string_view html) {
  // The title's own tag, skipping "<titles>" or the like.
  std::size_t open = 0;
  for (;;) {
    open = FindIgnoreCase(html, "<title", open);
    if (open == npos) return {};
    const std::size_t after = open + 6;
    if (after < html.size() && (html[after] == '>' || IsSpace(html[after]))) break;
    open = after;
  }
  const std::size_t start = html.find('>', open);
  if (start == npos) return {};
  std::size_t end = FindIgnoreCase(html, "</title", start + 1);
  if (end == npos) end = html.size();
  std::string title;
  for (const char c : DecodeReferences(html.substr(start + 1, end - start - 1))) {
    if (IsSpace(c)) {
      if (!title.empty() && title.back() != ' ') title.push_back(' ');
    } else {
      title.push_back(c);
    }
  }
  if (!title.empty() && title.back() == ' ') title.pop_back();
  return title;
}

}  // namespace ovelin
