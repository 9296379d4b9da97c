#include "cli/cli_commands.h"

#include <algorithm>
#include <string>

#include "cache/cache_index.h"
#include "cache/document_probes.h"
#include "cli/rebuild_command.h"
#include "platform/text.h"

namespace ovelin::cli {

// Text from the terminal, as the system holds it.
std::string Input(const Context& context, const std::string& argument) {
  return context.raw ? argument : Utf8ToCp1252(argument);
}

void PrintLine(const Context& context, std::string_view text) {
  const std::string shown = context.raw ? std::string(text) : Cp1252ToUtf8(text);
  std::fwrite(shown.data(), 1, shown.size(), context.out);
  std::fputc('\n', context.out);
}

void PrintError(const Context& context, std::string_view text) {
  const std::string shown = context.raw ? std::string(text) : Cp1252ToUtf8(text);
  std::fprintf(context.err, "ovelin-cli: %.*s\n", static_cast<int>(shown.size()), shown.data());
}

namespace {

// A probe whose messages go to standard error, counted.
struct Probe {
  explicit Probe(Context& context)
      : probes(context.fs, [this, &context](std::string_view text) {
          PrintError(context, text);
          ++messages;
        }) {}
  int messages = 0;
  DocumentProbes probes;
};

int CacheFileCommand(Context& context, std::span<const std::string> arguments) {
  CacheIndex index(context.fs, context.settings);
  PrintLine(context, index.CacheFileForUrl(Input(context, arguments[0])));
  return kExitOk;
}

int UrlForCommand(Context& context, std::span<const std::string> arguments) {
  CacheIndex index(context.fs, context.settings);
  PrintLine(context, index.UrlForCacheFile(Input(context, arguments[0])));
  return kExitOk;
}

int ContainsCommand(Context& context, std::span<const std::string> arguments) {
  bool case_sensitive = false;
  std::vector<std::string> operands;
  for (const std::string& argument : arguments) {
    if (argument == "--case") {
      case_sensitive = true;
    } else {
      operands.push_back(argument);
    }
  }
  if (operands.size() != 2) {
    PrintError(context, "contains: give a file and a text");
    return kExitUsage;
  }
  Probe probe(context);
  const bool found = probe.probes.FileContainsText(Input(context, operands[0]),
                                                   Input(context, operands[1]), case_sensitive);
  if (probe.messages > 0) return kExitUsage;
  if (!found) return kExitNo;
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

constexpr Command kCommands[] = {
    {"cache-file", "URL", "print the cache file that holds URL (CacheFileForUrl)", 1,
     CacheFileCommand},
    {"url-for", "FILE", "print the URL the index records for a cache file (UrlForCacheFile)", 1,
     UrlForCommand},
    {"contains", "FILE TEXT [--case]",
     "print the offset of TEXT in FILE and exit 0, or exit 1 when it is not there", -1,
     ContainsCommand},
    {"title", "FILE", "print the document's title", 1, TitleCommand},
    {"rebuild", "DOC -o OUT [--url URL] [--link-local] [--no-convert-links]",
     "rebuild DOC into OUT beside copies of its images; print the image links", -1,
     RebuildCommand},
    {"help", "", "print this help", 0, HelpCommand},
};

}  // namespace

std::span<const Command> Commands() { return kCommands; }

std::string Usage() {
  std::string usage =
      "usage: ovelin-cli [--root DIR] [--cache-dir DIR] [--raw] COMMAND ...\n"
      "  --root DIR       the Ovelin root (default: the program's own)\n"
      "  --cache-dir DIR  the Netscape cache (default: as Ovelin's settings give it)\n"
      "  --raw            take and print text as Windows ANSI bytes, not UTF-8\n"
      "Paths may be DOS paths (C:\\NETSCAPE\\CACHE\\M0ABC.HTM) or host paths (/...).\n"
      "Commands:\n";
  for (const Command& command : Commands()) {
    std::string head = std::string("  ") + command.name + " " + command.arguments;
    head.resize(std::max<std::size_t>(head.size() + 1, 32), ' ');
    usage += head + command.help + "\n";
  }
  return usage;
}

ShortString CacheDirFromSettings(Profile& profile) {
  // The same order as the toolbar's loading of the settings.
  ShortString dir = "c:\\netscape\\cache";
  const ShortString netscape_ini =
      profile.ReadString("WIN.INI", "netscape", "ini", "c:\\netscape\\netscape.ini");
  for (const ShortString& line : profile.ReadSectionValues(netscape_ini, "Cache")) {
    if (line.view().starts_with("Cache Dir")) dir = line.Copy(11, ShortString::kMaxLength);
  }
  return profile.ReadString("OVELIN.INI", "Ovelin", "Cache_Dir", dir);
}

ShortString CacheDirArgument(std::string_view text) {
  if (text.size() > 1 && (text.back() == '\\' || text.back() == '/')) text.remove_suffix(1);
  return ShortString(text);
}

bool ParseGlobalOptions(std::span<const std::string> arguments, GlobalOptions* options,
                        std::string* error) {
  std::size_t i = 0;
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
  if (options->command.empty()) options->help = true;
  return true;
}

int RunCommand(Context& context, std::span<const std::string> command) {
  if (command.empty()) return HelpCommand(context, {});
  for (const Command& row : Commands()) {
    if (command[0] != row.name) continue;
    const std::span<const std::string> arguments = command.subspan(1);
    if (row.argument_count >= 0 &&
        arguments.size() != static_cast<std::size_t>(row.argument_count)) {
      PrintError(context, std::string(row.name) + ": usage: " + row.name + " " + row.arguments);
      return kExitUsage;
    }
    return row.run(context, arguments);
  }
  PrintError(context, "unknown command " + command[0] + " (try ovelin-cli help)");
  return kExitUsage;
}

}  // namespace ovelin::cli
