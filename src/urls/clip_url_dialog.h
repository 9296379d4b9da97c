// The clipboard URL dialog.
#ifndef OVELIN_URLS_CLIP_URL_DIALOG_H_
#define OVELIN_URLS_CLIP_URL_DIALOG_H_

#include "platform/ui/controls.h"

namespace ovelin {

class OvelinApp;

class TClipURL : public ui::Form {
 public:
  explicit TClipURL(OvelinApp& app);

  void FormCreate();

 private:
  OvelinApp& app_;
};

}  // namespace ovelin

#endif  // OVELIN_URLS_CLIP_URL_DIALOG_H_
