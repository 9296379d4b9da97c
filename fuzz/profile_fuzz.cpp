// Reads arbitrary bytes as a profile file with every read function, then
// writes one key and reads it back:
// - reads never crash; ReadBool agrees with ReadInteger; a key that
//   ReadString finds with a non-empty value is in ReadSectionValues, with
//   that value;
// - a write is refused exactly when its section, key or value could not be
//   read back as written, and otherwise succeeds;
// - after a write the key reads back as the value (its blanks at either end
//   trimmed, cut to 255), and every other key, in the same section and in
//   another one, reads as it did before.
//
// Input: a flags byte (bit 0: the other key is looked up in another
// section), the section, the key, the value, the other section and the
// other key (each length first), then the file's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile.h"
#include "fuzz_input.h"
#include "platform/text.h"
#include "support/memory_fs.h"

namespace {

using ovelin::ShortString;

// Names the broken rule's line before stopping.
#define Check(holds)                                                       \
  do {                                                                     \
    if (!(holds)) {                                                        \
      std::fprintf(stderr, "profile_fuzz.cpp:%d: %s\n", __LINE__, #holds); \
      std::abort();                                                        \
    }                                                                      \
  } while (false)

using ovelin::fuzz::Input;

constexpr char kFile[] = "OVELIN.INI";
// Defaults no file can hold: a missing key is told from every value.
constexpr std::string_view kDefault("\n<missing>\n", 11);
constexpr std::string_view kOtherDefault("\r<none>\r", 8);

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool HasAny(std::string_view text, std::string_view characters) {
  return text.find_first_of(characters) != std::string_view::npos;
}

// What a write must refuse: a name or value that would read back as other
// lines or another key.
bool Refused(std::string_view section, std::string_view key, std::string_view value) {
  section = Trim(section);
  key = Trim(key);
  return section.empty() || key.empty() || HasAny(section, "]\r\n") || HasAny(key, "=\r\n") ||
         key.front() == '[' || key.front() == ';' || HasAny(value, "\r\n");
}

// The key as ReadString finds it: nullopt when it is missing.
std::optional<std::string> Lookup(ovelin::Profile& profile, std::string_view section,
                                  std::string_view key) {
  const ShortString value = profile.ReadString(kFile, section, key, kDefault);
  if (value.view() != kDefault) return value.str();
  return std::nullopt;
}

void CheckReads(ovelin::Profile& profile, std::string_view section, std::string_view key) {
  const std::optional<std::string> value = Lookup(profile, section, key);
  const std::int32_t number = profile.ReadInteger(kFile, section, key, 7);
  Check(profile.ReadBool(kFile, section, key, true) == (number != 0));
  Check(profile.ReadBool(kFile, section, key, false) ==
        (profile.ReadInteger(kFile, section, key, 0) != 0));
  const std::vector<ShortString> lines = profile.ReadSectionValues(kFile, section);
  // A name of 255 characters or more leaves no room for the '=' in its line.
  if (!value || value->empty() || Trim(key).size() >= ShortString::kMaxLength) return;
  // The first line whose name is the key carries its value (the whole line
  // being cut at 255 characters).
  for (const ShortString& line : lines) {
    const std::size_t equals = line.view().find('=');
    if (equals == std::string_view::npos) continue;
    if (!ovelin::EqualsIgnoreCase(line.view().substr(0, equals), Trim(key))) continue;
    const std::string_view shown = line.view().substr(equals + 1);
    Check(std::string_view(*value).substr(0, shown.size()) == shown);
    return;
  }
  Check(false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input(data, size);
  const bool other_section_differs = (input.Byte() & 1) != 0;
  const std::string_view section = input.Text();
  const std::string_view key = input.Text();
  const std::string_view value = input.Text();
  const std::string_view second_section = input.Text();
  const std::string_view other_key = input.Text();
  const std::string_view other_section = other_section_differs ? second_section : section;

  ovelin::testing::MemoryDosFileSystem fs;
  fs.AddDirectory("C:\\WINDOWS");
  fs.AddFile("C:\\WINDOWS\\OVELIN.INI", input.Rest());
  ovelin::Profile profile(fs, "C:\\WINDOWS");

  CheckReads(profile, section, key);
  CheckReads(profile, other_section, other_key);
  const std::optional<std::string> other_before = Lookup(profile, other_section, other_key);
  const std::vector<ShortString> other_lines_before =
      profile.ReadSectionValues(kFile, other_section);

  const ovelin::Status written = profile.WriteString(kFile, section, key, value);
  Check(written.ok() != Refused(section, key, value));
  if (!written.ok()) return 0;

  const std::optional<std::string> read_back = Lookup(profile, section, key);
  Check(read_back == ShortString(Trim(value)).str());
  CheckReads(profile, section, key);

  const bool same_key = ovelin::EqualsIgnoreCase(Trim(other_section), Trim(section)) &&
                        ovelin::EqualsIgnoreCase(Trim(other_key), Trim(key));
  if (!same_key) Check(Lookup(profile, other_section, other_key) == other_before);
  if (!ovelin::EqualsIgnoreCase(Trim(other_section), Trim(section))) {
    Check(profile.ReadSectionValues(kFile, other_section) == other_lines_before);
  }
  return 0;
}
