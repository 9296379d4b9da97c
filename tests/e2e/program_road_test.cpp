// The whole program as a user meets it: every window rendered by Qt, the
// host file system on a sample root written by the sample-root generator, the
// browser link on the session bus to the browser stand-in (started through
// the root's launcher, as Netscape would be, and recording what it is asked),
// and mouse and keys on the rendered widgets. The test walks the two roads
// the program is made for, from a search to a rebuilt page shown in the
// browser, and from the clipboard robot to the URL list stepped through in
// the browser, and ends with Exit.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDBusConnection>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ovelin_app.h"
#include "app/toolbar.h"
#include "cache/cache_listing.h"
#include "cache/found_window.h"
#include "cache/sample_cache.h"
#include "cache/search_dialog.h"
#include "e2e/e2e_support.h"
#include "launcher.h"
#include "platform/clock.h"
#include "platform/dbus/dbus_dde_client.h"
#include "platform/host_dosfs.h"
#include "platform/qt/app_pictures.h"
#include "platform/qt/list_view.h"
#include "platform/qt/qt_services.h"
#include "platform/qt/renderer.h"
#include "rebuild/image_links_window.h"
#include "standin.h"
#include "urls/clip_url_dialog.h"
#include "urls/url_list_window.h"

namespace ovelin::e2e {
namespace {

using Lines = std::vector<std::string>;

// What the stand-in records for one ShowURL: Netscape is brought forward,
// then asked to open the URL with its argument list.
Lines ShownInBrowser(const std::string& url) {
  return {"WWW_Activate\t0xFFFFFFFF", "WWW_OpenURL\t" + url + ",,-1,1,,,"};
}

// The lines of an INI file's section, without their line ends.
Lines SectionLines(const std::string& ini, const std::string& section) {
  Lines lines;
  bool inside = false;
  std::size_t start = 0;
  while (start < ini.size()) {
    std::size_t end = ini.find('\n', start);
    if (end == std::string::npos) end = ini.size();
    std::string line = ini.substr(start, end - start);
    if (line.ends_with('\r')) line.pop_back();
    start = end + 1;
    if (line.starts_with('[')) {
      inside = line == section;
    } else if (inside && !line.empty()) {
      lines.push_back(line);
    }
  }
  return lines;
}

Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class ProgramRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "no session bus";
    ASSERT_FALSE(ServiceRuns("Netscape")) << "another Netscape answers on this bus";
    ASSERT_TRUE(dir_.isValid());
    root_ = QFileInfo(dir_.path()).canonicalFilePath() + "/root";
    record_ = QFileInfo(dir_.path()).canonicalFilePath() + "/browser.txt";
    ASSERT_EQ(MakeSampleRoot(root_, {"--no-launcher"}), "");
    // The root's Netscape is the stand-in, writing down what it is asked
    // instead of opening a browser.
    std::string why;
    ASSERT_EQ(standin::InstallBrowserLauncher(
                  root_.toStdString() + "/" + standin::kLauncherPath, kStandin,
                  {"--record", record_.toStdString(), "--root", root_.toStdString()}, &why),
              standin::LauncherResult::kWritten)
        << why;

