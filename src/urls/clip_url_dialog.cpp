#include "urls/clip_url_dialog.h"

#include <string_view>

#include "app/ovelin_app.h"
#include "app/toolbar.h"
#include "urls/url_list_window.h"

namespace ovelin {

namespace {

constexpr std::string_view kFileUrlPrefix = "file:///";
constexpr std::string_view kMissing = "MISSING.GIF";

// A cache file name begins with a capital M and the digit 0.
bool IsCacheFileName(const ShortString& name) { return name.At(1) == 'M' && name.At(2) == '0'; }

// The cache directory as the browser writes it in a file URL:
// C:\NETSCAPE\CACHE gives file:///c|/netscape/cache/.
ShortString CacheDirectoryUrl(const ShortString& cache_dir) {
  ShortString prefix(kFileUrlPrefix);
  for (const char c : cache_dir.view()) {
    if (c == ':') {
      prefix += '|';
    } else if (c == '\\') {
      prefix += '/';
    } else {
      prefix += AsciiLower(c);
    }
  }
  prefix += '/';
  return prefix;
}

}  // namespace

TClipURL::TClipURL(OvelinApp& app) : ui::Form(app.ui, "ClipURL", {71, 107, 517, 89}), app_(app) {
  SetCaption("Clipboard contents:");
  border = Border::kDialog;
  system_menu = true;
  minimize_button = true;
  SetFont({"System", 13, false});

  CacheGet.SetTabOrder(0);
  WWWGet.SetTabOrder(1);
  AddURLList.SetTabOrder(2);
  ClipEdit.SetTabOrder(3);
  CancelURL.SetTabOrder(4);
  AutoClip.SetTabOrder(5);

  OnShow = [this] { FormShow(); };
  CacheGet.OnClick = [this] { CacheGetClick(); };
  WWWGet.OnClick = [this] { WWWGetClick(); };
  AddURLList.OnClick = [this] { AddURLListClick(); };
  CancelURL.OnClick = [this] { CancelURLClick(); };
}

void TClipURL::FormCreate() {}

void TClipURL::FormShow() {
  CacheGet.SetEnabled(false);
  WWWGet.SetEnabled(false);
  AddURLList.SetEnabled(false);

  ui::Clipboard& clipboard = app_.ui.services().clipboard;
  if (!clipboard.HasText()) return;
  ShortString text(clipboard.Text());
  // Leading blanks go, but a text of blanks only keeps one.
  std::size_t blanks = 0;
  while (blanks + 1 < text.size() && text[blanks] == ' ') ++blanks;
  text.Delete(1, blanks);

  ClipEdit.SetText(ResolveClipboardUrl(text));
  WWWGet.SetEnabled(true);
  AddURLList.SetEnabled(true);
}

ShortString TClipURL::ResolveClipboardUrl(const ShortString& text) {
  const Settings& settings = app_.settings;
  ClipCacheFile = ShortString();
  ShortString url = text;

  if (HasScheme(url, kFileUrlPrefix)) {
    const ShortString cache_url = CacheDirectoryUrl(settings.CacheDir);
    const std::size_t n = cache_url.size();
    const ShortString head = url.Copy(1, n);
    const ShortString rest = url.Copy(n + 1, ShortString::kMaxLength);
    if (IsCacheFileName(rest)) {
      ClipCacheFile = settings.CacheDir + "\\" + rest;
      CacheGet.SetEnabled(true);
    } else if (EqualsIgnoreCase(head, cache_url)) {
      // A link of a document rebuilt into the cache directory that pointed
      // beside it: it meant the page beside the document on its web server.
      url = app_.rebuild.BaseDirectory + rest;
    }
    // Any other file URL names a local file. It stays as it is: "Get from
    // WWW" shows it (the browser shows local files), and a web address made
    // up from BaseHost would name a page that the server never had.
  }

  if (ClipCacheFile.empty()) {
    // The lookup hands a file URL that the index does not hold back
    // unchanged; that is no cache file, and a path made of the cache
    // directory and the URL would name nothing.
    const ShortString name = app_.index.CacheFileForUrl(url);
    if (name.view() != kMissing && !HasScheme(name, "file://")) {
      ClipCacheFile = settings.CacheDir + "\\" + name;
      CacheGet.SetEnabled(true);
    }
  }
  return url;
}

void TClipURL::CacheGetClick() {
  app_.settings.CurrentDocument = ClipCacheFile;
  app_.rebuild.RebuildDocument();
  Close();
}

void TClipURL::WWWGetClick() {
  app_.Bar1->ShowURL(ClipEdit.text());
  Close();
}

void TClipURL::AddURLListClick() {
  const ShortString url = CutUrlText(ClipEdit.text());
  TGather& gather = *app_.Gather;
  if (IsAcceptedUrl(url) && !gather.IsUrlListed(url)) {
    gather.AppendItem(ShortString(std::string_view(&kUnvisitedMark, 1)) + url);
    app_.ui.services().sounds.Beep();
  }
  Close();
}

void TClipURL::CancelURLClick() { Close(); }

}  // namespace ovelin
