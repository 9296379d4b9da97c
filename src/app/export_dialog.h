// The export dialog: the documents of the found window's list, or the whole
// cache, written as an offline mirror folder and/or a WARC file. The export
// runs in the dialog's Start handler and lets messages run between documents
// and blocks, so Stop takes effect at once and every other window stays in
// use meanwhile.
#ifndef OVELIN_APP_EXPORT_DIALOG_H_
#define OVELIN_APP_EXPORT_DIALOG_H_

#include <atomic>
#include <string>
#include <vector>

#include "platform/ui/controls.h"

namespace ovelin {

class OvelinApp;

class TExport : public ui::Form {
 public:
  // What Start exports.
  enum Scope { kFoundList = 0, kWholeCache = 1 };

  explicit TExport(OvelinApp& app);

  void FormCreate();
  // Shows the dialog ready for a new export: the found list is offered only
  // when it holds lines.
  void FormShow();
  // Closing while an export runs stops it first.
  void FormClose(CloseAction& action);

  // Folder and save dialogs put their choice into the fields.
  void MirrorBtnClick();
  void WarcBtnClick();
  // Checks the choices, runs the export with the gauge and the counts
  // following it, and tells the outcome in a message box.
  void StartBtnClick();
  // Ends a running export after the document or block under way.
  void StopBtnClick();

  bool running() const { return running_; }

  ui::RadioGroup WhatRG{*this, "WhatRG", {10, 8, 420, 72}, "Export"};
  ui::CheckBox MirrorCB{*this, "MirrorCB", {10, 90, 180, 17}, "Offline mirror in folder:"};
  ui::Edit MirrorDir{*this, "MirrorDir", {10, 108, 380, 24}};
  ui::Button MirrorBtn{*this, "MirrorBtn", {396, 108, 34, 24}, "..."};
  ui::CheckBox WarcCB{*this, "WarcCB", {10, 140, 180, 17}, "WARC file:"};
  ui::Edit WarcFile{*this, "WarcFile", {10, 158, 380, 24}};
  ui::Button WarcBtn{*this, "WarcBtn", {396, 158, 34, 24}, "..."};
  ui::Gauge ExportGauge{*this, "ExportGauge", {10, 194, 420, 21}};
  ui::Label Counts{*this, "Counts", {10, 220, 420, 16}, ""};
  ui::Button StartBtn{*this, "StartBtn", {170, 246, 80, 27}, "&Start"};
  ui::Button StopBtn{*this, "StopBtn", {260, 246, 80, 27}, "S&top"};
  ui::Button CloseBtn{*this, "CloseBtn", {350, 246, 80, 27}, "Close"};

  ui::FileDialogOptions WarcDialog;

 private:
  class Progress;
  // The host path of a field's DOS or host path; the file itself need not
  // exist, its folder must. Empty when it cannot be found.
  std::string HostPathOf(std::string_view path) const;
  void SetRunning(bool running);

  OvelinApp& app_;
  bool running_ = false;
  std::atomic<bool> stop_{false};
};

}  // namespace ovelin

#endif  // OVELIN_APP_EXPORT_DIALOG_H_
