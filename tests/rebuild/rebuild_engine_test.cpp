/*
 * Tests the rebuild of a cached document into an output file. Path normalisation and base-prefix
 * derivation are checked as tables, then whole runs go through the fixture's Rebuild. Runs are
 * judged by the output text, the copied images, the Image Links lines, what is shown, and the
 * state left on the window and toolbar. Since one message pump runs per block read, stopping,
 * closing and a second run started from inside the pump are tested between blocks. Failures must
 * leave an earlier output as it was, remove the new file and still run the closing steps.
 */
#include "rebuild/rebuild_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rebuild/rebuild_fixture.h"

namespace ovelin {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::ImageLine;
using testing::kCache;
using testing::MemoryDosFileSystem;

// Only the three-slash file URL loses its scheme and becomes a drive path. The two-slash form
// keeps "file:", with its slashes turned to backslashes and the bar made a colon.
TEST(NormalizeDocumentPathTest, Table) {
  const std::pair<const char*, const char*> cases[] = {
      {"FILE:///C|/NETSCAPE/CACHE/M0ABC.HTM", "c:\\netscape\\cache\\m0abc.htm"},
      {"file://c|/x.htm", "file:\\\\c:\\x.htm"},
      {"C:\\Saved\\Page.HTM", "c:\\saved\\page.htm"},
      {"d:/site/\xC4.htm", "d:\\site\\\xC4.htm"},  // only ASCII letters change case
      {"", ""},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(NormalizeDocumentPath(input), std::string_view(expected)) << input;
  }
}

TEST(BasePrefixesTest, Table) {
  struct Case {
    const char* url;
    const char* host;
    const char* directory;
  };
  const Case cases[] = {
      {"http://host/dir/page.htm", "http://host", "http://host/dir/"},
      {"http://host/", "http://host/", "http://host/"},
      {"http://host/dir/", "http://host", "http://host/"},
      {"http://host", "http://host", "http://host"},
      {"http://host/a/b/c.htm?x=/y", "http://host", "http://host/a/b/c.htm?x=/"},
      {"file:///c|/netscape/cache/m0abc.htm", "file:///c|/netscape/cache/m0abc.htm",
       "file:///c|/netscape/cache/m0abc.htm"},
      {"c:\\netscape\\cache\\m0abc.htm", "c:\\netscape\\cache\\m0abc.htm",
       "c:\\netscape\\cache\\m0abc.htm"},
      {"https://host/dir/x", "https://host/dir/x", "https://host/dir/x"},
      {"", "", ""},
  };
  for (const Case& row : cases) {
    const BasePrefixes prefixes = BasePrefixesFor(row.url);
    EXPECT_EQ(prefixes.host, std::string_view(row.host)) << row.url;
    EXPECT_EQ(prefixes.directory, std::string_view(row.directory)) << row.url;
  }
}

class RebuildEngineTest : public testing::RebuildFixture {};

TEST_F(RebuildEngineTest, CopiesADocumentWithItsImagesAndShowsIt) {
  // With relative links converted, the anchor is made absolute against the directory prefix, while
  // the image becomes its cache name and is copied beside the output.
  settings().ConvertRelativeLinks = true;
  f.fs.AddFile(std::string(kCache) + "\\M0PAGE.HTM",
               R"(<BODY><IMG SRC="images/logo.gif"><A HREF="next.htm">n</A></BODY>)");
  Rebuild("FILE:///C|/NETSCAPE/CACHE/M0PAGE.HTM", "d:\\site\\page.htm");

  EXPECT_EQ(settings().CurrentDocument, "c:\\netscape\\cache\\m0page.htm");
  EXPECT_EQ(f.fs.Contents("d:\\site\\page.htm"),
            R"(<BODY><IMG SRC="M0LOGO.GIF"><A HREF="http://host/dir/next.htm">n</A></BODY>)");
  EXPECT_EQ(f.fs.Contents("d:\\site\\M0LOGO.GIF"), "GIF89a logo");
  EXPECT_THAT(ListLines(), ElementsAre(ImageLine("images/logo.gif", "M0LOGO.GIF copied")));
  EXPECT_EQ(app().Found->WWWURL.text(), "http://host/dir/page.htm");
  EXPECT_EQ(app().rebuild.BaseHost, "http://host");
  EXPECT_EQ(app().rebuild.BaseDirectory, "http://host/dir/");
  EXPECT_THAT(Shown(), ElementsAre("file:///d|/site/page.htm"));
  EXPECT_THAT(Messages(), IsEmpty());

  // The end state of every run.
  EXPECT_TRUE(app().Bar1->Save.enabled());
  EXPECT_FALSE(progress().visible());
  EXPECT_TRUE(progress().View.enabled());
  EXPECT_TRUE(progress().ViewDoc.enabled());
  EXPECT_EQ(progress().Gauge1.progress(), progress().Gauge1.max());
  EXPECT_FALSE(progress().Gauge1.show_text());
  EXPECT_EQ(f.ui.loop.cursors.back(), ui::Cursor::kNormal);
  EXPECT_EQ(f.fs.open_handles, 0);
  EXPECT_FALSE(app().rebuild.Active());
}

TEST_F(RebuildEngineTest, ViewingInTheCacheListsImagesAsExisting) {
  // With LinkLocalUrl, a link whose resolved URL is cached points at its cache file, and one that
  // is not, like /other.htm, is made absolute against the host prefix. The list shows the link
  // under its resolved URL but the image under its value as written.
  settings().LinkLocalUrl = true;
  f.fs.AddFile(std::string(kCache) + "\\M0PAGE.HTM",
               "<IMG SRC=images/logo.gif><a href=next.htm>n</a><a href=/other.htm>o</a>");
  app().Found->WWWURL.SetText("http://host/dir/page.htm");
  Rebuild("c:\\netscape\\cache\\M0PAGE.HTM", "c:\\netscape\\cache\\ovelin$$.htm");

  EXPECT_EQ(f.fs.Contents("c:\\netscape\\cache\\ovelin$$.htm"),
            "<IMG SRC=M0LOGO.GIF><a href=M0NEXT.HTM>n</a><a href=http://host/other.htm>o</a>");
  EXPECT_THAT(ListLines(), ElementsAre(ImageLine("http://host/dir/next.htm", "M0NEXT.HTM exists"),
                                       ImageLine("images/logo.gif", "M0LOGO.GIF exists")));
  EXPECT_THAT(Shown(), ElementsAre("file:///c|/netscape/cache/ovelin$$.htm"));
}

// Document sizes around the read size: how many blocks are read, and that
// the output is the input when nothing is rewritten.
TEST_F(RebuildEngineTest, ReadsOverlappingBlocks) {
  // Each pair is a document size and the blocks read. Each block reads up to 4000 bytes but
  // processes only its first 3745, and the next block starts there. So 7745 bytes (3745 + 4000)
  // fit in two reads, 7746 need a third, and an empty document still takes one.
  const std::pair<std::size_t, int> cases[] = {
      {0, 1}, {4000, 1}, {4001, 2}, {7745, 2}, {7746, 3},
  };
  for (const auto& [size, blocks] : cases) {
    SCOPED_TRACE(size);
    std::string text;
    // Letters only, with no tag or keyword, so nothing is rewritten and the output must equal the
    // input.
    for (std::size_t k = 0; k < size; ++k) text += static_cast<char>('a' + k % 23);
    f.fs.AddFile("c:\\doc.htm", text);
    const int before = f.ui.loop.process_count;
    Rebuild("c:\\doc.htm", "c:\\out.htm");
    EXPECT_EQ(f.fs.Contents("c:\\out.htm"), text);
    // One message pump runs per block, so the difference in the count is the number of blocks.
    EXPECT_EQ(f.ui.loop.process_count - before, blocks);
  }
  // An empty output is shown like any other.
  EXPECT_EQ(Shown().size(), 5u);
}

TEST_F(RebuildEngineTest, KeywordsAroundTheProcessedEnd) {
  // The loose keyword starts at 3743 and crosses 3745. The whole tag starts at 3823 (3743 + 20 +
  // 60), with its value at 3832. The last tag runs from 7477 to 7498, past 7490.
  std::string text(3743, ' ');
  // A keyword across the first block's processed end (3745) outside any tag
  // is found in neither block.
  text += "SRC=images/logo.gif ";
  text += std::string(60, ' ');
  // One wholly inside the first block's overlap is found in the second.
  text += "<IMG SRC=images/logo.gif>";
  // A tag across the second block's end (7490) is left whole to the third
  // block, so its value is not cut.
  text.resize(3745 * 2 - 13, ' ');
  text += "<IMG SRC=zzzz/yy.gif>";
  text.resize(9000, ' ');
  f.fs.AddFile("c:\\doc.htm", text);
  Rebuild("c:\\doc.htm", "c:\\out.htm");

  std::string expected = text;
  // The later value is replaced first: swapping the 15-character images/logo.gif for the
  // 10-character M0LOGO.GIF shifts every offset after it. zzzz/yy.gif and MISSING.GIF are both 11
  // characters.
  expected.replace(3745 * 2 - 13 + 9, 11, "MISSING.GIF");
  expected.replace(3743 + 20 + 60 + 9, 15, "M0LOGO.GIF");
  EXPECT_EQ(f.fs.Contents("c:\\out.htm"), expected);
  EXPECT_EQ(f.ui.loop.process_count, 3 + 2);  // three blocks, two listed images
}

TEST_F(RebuildEngineTest, StopEndsTheRunAfterTheCurrentBlock) {
  f.fs.AddFile("c:\\doc.htm", std::string(10000, 'x'));
  // Cancel is clicked at the first pump while the window is still up.
  f.ui.loop.on_process_messages = [this] {
    if (progress().visible()) progress().Cancel.Click();
  };
  Rebuild("c:\\doc.htm", "c:\\out.htm");

  // The block written went to a new file, which the stop removed: the
  // output that stood there before is left as it was.
  EXPECT_EQ(f.fs.Contents("c:\\out.htm"), std::nullopt);
  // Exactly one file was created during the run, and it is gone again.
  EXPECT_EQ(f.fs.created.size(), 1u);
  EXPECT_EQ(f.fs.Contents(f.fs.created[0]), std::nullopt);
  EXPECT_TRUE(progress().StopRequested);
  EXPECT_THAT(Shown(), IsEmpty());
  EXPECT_TRUE(app().Bar1->Save.enabled());
  EXPECT_FALSE(progress().visible());
  EXPECT_EQ(f.fs.open_handles, 0);
}

TEST_F(RebuildEngineTest, ClosingThroughTheTitleBarDoesNotStop) {
  f.fs.AddFile("c:\\doc.htm", std::string(10000, 'x'));
  // The window is hidden at every pump, but without a stop request the run completes and its
  // output is shown.
  f.ui.loop.on_process_messages = [this] { progress().Close(); };
  Rebuild("c:\\doc.htm", "c:\\out.htm");

  EXPECT_EQ(f.fs.Contents("c:\\out.htm"), std::string(10000, 'x'));
  EXPECT_FALSE(progress().StopRequested);
  EXPECT_THAT(Shown(), ElementsAre("file:///c|/out.htm"));
}

TEST_F(RebuildEngineTest, MissingDocumentChangesNothingElse) {
  f.fs.AddFile("c:\\doc.htm", "<IMG SRC=images/logo.gif>");
  app().Found->WWWURL.SetText("http://host/dir/page.htm");
  Rebuild("c:\\doc.htm", "c:\\out.htm");
  const std::vector<std::string> lines = ListLines();
  f.fs.AddFile("c:\\old.htm", "kept");
  app().Found->WWWURL.SetText("http://elsewhere/x/y.htm");
  app().Bar1->Save.SetEnabled(false);

  // This path normalises to file:\\c:\x.htm, which does not exist. The first run's list, prefixes
  // and shown output must survive it, and only CurrentDocument changes.
  Rebuild("file://c|/x.htm", "c:\\old.htm");

  ASSERT_EQ(f.ui.dialogs.messages.size(), 1u);
  EXPECT_EQ(f.ui.dialogs.messages[0].text, "file:\\\\c:\\x.htm not found!");
  EXPECT_EQ(f.ui.dialogs.messages[0].buttons, ui::MessageButtons::kAbort);
  EXPECT_EQ(f.ui.dialogs.messages[0].icon, ui::MessageIcon::kError);
  EXPECT_EQ(settings().CurrentDocument, "file:\\\\c:\\x.htm");
  EXPECT_EQ(app().rebuild.BaseHost, "http://host");
  EXPECT_EQ(app().rebuild.BaseDirectory, "http://host/dir/");
  EXPECT_EQ(app().Found->WWWURL.text(), "http://elsewhere/x/y.htm");
  EXPECT_EQ(ListLines(), lines);
  EXPECT_EQ(f.fs.Contents("c:\\old.htm"), "kept");
  // Save stays disabled, unlike after every run that reaches its closing steps.
  EXPECT_FALSE(app().Bar1->Save.enabled());
  EXPECT_EQ(Shown().size(), 1u);  // the first run's only
  EXPECT_FALSE(progress().visible());
  EXPECT_TRUE(progress().ViewDoc.enabled());
}

TEST(RebuildFailureTest, FailuresAreReportedAndTheRunEnds) {
  struct Case {
    const char* name;
    void (*fail)(MemoryDosFileSystem& fs);
    const char* message;
  };
  // 6000 bytes take two blocks. A read failing after 4001 bytes hits the second block, and 3745
  // bytes of free space hold only the first block's processed part.
  const std::string text(6000, 'x');
  const Case cases[] = {
      {"input cannot be opened",
       [](MemoryDosFileSystem& fs) {
         fs.fail_open.insert(MemoryDosFileSystem::Key("c:\\doc.htm"));
       },
       "Error reading: c:\\doc.htm"},
      {"output cannot be replaced",
       [](MemoryDosFileSystem& fs) {
         fs.fail_create.insert(MemoryDosFileSystem::Key("c:\\out.htm"));
       },
       "c:\\out.htm  cannot be created."},
      {"seek fails",
       [](MemoryDosFileSystem& fs) {
         fs.fail_seek.insert(MemoryDosFileSystem::Key("c:\\doc.htm"));
       },
       "Error reading: c:\\doc.htm"},
      {"read fails in the second block",
       [](MemoryDosFileSystem& fs) {
         fs.fail_read_after[MemoryDosFileSystem::Key("c:\\doc.htm")] = 4001;
       },
       "Error reading: c:\\doc.htm"},
      {"disk full", [](MemoryDosFileSystem& fs) { fs.free_space = 3745; },
       "Error writing: c:\\out.htm (Disk full)"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    testing::AppFixture fresh;
    // The DDE side would answer, so an empty call list shows that the failure, not the link, kept
    // the document from being shown.
    fresh.dde.answers = true;
    fresh.app.CreateWindows();
    fresh.fs.AddFile("c:\\doc.htm", text);
    fresh.fs.AddFile("c:\\out.htm", "the previous output");
    row.fail(fresh.fs);
    fresh.app.settings.CurrentDocument = "c:\\doc.htm";
    fresh.app.settings.RebuildOutput = "c:\\out.htm";
    fresh.app.rebuild.RebuildDocument();

    EXPECT_THAT(fresh.ui.dialogs.MessageTexts(), ElementsAre(row.message));
    // The output that stood there is left as it was, the new file is gone
    // and nothing is shown; the closing steps run all the same: Save is
    // enabled, the window is hidden, no file stays open.
    EXPECT_EQ(fresh.fs.Contents("c:\\out.htm"), "the previous output");
    for (const std::string& created : fresh.fs.created) {
      EXPECT_EQ(fresh.fs.Contents(created), std::nullopt) << created;
    }
    EXPECT_TRUE(fresh.dde.calls.empty());
    EXPECT_TRUE(fresh.app.Bar1->Save.enabled());
    EXPECT_FALSE(fresh.app.Progress->visible());
    EXPECT_EQ(fresh.fs.open_handles, 0);
  }
}

TEST_F(RebuildEngineTest, RefusesToRebuildADocumentIntoItself) {
  f.fs.AddFile("c:\\netscape\\cache\\ovelin$$.htm", "<IMG SRC=images/logo.gif>");
  // Output names are compared after normalisation, so a different case and forward slashes still
  // name the input.
  Rebuild("c:\\netscape\\cache\\ovelin$$.htm", "C:/NETSCAPE/CACHE/OVELIN$$.HTM");

  EXPECT_THAT(Messages(),
              ElementsAre("Cannot rebuild c:\\netscape\\cache\\ovelin$$.htm into itself: choose "
                          "another output file."));
  EXPECT_EQ(f.fs.Contents("c:\\netscape\\cache\\ovelin$$.htm"), "<IMG SRC=images/logo.gif>");
  EXPECT_THAT(f.fs.created, IsEmpty());
  EXPECT_THAT(Shown(), IsEmpty());
  EXPECT_FALSE(progress().visible());
}

TEST_F(RebuildEngineTest, RefusesASecondRunWhileOneIsActive) {
  f.fs.AddFile("c:\\doc.htm", std::string(5000, 'x'));
  f.fs.AddFile("c:\\other.htm", "other");
  bool tried = false;
  // On the first pump only, a nested RebuildDocument tries to start another run, with this run's
  // input as its output.
  f.ui.loop.on_process_messages = [&] {
    if (tried) return;
    tried = true;
    // Another window starts a rebuild of its own in the middle of this one.
    settings().CurrentDocument = "c:\\other.htm";
    settings().RebuildOutput = "c:\\doc.htm";
    app().rebuild.RebuildDocument();
  };
  Rebuild("c:\\doc.htm", "c:\\out.htm");

  EXPECT_THAT(Messages(), ElementsAre("Another document is still being rebuilt. Close the Image "
                                      "Links window to stop it, then try again."));
  // The nested run's output, this run's input, is untouched, and the first run ends with its own
  // settings and shows its own output.
  EXPECT_EQ(f.fs.Contents("c:\\doc.htm"), std::string(5000, 'x'));
  EXPECT_EQ(f.fs.Contents("c:\\out.htm"), std::string(5000, 'x'));
  EXPECT_EQ(settings().CurrentDocument, "c:\\doc.htm");
  EXPECT_EQ(settings().RebuildOutput, "c:\\out.htm");
  EXPECT_THAT(Shown(), ElementsAre("file:///c|/out.htm"));
  EXPECT_FALSE(app().rebuild.Active());
}

}  // namespace
}  // namespace ovelin
