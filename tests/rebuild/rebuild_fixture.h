// An application over fakes with a small Netscape cache: an index and a few
// cached files, and the browser answering every request.
#ifndef OVELIN_TESTS_REBUILD_REBUILD_FIXTURE_H_
#define OVELIN_TESTS_REBUILD_REBUILD_FIXTURE_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/ovelin_app.h"
#include "app/toolbar.h"
#include "cache/found_window.h"
#include "rebuild/image_links_window.h"
#include "support/app_fixture.h"

namespace ovelin::testing {

inline constexpr char kCache[] = "c:\\netscape\\cache";

// An index as the lookups rely on it: each cache file name, a NUL, then its
// URL, with some filler between entries.
inline std::string FatDb(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string db(64, '\x01');
  for (const auto& [name, url] : entries) {
    db += name;
    db += std::string(4, '\0');
    db += url;
    db += std::string(24, '\0');
  }
  return db;
}

// The image links line that the lookup and the copy make for value.
inline std::string ImageLine(std::string_view value, std::string_view rest) {
  std::string line(value.substr(0, 45));
  line.resize(45, ' ');
  return line + std::string(rest);
}

class RebuildFixture : public ::testing::Test {
 protected:
  RebuildFixture() {
    f.dde.answers = true;
    f.fs.AddFile(std::string(kCache) + "\\fat.db",
                 FatDb({{"M0PAGE.HTM", "http://host/dir/page.htm"},
                        {"M0LOGO.GIF", "http://host/dir/images/logo.gif"},
                        {"M0NEXT.HTM", "http://host/dir/next.htm"}}));
    f.fs.AddFile(std::string(kCache) + "\\M0LOGO.GIF", "GIF89a logo");
    f.fs.AddFile(std::string(kCache) + "\\M0NEXT.HTM", "<html>next</html>");
    f.app.CreateWindows();
  }

  OvelinApp& app() { return f.app; }
  TProgress& progress() { return *f.app.Progress; }
  Settings& settings() { return f.app.settings; }

  // Starts a run of path into output.
  void Rebuild(std::string_view path, std::string_view output) {
    settings().CurrentDocument = path;
    settings().RebuildOutput = output;
    app().rebuild.RebuildDocument();
  }

  // What the browser was asked to show, in order.
  std::vector<std::string> Shown() const {
    static constexpr std::string_view kRequest = "request ";
    static constexpr std::string_view kArguments = ",,-1,1,,,";
    std::vector<std::string> shown;
    for (const std::string& call : f.dde.calls) {
      std::string_view item(call);
      if (!item.starts_with(kRequest) || !item.ends_with(kArguments)) continue;
      item.remove_prefix(kRequest.size());
      item.remove_suffix(kArguments.size());
      shown.emplace_back(item);
    }
    return shown;
  }

  std::vector<std::string> ListLines() const {
    std::vector<std::string> lines;
    const ui::ListBox& list = f.app.Progress->List;
    for (int k = 0; k < list.Count(); ++k) lines.push_back(list.Item(k).str());
    return lines;
  }

  std::vector<std::string> Messages() const { return f.ui.dialogs.MessageTexts(); }

  AppFixture f;
};

}  // namespace ovelin::testing

#endif  // OVELIN_TESTS_REBUILD_REBUILD_FIXTURE_H_
