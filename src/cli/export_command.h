// ovelin-cli export: the whole cache, or the pages a listing gives with the
// images they show, as an offline mirror folder and/or a WARC file.
#ifndef OVELIN_CLI_EXPORT_COMMAND_H_
#define OVELIN_CLI_EXPORT_COMMAND_H_

#include <span>
#include <string>

#include "cli/cli_commands.h"
#include "platform/clock.h"

namespace ovelin::cli {

// export [--dir DIR] [--since S] [--before B] [--text T [--case]]
//        (--mirror OUTDIR | --warc FILE)... [--force] [--quiet]
// DIR defaults to the cache directory; the filters mean what they mean for
// list, and without --since, --before or --text everything is exported.
// OUTDIR and FILE are host paths, relative ones taken from the working
// folder. Exit status kExitOk when every document was exported, kExitNo when
// some could not be (each named on standard error) or the export was
// interrupted, kExitUsage for bad usage or a place the export refuses.
int ExportCommand(Context& context, std::span<const std::string> arguments, const Clock& clock);

}  // namespace ovelin::cli

#endif  // OVELIN_CLI_EXPORT_COMMAND_H_
