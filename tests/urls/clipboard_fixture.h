// The program started over the sample root (cache in C:\NETSCAPE\CACHE, with
// its fat.db) and a URL list file, for the clipboard robot, Paste and the
// clipboard URL dialog.
#ifndef OVELIN_TESTS_URLS_CLIPBOARD_FIXTURE_H_
#define OVELIN_TESTS_URLS_CLIPBOARD_FIXTURE_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/toolbar.h"
#include "support/app_fixture.h"
#include "support/sample_cache.h"
#include "urls/clip_url_dialog.h"
#include "urls/url_list_file.h"
#include "urls/url_list_window.h"

namespace ovelin::testing {

using Texts = std::vector<std::string>;

inline const std::string kV(1, kVisitedMark);

class ClipboardFixture {
 public:
  // Starts the program with OVELIN.URL holding items.
  explicit ClipboardFixture(const Texts& items = {}) : cache(AddSampleRoot(f.fs)) {
    f.dde.answers = true;
    f.fs.AddDirectory("C:\\OVELIN");
    f.fs.AddFile("C:\\OVELIN\\OVELIN.URL", FormatUrlList(items));
    f.app.CreateWindows();
  }

  TGather& gather() { return *f.app.Gather; }
  TClipURL& dialog() { return *f.app.ClipURL; }
  TBar1& bar() { return *f.app.Bar1; }
  FakeClipboard& clipboard() { return f.ui.clipboard; }
  Texts items() { return gather().Items(); }
  Texts& sounds() { return f.ui.sounds.played; }
  Texts messages() { return f.ui.dialogs.MessageTexts(); }

  // Puts text on the clipboard as another program would.
  void Copy(std::string_view text) { clipboard().text = std::string(text); }
  // The robot started from the toolbar, and one tick of its timer.
  void StartRobot() { bar().StartCap.Click(); }
  void Tick() { gather().TimerG.Tick(); }

  // The sample document whose URL is url.
  const SampleDocument& Document(std::string_view url) const {
    for (const SampleDocument& document : cache.documents()) {
      if (document.url == url) return document;
    }
    ADD_FAILURE() << "no sample document " << url;
    return cache.documents().front();
  }

  // What the browser was asked to show since the last call, in order.
  Texts TakeShown() {
    static constexpr std::string_view kRequest = "request ";
    static constexpr std::string_view kArguments = ",,-1,1,,,";
    Texts shown;
    for (const std::string& call : f.dde.calls) {
      std::string_view item(call);
      if (!item.starts_with(kRequest) || !item.ends_with(kArguments)) continue;
      item.remove_prefix(kRequest.size());
      item.remove_suffix(kArguments.size());
      shown.emplace_back(item);
    }
    f.dde.calls.clear();
    return shown;
  }

  AppFixture f;
  SampleCache cache;
};

}  // namespace ovelin::testing

#endif  // OVELIN_TESTS_URLS_CLIPBOARD_FIXTURE_H_
