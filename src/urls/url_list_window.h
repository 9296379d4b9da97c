// The URL list window.
#ifndef OVELIN_URLS_URL_LIST_WINDOW_H_
#define OVELIN_URLS_URL_LIST_WINDOW_H_

#include "platform/ui/controls.h"

namespace ovelin {

class OvelinApp;

class TGather : public ui::Form {
 public:
  explicit TGather(OvelinApp& app);

  void FormCreate();
  // Writes the whole list to path, one item and CR LF a line; raises
  // "Cannot create file <path>" when the file cannot be written.
  void WriteListFile(const ShortString& path);

  ui::ListBox GatherL{*this, "GatherL", {0, 0, 534, 294}, false};
  ui::Timer TimerG{*this, "TimerG", 500};

 private:
  OvelinApp& app_;
};

}  // namespace ovelin

#endif  // OVELIN_URLS_URL_LIST_WINDOW_H_
