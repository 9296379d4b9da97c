// The About box.
#ifndef OVELIN_APP_ABOUT_BOX_H_
#define OVELIN_APP_ABOUT_BOX_H_

#include "platform/ui/controls.h"

namespace ovelin {

class OvelinApp;

class TAboutBox : public ui::Form {
 public:
  explicit TAboutBox(OvelinApp& app);

  void FormCreate();

 private:
  OvelinApp& app_;
};

}  // namespace ovelin

#endif  // OVELIN_APP_ABOUT_BOX_H_
