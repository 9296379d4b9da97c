/*
 * Drives the command-line front end through RunCommand against an in-memory file system seeded
 * with the sample cache, capturing standard output and standard error for each run. The tests
 * cover lookups between URLs and cache file names, listing the index as TSV or JSON, text probes
 * and document titles, character conversion, and usage errors with kExitUsage. They also cover
 * global option parsing, where the cache directory is read from, and the usage text. Each Run
 * replaces out and err, so an assertion always concerns the latest command.
 */
#include "cli/cli_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/index_command.h"
#include "support/captured_output.h"
#include "support/memory_fs.h"
#include "support/sample_cache.h"

namespace ovelin::cli {
namespace {

using testing::MemoryDosFileSystem;

// Runs one command line against the in-memory sample cache and keeps what
// it printed.
class CliTest : public ::testing::Test {
 protected:
  // fs is declared before cache, so it is constructed first and is ready when AddSampleCache
  // writes the sample into it.
  CliTest() : cache(testing::AddSampleCache(fs)) {}

  int Run(std::vector<std::string> arguments, bool raw = false) {
    return testing::CaptureOutput(
        [&](std::FILE* out_stream, std::FILE* err_stream) {
          Context context{fs, {}, raw, out_stream, err_stream};
          // CacheDir is overridden after construction, so every command looks in the sample cache.
          context.settings.CacheDir = testing::kSampleCacheDir;
          return RunCommand(context, arguments);
        },
        &out, &err);
  }

  // Maps a URL suffix to the full path of the sample document stored under it, or to an empty
  // string when no document's URL ends with url_end.
  std::string PathOf(std::string_view url_end) const {
    for (const SampleDocument& document : cache.documents()) {
      if (document.url.ends_with(url_end)) {
        return std::string(testing::kSampleCacheDir) + "\\" + document.name;
      }
    }
    return "";
  }

