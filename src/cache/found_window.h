// The found window: the documents of the last cache listing.
#ifndef OVELIN_CACHE_FOUND_WINDOW_H_
#define OVELIN_CACHE_FOUND_WINDOW_H_

#include "platform/ui/controls.h"

namespace ovelin {

class OvelinApp;

class TFound : public ui::Form {
 public:
  explicit TFound(OvelinApp& app);

  void FormCreate();

 private:
  OvelinApp& app_;
};

}  // namespace ovelin

#endif  // OVELIN_CACHE_FOUND_WINDOW_H_
