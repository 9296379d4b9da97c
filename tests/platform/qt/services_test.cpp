/*
 * Tests the Qt clipboard, dialogs, message loop and sounds wrappers against the application's own
 * clipboard, cursor and modal widgets. Modal dialogs are driven by WhenShown. It must be called
 * before the method that opens the dialog, and it acts on the dialog from inside that dialog's
 * event loop, so the method under test gets its answer and returns. The file dialog tests use a
 * fixture that lays drive C: over a temporary folder, so DOS paths go in and DOS paths come out.
 * The sounds tests inject a scripted theme player and a beep recorder to check the order of
 * fallbacks.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "platform/qt/qt_services.h"
#include "platform/qt/qt_text.h"

namespace ovelin::qt {
namespace {

// Each case pairs a bar-separated filter with its expected Qt filters: "*.*" becomes "*", ";"
// between patterns becomes a space, and the trailing space of "URL List " is dropped. An empty
// description takes the pattern as its name, and a description with nothing after the bar yields
// no filter.
TEST(QtNameFilters, FollowTheOldFilterText) {
  const struct {
    const char* filter;
    QStringList expected;
  } cases[] = {
      {"HTML Files|*.htm|All Files|*.*", {"HTML Files (*.htm)", "All Files (*)"}},
      {"URL List |*.url|All Files|*.*", {"URL List (*.url)", "All Files (*)"}},
      {"HTML Files|*.htm", {"HTML Files (*.htm)"}},
      {"Pages|*.htm;*.html", {"Pages (*.htm *.html)"}},
      {"|*.url", {"*.url (*.url)"}},
      {"", {}},
      {"Nothing after the bar|", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToQtNameFilters(c.filter), c.expected) << c.filter;
  }
}

TEST(QtClipboard, HoldsTextOnly) {
  Clipboard clipboard;
  // The single byte 0xE9 and the UTF-8 pair C3 A9 are the same accented letter, so the wrapper
  // converts between its one-byte text and Qt's strings in both directions.
  clipboard.SetText("http://host/caf\xe9");
  EXPECT_TRUE(clipboard.HasText());
  EXPECT_EQ(clipboard.Text(), "http://host/caf\xe9");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("http://host/caf\xc3\xa9"));

  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(Qt::red);
  // Putting an image straight on the system clipboard replaces the text, so HasText turns false
  // and Text gives an empty string.
  QGuiApplication::clipboard()->setImage(picture);
  EXPECT_FALSE(clipboard.HasText()) << "a picture is no text";
  EXPECT_EQ(clipboard.Text(), "");

  clipboard.SetText("x");
  clipboard.Clear();
  EXPECT_FALSE(clipboard.HasText());
  // After Clear the test accepts either no mime data at all or mime data with no formats.
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  EXPECT_TRUE(data == nullptr || data->formats().isEmpty());
}

// Runs act on the modal dialog as soon as it shows.
template <typename Dialog>
void WhenShown(std::function<void(Dialog&)> act) {
  // A zero-delay timer fires only once an event loop runs. The modal dialog's own loop is the
  // first to run, so act sees the dialog while it is up.
  QTimer::singleShot(0, [act] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    // A missing or differently typed modal widget makes qobject_cast give null, which is recorded
    // as a failure.
    if (dialog == nullptr) {
      ADD_FAILURE() << "no dialog shown";
      return;
    }
    act(*dialog);
  });
}

TEST(QtDialogs, MessageBoxShowsPlainTextAndAnswersWithTheButtonPressed) {
  Dialogs dialogs;
  QString text;
  QString title;
  Qt::TextFormat format = Qt::AutoText;
  WhenShown<QMessageBox>([&](QMessageBox& box) {
    text = box.text();
    title = box.windowTitle();
    format = box.textFormat();
    box.button(QMessageBox::No)->click();
  });
  // The "\r" must come out as "\n", and the <b> tags must stay literal because the box uses plain
  // text.
  EXPECT_EQ(dialogs.MessageBox("You cannot save a file over itself!\rPlease <b>choose</b>.",
                               "Ovelin", ui::MessageButtons::kYesNo, ui::MessageIcon::kQuestion),
            ui::kMrNo);
  EXPECT_EQ(text, "You cannot save a file over itself!\nPlease <b>choose</b>.");
  EXPECT_EQ(title, "Ovelin");
  EXPECT_EQ(format, Qt::PlainText);

  // Each button set maps the clicked standard button to the matching ui result.
  WhenShown<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::Cancel)->click(); });
  EXPECT_EQ(
      dialogs.MessageBox("Sure?", "Ovelin", ui::MessageButtons::kOkCancel, ui::MessageIcon::kNone),
      ui::kMrCancel);
  WhenShown<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::Ok)->click(); });
  EXPECT_EQ(dialogs.MessageBox("Done", "Ovelin", ui::MessageButtons::kOk, ui::MessageIcon::kNone),
            ui::kMrOk);
}

// The box of a save that failed at Exit: Retry, the default, or Quit anyway;
// closing the box gives nothing up.
TEST(QtDialogs, RetryBoxOffersRetryOrQuitAnyway) {
  Dialogs dialogs;
  const auto ask = [&dialogs] {
    return dialogs.MessageBox("Unable to write to OVELIN.INI", "Ovelin",
                              ui::MessageButtons::kRetryQuit, ui::MessageIcon::kError);
  };
  QStringList captions;
  WhenShown<QMessageBox>([&](QMessageBox& box) {
    // "Quit anyway" is the box's Ignore button with a new caption. The '&' mnemonics are stripped
    // and the captions are sorted later, so button order does not matter.
    for (QAbstractButton* button : box.buttons()) captions << button->text().remove('&');
    EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::Retry));
    box.button(QMessageBox::Ignore)->click();
  });
  EXPECT_EQ(ask(), ui::kMrIgnore);
  captions.sort();
  EXPECT_EQ(captions, (QStringList{"Quit anyway", "Retry"}));
  WhenShown<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::Retry)->click(); });
  EXPECT_EQ(ask(), ui::kMrRetry);
  // Rejecting the box, as closing it does, answers Retry rather than quitting.
  WhenShown<QMessageBox>([](QMessageBox& box) { box.reject(); });
  EXPECT_EQ(ask(), ui::kMrRetry);
}

// A drive C: laid over a temporary folder, as the host file system does.
class FileDialogTest : public ::testing::Test {
 protected:
  FileDialogTest() {
    // Only lowercase "c:\\" paths map; for example "c:\\cache\\page.htm" becomes root +
    // "/cache/page.htm", and any other drive gives nullopt.
    paths.to_host = [this](std::string_view dos) -> std::optional<std::string> {
      if (dos.substr(0, 3) != "c:\\") return std::nullopt;
      std::string host = root.path().toStdString() + "/";
      for (char c : dos.substr(3)) host += c == '\\' ? '/' : c;
      return host;
    };
    paths.to_dos = [this](std::string_view host) {
      std::string dos = "c:";
      // Cuts the root path's length off the front and flips slashes, so root + "/cache/page.htm"
      // becomes "c:\\cache\\page.htm".
      for (char c : host.substr(root.path().toStdString().size())) dos += c == '/' ? '\\' : c;
      return dos;
    };
    // Creates an empty cache/page.htm so an Open with file_must_exist can accept it; the QFile
    // closes when it goes out of scope.
    QDir(root.path()).mkpath("cache");
    QFile page(root.path() + "/cache/page.htm");
    page.open(QIODevice::WriteOnly);
  }

  // QTemporaryDir removes the folder and its contents when the fixture is destroyed.
  QTemporaryDir root;
  PathConverters paths;
};

TEST_F(FileDialogTest, OpenStartsInTheHostFolderAndAnswersADosPath) {
  Dialogs dialogs(paths);
  ui::FileDialogOptions options;
  options.title = "Open File to rebuild";
  options.filter = "HTML Files|*.htm|All Files|*.*";
  options.initial_dir = "c:\\cache";
  options.file_must_exist = true;
  QString title;
  QString directory;
  QStringList filters;
  WhenShown<QFileDialog>([&](QFileDialog& dialog) {
    title = dialog.windowTitle();
    directory = dialog.directory().absolutePath();
    filters = dialog.nameFilters();
    dialog.selectFile(root.path() + "/cache/page.htm");
    static_cast<QDialog&>(dialog).accept();  // as the Open button does
  });
  ShortString path;
  ASSERT_TRUE(dialogs.OpenFile(options, &path));
  EXPECT_EQ(path, "c:\\cache\\page.htm");
  EXPECT_EQ(title, "Open File to rebuild");
  EXPECT_EQ(directory, QDir(root.path() + "/cache").absolutePath());
  EXPECT_EQ(filters, (QStringList{"HTML Files (*.htm)", "All Files (*)"}));

  // A rejected dialog makes OpenFile return false and leaves the earlier path untouched.
  WhenShown<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
  EXPECT_FALSE(dialogs.OpenFile(options, &path));
  EXPECT_EQ(path, "c:\\cache\\page.htm") << "a cancel leaves the answer alone";
}

TEST_F(FileDialogTest, SaveAddsTheDefaultExtensionToABareName) {
  Dialogs dialogs(paths);
  ui::FileDialogOptions options;
  options.filter = "URL List|*.url|All Files|*.*";
  options.initial_dir = "c:\\cache";
  options.default_ext = "url";
  WhenShown<QFileDialog>([&](QFileDialog& dialog) {
    // A bare name with no extension gets default_ext appended, giving mylist.url.
    dialog.selectFile(root.path() + "/cache/mylist");
    static_cast<QDialog&>(dialog).accept();  // as the Open button does
  });
  ShortString path;
  ASSERT_TRUE(dialogs.SaveFile(options, &path));
  EXPECT_EQ(path, "c:\\cache\\mylist.url");
}

TEST_F(FileDialogTest, SelectDirectoryAnswersADosPath) {
  Dialogs dialogs(paths);
  QString start;
  WhenShown<QFileDialog>([&](QFileDialog& dialog) {
    start = dialog.directory().absolutePath();
    dialog.selectFile(root.path() + "/cache");
    static_cast<QDialog&>(dialog).accept();  // as the Open button does
  });
  ShortString directory;
  // The DOS start folder must open at its host folder, and the chosen host folder must convert
  // back to the same DOS path.
  ASSERT_TRUE(dialogs.SelectDirectory("c:\\cache", &directory));
  EXPECT_EQ(directory, "c:\\cache");
  EXPECT_EQ(start, QDir(root.path() + "/cache").absolutePath());
}

TEST(QtMessageLoop, ProcessMessagesRunsWhatIsPending) {
  // With an interval of 0, every ProcessMessages call runs what is pending.
  MessageLoop loop(0);
  int ran = 0;
  QTimer::singleShot(0, [&] { ++ran; });
  loop.ProcessMessages();
  EXPECT_EQ(ran, 1);

  // With a pass interval, calls in quick succession return at once.
  MessageLoop throttled(60000);
  // This first call processes events and starts the interval, so the next call within it returns
  // without running the queued lambda.
  throttled.ProcessMessages();
  QMetaObject::invokeMethod(
      qApp, [&] { ++ran; }, Qt::QueuedConnection);
  throttled.ProcessMessages();
  EXPECT_EQ(ran, 1);
  // All loops share the one application event queue, so the unthrottled loop runs the call the
  // throttled one skipped.
  loop.ProcessMessages();
  EXPECT_EQ(ran, 2);
}

TEST(QtMessageLoop, HourglassIsOneOverrideCursor) {
  MessageLoop loop(0);
  loop.SetCursor(ui::Cursor::kHourglass);
  // A second hourglass must not stack a second override cursor, or one kNormal would leave an
  // hourglass showing.
  loop.SetCursor(ui::Cursor::kHourglass);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  loop.SetCursor(ui::Cursor::kNormal);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "one normal undoes any hourglass";
  // A kNormal with no override set does nothing.
  loop.SetCursor(ui::Cursor::kNormal);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(QtSounds, PlayTheThemesSoundsAndBeepWhereTheyCannot) {
  struct Case {
    const char* sound;
    // The theme's answer for each name asked, in order.
    std::vector<EventSoundResult> answers;
    std::vector<std::string> asked;
    bool beeped;
  };
  using R = EventSoundResult;
  // Beep asks "bell-window-system" then "bell"; Question asks "dialog-question" then
  // "window-question". kNotInTheme moves on to the next name, while kFailed stops and beeps at
  // once, and a beep also follows when every name is missing.
  const Case cases[] = {
      {"accept", {R::kPlayed}, {"bell-window-system"}, false},
      {"accept", {R::kNotInTheme, R::kPlayed}, {"bell-window-system", "bell"}, false},
      {"accept", {R::kNotInTheme, R::kNotInTheme}, {"bell-window-system", "bell"}, true},
      {"accept", {R::kFailed}, {"bell-window-system"}, true},
      {"refuse", {R::kPlayed}, {"dialog-question"}, false},
      {"refuse", {R::kNotInTheme, R::kPlayed}, {"dialog-question", "window-question"}, false},
      {"refuse", {R::kNotInTheme, R::kFailed}, {"dialog-question", "window-question"}, true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> asked;
    bool beeped = false;
    std::size_t next = 0;
    Sounds sounds(
        [&](const char* event_id) {
          asked.emplace_back(event_id);
          // Once the scripted answers run out the fake says kFailed; next counts the answers used
          // and is printed on failure.
          return next < c.answers.size() ? c.answers[next++] : EventSoundResult::kFailed;
        },
        [&] { beeped = true; });
    if (std::string(c.sound) == "accept") {
      sounds.Beep();
    } else {
      sounds.Question();
    }
    EXPECT_EQ(asked, c.asked) << c.sound << " " << next;
    EXPECT_EQ(beeped, c.beeped) << c.sound << " " << next;
  }
}

TEST(QtSounds, TheSoundThemeWorksOrFailsQuietly) {
  // Whatever this machine has (a sound service or none), asking for the
  // sounds neither hangs nor crashes, and a name no theme has is told apart.
  const EventSoundPlayer play = CanberraPlayer();
  // A name no theme has may come back as kNotInTheme or kFailed depending on the machine, but
  // never kPlayed.
  const EventSoundResult missing = play("ovelin-no-such-sound");
  EXPECT_NE(missing, EventSoundResult::kPlayed);
  // A default Sounds is only checked to return from both calls.
  Sounds sounds;
  sounds.Beep();
  sounds.Question();
}

}  // namespace
}  // namespace ovelin::qt
