// The toolbar's ShowURL: every window asks Netscape to show something through
// the toolbar, which hands the request to the browser link.
#include "app/browser_link.h"
#include "app/ovelin_app.h"
#include "app/toolbar.h"

namespace ovelin {

void TBar1::ShowURL(std::string_view target) {
  // The link keeps nothing between requests: each conversation is opened and
  // closed within the one request.
  BrowserLink link(app_.platform.dde, app_.platform.fs, app_.ui);
  link.ShowURL(target, settings().NetscapeProgram);
}

}  // namespace ovelin
