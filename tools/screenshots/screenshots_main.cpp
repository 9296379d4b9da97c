// ovelin-screenshots: pictures of Ovelin's windows, each as the user meets
// it on the sample root (the search dialog ready to list everything, the
// found window after that listing, the image links window after a rebuild,
// ...), written as PNG files. The windows are those of the program, rendered
// by its renderer; the browser is left out (every request is taken and
// dropped).
//
//   ovelin-screenshots --root ROOT OUTDIR
//
// ROOT should be a fresh sample root (ovelin-make-sample); the rebuild
// writes its work file there. Run it on the offscreen platform or any display.
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <cstdio>
#include <string>
#include <string_view>

#include "app/about_box.h"
#include "app/export_dialog.h"
#include "app/options_dialog.h"
#include "app/ovelin_app.h"
#include "app/toolbar.h"
#include "cache/cache_listing.h"
#include "cache/found_window.h"
#include "cache/search_dialog.h"
#include "platform/clock.h"
#include "platform/dde.h"
#include "platform/host_dosfs.h"
#include "platform/qt/app_pictures.h"
#include "platform/qt/qt_services.h"
#include "platform/qt/renderer.h"
#include "rebuild/image_links_window.h"
#include "urls/clip_url_dialog.h"
#include "urls/url_list_window.h"

namespace {

using namespace ovelin;  // NOLINT: wiring only

// A browser that takes every request and shows nothing.
class NoBrowser : public DdeClient {
 public:
  bool Connect(std::string_view, std::string_view) override { return true; }
  bool Request(std::string_view, int) override { return true; }
  void Disconnect() override {}
  int StartProgram(std::string_view) override { return 33; }
};

// The window's client area under a plain title bar with its caption: the
// window manager draws the real one, which a grab does not see.
QImage WithTitleBar(QWidget* window) {
  const QPixmap client = window->grab();
  QFont font = QApplication::font();
  font.setBold(true);
  const int bar = QFontMetrics(font).height() + 8;
  QImage image(client.width() + 2, client.height() + bar + 1, QImage::Format_RGB32);
  image.fill(QColor(0x60, 0x60, 0x60));
  QPainter painter(&image);
  painter.fillRect(QRect(1, 1, client.width(), bar - 1), QColor(0x2b, 0x4a, 0x7a));
  painter.setPen(Qt::white);
  painter.setFont(font);
  painter.drawText(QRect(8, 1, client.width() - 16, bar - 1), Qt::AlignVCenter | Qt::AlignLeft,
                   window->windowTitle());
  painter.drawPixmap(1, bar, client);
  return image;
}

// The toolbar with its menu open below it, as after a right click, twice
// its size: at its own size the toolbar is a strip of 86 by 27 pixels.
QImage ToolbarWithMenu(QWidget* toolbar, QMenu* menu) {
  constexpr int kScale = 2;
  menu->popup(toolbar->mapToGlobal(QPoint(40, 20)));
  QApplication::processEvents();
  const QSize bar = toolbar->size();
  const QSize open = menu->size();
  const int gap = 6;
  QImage image(
      QSize(std::max(bar.width(), 40 + open.width()) + 2, bar.height() + gap + open.height() + 2) *
          kScale,
      QImage::Format_RGB32);
  image.setDevicePixelRatio(kScale);
  image.fill(QColor(0xd8, 0xdc, 0xe2));
  {
    QPainter painter(&image);
    toolbar->render(&painter, QPoint(1, 1));
    menu->render(&painter, QPoint(40, bar.height() + gap));
  }
  menu->hide();
  image.setDevicePixelRatio(1);
  return image;
}

bool Save(const QImage& image, const QString& folder, const char* name) {
  const QString path = QDir(folder).filePath(QString::fromLatin1(name));
  if (!image.save(path, "PNG", 9)) {
    std::fprintf(stderr, "ovelin-screenshots: cannot write %s\n", path.toLocal8Bit().constData());
    return false;
  }
  std::printf("%s\n", path.toLocal8Bit().constData());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication qt_app(argc, argv);
  QApplication::setApplicationName("Ovelin");
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() != 4 || arguments[1] != "--root") {
    std::fputs("usage: ovelin-screenshots --root ROOT OUTDIR\n", stderr);
    return 2;
  }
  const QString root = QDir(arguments[2]).absolutePath();
  const QString out = arguments[3];
  if (!QDir().mkpath(out)) return 1;

