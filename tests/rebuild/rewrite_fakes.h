// A rewrite context over a table of cached URLs, recording every lookup, copy
// and warning in order.
#ifndef OVELIN_TESTS_REBUILD_REWRITE_FAKES_H_
#define OVELIN_TESTS_REBUILD_REWRITE_FAKES_H_

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"
#include "rebuild/block_rewriter.h"

namespace ovelin::testing {

class TableRewriteContext : public RewriteContext {
 public:
  // Lookups answer from cached; a text not in it gives what the index gives
  // for a text it does not hold.
  ShortString CacheFileForUrl(std::string_view value) override {
    log.push_back("lookup " + std::string(value));
    if (auto it = cached.find(std::string(value)); it != cached.end()) return it->second;
    if (value.starts_with("M0") || HasScheme(value, "file://")) return ShortString(value);
    return "MISSING.GIF";
  }
  void CopyCacheFile(std::string_view name) override { log.push_back("copy " + std::string(name)); }
  void ShowSizeWarning() override { log.push_back("warn"); }
  bool LinkLocalUrl() const override { return link_local; }
  bool ConvertRelativeLinks() const override { return convert_links; }
  ShortString BaseHost() const override { return base_host; }
  ShortString BaseDirectory() const override { return base_directory; }

  std::map<std::string, std::string> cached;
  bool link_local = false;
  bool convert_links = false;
  std::string base_host = "http://host";
  std::string base_directory = "http://host/dir/";
  std::vector<std::string> log;
};

}  // namespace ovelin::testing

#endif  // OVELIN_TESTS_REBUILD_REWRITE_FAKES_H_
