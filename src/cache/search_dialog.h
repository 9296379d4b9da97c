// The search dialog: directory, date range and text of a cache listing.
#ifndef OVELIN_CACHE_SEARCH_DIALOG_H_
#define OVELIN_CACHE_SEARCH_DIALOG_H_

#include "platform/ui/controls.h"

namespace ovelin {

class OvelinApp;

class TSrch : public ui::Form {
 public:
  explicit TSrch(OvelinApp& app);

  void FormCreate();

 private:
  OvelinApp& app_;
};

}  // namespace ovelin

#endif  // OVELIN_CACHE_SEARCH_DIALOG_H_
