// Runs FileContainsText and DocumentTitle over arbitrary file bytes and
// compares each answer with a plain reading of the file in 8192-byte blocks,
// one block after another (overlapping by 15 bytes, or by one byte less than
// a longer text), as the probes are defined; the probes themselves read it
// in large windows. AddressSanitizer watches every byte they touch.
//
// Input: a byte and a word for how the file reads, a byte and a word for
// the size of the filler put before the file's bytes and a byte to fill
// with (one_file_fs.h), a flags byte (bit 0: letter case matters), the text
// (length first), then the file's own bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cache/document_probes.h"
#include "one_file_fs.h"

namespace {

using ovelin::ShortString;
using ovelin::fuzz::FileBytes;
using ovelin::fuzz::FileRules;

constexpr char kPath[] = "C:\\NETSCAPE\\CACHE\\M0OPCUS0.HTM";
constexpr std::size_t kBlock = 8192;

struct File {
  std::string_view bytes;
  FileRules rules;
};

struct Probe {
  bool found = false;
  std::int64_t offset = 0;
  bool failed = false;  // a read failed, before or after the text was found
};

Probe ExpectedContains(const File& file, std::string_view text, bool case_sensitive) {
  Probe probe;
  if (file.rules.open_fails) {
    probe.failed = true;
    return probe;
  }
  const ShortString pattern = case_sensitive ? ShortString(text) : ovelin::LowerCase(text);
  const std::size_t overlap = pattern.size() > 15 ? pattern.size() - 1 : 15;
  std::size_t start = 0;
  for (;;) {
    const std::string_view read = FileBytes(file.bytes, file.rules, start, kBlock, &probe.failed);
    if (!read.empty()) {
      std::string folded(read);
      if (!case_sensitive) ovelin::LowerCaseInPlace(folded.data(), folded.size());
      const std::size_t at = std::string_view(folded).find(pattern.view());
      if (!pattern.empty() && at != std::string_view::npos) {
        probe.found = true;
        probe.offset = static_cast<std::int64_t>(start + at);
      }
    }
    if (probe.failed || probe.found || read.size() != kBlock) return probe;
    start += read.size() - overlap;
  }
}

bool IsBreak(char c) { return c == '\r' || c == '\n' || c == '\t'; }

// The title read plainly: up to the first closing tag in any letter case;
// control characters other than breaks dropped; then each run of breaks and
// tabs a blank, unless it stands at an end or beside a blank; at most 255
// characters.
ShortString ExpectedTitle(const File& file, Probe* probe) {
  *probe = ExpectedContains(file, "<title>", false);
  if (!probe->found) return "?";
  bool failed = false;
  const std::string_view head =
      FileBytes(file.bytes, file.rules, static_cast<std::size_t>(probe->offset), 512, &failed);
  if (failed || head.empty()) return "?";
  std::string_view text = head.substr(std::min<std::size_t>(head.size(), 7));
  text = text.substr(0, text.find('\0'));
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  text = text.substr(0, lower.find("</title"));
  std::string kept;
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 32 || IsBreak(c)) kept += c;
  }
  std::string mended;
  for (std::size_t i = 0; i < kept.size();) {
    if (!IsBreak(kept[i])) {
      mended += kept[i++];
      continue;
    }
    std::size_t end = i;
    while (end < kept.size() && IsBreak(kept[end])) ++end;
    const bool at_an_end = i == 0 || end == kept.size();
    const bool beside_a_blank =
        (i > 0 && kept[i - 1] == ' ') || (end < kept.size() && kept[end] == ' ');
    if (!at_an_end && !beside_a_blank) mended += ' ';
    i = end;
  }
  return ShortString(mended);
}

void Check(bool holds) {
  if (!holds) std::abort();
}

// The probe's messages agree with the reference reading: one when a read
// failed before the text was found, none when every read went well. A
// failure after the text was found may be reported or not.
void CheckMessages(const Probe& expected, const std::vector<std::string>& messages) {
  for (const std::string& message : messages) {
    Check(message == std::string(kPath) + "  is not readable for text search.");
  }
  if (!expected.failed) Check(messages.empty());
  if (expected.failed && !expected.found) Check(messages.size() == 1);
  Check(messages.size() <= 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ovelin::fuzz::Input input(data, size);
  const std::uint8_t how = input.Byte();
  const std::uint16_t bad = input.Word();
  const std::size_t filler = ovelin::fuzz::FillerSize(input, kBlock);
  const char filler_byte = static_cast<char>(input.Byte());
  const bool case_sensitive = (input.Byte() & 1) != 0;
  const std::string_view text = input.Text();
  const std::string bytes = std::string(filler, filler_byte) + std::string(input.Rest());

  const File file{bytes, ovelin::fuzz::MakeRules(how, bad, bytes.size())};
  ovelin::fuzz::OneFileSystem fs(kPath, bytes, file.rules);
  std::vector<std::string> messages;
  ovelin::DocumentProbes probes(fs,
                                [&](std::string_view message) { messages.emplace_back(message); });

  const Probe expected = ExpectedContains(file, text, case_sensitive);
  const bool found = probes.FileContainsText(kPath, text, case_sensitive);
  Check(found == expected.found);
  Check(probes.LastMatchOffset == (found ? static_cast<std::int32_t>(expected.offset) : 0));
  CheckMessages(expected, messages);

  messages.clear();
  Probe title_probe;
  const ShortString expected_title = ExpectedTitle(file, &title_probe);
  Check(probes.DocumentTitle(kPath) == expected_title.view());
  CheckMessages(title_probe, messages);
  return 0;
}
