// ovelin-cli: the core routines for scripts and batch work. Wiring only: the
// commands live in cli_commands.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_commands.h"

int main(int argc, char** argv) {
  using namespace ovelin::cli;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  GlobalOptions options;
  std::string error;
  if (!ParseGlobalOptions(arguments, &options, &error)) {
    std::fprintf(stderr, "ovelin-cli: %s\n%s", error.c_str(), Usage().c_str());
    return kExitUsage;
  }
  if (options.help || options.command.front() == "help") {
    std::fputs(Usage().c_str(), stdout);
    return kExitOk;
  }
  // The host file system over the Ovelin root is not part of this build.
  std::fputs("ovelin-cli: this build cannot open the Ovelin root\n", stderr);
  return kExitUsage;
}
