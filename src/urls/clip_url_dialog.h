// The clipboard URL dialog: shows the clipboard's text as a URL, tells
// whether the Netscape cache holds the document, and gets it from the cache
// (rebuilt and shown), from the web, or adds it to the URL list. Modeless;
// opened by the toolbar's "Clipboard URL" item and by the clipboard robot.
// Its "Automatically" box decides what the robot does with a text.
#ifndef OVELIN_URLS_CLIP_URL_DIALOG_H_
#define OVELIN_URLS_CLIP_URL_DIALOG_H_

#include "platform/text.h"
#include "platform/ui/controls.h"

namespace ovelin {

class OvelinApp;

class TClipURL : public ui::Form {
 public:
  explicit TClipURL(OvelinApp& app);

  void FormCreate();

  // Runs at every change from hidden to shown: takes the clipboard's text
  // (leading blanks removed, nothing else cut) through ResolveClipboardUrl
  // into ClipEdit and enables the buttons. Without text on the clipboard the
  // edit keeps the text of the last show and only Cancel acts.
  void FormShow();

  // The URL to show for a clipboard text. A "file:///" URL of a cache file
  // names that file; one elsewhere in the cache directory becomes a link
  // relative to the document last rebuilt (BaseDirectory); one outside the
  // cache directory names a local file and stays as it is. The result is
  // then looked up in the cache index. Sets ClipCacheFile to the cache file
  // found (empty when none) and enables CacheGet when there is one.
  ShortString ResolveClipboardUrl(const ShortString& text);

  // Rebuilds and shows ClipCacheFile, found when the dialog was shown
  // (edits of ClipEdit play no part), then closes the dialog.
  void CacheGetClick();
  // Shows ClipEdit's whole text in the browser, then closes the dialog.
  void WWWGetClick();
  // Appends ClipEdit's URL (cut at its first blank or CR) to the URL list
  // with the accept sound, unless it is no accepted URL or already listed;
  // closes the dialog either way. A full list raises and keeps it open.
  void AddURLListClick();
  void CancelURLClick();

  ui::Edit ClipEdit{*this, "ClipEdit", {10, 7, 495, 24}};
  ui::Button CacheGet{*this, "CacheGet", {14, 52, 110, 23}, "Get from cache"};
  ui::Button WWWGet{*this, "WWWGet", {134, 52, 110, 23}, "Get from WWW"};
  ui::Button AddURLList{*this, "AddURLList", {256, 36, 110, 23}, "Add to URL List"};
  ui::Button CancelURL{*this, "CancelURL", {394, 52, 110, 23}, "Cancel"};
  // Read by the clipboard robot: add new URLs at once instead of showing
  // this dialog. Unchecked at start, not saved.
  ui::CheckBox AutoClip{*this, "AutoClip", {258, 64, 115, 17}, "Automatically"};

  // The full path of the cache file that holds the shown URL; empty when the
  // cache holds none.
  ShortString ClipCacheFile;

 private:
  OvelinApp& app_;
};

}  // namespace ovelin

#endif  // OVELIN_URLS_CLIP_URL_DIALOG_H_
