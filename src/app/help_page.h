// The help page: a page of Ovelin's own that explains every command, kept
// beside the program file, where the Help command asks the browser to show
// it.
#ifndef OVELIN_APP_HELP_PAGE_H_
#define OVELIN_APP_HELP_PAGE_H_

#include <string_view>

#include "platform/dosfs.h"
#include "platform/status.h"
#include "platform/text.h"

namespace ovelin {

// The page's HTML, plain ASCII.
extern const std::string_view kHelpPage;

// The help page's path for a program path: everything from the first ".EXE"
// (upper case only) on is dropped, then ".HTM" appended.
ShortString HelpFileFor(std::string_view program_path);

// Puts the help page at path unless a file of that name is there already: a
// page the user has edited, or a newer one, is never overwritten. The page is
// written through a file beside it, so an interrupted write leaves no half
// page behind that would then be kept for good.
Status InstallHelpPage(DosFileSystem& fs, std::string_view path);

}  // namespace ovelin

#endif  // OVELIN_APP_HELP_PAGE_H_