  HostDosFileSystem fs(QFile::encodeName(root).toStdString());
  qt::Dialogs dialogs;
  qt::Clipboard clipboard;
  qt::Sounds sounds([](const char*) { return qt::EventSoundResult::kPlayed; }, [] {});
  qt::MessageLoop loop;
  NoBrowser browser;
  SystemClock clock;
  OvelinApp app(Platform{fs, browser, clock, ui::Services{dialogs, clipboard, sounds, loop},
                         fs.WindowsDirectory(), "C:\\OVELIN\\OVELIN.EXE"});
  app.CreateWindows();
  qt::RegisterAppPictures();
  bool saved = true;
  {
    qt::Renderer renderer;
    for (ui::Form* window : app.Windows()) renderer.Render(*window);
    loop.SetRenderer(&renderer);
    app.ShowMainWindow();
    QApplication::processEvents();

    saved &= Save(ToolbarWithMenu(renderer.Window(*app.Bar1), renderer.Menu(app.Bar1->PopupMenu1)),
                  out, "toolbar.png");

    // The search dialog, set to list every document of the cache.
    app.Srch->Show();
    app.Srch->FDateC1.UserSelect(static_cast<int>(app.Srch->FDateC1.items().size()) - 1);
    QApplication::processEvents();
    saved &= Save(WithTitleBar(renderer.Window(*app.Srch)), out, "search.png");

    // The found window after that listing.
    app.Srch->OKBtn.Click();
    QApplication::processEvents();
    saved &= Save(WithTitleBar(renderer.Window(*app.Found)), out, "found.png");

    // The image links window after the home page was rebuilt.
    for (int i = 0; i < app.Found->FoundL.Count(); ++i) {
      if (app.Found->FoundL.Item(i).view().find("Harbour View Hotel") != std::string_view::npos) {
        app.Found->FoundL.UserSelect(i);
        break;
      }
    }
    app.Found->VDoc.Click();
    app.Found->ViewImage.Click();
    QApplication::processEvents();
    saved &= Save(WithTitleBar(renderer.Window(*app.Progress)), out, "image-links.png");
    app.Progress->Hide();

    // The URL list, filled by the clipboard robot and stepped into.
    for (const char* url :
         {"http://www.harbourview.com/rooms.html", "http://www.ferrylines.com/timetable.htm",
          "ftp://ftp.harbourview.com/pub/brochure.txt"}) {
      app.Gather->AppendItem(std::string(" ") + url);
    }
    app.Gather->GatherL.SetItemIndex(0);
    app.Gather->CheckURL2Click();
    app.Gather->GatherL.SetItemIndex(1);
    app.Gather->Show();
    QApplication::processEvents();
    saved &= Save(WithTitleBar(renderer.Window(*app.Gather)), out, "url-list.png");

    // The clipboard URL dialog for a copied link of the sample site.
    clipboard.SetText("http://www.harbourview.com/rooms.html");
    app.ClipURL->Show();
    QApplication::processEvents();
    saved &= Save(WithTitleBar(renderer.Window(*app.ClipURL)), out, "clipboard-url.png");

    // The export dialog over the found list, both forms chosen.
    app.Bar1->Export.Click();
    app.Export->MirrorDir.SetText("/home/ann/harbour-mirror");
    app.Export->WarcFile.SetText("/home/ann/harbour.warc.gz");
    QApplication::processEvents();
    saved &= Save(WithTitleBar(renderer.Window(*app.Export)), out, "export.png");
    app.Export->Hide();

    app.Options->Show();
    QApplication::processEvents();
    saved &= Save(WithTitleBar(renderer.Window(*app.Options)), out, "options.png");

    app.AboutBox->Show();
    QApplication::processEvents();
    saved &= Save(WithTitleBar(renderer.Window(*app.AboutBox)), out, "about.png");

    for (ui::Form* window : app.Windows()) window->Hide();
    loop.SetRenderer(nullptr);
  }
  return saved ? 0 : 1;
}