  MemoryDosFileSystem fs;
  SampleCache cache;
  std::string out;
  std::string err;
};

TEST_F(CliTest, LooksUpBothWays) {
  // Document 1 is in the index, so both lookup directions succeed for it.
  const SampleDocument& logo = cache.documents()[1];
  EXPECT_EQ(Run({"file-of", logo.url}), kExitOk);
  EXPECT_EQ(out, logo.name + "\n");
  // A miss prints the preset and says so by its status.
  EXPECT_EQ(Run({"file-of", "http://nowhere/x.gif"}), kExitNo);
  // On a miss, file-of prints MISSING.GIF and url-of echoes the name it was given; both exit with
  // kExitNo.
  EXPECT_EQ(out, "MISSING.GIF\n");
  EXPECT_EQ(Run({"url-of", "M0NOWHERE.GIF"}), kExitNo);
  EXPECT_EQ(out, "M0NOWHERE.GIF\n");
  // url-of resolves both a full path written in lower case and the bare file name to the same URL.
  EXPECT_EQ(Run({"url-of", "c:\\netscape\\cache\\" + logo.name}), kExitOk);
  EXPECT_EQ(out, logo.url + "\n");
  EXPECT_EQ(Run({"url-of", logo.name}), kExitOk);
  EXPECT_EQ(out, logo.url + "\n");
}

TEST_F(CliTest, ListsTheIndexsRecordsAsTsvAndJson) {
  // The listing is checked only when the sample index is in the hash-file format.
  if (cache.index_format() != SampleIndexFormat::kHashFile) GTEST_SKIP() << "no libdb.so.2";
  ASSERT_EQ(Run({"index"}), kExitOk);
  const std::string tsv = out;
  ASSERT_EQ(Run({"index", "--format", "tsv"}), kExitOk);
  EXPECT_EQ(out, tsv);
  EXPECT_TRUE(
      tsv.starts_with("url\tfile\tmime\tlength\tlast_modified\tlast_visited\texpires\tversion\n"));
  // One line per document plus the header line.
  EXPECT_EQ(std::count(tsv.begin(), tsv.end(), '\n'),
            static_cast<std::ptrdiff_t>(cache.documents().size() + 1));
  const SampleDocument& logo = cache.documents()[1];
  EXPECT_NE(tsv.find("\n" + logo.url + "\t" + logo.name + "\t" + logo.mime + "\t"),
            std::string::npos);

  ASSERT_EQ(Run({"index", "--format", "json"}), kExitOk);
  EXPECT_TRUE(out.starts_with("[\n{\"url\":\""));
  EXPECT_TRUE(out.ends_with("}\n]\n"));
  EXPECT_NE(out.find("{\"url\":\"" + logo.url + "\",\"file\":\"" + logo.name + "\",\"mime\":\"" +
                     logo.mime + "\",\"length\":"),
            std::string::npos);
  // No sample document has an expiry date, and a missing one is written as null rather than as a
  // quoted string.
  EXPECT_EQ(out.find("\"expires\":\""), std::string::npos);  // none has one: null

  // An unknown format is a usage error. Replacing fat.db with bytes that are not a hash file also
  // gives kExitUsage and leaves standard output empty.
  EXPECT_EQ(Run({"index", "--format", "xml"}), kExitUsage);
  fs.AddFile(std::string(testing::kSampleCacheDir) + "\\fat.db", "not a hash file");
  EXPECT_EQ(Run({"index"}), kExitUsage);
  EXPECT_EQ(out, "");
}

TEST(CliIndexTest, WritesDatesInIso8601Utc) {
  // Zero means no date and gives an empty string.
  EXPECT_EQ(IsoDate(0), "");
  EXPECT_EQ(IsoDate(831945600), "1996-05-13T00:00:00Z");
  // 951868800 is 86401 seconds after 951782399, so a whole day, 29 February, lies between them;
  // this checks that 2000, divisible by 400, is treated as a leap year.
  EXPECT_EQ(IsoDate(951782399), "2000-02-28T23:59:59Z");
  EXPECT_EQ(IsoDate(951868800), "2000-03-01T00:00:00Z");
  // 4294967295 is the largest unsigned 32-bit value, and it must convert without wrapping.
  EXPECT_EQ(IsoDate(4294967295), "2106-02-07T06:28:15Z");
}

TEST_F(CliTest, ProbesDocuments) {
  const std::string page = PathOf("/index.html");
  EXPECT_EQ(Run({"contains", page, "harbour view"}), kExitOk);
  // The expected output is the byte offset of the capitalized phrase in the file, so without
  // --case the lowercase search folds and reports where it matched.
  EXPECT_EQ(out, std::to_string(std::string(*fs.Contents(page)).find("Harbour View")) + "\n");
  // With --case the lowercase phrase misses and nothing is printed. The flag is accepted before
  // the file, after the text, or between the two.
  EXPECT_EQ(Run({"contains", "--case", page, "harbour view"}), kExitNo);
  EXPECT_EQ(out, "");
  EXPECT_EQ(Run({"contains", page, "Harbour View", "--case"}), kExitOk);
  EXPECT_EQ(Run({"contains", page, "--case", "Harbour View"}), kExitOk);
  EXPECT_EQ(Run({"title", PathOf("/wine.html")}), kExitOk);
  EXPECT_EQ(out, "The Wine List of the Harbour View\n");
}

TEST_F(CliTest, ConvertsTextBetweenTheTerminalAndWindowsAnsi) {
  // The file's title holds single-byte Windows ANSI text. Normally it is printed converted to the
  // terminal's multi-byte encoding, and search text given in that encoding is converted back
  // before the search. With raw set, the stored bytes are printed unchanged.
  fs.AddFile("C:\\DOCS\\CAFE.HTM", "<title>Caf\xe9 \x95 menu</title>");
  EXPECT_EQ(Run({"title", "C:\\DOCS\\CAFE.HTM"}), kExitOk);
  EXPECT_EQ(out, "Caf\xc3\xa9 \xe2\x80\xa2 menu\n");
  EXPECT_EQ(Run({"contains", "C:\\DOCS\\CAFE.HTM", "caf\xc3\xa9"}), kExitOk);
  EXPECT_EQ(Run({"title", "C:\\DOCS\\CAFE.HTM"}, /*raw=*/true), kExitOk);
  EXPECT_EQ(out, "Caf\xe9 \x95 menu\n");
}

TEST_F(CliTest, RefusesBadUsageWithStatus2) {
  // Each line fails at parsing, except the last, which fails because the file can't be read. Every
  // one must write something to standard error.
  const std::vector<std::vector<std::string>> bad = {
      {"frobnicate"},
      {"file-of"},
      {"url-of", "a", "b"},
      {"cache-file", "http://h/a.gif"},  // not a command
      {"contains", "--case", "only-a-file"},
      {"title", "a", "b"},
      {"contains", "only-a-file"},
      {"title", "C:\\NO\\SUCH.HTM"},  // unreadable: the probe's message on standard error
  };
  for (const auto& arguments : bad) {
    EXPECT_EQ(Run(arguments), kExitUsage) << arguments[0];
    EXPECT_FALSE(err.empty()) << arguments[0];
  }
  // err holds only the last run's message, so this checks the exact wording for the unreadable
  // file, double space included.
  EXPECT_EQ(err, "ovelin-cli: C:\\NO\\SUCH.HTM  is not readable for text search.\n");
}

TEST(CliOptionsTest, ParsesTheOptionsBeforeTheCommand) {
  GlobalOptions options;
  std::string error;
  // Global options stop at the first word that is not one of them, so the second --raw is kept as
  // part of the command.
  const std::vector<std::string> line = {"--root", "/r",    "--raw", "--cache-dir",
                                         "D:\\C",  "title", "--raw"};
  ASSERT_TRUE(ParseGlobalOptions(line, &options, &error));
  EXPECT_EQ(options.root, "/r");
  EXPECT_EQ(options.cache_dir, "D:\\C");
  EXPECT_TRUE(options.raw);
  EXPECT_EQ(options.command, (std::vector<std::string>{"title", "--raw"}));

  // A missing value for --root and an unknown option are both refused with a message.
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"--root"}, {"--bogus", "title"}}) {
    GlobalOptions refused;
    EXPECT_FALSE(ParseGlobalOptions(bad, &refused, &error));
    EXPECT_FALSE(error.empty());
  }
  // An empty line is not an error; it asks for help.
  GlobalOptions empty;
  ASSERT_TRUE(ParseGlobalOptions({}, &empty, &error));
  EXPECT_TRUE(empty.help);
}

