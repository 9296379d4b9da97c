#include "urls/url_list_window.h"

#include <string>

#include "app/ovelin_app.h"
#include "platform/status.h"

namespace ovelin {

TGather::TGather(OvelinApp& app) : ui::Form(app.ui, "Gather", {56, 111, 534, 294}), app_(app) {
  SetCaption("Gather URLs");
  TimerG.SetEnabled(false);
}

void TGather::FormCreate() {}

void TGather::WriteListFile(const ShortString& path) {
  std::string contents;
  for (int i = 0; i < GatherL.Count(); ++i) {
    contents += GatherL.Item(i).view();
    contents += "\r\n";
  }
  std::unique_ptr<FileHandle> file;
  std::size_t written = 0;
  if (!app_.platform.fs.CreateTruncate(path, &file).ok() ||
      !file->Write(contents.data(), contents.size(), &written).ok() ||
      written != contents.size() || !file->Close().ok()) {
    throw RaisedError("Cannot create file " + path.str());
  }
}

}  // namespace ovelin
