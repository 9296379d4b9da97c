// ovelin-cli's commands: the cache index lookups and the document probes for
// scripts and batch work. Each command is a row of one table (name, arguments,
// one line of help, handler); main() only builds the file system and the
// settings and hands over.
#ifndef OVELIN_CLI_CLI_COMMANDS_H_
#define OVELIN_CLI_CLI_COMMANDS_H_

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"
#include "platform/dde.h"
#include "platform/dosfs.h"
#include "platform/profile.h"

namespace ovelin::cli {

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitNo = 1;     // "contains": the text is not there
inline constexpr int kExitUsage = 2;  // bad usage, or an argument that cannot be used

// What a command works with.
struct Context {
  DosFileSystem& fs;
  Settings settings;  // CacheDir names the cache whose fat.db the lookups read
  bool raw = false;   // arguments and output are CP1252 bytes, not UTF-8
  std::FILE* out = stdout;
  std::FILE* err = stderr;
  // A path of fs naming the Windows directory ("OVELIN.INI", WIN.INI).
  std::string windows_dir = "C:\\WINDOWS";
  // The link to the browser, for the commands that show something; nullptr
  // where there is none.
  DdeClient* dde = nullptr;
};

struct Command {
  const char* name;
  const char* arguments;
  const char* help;
  int argument_count;  // checked before run is called; -1 when run checks them
  int (*run)(Context& context, std::span<const std::string> arguments);
};

std::span<const Command> Commands();

// Text from the terminal as the system holds it (CP1252), and text printed
// back, as a line of out or as an error message on err.
std::string Input(const Context& context, const std::string& argument);
void PrintLine(const Context& context, std::string_view text);
void PrintError(const Context& context, std::string_view text);

// The options before the command.
struct GlobalOptions {
  std::optional<std::string> root;       // --root DIR
  std::optional<std::string> cache_dir;  // --cache-dir DIR
  bool raw = false;                      // --raw
  bool help = false;                     // --help, -h, or no command at all
  std::vector<std::string> command;      // the command and its arguments
};

// Reads the options up to the command's name. False, with *error set, for an
// unknown option or one that lacks its value.
bool ParseGlobalOptions(std::span<const std::string> arguments, GlobalOptions* options,
                        std::string* error);

// Every text the commands take is held in 255 characters, as the windows
// hold it. The message for the first argument that is longer (in the
// system's text); nullopt when all fit.
std::optional<std::string> TooLongArgument(const Context& context,
                                           std::span<const std::string> arguments);

// Runs command (its name and arguments) from the table; the exit status. An
// argument longer than 255 characters is refused (kExitUsage), never cut: a
// cut path or URL could name another file.
int RunCommand(Context& context, std::span<const std::string> command);

// The usage text: the options and one line per command.
std::string Usage();

// Netscape's cache directory as the program finds it at start (LoadSettings):
// WIN.INI points at netscape.ini, whose "Cache Dir" in section "Cache" names
// it, and "OVELIN.INI" may name another ("c:\netscape\cache" when none does).
ShortString CacheDirFromSettings(Profile& profile);

// A directory given on the command line as Settings holds one: without a
// trailing backslash or slash.
ShortString CacheDirArgument(std::string_view text);

}  // namespace ovelin::cli

#endif  // OVELIN_CLI_CLI_COMMANDS_H_