    fs_ = std::make_unique<HostDosFileSystem>(root_.toStdString());
    ASSERT_TRUE(fs_->CreateRootSkeleton().ok());
    qt::PathConverters paths;
    paths.to_host = [this](std::string_view dos_path) { return fs_->HostPath(dos_path); };
    paths.to_dos = [this](std::string_view host_path) {
      const auto dos = fs_->DosPathFor(host_path);
      return dos ? dos->str() : std::string(host_path);
    };
    dialogs_ = std::make_unique<qt::Dialogs>(paths);
    dde_ = std::make_unique<dbus::DbusDdeClient>(*fs_, QDBusConnection::sessionBus(),
                                                 dbus::DbusDdeClient::Options{.root = fs_->root()});
    app_ = std::make_unique<OvelinApp>(Platform{*fs_, *dde_, clock_,
                                                ui::Services{*dialogs_, clipboard_, sounds_, loop_},
                                                fs_->WindowsDirectory(), "C:\\OVELIN\\OVELIN.EXE"});
    app_->CreateWindows();
    fs_->SetCacheFolder([this] { return app_->settings.CacheDir.str(); });
    qt::RegisterAppPictures();
    renderer_ = std::make_unique<qt::Renderer>();
    for (ui::Form* window : app_->Windows()) renderer_->Render(*window);
    loop_.SetRenderer(renderer_.get());
    QGuiApplication::clipboard()->clear();
    app_->ShowMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window(*app_->Bar1)));
  }

  void TearDown() override {
    if (app_) app_->Gather->TimerG.SetEnabled(false);
    loop_.SetRenderer(nullptr);
    renderer_.reset();
    if (fs_) fs_->SetCacheFolder(nullptr);
    app_.reset();
    EndStandin(root_.toStdString());
  }

  QWidget* Window(const ui::Form& form) const { return renderer_->Window(form); }
  QWidget* Widget(const ui::Control& control) const {
    QWidget* widget = renderer_->Widget(control);
    EXPECT_NE(widget, nullptr) << control.name();
    return widget;
  }
  QString HostPath(const std::string& dos_path) const {
    const std::optional<std::string> host = fs_->HostPath(dos_path);
    return host ? QString::fromStdString(*host) : QString();
  }
  Lines BrowserRecord() const { return ReadLines(record_); }

  void LeftClick(const ui::Control& control) { QTest::mouseClick(Widget(control), Qt::LeftButton); }

  // Right-clicks the toolbar's picture and picks item from its menu.
  void ToolbarMenu(const ui::MenuItem& item) {
    QTest::mouseClick(Widget(app_->Bar1->Image1), Qt::RightButton);
    QMenu* menu = renderer_->Menu(app_->Bar1->PopupMenu1);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(WaitFor([menu] { return menu->isVisible(); }));
    QAction* action = renderer_->Action(item);
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled()) << action->text().toStdString();
    const QPoint place = menu->actionGeometry(action).center();
    QTest::mouseMove(menu, place);
    QTest::mouseClick(menu, Qt::LeftButton, {}, place);
    ASSERT_TRUE(WaitFor([menu] { return !menu->isVisible(); }));
  }

  // Opens the combo box's list with its key and clicks the item.
  void PickFromCombo(const ui::ComboBox& combo, const QString& item) {
    auto* box = qobject_cast<QComboBox*>(Widget(combo));
    ASSERT_NE(box, nullptr);
    const int index = box->findText(item);
    ASSERT_GE(index, 0) << item.toStdString();
    QTest::keyClick(box, Qt::Key_F4);
    QAbstractItemView* list = box->view();
    ASSERT_TRUE(WaitFor([list] { return list->isVisible(); }));
    const QModelIndex entry = list->model()->index(index, 0);
    list->scrollTo(entry);
    const QPoint place = list->visualRect(entry).center();
    QTest::mouseMove(list->viewport(), place);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place);
    ASSERT_TRUE(WaitFor([list] { return !list->isVisible(); }));
  }

  // The found list's row that shows the cache file name.
  int FoundRow(const std::string& name) const {
    for (int i = 0; i < app_->Found->FoundL.Count(); ++i) {
      if (FoundLineFileName(app_->Found->FoundL.Item(i).view()) == name) return i;
    }
    return -1;
  }

  // Puts text on the desktop's clipboard and waits until the clipboard robot
  // has taken it (it empties the clipboard).
  void CopyForTheRobot(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    ASSERT_TRUE(WaitFor([] {
      const QMimeData* data = QGuiApplication::clipboard()->mimeData();
      return data == nullptr || !data->hasText();
    })) << "the robot did not take "
        << text.toStdString();
  }

  QTemporaryDir dir_;
  QString root_;
  QString record_;
  std::unique_ptr<HostDosFileSystem> fs_;
  std::unique_ptr<qt::Dialogs> dialogs_;
  qt::Clipboard clipboard_;
  std::vector<std::string> sounds_played_;
  qt::Sounds sounds_{[this](const char* event_id) {
                       sounds_played_.emplace_back(event_id);
                       return qt::EventSoundResult::kPlayed;
                     },
                     [this] { sounds_played_.emplace_back("beep"); }};
  qt::MessageLoop loop_;
  std::unique_ptr<dbus::DbusDdeClient> dde_;
  SystemClock clock_;
  std::unique_ptr<OvelinApp> app_;
  std::unique_ptr<qt::Renderer> renderer_;
  MessageBoxWatcher messages_;
};

