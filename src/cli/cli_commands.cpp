/*
 * Holds ovelin-cli's command table and the input and output routines its handlers share.
 * ParseGlobalOptions first splits the leading options from the command. RunCommand then finds the
 * row whose name matches the first word, checks a fixed argument count, refuses any argument
 * longer than ShortString::kMaxLength once converted, and calls the row's handler. Arguments enter
 * through Input (UTF-8 to CP1252 unless raw), and text leaves through PrintLine or PrintError,
 * which escape control characters and convert back. Usage is built from the same table, so the
 * help lists exactly its rows.
 */
#include "cli/cli_commands.h"

#include <algorithm>
#include <optional>
#include <string>

#include "app/settings_loader.h"
#include "cache/cache_index.h"
#include "cache/document_probes.h"
#include "cli/index_command.h"
#include "cli/export_command.h"
#include "cli/list_command.h"
#include "cli/rebuild_command.h"
#include "cli/show_command.h"
#include "platform/root.h"
#include "platform/text.h"

namespace ovelin::cli {

// Text from the terminal, as the system holds it.
std::string Input(const Context& context, const std::string& argument) {
  // With raw the bytes pass through unchanged. Otherwise the conversion decides the length that
  // TooLongArgument measures.
  return context.raw ? argument : Utf8ToCp1252(argument);
}

// One line of output is always one line, whatever names a cache holds.
void PrintLine(const Context& context, std::string_view text) {
  // Plain ASCII without control characters reads the same in CP1252 and
  // UTF-8: a listing of 100,000 lines needs no copy of each.
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte < 0x7f;
  });
  std::string shown_copy;
  // Escaping runs on the CP1252 text before conversion, so a CR or LF inside a cached name becomes
  // visible characters instead of breaking the line.
  if (!plain) {
    const std::string escaped = EscapeControlCharacters(text);
    shown_copy = context.raw ? escaped : Cp1252ToUtf8(escaped);
  }
  // shown views either the caller's text or shown_copy, so shown_copy must stay alive until the
  // writes below finish.
  const std::string_view shown = plain ? text : std::string_view(shown_copy);
  // One thread prints; the stream's lock for every line of a long listing
  // is taken for nothing.
  fwrite_unlocked(shown.data(), 1, shown.size(), context.out);
  fputc_unlocked('\n', context.out);
}

void PrintError(const Context& context, std::string_view text) {
  // Unlike PrintLine, this always escapes and converts, with no plain-ASCII shortcut. The "%.*s"
  // prints exactly shown.size() bytes.
  const std::string escaped = EscapeControlCharacters(text);
  const std::string shown = context.raw ? escaped : Cp1252ToUtf8(escaped);
  std::fprintf(context.err, "ovelin-cli: %.*s\n", static_cast<int>(shown.size()), shown.data());
}

