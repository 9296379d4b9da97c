/*
 * Tests the show command by running it through RunCommand on an in-memory DOS file system and a
 * fake DDE client, capturing its standard output and error. The tests check which request line
 * reaches the client for a file or URL target, the messages and exit codes for refused targets,
 * and how a missing browser, link or target is reported.
 */
#include "cli/show_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/captured_output.h"
#include "support/fake_dde.h"
#include "support/memory_fs.h"

namespace ovelin::cli {
namespace {

class ShowCommandTest : public ::testing::Test {
 protected:
  // Each call builds a fresh Context around the fixture's file system and the given link, so a
  // test can pass nullptr to run without any client.
  int Run(std::vector<std::string> arguments, DdeClient* link) {
    return testing::CaptureOutput(
        [&](std::FILE* out_stream, std::FILE* err_stream) {
          Context context{fs, {}, false, out_stream, err_stream};
          context.settings.NetscapeProgram = "c:\\netscape\\netscape.exe";
          context.dde = link;
          return RunCommand(context, arguments);
        },
        &out, &err);
  }

  testing::MemoryDosFileSystem fs;
  testing::FakeDdeClient dde;
  std::string out;
  std::string err;
};

TEST_F(ShowCommandTest, SendsTheTargetToTheBrowserAsTheWindowsDo) {
  dde.running = true;
  fs.AddFile("C:\\MY DOCS\\A.HTM", "<html>");
  EXPECT_EQ(Run({"show", "C:\\MY DOCS\\A.HTM"}, &dde), kExitOk);
  EXPECT_EQ(Run({"show", "http://host/\xC3\xA9t\xC3\xA9.htm"}, &dde), kExitOk);
  std::vector<std::string> requests;
  for (const std::string& line : dde.log) {
    // Lines carrying 0xFFFFFFFF are dropped, leaving one open request for each show.
    if (line.starts_with("request ") && line.find("0xFFFFFFFF") == std::string::npos) {
      requests.push_back(line);
    }
  }
  // The DOS path turns into a file URL with a bar after the drive letter and forward slashes, and
  // the UTF-8 é of the URL reaches the browser as the single byte 0xE9.
  EXPECT_EQ(requests, (std::vector<std::string>{"request file:///C|/MY DOCS/A.HTM,,-1,1,,,",
                                                "request http://host/\xE9t\xE9.htm,,-1,1,,,"}));
  EXPECT_EQ(err, "");
}

TEST_F(ShowCommandTest, WhatIsNotShownIsReportedWithExitStatusOne) {
  dde.running = true;
  // Neither a URL of the link's schemes nor an existing file: nothing is
  // asked of the browser.
  for (const char* target : {"C:\\nonexistent.htm", "--version", "javascript:x"}) {
    EXPECT_EQ(Run({"show", target}, &dde), kExitNo) << target;
    EXPECT_EQ(err, "ovelin-cli: show: " + std::string(target) +
                       " is neither a URL (http://, file://, ftp://) nor an existing file\n");
  }
  EXPECT_EQ(dde.Count("connect"), 0);
  // The browser answers "Not processed".
  dde.request_result = false;
  EXPECT_EQ(Run({"show", "http://host/"}, &dde), kExitNo);
  EXPECT_EQ(err, "ovelin-cli: show: the browser did not open http://host/ (Not processed)\n");
  // Too long to go whole: refused, never cut.
  dde.request_result = true;
  EXPECT_EQ(Run({"show", "http://host/" + std::string(10000, 'u')}, &dde), kExitUsage);
  EXPECT_EQ(dde.Count("request http://host/u"), 0);
  // This file exists, yet its file URL is too long, so the command fails with kExitNo rather than
  // kExitUsage.
  const std::string long_path = "C:\\" + std::string(247, 'p') + ".HTM";
  fs.AddFile(long_path, "<html>");
  EXPECT_EQ(Run({"show", long_path}, &dde), kExitNo) << "its URL would not fit";
  EXPECT_NE(err.find("is too long to be shown"), std::string::npos) << err;
  EXPECT_EQ(dde.Count("request file:"), 0);
}

TEST_F(ShowCommandTest, UnreachableBrowserAndMissingLinkAreReported) {
  dde.start_result = 2;
  // A failed start gives exit status 1 and the link message; a null link or a missing target is a
  // usage error.
  EXPECT_EQ(Run({"show", "http://host/"}, &dde), 1);
  EXPECT_EQ(err, "ovelin-cli: Unable to Open Link to Netscape\n");
  EXPECT_EQ(Run({"show", "http://host/"}, nullptr), kExitUsage);
  EXPECT_EQ(Run({"show"}, &dde), kExitUsage);
}

}  // namespace
}  // namespace ovelin::cli
