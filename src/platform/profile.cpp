#include "platform/profile.h"

#include <cstddef>
#include <limits>
#include <optional>
#include <set>
#include <utility>

namespace ovelin {
namespace {

// Format of a profile file, as read here:
//   - lines end in CR LF, LF or a lone CR; the last line may have no end;
//   - "[name]" (blanks allowed around it and the name) starts a section; a
//     missing "]" takes the rest of the line as the name;
//   - "key=value" inside a section is a key; blanks around key and value are
//     not part of them; the first '=' splits;
//   - lines beginning with ';', lines without '=', lines with an empty key and
//     anything before the first section are ignored.

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsBlankLine(std::string_view line) { return Trim(line).empty(); }

struct Line {
  std::size_t begin;  // offset of the first character
  std::size_t end;    // offset of the line end (or of the end of the text)
  std::size_t next;   // offset of the next line
};

std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = begin;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    std::size_t next = end;
    if (next < text.size()) {
      next += text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n' ? 2 : 1;
    }
    lines.push_back({begin, end, next});
    begin = next;
  }
  return lines;
}

struct ParsedLine {
  enum Kind { kOther, kSection, kKey } kind = kOther;
  std::string_view name;     // section or key name, trimmed
  std::string_view value;    // key value, trimmed
  std::size_t value_at = 0;  // offset in the line where a new value goes
};

ParsedLine Parse(std::string_view line) {
  ParsedLine parsed;
  const std::string_view text = Trim(line);
  if (text.empty() || text.front() == ';') return parsed;
  if (text.front() == '[') {
    const std::size_t close = text.find(']');
    parsed.kind = ParsedLine::kSection;
    parsed.name = Trim(text.substr(1, close == std::string_view::npos ? close : close - 1));
    return parsed;
  }
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return parsed;
  parsed.name = Trim(line.substr(0, equals));
  if (parsed.name.empty()) return parsed;
  parsed.kind = ParsedLine::kKey;
  const std::string_view after = line.substr(equals + 1);
  parsed.value = Trim(after);
  parsed.value_at = equals + 1;
  // Keep the blanks the file has after '=' unless the value was all blanks.
  if (!parsed.value.empty()) parsed.value_at += parsed.value.data() - after.data();
  return parsed;
}

// A profile file held in memory with its lines and the first section of the
// wanted name.
class ProfileText {
 public:
  ProfileText(std::string text, std::string_view section)
      : text_(std::move(text)), lines_(SplitLines(text_)) {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      const ParsedLine parsed = Parse(LineText(i));
      if (parsed.kind != ParsedLine::kSection) continue;
      if (header_) {
        end_ = i;
        break;
      }
      if (EqualsIgnoreCase(parsed.name, section)) {
        header_ = i;
        end_ = lines_.size();
      }
    }
  }

  const std::string& text() const { return text_; }
  const std::vector<Line>& lines() const { return lines_; }
  std::string_view LineText(std::size_t i) const {
    return std::string_view(text_).substr(lines_[i].begin, lines_[i].end - lines_[i].begin);
  }
  // Index of the section's header line; nullopt when the section is missing.
  std::optional<std::size_t> header() const { return header_; }
  // One past the section's last line.
  std::size_t end() const { return end_; }

  // Index of the first line of the section holding key; nullopt when none.
  std::optional<std::size_t> FindKey(std::string_view key) const {
    if (!header_) return std::nullopt;
    for (std::size_t i = *header_ + 1; i < end_; ++i) {
      const ParsedLine parsed = Parse(LineText(i));
      if (parsed.kind == ParsedLine::kKey && EqualsIgnoreCase(parsed.name, key)) return i;
    }
    return std::nullopt;
  }

 private:
  std::string text_;
  std::vector<Line> lines_;
  std::optional<std::size_t> header_;
  std::size_t end_ = 0;
};

// Decimal with an optional sign, or hexadecimal after "0x"/"0X"; the whole
// text must be the number and fit 32 bits signed.
std::optional<std::int32_t> ParseInteger(std::string_view text) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  std::int64_t value = 0;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    if (text.empty()) return std::nullopt;
    for (const char c : text) {
      int digit;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (AsciiLower(c) >= 'a' && AsciiLower(c) <= 'f') {
        digit = AsciiLower(c) - 'a' + 10;
      } else {
        return std::nullopt;
      }
      value = value * 16 + digit;
      if (value > kMax) return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
  }
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > kMax + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > kMax) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

bool HasAny(std::string_view text, std::string_view characters) {
  return text.find_first_of(characters) != std::string_view::npos;
}

constexpr char kLineEnd[] = "\r\n";

}  // namespace

Profile::Profile(DosFileSystem& fs, std::string windows_dir)
    : fs_(fs), windows_dir_(std::move(windows_dir)) {}