namespace {

// A probe whose messages go to standard error, counted.
struct Probe {
  // The callback captures this, so a Probe must stay where it was built. messages is declared
  // before probes, so it is already zero when probes starts.
  explicit Probe(Context& context)
      : probes(context.fs, [this, &context](std::string_view text) {
          PrintError(context, text);
          ++messages;
        }) {}
  int messages = 0;
  DocumentProbes probes;
};

// The lookups print their result, the preset on a miss too, and tell a
// miss by their status.
int FileOfCommand(Context& context, std::span<const std::string> arguments) {
  CacheIndex index(context.fs, context.settings);
  bool found = false;
  PrintLine(context, index.CacheFileForUrl(Input(context, arguments[0]), &found));
  // kExitNo (1) marks a miss; the returned line has been printed either way.
  return found ? kExitOk : kExitNo;
}

int UrlOfCommand(Context& context, std::span<const std::string> arguments) {
  CacheIndex index(context.fs, context.settings);
  bool found = false;
  PrintLine(context, index.UrlForCacheFile(Input(context, arguments[0]), &found));
  return found ? kExitOk : kExitNo;
}

int ContainsCommand(Context& context, std::span<const std::string> arguments) {
  bool case_sensitive = false;
  std::vector<std::string> operands;
  // "--case" may stand anywhere and more than once. Every other argument is an operand, so
  // "contains --case a.htm Foo" gives FILE a.htm and TEXT Foo.
  for (const std::string& argument : arguments) {
    if (argument == "--case") {
      case_sensitive = true;
    } else {
      operands.push_back(argument);
    }
  }
  if (operands.size() != 2) {
    PrintError(context, "contains: usage: contains [--case] FILE TEXT");
    return kExitUsage;
  }
  Probe probe(context);
  const bool found = probe.probes.FileContainsText(Input(context, operands[0]),
                                                   Input(context, operands[1]), case_sensitive);
  // Any message the probe reported gives exit 2, even when the text was found.
  if (probe.messages > 0) return kExitUsage;
  if (!found) return kExitNo;
  // Printed only on a match, as a decimal number.
  PrintLine(context, std::to_string(probe.probes.LastMatchOffset));
  return kExitOk;
}

int TitleCommand(Context& context, std::span<const std::string> arguments) {
  Probe probe(context);
  PrintLine(context, probe.probes.DocumentTitle(Input(context, arguments[0])));
  return probe.messages > 0 ? kExitUsage : kExitOk;
}

int HelpCommand(Context& context, std::span<const std::string>) {
  std::fputs(Usage().c_str(), context.out);
  return kExitOk;
}

// Fits ExportCommand to the table's handler signature by supplying a SystemClock for the call; the
// next adapter does the same for ListCommand.
int ExportWithSystemClock(Context& context, std::span<const std::string> arguments) {
  const SystemClock clock;
  return ExportCommand(context, arguments, clock);
}

int ListWithSystemClock(Context& context, std::span<const std::string> arguments) {
  const SystemClock clock;
  return ListCommand(context, arguments, clock);
}

// Rows are listed in this order in the help and tried in this order by RunCommand. A count of -1
// leaves checking to the handler, as for contains, whose optional --case makes the count vary.
constexpr Command kCommands[] = {
    {"file-of", "URL", "print CacheFileForUrl of URL (one line); exit 1 when not in the index", 1,
     FileOfCommand},
    {"url-of", "NAME", "print UrlForCacheFile of NAME (one line); exit 1 when not in the index", 1,
     UrlOfCommand},
    {"index", "[--format tsv|json]", "print every record of the cache index in reading order", -1,
     IndexCommand},
    {"contains", "[--case] FILE TEXT",
     "print LastMatchOffset and exit 0 when FILE holds TEXT, exit 1 when not", -1, ContainsCommand},
    {"title", "FILE", "print DocumentTitle of FILE", 1, TitleCommand},
    {"list", "[--dir DIR] [--since S] [--before B] [--text T] [--case]",
     "print the found-list lines oldest first, the panel texts on standard error; exit 1 "
     "when none",
     -1, ListWithSystemClock},
    {"rebuild", "DOC -o OUT [--url URL] [--link-local] [--no-convert-links]",
     "rebuild DOC into OUT beside copies of its images; print the image links", -1, RebuildCommand},
    {"export", "[list's filters] (--mirror DIR | --warc FILE)... [--force] [--quiet]",
     "export the cache (or the pages list would list, with their images) as an offline mirror "
     "and/or a WARC file",
     -1, ExportWithSystemClock},
    {"show", "TARGET", "show a URL or a local file in the browser, starting it when needed", 1,
     ShowCommand},
    {"help", "", "print this help (also --help)", 0, HelpCommand},
};

// Where the descriptions start: after the longest command and its arguments.
constexpr std::size_t kHelpColumn = 31;

}  // namespace

std::span<const Command> Commands() { return kCommands; }