TEST_F(ProgramRoadTest, FromASearchToRebuiltPagesAndFromTheClipboardToTheUrlList) {
  const SampleCache sample;  // what the generator wrote, with its defaults
  std::map<std::string, const SampleDocument*> by_url;
  for (const SampleDocument& document : sample.documents()) by_url[document.url] = &document;
  const SampleDocument& home = *by_url.at("http://www.harbourview.com/index.html");
  const SampleDocument& logo = *by_url.at("http://www.harbourview.com/images/logo.gif");
  const SampleDocument& paper = *by_url.at("http://www.harbourview.com/images/paper.gif");
  // The listing's lines: every document but the images, the newest last.
  std::vector<const SampleDocument*> listed;
  for (const SampleDocument& document : sample.documents()) {
    if (!HasUnlistedExtension(document.name)) listed.push_back(&document);
  }
  std::sort(listed.begin(), listed.end(), [](const SampleDocument* a, const SampleDocument* b) {
    return std::pair(ListingDate(a->time).str(), a->name) <
           std::pair(ListingDate(b->time).str(), b->name);
  });
  ASSERT_GE(listed.size(), 3u);

  // 1. No listing yet: a click on the toolbar's picture opens the search.
  LeftClick(app_->Bar1->Image1);
  QWidget* search = Window(*app_->Srch);
  ASSERT_TRUE(WaitFor([search] { return search->isVisible(); }));
  EXPECT_EQ(search->windowTitle(), "Find documents with...");

  // 2. A generated cache was fetched long before this morning: "creation".
  PickFromCombo(app_->Srch->FDateC1, "creation");
  EXPECT_EQ(qobject_cast<QComboBox*>(Widget(app_->Srch->FDateC1))->currentText(),
            "0000.00.00 00:00");
  EXPECT_EQ(qobject_cast<QAbstractButton*>(Widget(app_->Srch->OKBtn))->text(),
            "List All Documents");
  LeftClick(app_->Srch->OKBtn);

  // 3. The found window lists the documents oldest first; the newest line is
  // selected and shows its URL from fat.db.
  QWidget* found = Window(*app_->Found);
  ASSERT_TRUE(WaitFor([found] { return found->isVisible(); }));
  EXPECT_FALSE(search->isVisible());
  auto* list = qobject_cast<QAbstractItemView*>(Widget(app_->Found->FoundL));
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(WaitFor([&] { return list->model()->rowCount() == int(listed.size()); }))
      << list->model()->rowCount();
  for (int row = 0; row < int(listed.size()); ++row) {
    EXPECT_EQ(FoundLineFileName(list->model()->index(row, 0).data().toString().toStdString()),
              listed[row]->name)
        << row;
  }
  EXPECT_EQ(list->currentIndex().row(), int(listed.size()) - 1);
  EXPECT_EQ(qobject_cast<QLineEdit*>(Widget(app_->Found->WWWURL))->text().toStdString(),
            listed.back()->url);
  EXPECT_EQ(found->windowTitle(), "c:\\netscape\\cache");
  EXPECT_TRUE(BrowserRecord().empty());

  // 4-6. A double-click on the home page's line rebuilds it beside the cache
  // and has Netscape show it: the stand-in is started through the root's
  // launcher and asked for the output's file URL.
  const int home_row = FoundRow(home.name);
  ASSERT_GE(home_row, 0);
  const QModelIndex home_index = list->model()->index(home_row, 0);
  list->scrollTo(home_index);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(home_index).center());
  const std::string output_url = "file:///c|/netscape/cache/OVELIN$$.htm";
  ASSERT_TRUE(WaitFor([&] { return BrowserRecord().size() >= 2; }))
      << "Netscape was not asked to show the rebuilt page";
  EXPECT_EQ(BrowserRecord(), ShownInBrowser(output_url));
  EXPECT_TRUE(WaitFor([found] { return !found->isVisible(); }));
  EXPECT_EQ(app_->Found->FoundL.Item(home_row).view()[kFoundMarkColumn - 1], kVisitedMark);
  EXPECT_EQ(app_->settings.LastViewedIndex, home_row);

  // The file the browser gets is the rebuilt page, its images pointing at
  // the cached image files and its relative links made absolute.
  const QString output = HostPath("C:\\NETSCAPE\\CACHE\\OVELIN$$.htm");
  ASSERT_FALSE(output.isEmpty()) << "no OVELIN$$.htm beside the cache";
  const std::optional<std::string> opened =
      standin::HostUrl(standin::UrlFromItem(output_url),
                       [this](std::string_view dos_path) { return fs_->HostPath(dos_path); });
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(*opened, QUrl::fromLocalFile(output).toEncoded().toStdString());
  const std::string page = ReadHostFile(output);
  EXPECT_NE(page.find("<TITLE>Harbour View Hotel</TITLE>"), std::string::npos) << page;
  EXPECT_NE(page.find("SRC=\"" + logo.name + "\""), std::string::npos) << page;
  EXPECT_NE(page.find("BACKGROUND=\"" + paper.name + "\""), std::string::npos) << page;
  EXPECT_EQ(page.find("images/logo.gif"), std::string::npos) << page;
  EXPECT_NE(page.find("HREF=\"http://www.harbourview.com/rooms.html\""), std::string::npos) << page;
  // The image links window keeps the run's images, each found in the cache.
  bool logo_listed = false;
  for (int i = 0; i < app_->Progress->List.Count(); ++i) {
    const std::string line = app_->Progress->List.Item(i).str();
    if (line.find(logo.name + " exists") != std::string::npos) logo_listed = true;
  }
  EXPECT_TRUE(logo_listed);
  EXPECT_TRUE(renderer_->Action(app_->Bar1->Save)->isEnabled());

  // The toolbar's next button opens the line after the one viewed, the
  // previous button the one before the selection (the same, right after).
  const SampleDocument& next = *listed[home_row + 1];
  const bool next_is_text = next.name.ends_with(".TXT");
  const std::string next_url = next_is_text ? "file:///c|/netscape/cache/OVELIN$$.txt" : output_url;
  LeftClick(app_->Bar1->RightBtn);
  ASSERT_TRUE(WaitFor([&] { return BrowserRecord().size() >= 4; }));
  EXPECT_EQ(app_->settings.LastViewedIndex, home_row + 1);
  EXPECT_EQ(app_->Found->FoundL.Item(home_row + 1).view()[kFoundMarkColumn - 1], kVisitedMark);
  const std::string next_page = ReadHostFile(HostPath(
      next_is_text ? "C:\\NETSCAPE\\CACHE\\OVELIN$$.txt" : "C:\\NETSCAPE\\CACHE\\OVELIN$$.htm"));
  const std::string next_title =
      app_->Found->FoundL.Item(home_row + 1).Copy(kFoundMarkColumn + 1, 255).str();
  if (next_title != "?") {
    EXPECT_NE(next_page.find(next_title), std::string::npos) << next_page;
  }
  EXPECT_FALSE(next_page.empty());
  LeftClick(app_->Bar1->LeftBtn);
  ASSERT_TRUE(WaitFor([&] { return BrowserRecord().size() >= 6; }));
  EXPECT_EQ(app_->settings.LastViewedIndex, home_row + 1);
  EXPECT_EQ(BrowserRecord(),
            ShownInBrowser(output_url) + ShownInBrowser(next_url) + ShownInBrowser(next_url));

  // The second road. A URL on the clipboard makes "Clipboard URL" offer
  // itself; its dialog holds the "Automatically" box for the robot.
  const QString urls[] = {"http://www.harbourview.com/rooms.html",
                          "http://www.ferrylines.com/timetable.htm",
                          "ftp://ftp.harbourview.com/pub/brochure.txt"};
  QGuiApplication::clipboard()->setText(urls[0]);
  ToolbarMenu(app_->Bar1->ClipMenu);
  QWidget* clip_dialog = Window(*app_->ClipURL);
  ASSERT_TRUE(WaitFor([clip_dialog] { return clip_dialog->isVisible(); }));
  EXPECT_EQ(qobject_cast<QLineEdit*>(Widget(app_->ClipURL->ClipEdit))->text(), urls[0]);
  LeftClick(app_->ClipURL->AutoClip);
  EXPECT_TRUE(qobject_cast<QCheckBox*>(Widget(app_->ClipURL->AutoClip))->isChecked());
  LeftClick(app_->ClipURL->CancelURL);
  ASSERT_TRUE(WaitFor([clip_dialog] { return !clip_dialog->isVisible(); }));

  // The robot takes what is on the clipboard (the URL still there first),
  // adding each new URL to the URL list with the accept sound.
  ToolbarMenu(app_->Bar1->StartCap);
  EXPECT_EQ(renderer_->Action(app_->Bar1->StartCap)->text(), "Stop clipboard robot");
  ASSERT_TRUE(WaitFor([this] { return app_->Gather->GatherL.Count() == 1; }));
  CopyForTheRobot(urls[1]);
  CopyForTheRobot(urls[2]);
  ASSERT_TRUE(WaitFor([this] { return app_->Gather->GatherL.Count() == 3; }));
  EXPECT_EQ(sounds_played_, Lines(3, "bell-window-system"));
  ToolbarMenu(app_->Bar1->StartCap);
  EXPECT_FALSE(app_->Gather->TimerG.enabled());

  // The URL row replaces the cache row; its buttons show the list's URLs
  // one by one, marking each.
  ToolbarMenu(app_->Bar1->SwitchButtons);
  QWidget* next_url_button = Widget(app_->Bar1->NURLBtn);
  ASSERT_TRUE(WaitFor([next_url_button] { return next_url_button->y() == 0; }));
  LeftClick(app_->Bar1->NURLBtn);
  LeftClick(app_->Bar1->NURLBtn);
  LeftClick(app_->Bar1->PURLBtn);
  ASSERT_TRUE(WaitFor([&] { return BrowserRecord().size() >= 12; }));
  EXPECT_EQ(BrowserRecord(), ShownInBrowser(output_url) + ShownInBrowser(next_url) +
                                 ShownInBrowser(next_url) + ShownInBrowser(urls[0].toStdString()) +
                                 ShownInBrowser(urls[1].toStdString()) +
                                 ShownInBrowser(urls[1].toStdString()));
  EXPECT_EQ(app_->Gather->Items(),
            (Lines{"\x95" + urls[0].toStdString(), "\x95" + urls[1].toStdString(),
                   " " + urls[2].toStdString()}));

  // Exit saves the settings and the URL list and ends the program.
  ToolbarMenu(app_->Bar1->Quit);
  ASSERT_TRUE(WaitFor([this] { return app_->ui.terminated(); }));
  EXPECT_FALSE(Window(*app_->Bar1)->isVisible());
  EXPECT_EQ(SectionLines(ReadHostFile(root_ + "/windows/OVELIN.INI"), "[Ovelin]"),
            (Lines{"Cache_Dir=C:\\NETSCAPE\\CACHE", "Netscape=c:\\netscape\\netscape.exe",
                   "Link_Local_URL=0", "Convert_relative_links=1",
                   "Top=" + std::to_string(app_->Bar1->top()),
                   "Left=" + std::to_string(app_->Bar1->left())}));
  EXPECT_EQ(ReadHostFile(HostPath("C:\\OVELIN\\OVELIN.URL")),
            "\x95" + urls[0].toStdString() + "\r\n\x95" + urls[1].toStdString() + "\r\n " +
                urls[2].toStdString() + "\r\n");
  EXPECT_TRUE(messages_.seen().empty()) << messages_.Texts().front();
}

}  // namespace
}  // namespace ovelin::e2e
