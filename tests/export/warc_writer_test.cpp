/*
 * Tests the WARC building blocks: Base32 and Sha1 digest labels, WarcWriter writing a warcinfo
 * record and resource records into an OutputFile as separate gzip members, and CSV quoting. The
 * writer is called in order: WriteInfo, then for each record BeginResource with the length and
 * digest, Body calls totalling that length, and End or Abandon. After Abandon, the caller
 * truncates the file back to the position it saved before the record.
 */
#include "export/warc_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "export/csv.h"
#include "export/warc_reader.h"
#include "platform/output_folder.h"
#include "platform/temp_root.h"

namespace ovelin {
namespace {

using testing::ReadWarcRecord;
using testing::TempRoot;

TEST(WarcWriterTest, DigestsAreSha1InBase32) {
  // RFC 4648's test vectors, and SHA-1 of "abc" (a9993e36...) in base 32.
  EXPECT_EQ(Base32(""), "");
  // Output is padded with = to a multiple of eight characters; five bytes fill eight characters
  // exactly, with no padding.
  EXPECT_EQ(Base32("f"), "MY======");
  EXPECT_EQ(Base32("fooba"), "MZXW6YTB");
  EXPECT_EQ(Base32("foobar"), "MZXW6YTBOI======");
  Sha1 sha1;
  sha1.Update("a");
  sha1.Update("bc");
  EXPECT_EQ(sha1.FinishLabel(), "sha1:VGMT4NSHA2AWVOR6EVYXQUGCNSONBWE5");
  // FinishLabel restarts the hash, so a second call gives the label of empty input.
  EXPECT_EQ(sha1.FinishLabel(), "sha1:3I42H3S6NNFQ2MSVX7XZKYAYSCX5QBYJ");  // "" after a restart
}

TEST(WarcWriterTest, RecordsAreWholeGzipMembersWithTheirFields) {
  TempRoot root;
  OutputFolder folder;
  ASSERT_TRUE(OutputFolder::Open(root.path(), false, &folder).ok());
  std::unique_ptr<OutputFile> file;
  ASSERT_TRUE(folder.CreateFile("a.warc.gz", false, &file).ok());
  WarcWriter writer(*file);
  ASSERT_TRUE(writer.WriteInfo("a.warc.gz", "Ovelin 0.89", "C:\\NETSCAPE\\CACHE").ok());
  Sha1 sha1;
  sha1.Update("<html>é</html>");
  const std::string digest = sha1.FinishLabel();
  ASSERT_TRUE(
      writer.BeginResource({"http://h/a b\r\nX: y.html", 832000000, "text/html", 15, digest}).ok());
  ASSERT_TRUE(writer.Body("<html>").ok());
  ASSERT_TRUE(writer.Body("é</html>").ok());
  ASSERT_TRUE(writer.End().ok());
  // A record given up half-way is cut off again: the file ends whole.
  const std::int64_t before = file->Position();
  ASSERT_TRUE(writer.BeginResource({"http://h/big", 0, "image/gif", 1000, digest}).ok());
  ASSERT_TRUE(writer.Body(std::string(500, 'x')).ok());
  ASSERT_TRUE(writer.Abandon().ok());
  ASSERT_TRUE(file->Truncate(before).ok());
  ASSERT_TRUE(file->Close().ok());

  std::vector<ReadWarcRecord> records;
  std::string error;
  ASSERT_TRUE(testing::ReadWarcFile(root.Get("a.warc.gz"), &records, &error)) << error;
  ASSERT_EQ(records.size(), 2u);
  const std::regex uuid(
      "<urn:uuid:[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}>");
  EXPECT_EQ(records[0].version, "WARC/1.1");
  EXPECT_EQ(records[0].headers["WARC-Type"], "warcinfo");
  EXPECT_EQ(records[0].headers["Content-Type"], "application/warc-fields");
  EXPECT_NE(records[0].block.find("software: Ovelin 0.89\r\n"), std::string::npos);
  EXPECT_NE(records[0].block.find("cache-directory: C:\\NETSCAPE\\CACHE\r\n"), std::string::npos);
  EXPECT_TRUE(std::regex_match(records[0].headers["WARC-Record-ID"], uuid));

  ReadWarcRecord& resource = records[1];
  EXPECT_EQ(resource.headers["WARC-Type"], "resource");
  EXPECT_TRUE(std::regex_match(resource.headers["WARC-Record-ID"], uuid));
  EXPECT_NE(resource.headers["WARC-Record-ID"], records[0].headers["WARC-Record-ID"]);
  // The resource refers to the warcinfo record by its ID; both IDs are version 4 UUID URNs, and
  // they differ.
  EXPECT_EQ(resource.headers["WARC-Warcinfo-ID"], records[0].headers["WARC-Record-ID"]);
  // A URL cannot break the header: its blanks and line ends are encoded.
  EXPECT_EQ(resource.headers["WARC-Target-URI"], "http://h/a%20b%0D%0AX:%20y.html");
  EXPECT_EQ(resource.headers.count("X"), 0u);
  EXPECT_EQ(resource.headers["WARC-Date"], "1996-05-13T15:06:40Z");
  EXPECT_EQ(resource.headers["Content-Type"], "text/html");
  EXPECT_EQ(resource.headers["Content-Length"], "15");
  EXPECT_EQ(resource.block, "<html>é</html>");
  // Both digest headers carry the label passed to BeginResource, computed here from the same 15
  // bytes.
  EXPECT_EQ(resource.headers["WARC-Block-Digest"], digest);
  EXPECT_EQ(resource.headers["WARC-Payload-Digest"], digest);
}

// Fields are quoted only when they contain a comma, a quote, CR or LF, and inner quotes are
// doubled. Leading and trailing blanks stay unquoted. Rows end with CR LF, so a row of one empty
// field is a bare CR LF.
TEST(CsvTest, FieldsAreQuotedOnlyWhenTheyMustBe) {
  struct Case {
    const char* text;
    const char* field;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"", ""},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"lf\nonly", "\"lf\nonly\""},
      {" blanks kept ", " blanks kept "},
  };
  for (const Case& c : cases) EXPECT_EQ(CsvField(c.text), c.field) << c.text;
  EXPECT_EQ(CsvRow({"a", "", "b,c"}), "a,,\"b,c\"\r\n");
  EXPECT_EQ(CsvRow({""}), "\r\n");
}

}  // namespace
}  // namespace ovelin