std::string Usage() {
  std::string usage = "ovelin-cli [--root DIR] [--cache-dir DIR] [--raw] COMMAND ...\n";
  for (const Command& command : Commands()) {
    std::string head = std::string("  ") + command.name;
    // Commands without arguments, such as help, get no trailing space here.
    if (*command.arguments != '\0') head += std::string(" ") + command.arguments;
    // Pads the head to kHelpColumn (31) and always leaves at least one space: "  help" (6
    // characters) grows to 31, while a 40-character head gets a single space.
    head.resize(std::max(head.size() + 1, kHelpColumn), ' ');
    usage += head + command.help + "\n";
  }
  usage +=
      "Options:\n"
      "  --root DIR       the Ovelin root (default: the program's own)\n"
      "  --cache-dir DIR  the Netscape cache (default: as Ovelin's settings give it)\n"
      "  --raw            take and print text as Windows ANSI bytes, not UTF-8\n"
      "Paths may be DOS paths (C:\\NETSCAPE\\CACHE\\M0OABCDE.HTM) or host paths (/...).\n"
      "Exit status 2 for bad usage or an argument that cannot be used.\n";
  return usage;
}

ShortString CacheDirFromSettings(Profile& profile) {
  Settings settings;
  int top = 0;
  int left = 0;
  // Only CacheDir is used. The two ints that LoadSettings also fills are discarded.
  LoadSettings(profile, kProgramPath, &settings, &top, &left);
  return settings.CacheDir;
}

ShortString CacheDirArgument(std::string_view text) {
  // Removes one trailing separator, and only when something remains: "C:\NETSCAPE\CACHE\" becomes
  // "C:\NETSCAPE\CACHE", "a//" becomes "a/", and "/" alone stays.
  if (text.size() > 1 && (text.back() == '\\' || text.back() == '/')) text.remove_suffix(1);
  return ShortString(text);
}

bool ParseGlobalOptions(std::span<const std::string> arguments, GlobalOptions* options,
                        std::string* error) {
  std::size_t i = 0;
  // Options end at the first argument that does not start with "-", which is taken as the
  // command's name. Dashes after it belong to the command.
  for (; i < arguments.size() && arguments[i].starts_with("-"); ++i) {
    const std::string& option = arguments[i];
    if (option == "--raw") {
      options->raw = true;
    } else if (option == "--help" || option == "-h") {
      options->help = true;
    } else if ((option == "--root" || option == "--cache-dir") && i + 1 < arguments.size()) {
      (option == "--root" ? options->root : options->cache_dir) = arguments[++i];
    } else {
      *error = option == "--root" || option == "--cache-dir" ? option + " needs a directory"
                                                             : "unknown option " + option;
      return false;
    }
  }
  options->command.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
  // No command at all means help, even without --help.
  if (options->command.empty()) options->help = true;
  return true;
}

std::optional<std::string> TooLongArgument(const Context& context,
                                           std::span<const std::string> arguments) {
  for (const std::string& argument : arguments) {
    // Measured after Input's conversion, because a character of several UTF-8 bytes may become one
    // CP1252 byte.
    const std::size_t length = Input(context, argument).size();
    if (length <= ShortString::kMaxLength) continue;
    return "an argument of " + std::to_string(length) + " characters is longer than the " +
           std::to_string(ShortString::kMaxLength) +
           " Ovelin holds; refused rather than cut (cut, a path could name another file): " +
           argument.substr(0, 40) + "...";
  }
  return std::nullopt;
}

int RunCommand(Context& context, std::span<const std::string> command) {
  // An empty command prints the help and exits 0.
  if (command.empty()) return HelpCommand(context, {});
  for (const Command& row : Commands()) {
    if (command[0] != row.name) continue;
    const std::span<const std::string> arguments = command.subspan(1);
    // The fixed count is checked before the lengths, so a wrong count is reported as usage even
    // when an argument is too long.
    if (row.argument_count >= 0 &&
        arguments.size() != static_cast<std::size_t>(row.argument_count)) {
      PrintError(context, std::string(row.name) + ": usage: " + row.name + " " + row.arguments);
      return kExitUsage;
    }
    if (const std::optional<std::string> refused = TooLongArgument(context, arguments)) {
      PrintError(context, std::string(row.name) + ": " + *refused);
      return kExitUsage;
    }
    // The handler's status becomes the exit status; only the first row with a matching name runs.
    return row.run(context, arguments);
  }
  // Reached only when no row's name matches.
  PrintError(context, "unknown command " + command[0] + " (try ovelin-cli --help)");
  return kExitUsage;
}

}  // namespace ovelin::cli
