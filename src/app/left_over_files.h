// The new files of a write that a killed program left behind (hidden
// ".ovelin-*.tmp" beside OVELIN.INI, OVELIN.URL, a URL list, a rebuilt page or
// its copied images) are removed at the next start once they are a day old.
#ifndef OVELIN_APP_LEFT_OVER_FILES_H_
#define OVELIN_APP_LEFT_OVER_FILES_H_

#include <string_view>

#include "app/settings.h"
#include "platform/dosfs.h"

namespace ovelin {

// The same time one day earlier (a calendar day; the clock's local time).
DosDateTime DayBefore(const DosDateTime& time);

// Removes left-over new files last written more than a day before now from
// the folders Ovelin writes to: the Windows directory, the program's folder,
// and the folders of the URL list, of the rebuild output and of the cache.
// Younger ones may belong to a write running now (another Ovelin, the
// command-line tool). Failures are passed over.
void RemoveLeftOverFiles(DosFileSystem& fs, const Settings& settings, std::string_view windows_dir,
                         std::string_view program_path, const DosDateTime& now);

}  // namespace ovelin

#endif  // OVELIN_APP_LEFT_OVER_FILES_H_