TEST(CliSettingsTest, FindsTheCacheAsTheProgramDoes) {
  MemoryDosFileSystem fs;
  testing::AddSampleRoot(fs);
  // The INI file added after the Profile is built still changes the next answer, so the settings
  // are read at the time of the call.
  Profile profile(fs, "C:\\WINDOWS");
  EXPECT_EQ(CacheDirFromSettings(profile), "C:\\NETSCAPE\\CACHE");
  fs.AddFile("C:\\WINDOWS\\OVELIN.INI", "[Ovelin]\r\nCache_Dir=D:\\OLDCACHE\r\n");
  EXPECT_EQ(CacheDirFromSettings(profile), "D:\\OLDCACHE");

  MemoryDosFileSystem bare;
  Profile nothing(bare, "C:\\WINDOWS");
  // With no files at all, the built-in lowercase default is returned.
  EXPECT_EQ(CacheDirFromSettings(nothing), "c:\\netscape\\cache");

  // One trailing separator of either kind is dropped, but a path that is only the root keeps it.
  EXPECT_EQ(CacheDirArgument("D:\\CACHE\\"), "D:\\CACHE");
  EXPECT_EQ(CacheDirArgument("/mnt/old/cache/"), "/mnt/old/cache");
  EXPECT_EQ(CacheDirArgument("/"), "/");
}

TEST(CliOptionsTest, UsageShowsTheCommandsAsDocumented) {
  const std::string usage = Usage();
  // The first lines must match exactly; help and --help need only appear somewhere in the text.
  EXPECT_TRUE(usage.starts_with(
      "ovelin-cli [--root DIR] [--cache-dir DIR] [--raw] COMMAND ...\n"
      "  file-of URL                  print CacheFileForUrl of URL (one line); exit 1 when not "
      "in the index\n"
      "  url-of NAME                  print UrlForCacheFile of NAME (one line); exit 1 when not "
      "in the index\n"
      "  index [--format tsv|json]    print every record of the cache index in reading order\n"
      "  contains [--case] FILE TEXT  print LastMatchOffset and exit 0 when FILE holds TEXT, "
      "exit 1 when not\n"
      "  title FILE                   print DocumentTitle of FILE\n"))
      << usage;
  EXPECT_NE(usage.find("\n  help "), std::string::npos);
  EXPECT_NE(usage.find("--help"), std::string::npos);

  GlobalOptions options;
  std::string error;
  ASSERT_TRUE(ParseGlobalOptions(std::vector<std::string>{"--help"}, &options, &error));
  EXPECT_TRUE(options.help);
}

}  // namespace
}  // namespace ovelin::cli
