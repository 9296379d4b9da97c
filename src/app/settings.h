// The settings and the few pieces of state that the toolbar holds for every
// window. Field names are the ones every window uses.
#ifndef OVELIN_APP_SETTINGS_H_
#define OVELIN_APP_SETTINGS_H_

#include <cstdint>

#include "platform/text.h"

namespace ovelin {

struct Settings {
  // Netscape's cache directory, held without a trailing backslash.
  ShortString CacheDir;
  // Full path of the Netscape program file.
  ShortString NetscapeProgram;
  // Rebuild option "Link to cached html document if available".
  bool LinkLocalUrl = false;
  // Rebuild option "Convert relative links to absolute URLs".
  bool ConvertRelativeLinks = true;
  // The file the next rebuild reads: a path or a "file:///" URL.
  ShortString CurrentDocument;
  // The file the next rebuild writes.
  ShortString RebuildOutput;
  // The URL list loaded at start and written at exit.
  ShortString UrlListFile;
  // The found window's list holds at least one line.
  bool FoundListActive = false;
  // Index of the found-list line last shown; -1 for none. As wide as the
  // found list's index: a 16-bit index would wrap past line 32767 of a big
  // cache and step back to a document already shown.
  int LastViewedIndex = -1;
};

}  // namespace ovelin

#endif  // OVELIN_APP_SETTINGS_H_
