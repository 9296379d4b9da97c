/*
 * Tests Profile, which reads and writes INI-style settings files through a DOS file system
 * interface. The tests cover string, integer, boolean and whole-section reads, writes that change
 * one line and keep every other byte, refusal of entries that would read back differently, failed
 * writes that leave the old file in place, and how bare file names are placed in the Windows
 * directory. Most tests use the fixture's in-memory file system. The write and fault tests build a
 * fresh one for each case, so cases share no files. The last test goes through the host file
 * system under a temporary root.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/host_dosfs.h"
#include "platform/temp_root.h"
#include "support/memory_fs.h"

namespace ovelin {
namespace {

using namespace std::string_literals;

// The full path that the bare name "OVELIN.INI" resolves to under the fixture's "C:\WINDOWS"
// directory; files added at this path are the ones the Profile reads and writes.
constexpr char kIni[] = "C:\\WINDOWS\\OVELIN.INI";

class ProfileTest : public ::testing::Test {
 protected:
  testing::MemoryDosFileSystem fs;
  // Declared after fs, so fs is already constructed when it is handed to Profile, because members
  // are built in declaration order.
  Profile profile{fs, "C:\\WINDOWS"};
};

// Section and key names must match without regard to case or surrounding blanks, and the value
// must be trimmed. Only the first section and the first key of a name count. Comment lines, lines
// without '=' and lines before any header give no key. CR LF, LF, a lone CR and the end of the
// file all end a line.
TEST_F(ProfileTest, ReadsTheFirstSectionAndKeyOfANameWhateverTheCaseBlanksAndLineEnds) {
  fs.AddFile(kIni,
             "orphan=before any section\r\n"
             "[Ovelin]\r\n"
             "  Cache_Dir =  D:\\NSCACHE  \r\n"
             "Empty=\r\n"
             "Blank=   \t\r\n"
             "; Commented=1\r\n"
             "no equals sign\r\n"
             "Top=0x20\r\n"
             "TOP=77\r\n"
             "Inner=a=b\r\n"
             "[ovelin]\r\n"
             "Left=1\r\n"
             "  [ Cache ]  \n"
             "Cache Dir=C:\\NETSCAPE\\CACHE\r"
             "Lone=cr\r"
             "Last=no line end");
  // Each case names the section and key asked for and the result expected, where "default" means
  // nothing was found. "Inner=a=b" gives "a=b" because only the first '=' splits the key from the
  // value. "Left" gives the default because the search stops at the first [Ovelin] header, even
  // though a second [ovelin] follows.
  const struct {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"Ovelin", "cache_dir", "D:\\NSCACHE"},
      {" OVELIN ", " Cache_Dir ", "D:\\NSCACHE"},
      {"Ovelin", "Empty", ""},  // present but empty: not the default
      {"Ovelin", "Blank", ""},
      {"Ovelin", "Commented", "default"},
      {"Ovelin", "no equals sign", "default"},
      {"Ovelin", "top", "0x20"},  // the first of two keys
      {"Ovelin", "Inner", "a=b"},
      {"Ovelin", "Left", "default"},  // only in the second section of the name
      {"Ovelin", "orphan", "default"},
      {"", "orphan", "default"},
      {"Cache", "Cache Dir", "C:\\NETSCAPE\\CACHE"},
      {"cache", "LONE", "cr"},
      {"Cache", "Last", "no line end"},
      {"Missing", "Top", "default"},
      {"Ovelin", "", "default"},
  };
  // Section and key are streamed into the failure message so a failure names its case.
  for (const auto& c : cases) {
    EXPECT_EQ(profile.ReadString("OVELIN.INI", c.section, c.key, "default"), c.expected)
        << c.section << "/" << c.key;
  }
  // A file that does not exist yields the default, just as a missing key does.
  EXPECT_EQ(profile.ReadString("NONE.INI", "Ovelin", "Top", "default"), "default");
}

TEST_F(ProfileTest, IntegersAreWholeDecimalOrHexNumbersOfThirtyTwoBits) {
  // A value must be one whole number. Blanks around it and a leading sign are allowed for decimal;
  // hex needs 0x or 0X and takes no sign; the result must fit a signed 32-bit integer.
  // "0x80000000" is one above the largest value, so it gives 7 rather than wrapping. Thirty-two
  // digits with leading zeros still give 45, so the number of digits alone is no limit.
  const struct {
    const char* value;
    std::int32_t expected;  // the default is 7
  } cases[] = {
      {"45", 45},
      {" +5 ", 5},
      {"-12", -12},
      {"0x20", 32},
      {"0X1f", 31},
      {"0x7FFFFFFF", std::numeric_limits<std::int32_t>::max()},
      {"2147483647", std::numeric_limits<std::int32_t>::max()},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"00000000000000000000000000000045", 45},
      {"2147483648", 7},
      {"-2147483649", 7},
      {"0x80000000", 7},
      {"99999999999999999999999", 7},
      {"12abc", 7},
      {"1 2", 7},
      {"yes", 7},
      {"", 7},
      {"-", 7},
      {"0x", 7},
      {"0x1g", 7},
      {"-0x10", 7},
      {"0x-1", 7},
      {"1e3", 7},
  };
  // One section holds keys K0, K1 and so on in case order, so the index i names both the line
  // written and the key read back.
  std::string text = "[Ovelin]\r\n";
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    text += "K" + std::to_string(i) + "=" + cases[i].value + "\r\n";
  }
  fs.AddFile(kIni, text);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(profile.ReadInteger("OVELIN.INI", "Ovelin", "K" + std::to_string(i), 7),
              cases[i].expected)
        << "value \"" << cases[i].value << "\"";
  }
  // A key absent from the section returns the caller's default, here -3.
  EXPECT_EQ(profile.ReadInteger("OVELIN.INI", "Ovelin", "Missing", -3), -3);
}

// A value is read as ReadInteger reads it. Any parsed non-zero number is true, and zero in any
// form, including "0x0", is false. An unparsable, empty or missing value returns the default
// unchanged, so "Yes" gives false or true according to default_value.
TEST_F(ProfileTest, BooleansAreIntegersThatAreNotZero) {
  fs.AddFile(kIni, "[Ovelin]\nTwo=2\nZero=0\nYes=yes\nEmpty=\nHex=0x0\n");
  const struct {
    const char* key;
    bool default_value;
    bool expected;
  } cases[] = {
      {"Two", false, true},    {"Zero", true, false},     {"Hex", true, false},
      {"Yes", false, false},   {"Yes", true, true},       {"Empty", true, true},
      {"Missing", true, true}, {"Missing", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(profile.ReadBool("OVELIN.INI", "Ovelin", c.key, c.default_value), c.expected)
        << c.key << " default " << c.default_value;
  }
}

// Only the first section named "cache" (in any case) is listed, as trimmed "key=value" entries in
// file order. An empty value is left out, and a second key that differs only in case is dropped.
// Neither the [Main] entry nor the keys under the second [Cache] header appear.
TEST_F(ProfileTest, SectionValuesListKeysWithValuesInFileOrder) {
  fs.AddFile("C:\\NETSCAPE\\NETSCAPE.INI",
             "[Main]\nCache Dir=wrong section\n"
             "[Cache]\r\n"
             " Cache Dir = D:\\NSCACHE \r\n"
             "Empty=\r\n"
             "cache dir=duplicate\r\n"
             "Cache Size=5000\r\n"
             "Long=" +
                 std::string(300, 'v') +
                 "\r\n"
                 "[Cache]\nLater=ignored\n");
  const std::vector<ShortString> values =
      profile.ReadSectionValues("C:\\NETSCAPE\\NETSCAPE.INI", "cache");
  // ASSERT rather than EXPECT, so a wrong count stops the test before values[2] is read out of
  // range.
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0], "Cache Dir=D:\\NSCACHE");
  EXPECT_EQ(values[1], "Cache Size=5000");
  // The 300-character value comes back as "Long=" plus 250 characters, 255 in all; this is the
  // same limit the long value read in BadInputNeitherCrashesNorHangs shows.
  EXPECT_EQ(values[2], "Long=" + std::string(250, 'v'));
  // An absent section and an absent file both give an empty list.
  EXPECT_TRUE(profile.ReadSectionValues("C:\\NETSCAPE\\NETSCAPE.INI", "None").empty());
  EXPECT_TRUE(profile.ReadSectionValues("C:\\NOWHERE.INI", "Cache").empty());
}

// The file holds binary bytes, a one-megabyte header line with no closing bracket, CR CR LF and LF
// LF line ends, a NUL inside a key, and megabyte-long keys and values. Reads must still give
// bounded results, and a write must still succeed.
TEST_F(ProfileTest, BadInputNeitherCrashesNorHangs) {
  const std::string megabyte(1 << 20, 'x');
  fs.AddFile(kIni,
             "\x00\x01\xff\xfe binary\r\n"s
             "[" +
                 megabyte + "\n" + megabyte +
                 "\r\n"
                 "[Ovelin]\r\r\n\n"
                 "Nul\0Key=1\r\n"s
                 "Value=" +
                 megabyte +
                 "\r\n"
                 "Key" +
                 megabyte +
                 "=2\r\n"
                 "Top=12\0\x7f\r\n"s
                 "Left=0x10");
  // A value of 1 << 20 characters is read back cut to its first 255.
  EXPECT_EQ(profile.ReadString("OVELIN.INI", "Ovelin", "Value", "d"), std::string(255, 'x'));
  // The s suffix makes a std::string that keeps the NUL, so the key searched for is all seven
  // bytes the file holds.
  EXPECT_EQ(profile.ReadString("OVELIN.INI", "Ovelin", "Nul\0Key"s, "d"), "1");
  // The bytes after "12" mean the value is not one whole number, so the default 5 comes back.
  EXPECT_EQ(profile.ReadInteger("OVELIN.INI", "Ovelin", "Top", 5), 5);
  // The last line has no line end and still parses as hex 0x10, which is 16.
  EXPECT_EQ(profile.ReadInteger("OVELIN.INI", "Ovelin", "Left", 5), 16);
  EXPECT_EQ(profile.ReadString("OVELIN.INI", megabyte, megabyte, "d"), "d");
  // The five entries are Nul\0Key, Value, the megabyte key, Top and Left.
  EXPECT_EQ(profile.ReadSectionValues("OVELIN.INI", "Ovelin").size(), 5u);
  // A write into this file must succeed, and the next read must see it.
  ASSERT_TRUE(profile.WriteString("OVELIN.INI", "Ovelin", "Top", "45").ok());
  EXPECT_EQ(profile.ReadInteger("OVELIN.INI", "Ovelin", "Top", 5), 45);
}

// Each case gives the file before a WriteString of Ovelin/key=value, and the exact bytes expected
// after. A replaced value keeps the line's key spelling, indentation and line end, but drops the
// old trailing blanks. A new key goes after the section's last non-blank line. New lines end in CR
// LF, and a last line without a line end first gets one. A new section gets a blank line before it
// unless the file already ends in one. Only the first of duplicate sections or keys changes.
TEST_F(ProfileTest, WriteChangesOnlyTheKeyAndKeepsEveryOtherByte) {
  const struct {
    const char* name;
    std::string before;  // "<none>": no file
    const char* key;
    const char* value;
    std::string after;
  } cases[] = {
      {"new file", "<none>", "Top", "45", "[Ovelin]\r\nTop=45\r\n"},
      {"value replaced in place",
       "; comment\n[Other]\nTop=1\n\n[OVELIN]\r\n  top = 10  \r\nLeft=3\r\n", "Top", "45",
       "; comment\n[Other]\nTop=1\n\n[OVELIN]\r\n  top = 45\r\nLeft=3\r\n"},
      {"empty value replaced", "[Ovelin]\nTop=\n", "Top", "45", "[Ovelin]\nTop=45\n"},
      {"value emptied", "[Ovelin]\nTop=1\n", "Top", "", "[Ovelin]\nTop=\n"},
      {"key added before the blank lines ending its section",
       "[Ovelin]\r\nA=1\r\n\r\n[Next]\nB=2\n", "C", "3",
       "[Ovelin]\r\nA=1\r\nC=3\r\n\r\n[Next]\nB=2\n"},
      {"key added after a last line without line end", "[Ovelin]\nA=1", "Top", "45",
       "[Ovelin]\nA=1\r\nTop=45\r\n"},
      {"key added under a bare header", "[Ovelin]", "Top", "45", "[Ovelin]\r\nTop=45\r\n"},
      {"section added to a file without final line end", "[Other]\nA=1", "Top", "45",
       "[Other]\nA=1\r\n\r\n[Ovelin]\r\nTop=45\r\n"},
      {"section added after a blank line", "[Other]\nA=1\n\n", "Top", "45",
       "[Other]\nA=1\n\n[Ovelin]\r\nTop=45\r\n"},
      {"first of duplicate sections", "[Ovelin]\nA=1\n[Ovelin]\nTop=1\n", "Top", "45",
       "[Ovelin]\nA=1\nTop=45\r\n[Ovelin]\nTop=1\n"},
      {"first of duplicate keys", "[Ovelin]\nTop=1\nTop=2\n", "top", "45",
       "[Ovelin]\nTop=45\nTop=2\n"},
      {"binary bytes and lone CRs kept", "\x01\x00junk\r[Ovelin]\rTop=1\r\xff\xfe\r"s, "Top", "45",
       "\x01\x00junk\r[Ovelin]\rTop=45\r\xff\xfe\r"s},
  };
  for (const auto& c : cases) {
    // A fresh file system and Profile for each case, so no case sees a file written by an earlier
    // one.
    testing::MemoryDosFileSystem memory;
    Profile written(memory, "C:\\WINDOWS");
    if (c.before != "<none>") memory.AddFile(kIni, c.before);
    ASSERT_TRUE(written.WriteString("OVELIN.INI", "Ovelin", c.key, c.value).ok()) << c.name;
    // The whole contents are compared, so any byte changed outside the written line fails the
    // case.
    EXPECT_EQ(memory.Contents(kIni), c.after) << c.name;
    // Reading back through the same Profile must give the value just written.
    EXPECT_EQ(written.ReadString("OVELIN.INI", "Ovelin", c.key, "default"), c.value) << c.name;
  }
}

// Writing the value already present must leave fs.created empty, so an unchanged setting creates
// no file at all.
TEST_F(ProfileTest, UnchangedValueIsNotRewritten) {
  fs.AddFile(kIni, "[Ovelin]\nTop=45\n");
  ASSERT_TRUE(profile.WriteString("OVELIN.INI", "Ovelin", "Top", "45").ok());
  EXPECT_TRUE(fs.created.empty());
}

// Each entry, if written, would read back as some other line or section. A line break in the value
// starts a new line; '=' in the key would split it elsewhere; a key starting with '[' or ';' would
// read as a header or a comment; a ']' or line break in the section would end the header early.
// All must be refused with kInvalidArgument.
TEST_F(ProfileTest, EntriesThatWouldReadBackAsOtherLinesAreRefused) {
  const std::string before = "[Ovelin]\nTop=1\n";
  fs.AddFile(kIni, before);
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"Ovelin", "Top", "1\r\nLeft=2"},
      {"Ovelin", "Top", "1\rx"},
      {"Ovelin", "a=b", "1"},
      {"Ovelin", "", "1"},
      {"Ovelin", "[x]", "1"},
      {"Ovelin", ";x", "1"},
      {"a]b", "Top", "1"},
      {"", "Top", "1"},
      {"a\nb", "Top", "1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(profile.WriteString("OVELIN.INI", c.section, c.key, c.value).code(),
              Status::Code::kInvalidArgument)
        << c.section << "/" << c.key << "=" << c.value;
  }
  // After all the refusals, the file must still hold exactly what it held before.
  EXPECT_EQ(fs.Contents(kIni), before);
}

// The old profile functions rewrote the file in place, so a failure in the
// middle of a write lost the settings; a failed write now leaves the old file.
TEST_F(ProfileTest, FailedWriteKeepsTheOldFile) {
  const std::string before = "[Ovelin]\r\nCache_Dir=D:\\NSCACHE\r\nTop=1\r\n";
  const struct {
    const char* name;
    // A captureless lambda converts to this function pointer; each one sets up a single fault on
    // the memory file system.
    void (*arm)(testing::MemoryDosFileSystem&);
  } faults[] = {
      {"disk full", [](testing::MemoryDosFileSystem& m) { m.free_space = 10; }},
      {"rename fails", [](testing::MemoryDosFileSystem& m) { m.fail_rename = true; }},
      {"unreadable file", [](testing::MemoryDosFileSystem& m) { m.fail_open.insert(m.Key(kIni)); }},
  };
  // Each fault gets its own file system, so a fault set in one case cannot reach the next.
  for (const auto& fault : faults) {
    testing::MemoryDosFileSystem memory;
    Profile written(memory, "C:\\WINDOWS");
    memory.AddFile(kIni, before);
    // The fault is armed after AddFile, so only the write meets it.
    fault.arm(memory);
    EXPECT_FALSE(written.WriteString("OVELIN.INI", "Ovelin", "Top", "45").ok()) << fault.name;
    EXPECT_EQ(memory.Contents(kIni), before) << fault.name;
    // kAttrHidden makes the listing include hidden files, so a temporary file left behind by the
    // failed write would appear beside OVELIN.INI.
    auto search = memory.FindFiles("C:\\WINDOWS\\*.*", kAttrHidden);
    DirEntry entry;
    std::vector<std::string> names;
    while (search->Next(&entry)) names.push_back(entry.name.str());
    EXPECT_EQ(names, std::vector<std::string>{"OVELIN.INI"}) << fault.name;
  }
}

// Bare names are joined to the Windows directory with that directory's own separator. Any name
// with a drive, even "D:NET.INI" with no backslash, and any rooted path are returned unchanged.
TEST_F(ProfileTest, BareNamesLiveInTheWindowsDirectory) {
  EXPECT_EQ(profile.PathOf("OVELIN.INI"), "C:\\WINDOWS\\OVELIN.INI");
  EXPECT_EQ(profile.PathOf("c:\\netscape\\netscape.ini"), "c:\\netscape\\netscape.ini");
  EXPECT_EQ(profile.PathOf("D:NET.INI"), "D:NET.INI");
  EXPECT_EQ(profile.PathOf("/etc/net.ini"), "/etc/net.ini");
  EXPECT_EQ(Profile(fs, "/root/windows").PathOf("WIN.INI"), "/root/windows/WIN.INI");
  // A trailing backslash on the directory is not doubled.
  EXPECT_EQ(Profile(fs, "C:\\WINDOWS\\").PathOf("WIN.INI"), "C:\\WINDOWS\\WIN.INI");
}

// Runs Profile over the host file system inside a temporary root, so the writes land in real
// files.
TEST(HostProfileTest, WritesAndReadsInTheRootsWindowsDirectory) {
  testing::TempRoot root;
  HostDosFileSystem dos(root.path());
  ASSERT_TRUE(dos.CreateRootSkeleton().ok());
  // The file exists under a lower-case name, while the writes below name it "OVELIN.INI".
  root.Put("windows/ovelin.ini", "; mine\n[ovelin]\nTop=1\n");
  Profile profile(dos, dos.WindowsDirectory());

  ASSERT_TRUE(profile.WriteString("OVELIN.INI", "Ovelin", "Top", "45").ok());
  ASSERT_TRUE(profile.WriteString("OVELIN.INI", "Ovelin", "Left", "544").ok());
  ASSERT_TRUE(profile.WriteString("WIN.INI", "netscape", "ini", "C:\\NETSCAPE\\NETSCAPE.INI").ok());

  // The existing LF lines stay as they were and only the added key ends in CR LF; the lower-case
  // header still matched "Ovelin".
  EXPECT_EQ(root.Get("windows/ovelin.ini"), "; mine\n[ovelin]\nTop=45\nLeft=544\r\n");
  // No second file is made under the upper-case spelling.
  EXPECT_EQ(root.Get("windows/OVELIN.INI"), "<missing>");
  // WIN.INI did not exist, so it is created under the name as given, holding one section.
  EXPECT_EQ(root.Get("windows/WIN.INI"), "[netscape]\r\nini=C:\\NETSCAPE\\NETSCAPE.INI\r\n");
  EXPECT_EQ(profile.ReadInteger("OVELIN.INI", "Ovelin", "Left", 0), 544);
  std::vector<std::string> names;
  // Hidden files are listed too, so a leftover temporary file would fail the check; the names are
  // sorted so the comparison does not depend on the host's listing order.
  auto search = dos.FindFiles(dos.WindowsDirectory() + "/*.*", kAttrHidden);
  DirEntry entry;
  while (search->Next(&entry)) names.push_back(entry.name.str());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"WIN.INI", "ovelin.ini"}));
}

}  // namespace
}  // namespace ovelin
