/*
 * Builds the shared state from the host's pieces and creates the windows once each, in the
 * start-up order. The order of the windows list mirrors that creation order.
 */
#include "app/ovelin_app.h"

#include "app/about_box.h"
#include "app/export_dialog.h"
#include "app/options_dialog.h"
#include "app/toolbar.h"
#include "cache/found_window.h"
#include "cache/search_dialog.h"
#include "rebuild/image_links_window.h"
#include "urls/clip_url_dialog.h"
#include "urls/url_list_window.h"

namespace ovelin {

// Members are initialised in declaration order: platform is copied first, so ui, profile, index
// and probes use the stored copy. settings is declared before index, so index receives a settings
// object that is already constructed. probes shows its messages through ui.
OvelinApp::OvelinApp(const Platform& host)
    : platform(host),
      ui(platform.ui),
      profile(platform.fs, platform.windows_dir),
      index(platform.fs, settings),
      probes(platform.fs, [this](std::string_view text) { ui.ShowMessage(text); }) {}

// The destructor is defined here, where every window type is complete, because the unique_ptr
// members need complete types to delete them.
OvelinApp::~OvelinApp() = default;

namespace {

// The window's pointer is set before its creation handler runs, so that the
// handler can already reach its own window through the application object.
template <typename Window>
void Create(OvelinApp& app, std::unique_ptr<Window>& slot) {
  slot = std::make_unique<Window>(app);
  slot->FormCreate();
}

}  // namespace

void OvelinApp::CreateWindows() {
  ui.SetTitle("Ovelin");
  Create(*this, Bar1);
  // The toolbar becomes the main form before any other window is created.
  ui.SetMainForm(Bar1.get());
  Create(*this, Options);
  Create(*this, Srch);
  Create(*this, Progress);
  Create(*this, Found);
  Create(*this, Gather);
  Create(*this, AboutBox);
  Create(*this, ClipURL);
  Create(*this, Export);
}

void OvelinApp::ShowMainWindow() { Bar1->Show(); }

// Until CreateWindows has run, every entry is null.
std::vector<ui::Form*> OvelinApp::Windows() const {
  return {Bar1.get(), Options.get(), Srch.get(), Progress.get(),
          Found.get(), Gather.get(), AboutBox.get(), ClipURL.get(), Export.get()};
}

}  // namespace ovelin
