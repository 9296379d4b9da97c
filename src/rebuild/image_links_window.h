// The image links window: a rebuild's progress and the document's images.
#ifndef OVELIN_REBUILD_IMAGE_LINKS_WINDOW_H_
#define OVELIN_REBUILD_IMAGE_LINKS_WINDOW_H_

#include "platform/ui/controls.h"

namespace ovelin {

class OvelinApp;

class TProgress : public ui::Form {
 public:
  explicit TProgress(OvelinApp& app);

  void FormCreate();

 private:
  OvelinApp& app_;
};

}  // namespace ovelin

#endif  // OVELIN_REBUILD_IMAGE_LINKS_WINDOW_H_