std::string Profile::PathOf(std::string_view file) const {
  if (HasAny(file, "\\/:") || windows_dir_.empty()) return std::string(file);
  std::string path = windows_dir_;
  if (path.back() != '\\' && path.back() != '/') path += path.front() == '/' ? '/' : '\\';
  path += file;
  return path;
}

ShortString Profile::ReadString(std::string_view file, std::string_view section,
                                std::string_view key, std::string_view default_value) {
  section = Trim(section);
  key = Trim(key);
  std::string text;
  if (section.empty() || key.empty() || !ReadWholeFile(fs_, PathOf(file), &text).ok()) {
    return default_value;
  }
  const ProfileText profile(std::move(text), section);
  const std::optional<std::size_t> line = profile.FindKey(key);
  if (!line) return default_value;
  return Parse(profile.LineText(*line)).value;
}

std::int32_t Profile::ReadInteger(std::string_view file, std::string_view section,
                                  std::string_view key, std::int32_t default_value) {
  // A missing key comes back empty, and empty is no number.
  const ShortString value = ReadString(file, section, key, "");
  return ParseInteger(value.view()).value_or(default_value);
}

bool Profile::ReadBool(std::string_view file, std::string_view section, std::string_view key,
                       bool default_value) {
  return ReadInteger(file, section, key, default_value ? 1 : 0) != 0;
}

std::vector<ShortString> Profile::ReadSectionValues(std::string_view file,
                                                    std::string_view section) {
  std::vector<ShortString> values;
  section = Trim(section);
  std::string text;
  if (section.empty() || !ReadWholeFile(fs_, PathOf(file), &text).ok()) return values;
  const ProfileText profile(std::move(text), section);
  if (!profile.header()) return values;
  std::set<std::string> seen;  // keys in lower case; the first of a name wins
  for (std::size_t i = *profile.header() + 1; i < profile.end(); ++i) {
    const ParsedLine parsed = Parse(profile.LineText(i));
    if (parsed.kind != ParsedLine::kKey || !seen.insert(LowerCase(parsed.name).str()).second) {
      continue;
    }
    const ShortString value = parsed.value;  // cut to 255 as every value is
    if (value.empty()) continue;
    values.push_back(ShortString(parsed.name) + "=" + value.view());
  }
  return values;
}

Status Profile::WriteString(std::string_view file, std::string_view section, std::string_view key,
                            std::string_view value) {
  section = Trim(section);
  key = Trim(key);
  // A name or value that would read back as other lines or another key is
  // refused rather than written.
  if (section.empty() || key.empty() || HasAny(section, "]\r\n") || HasAny(key, "=\r\n") ||
      key.front() == '[' || key.front() == ';' || HasAny(value, "\r\n")) {
    return Status::Error(Status::Code::kInvalidArgument, "Invalid profile entry");
  }
  const std::string path = PathOf(file);
  std::string text;
  if (Status status = ReadWholeFile(fs_, path, &text); !status.ok()) {
    // Only a missing file may be started afresh; one that cannot be read
    // must not be replaced by a file holding nothing but this key.
    if (status.code() != Status::Code::kNotFound) return status;
    text.clear();
  }
  const ProfileText profile(std::move(text), section);
  const std::string_view old = profile.text();
  const std::string key_line = std::string(key) + "=" + std::string(value) + kLineEnd;
  std::string updated;
  if (const std::optional<std::size_t> at = profile.FindKey(key)) {
    const Line& line = profile.lines()[*at];
    const std::size_t value_at = line.begin + Parse(profile.LineText(*at)).value_at;
    updated.reserve(old.size() + value.size());
    updated.append(old.substr(0, value_at)).append(value).append(old.substr(line.end));
  } else if (profile.header()) {
    // After the section's last non-blank line, so that blank lines before
    // the next section stay where they are.
    std::size_t last = *profile.header();
    for (std::size_t i = last + 1; i < profile.end(); ++i) {
      if (!IsBlankLine(profile.LineText(i))) last = i;
    }
    const Line& line = profile.lines()[last];
    updated.append(old.substr(0, line.next));
    if (line.next == line.end) updated += kLineEnd;  // the file's last line had no end
    updated.append(key_line).append(old.substr(line.next));
  } else {
    updated = old;
    if (!updated.empty() && updated.back() != '\n' && updated.back() != '\r') updated += kLineEnd;
    if (!profile.lines().empty() && !IsBlankLine(profile.LineText(profile.lines().size() - 1))) {
      updated += kLineEnd;
    }
    updated.append("[").append(section).append("]").append(kLineEnd).append(key_line);
  }
  if (updated == old) return Status::Ok();
  return WriteFileAtomically(fs_, path, updated);
}

}  // namespace ovelin
