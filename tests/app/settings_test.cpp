/*
 * These tests cover how CreateWindows builds the Settings: from the netscape entry in WIN.INI,
 * from the Netscape ini file it points to, and from OVELIN.INI in the Windows folder. They also
 * cover how the settings and the URL list are written back, through the Options dialog and when
 * the toolbar closes. SettingsTest is itself an AppFixture, so fs, app and ui are its own members.
 * Cases that need a separate start build a fresh AppFixture each time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/about_box.h"
#include "app/options_dialog.h"
#include "app/toolbar.h"
#include "cache/found_window.h"
#include "cache/search_dialog.h"
#include "rebuild/image_links_window.h"
#include "support/app_fixture.h"
#include "urls/clip_url_dialog.h"
#include "urls/url_list_window.h"

namespace ovelin {
namespace {

using testing::AppFixture;

constexpr char kIni[] = "C:\\WINDOWS\\OVELIN.INI";
constexpr char kList[] = "C:\\OVELIN\\OVELIN.URL";

class SettingsTest : public ::testing::Test, public AppFixture {
 protected:
  // WIN.INI names the Netscape ini file in its [netscape] section through the ini= key.
  void WinIni(const std::string& netscape_ini) {
    fs.AddFile("C:\\WINDOWS\\WIN.INI", "[windows]\r\nload=\r\n[netscape]\r\nini=" + netscape_ini +
                                           "\r\n");
  }
  void OvelinIni(const std::string& body) {
    fs.AddFile("C:\\WINDOWS\\OVELIN.INI", "[Ovelin]\r\n" + body);
  }
  Settings& s() { return app.settings; }
};

TEST_F(SettingsTest, FreshStartTakesNetscapesConfigurationAndDefaults) {
  WinIni("C:\\NETSCAPE\\NETSCAPE.INI");
  app.CreateWindows();
  // No Netscape ini file exists here, so the lower-case defaults are used. The rebuild output is
  // placed in the cache folder.
  EXPECT_EQ(s().NetscapeProgram, "c:\\netscape\\netscape.exe");
  EXPECT_EQ(s().CacheDir, "c:\\netscape\\cache");
  EXPECT_EQ(s().RebuildOutput, "c:\\netscape\\cache\\ovelin$$.htm");
  EXPECT_EQ(s().UrlListFile, "C:\\OVELIN\\OVELIN.URL");
  EXPECT_FALSE(s().LinkLocalUrl);
  EXPECT_TRUE(s().ConvertRelativeLinks);
  EXPECT_FALSE(s().FoundListActive);
  EXPECT_EQ(s().LastViewedIndex, -1);
  // With no stored position the toolbar opens at 544,45 and is 86 by 27 pixels.
  EXPECT_EQ(app.Bar1->top(), 45);
  EXPECT_EQ(app.Bar1->left(), 544);
  EXPECT_EQ(app.Bar1->width(), 86);
  EXPECT_EQ(app.Bar1->height(), 27);
  EXPECT_TRUE(ui.dialogs.messages.empty());
}

TEST_F(SettingsTest, ProgramPathComesFromTheIniPath) {
  struct Case {
    const char* netscape_ini;  // nullptr: WIN.INI has no entry
    const char* program;
  };
  // The program path is the ini path with its first ".ini" or ".INI" cut out and ".exe" appended,
  // all in lower case. For example, "d:\apps\net.ini\netscape.ini" loses the ".ini" of "net.ini"
  // and becomes "d:\apps\net\netscape.ini.exe". Mixed case or another extension falls back to the
  // default.
  const Case cases[] = {
      {nullptr, "c:\\netscape\\netscape.exe"},
      {"d:\\apps\\net.ini\\netscape.ini", "d:\\apps\\net\\netscape.ini.exe"},
      {"C:\\NS2\\NETSCAPE.INI", "c:\\ns2\\netscape.exe"},
      {"C:\\NS2\\netscape.Ini", "c:\\netscape\\netscape.exe"},
      {"C:\\NS2\\netscape.cfg", "c:\\netscape\\netscape.exe"},
  };
  for (const auto& c : cases) {
    AppFixture fixture;
    if (c.netscape_ini != nullptr) {
      fixture.fs.AddFile("C:\\WINDOWS\\WIN.INI",
                         std::string("[netscape]\r\nini=") + c.netscape_ini + "\r\n");
    }
    fixture.app.CreateWindows();
    EXPECT_EQ(fixture.app.settings.NetscapeProgram, c.program) << c.netscape_ini;
  }
}

TEST_F(SettingsTest, CacheDirFromNetscapeThenOvelinIniButOutputKeepsNetscapes) {
  WinIni("D:\\NS\\NETSCAPE.INI");
  // Only the [Cache] section counts, and within it the first Cache Dir wins. The [Main] entry and
  // the later C:\SECOND entry are ignored.
  fs.AddFile("D:\\NS\\NETSCAPE.INI",
             "[Main]\r\nCache Dir=X:\\WRONG\r\n[Cache]\r\nCache Size=5000\r\n"
             "Cache Dir=D:\\NSCACHE\r\nCache Dir=C:\\SECOND\r\n");
  app.CreateWindows();
  EXPECT_EQ(s().CacheDir, "D:\\NSCACHE");
  EXPECT_EQ(s().RebuildOutput, "D:\\NSCACHE\\ovelin$$.htm");

  AppFixture second;
  second.fs.AddFile("C:\\WINDOWS\\WIN.INI", "[netscape]\r\nini=D:\\NS\\NETSCAPE.INI\r\n");
  second.fs.AddFile("D:\\NS\\NETSCAPE.INI", "[Cache]\r\nCache Dir=D:\\NSCACHE\r\n");
  // Cache_Dir in OVELIN.INI overrides Netscape's cache folder, but the rebuild output is still
  // built from Netscape's folder. The stored program path keeps its upper case.
  second.fs.AddFile("C:\\WINDOWS\\OVELIN.INI",
                    "[Ovelin]\r\nCache_Dir=E:\\CACHE\r\nNetscape=C:\\NS\\NETSCAPE.EXE\r\n");
  second.app.CreateWindows();
  EXPECT_EQ(second.app.settings.CacheDir, "E:\\CACHE");
  EXPECT_EQ(second.app.settings.RebuildOutput, "D:\\NSCACHE\\ovelin$$.htm");
  EXPECT_EQ(second.app.settings.NetscapeProgram, "C:\\NS\\NETSCAPE.EXE") << "kept as stored";
}

TEST_F(SettingsTest, StoredValuesFollowTheProfileRules) {
  // "0x20" is read as hex, so Top is 32. Left=70000 does not fit a 16-bit coordinate, so the
  // default 544 stays.
  OvelinIni("Top=0x20\r\nLeft=70000\r\nLink_Local_URL=yes\r\nConvert_relative_links=2\r\n"
            "Cache_Dir=\r\n");
  app.CreateWindows();
  EXPECT_EQ(app.Bar1->top(), 32);
  EXPECT_EQ(app.Bar1->left(), 544) << "a number no 16-bit coordinate can hold counts as missing";
  EXPECT_FALSE(s().LinkLocalUrl);
  EXPECT_TRUE(s().ConvertRelativeLinks);
  EXPECT_EQ(s().CacheDir, "") << "a present empty key is taken";
}

TEST_F(SettingsTest, SaveWritesTheSixKeysInOrder) {
  app.CreateWindows();
  s().CacheDir = "D:\\CACHE";
  s().LinkLocalUrl = true;
  // The toolbar is moved to left 10 and top -5; the negative top is written as it is.
  app.Bar1->UserMove(10, -5);
  app.Bar1->SaveIniFile();
  // The keys come out in a fixed order, with the booleans written as 1 or 0.
  EXPECT_EQ(fs.Contents("C:\\WINDOWS\\OVELIN.INI"),
            "[Ovelin]\r\nCache_Dir=D:\\CACHE\r\nNetscape=c:\\netscape\\netscape.exe\r\n"
            "Link_Local_URL=1\r\nConvert_relative_links=1\r\nTop=-5\r\nLeft=10\r\n");
}

TEST_F(SettingsTest, OptionsDialogSavesOnOkOnlyAndAlwaysOpensWithCurrentSettings) {
  app.CreateWindows();
  // on_modal runs while the Options dialog is shown modally and plays the user's actions. Cancel
  // must throw away the typed cache folder and the ticked box.
  ui.loop.on_modal = [&](ui::Form&) {
    app.Options->NSCache.UserSetText("Z:\\TYPED");
    app.Options->LocalURL.Click();
    app.Options->CancelBtn.Click();
  };
  app.Bar1->OptionsClick();
  EXPECT_EQ(s().CacheDir, "c:\\netscape\\cache");
  EXPECT_FALSE(s().LinkLocalUrl);
  // Cancel writes no OVELIN.INI at all.
  EXPECT_FALSE(fs.Contents("C:\\WINDOWS\\OVELIN.INI").has_value());

  ui.loop.on_modal = [&](ui::Form&) {
    // Reopening the dialog fills its controls from the current settings, not from what was typed
    // before Cancel.
    EXPECT_EQ(app.Options->NSCache.text(), "c:\\netscape\\cache") << "the typed text is gone";
    EXPECT_FALSE(app.Options->LocalURL.checked());
    app.Options->NSProgram.UserSetText("C:\\NEW\\NETSCAPE.EXE");
    app.Options->FixLinks.Click();
    app.Options->OKBtn.Click();
  };
  app.Bar1->OptionsClick();
  EXPECT_EQ(s().NetscapeProgram, "C:\\NEW\\NETSCAPE.EXE");
  EXPECT_FALSE(s().ConvertRelativeLinks);
  const auto ini = fs.Contents("C:\\WINDOWS\\OVELIN.INI");
  ASSERT_TRUE(ini.has_value());
  EXPECT_NE(ini->find("Netscape=C:\\NEW\\NETSCAPE.EXE\r\n"), std::string::npos);
  EXPECT_NE(ini->find("Convert_relative_links=0\r\n"), std::string::npos);
}

TEST_F(SettingsTest, ClosingSavesSettingsAndTheUrlListAndEndsTheProgram) {
  app.CreateWindows();
  app.ShowMainWindow();
  app.Gather->GatherL.Add(" http://a/");
  // The URL list is written line by line with CRLF endings, keeping each line's leading blank or
  // \x95 mark.
  app.Gather->GatherL.Add("\x95http://b/");
  app.Bar1->Close();
  EXPECT_TRUE(app.ui.terminated());
  EXPECT_TRUE(fs.Contents("C:\\WINDOWS\\OVELIN.INI").has_value());
  EXPECT_EQ(fs.Contents("C:\\OVELIN\\OVELIN.URL"), " http://a/\r\n\x95http://b/\r\n");
}

// A full Windows directory must not cost the URL list, which lies
// elsewhere: each save is tried, what failed is shown once, and the user
// retries it or quits without it.
TEST_F(SettingsTest, AFailedSettingsSaveAtExitStillSavesTheListAndMayQuitAnyway) {
  app.CreateWindows();
  app.ShowMainWindow();
  app.Gather->GatherL.Add(" http://a/");
  // Creating OVELIN.INI is made to fail, and the one box is answered Ignore, which quits without
  // the settings.
  fs.fail_create.insert(testing::MemoryDosFileSystem::Key(kIni));
  ui.dialogs.message_answers = {ui::kMrIgnore};
  app.Bar1->Close();
  ASSERT_EQ(ui.dialogs.messages.size(), 1u);
  // The box lists each failed save, then an empty line (\r\r), then the question.
  EXPECT_EQ(ui.dialogs.messages[0].text,
            "Unable to write to OVELIN.INI\r\rRetry, or quit anyway without saving?");
  EXPECT_EQ(ui.dialogs.messages[0].buttons, ui::MessageButtons::kRetryQuit);
  EXPECT_EQ(fs.Contents(kList), " http://a/\r\n");
  EXPECT_FALSE(fs.Contents(kIni).has_value());
  EXPECT_TRUE(app.ui.terminated());
  EXPECT_FALSE(app.Bar1->visible());
}

TEST_F(SettingsTest, RetryAtExitTriesAgainOnlyWhatFailed) {
  using testing::MemoryDosFileSystem;
  app.CreateWindows();
  app.ShowMainWindow();
  app.Gather->GatherL.Add(" http://a/");
  fs.fail_create = {MemoryDosFileSystem::Key(kIni), MemoryDosFileSystem::Key(kList)};
  // Each box is answered Retry. While the second asks, the user makes room
  // for the list; while the third asks, for the settings.
  ui.dialogs.on_message = [&](const testing::ShownMessage&) {
    EXPECT_TRUE(app.Bar1->visible()) << "the program stays while the box asks";
    EXPECT_FALSE(app.ui.terminated());
    // Trace: the first box names both failures. During the second box the list becomes writable,
    // so the next Retry saves only the list. During the third box, which names only OVELIN.INI,
    // everything becomes writable. The last Retry then saves the settings and ends the program.
    if (ui.dialogs.messages.size() == 2) fs.fail_create.erase(MemoryDosFileSystem::Key(kList));
    if (ui.dialogs.messages.size() == 3) {
      fs.fail_create.clear();
      app.Gather->GatherL.Add(" http://later/");  // a saved list is not written again
    }
  };
  app.Bar1->Close();
  const std::string both =
      "Unable to write to OVELIN.INI\rCannot create file C:\\OVELIN\\OVELIN.URL\r\r"
      "Retry, or quit anyway without saving?";
  EXPECT_EQ(
      ui.dialogs.MessageTexts(),
      (std::vector<std::string>{
          both, both, "Unable to write to OVELIN.INI\r\rRetry, or quit anyway without saving?"}));
  // The line added during the third box is absent, which shows the list was not written a second
  // time.
  EXPECT_EQ(fs.Contents(kList), " http://a/\r\n");
  EXPECT_TRUE(fs.Contents(kIni).has_value());
  EXPECT_TRUE(app.ui.terminated());
}

TEST_F(SettingsTest, WindowsAreCreatedHiddenWithTheToolbarAsMainWindow) {
  app.CreateWindows();
  EXPECT_EQ(app.ui.title(), "Ovelin");
  EXPECT_EQ(app.ui.main_form(), app.Bar1.get());
  // All eight forms exist after CreateWindows and stay hidden until ShowMainWindow shows the
  // toolbar.
  const ui::Form* windows[] = {app.Bar1.get(),     app.Options.get(), app.Srch.get(),
                               app.Progress.get(), app.Found.get(),   app.Gather.get(),
                               app.AboutBox.get(), app.ClipURL.get()};
  for (const ui::Form* window : windows) {
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->visible()) << window->name();
  }
  app.ShowMainWindow();
  EXPECT_TRUE(app.Bar1->visible());
}

}  // namespace
}  // namespace ovelin
