// ovelin-cli index: every live record of the cache index, for scripts and
// for people who check a cache by hand.
#ifndef OVELIN_CLI_INDEX_COMMAND_H_
#define OVELIN_CLI_INDEX_COMMAND_H_

#include <cstdint>
#include <span>
#include <string>

#include "cli/cli_commands.h"

namespace ovelin::cli {

// index [--format tsv|json]: the records in the index's reading order. tsv
// (the default) gives a header line, then one line per record of URL, cache
// file name, MIME type, content length, last modified, last visited, expires
// and version, separated by tabs (a tab, line break or backslash in a text
// written \t, \n, \r, \\); json gives an array of objects with the same
// fields. Dates are ISO 8601 UTC, empty (null) where the record has none.
// Exit 0; 2 when the index cannot be read or is not a hash file.
int IndexCommand(Context& context, std::span<const std::string> arguments);

// "1996-05-13T00:00:00Z" for seconds since 1970; empty for 0.
std::string IsoDate(std::int64_t seconds);

}  // namespace ovelin::cli

#endif  // OVELIN_CLI_INDEX_COMMAND_H_
