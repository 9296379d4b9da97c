// ovelin-cli list: the cache listing of the search dialog, for scripts. Prints
// the found-list lines oldest first on standard output and the panel texts on
// standard error.
#ifndef OVELIN_CLI_LIST_COMMAND_H_
#define OVELIN_CLI_LIST_COMMAND_H_

#include <span>
#include <string>

#include "cache/cache_listing.h"
#include "cli/cli_commands.h"
#include "platform/clock.h"

namespace ovelin::cli {

// The listing filter of list's --since, --before, --text and --case values:
// the search dialog's presets ("creation", "now", ...) converted with today
// as now; any other date text is compared as it stands.
ListingFilter ListFilter(std::string_view since, std::string_view before, std::string_view text,
                         bool case_sensitive, const DosDateTime& now);

// list [--dir DIR] [--since S] [--before B] [--text T] [--case]. DIR defaults
// to the cache directory, S to "creation" and B to "now"; S and B take the
// search dialog's presets, with today from clock. Exit status 0 when at least
// one line was listed, kExitNo when none, kExitUsage for bad arguments.
int ListCommand(Context& context, std::span<const std::string> arguments, const Clock& clock);

}  // namespace ovelin::cli

#endif  // OVELIN_CLI_LIST_COMMAND_H_
