// Private-profile (INI) files, read and written as the old platform's profile
// functions did: "OVELIN.INI" and WIN.INI in the Windows directory, and
// netscape.ini wherever WIN.INI says.
#ifndef OVELIN_PLATFORM_PROFILE_H_
#define OVELIN_PLATFORM_PROFILE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dosfs.h"
#include "platform/status.h"
#include "platform/text.h"

namespace ovelin {

// Reads and writes profile files through a DosFileSystem. A file named
// without a directory (no '\', '/' or ':') lives in the Windows directory.
//
// Sections and keys are found without regard to case; the first of duplicate
// sections or keys wins. A missing file, section or key gives the default; a
// present key gives its value, also when that is empty. Values are cut to 255
// characters. Bad input (binary bytes, NULs, huge lines, any line ends) never
// crashes or hangs.
class Profile {
 public:
  // windows_dir: a path of fs naming the Windows directory.
  Profile(DosFileSystem& fs, std::string windows_dir);

  ShortString ReadString(std::string_view file, std::string_view section, std::string_view key,
                         std::string_view default_value);
  // Decimal, or hexadecimal after "0x"/"0X"; anything else gives the default.
  std::int32_t ReadInteger(std::string_view file, std::string_view section, std::string_view key,
                           std::int32_t default_value);
  // An integer whose default is 0 or 1; true when it is not 0.
  bool ReadBool(std::string_view file, std::string_view section, std::string_view key,
                bool default_value);
  // The section as "name=value" lines, one per key with a non-empty value, in
  // file order.
  std::vector<ShortString> ReadSectionValues(std::string_view file, std::string_view section);

  // Replaces the key's value in place, or adds the key (and the section, and
  // the file, when missing). Every other line stays as it was. The file is
  // replaced whole through a rename, never left half-written; an unchanged
  // value writes nothing. kInvalidArgument, and no write, for an empty
  // section or key, or one that would read back as other lines (a line break
  // anywhere, ']' in the section, '=' in the key).
  Status WriteString(std::string_view file, std::string_view section, std::string_view key,
                     std::string_view value);

  // The path of fs that a profile file name stands for.
  std::string PathOf(std::string_view file) const;

 private:
  DosFileSystem& fs_;
  std::string windows_dir_;
};

}  // namespace ovelin

#endif  // OVELIN_PLATFORM_PROFILE_H_
