/*
 * Runs the rebuild engine of a full OvelinApp for one document, without windows or a browser.
 * Parse takes the arguments, DocumentPath turns a host path into the DOS path the engine reads,
 * and the app is built on NoBrowser and a ConsoleUi that prints message boxes and counts failures.
 * After the settings are set, RebuildDocument runs and the progress window's list becomes standard
 * output; the failure count decides the exit status.
 */
#include "cli/rebuild_command.h"

#include "cli/console_ui.h"

#include <optional>
#include <string_view>

#include "app/ovelin_app.h"
#include "cache/found_window.h"
#include "platform/host_dosfs.h"
#include "rebuild/image_links_window.h"

namespace ovelin::cli {

namespace {

constexpr char kUsage[] = "rebuild: usage: rebuild DOC -o OUT [--url URL] [--link-local] "
                          "[--no-convert-links]";

// A browser that takes every request and shows nothing: the command leaves
// the result on disk.
class NoBrowser : public DdeClient {
 public:
  bool Connect(std::string_view, std::string_view) override { return true; }
  bool Request(std::string_view, int) override { return true; }
  void Disconnect() override {}
  int StartProgram(std::string_view) override { return 33; }
};

struct RebuildArguments {
  std::string document;
  std::string output;
  std::optional<std::string> url;
  bool link_local = false;
  bool no_convert_links = false;
};

bool Parse(std::span<const std::string> arguments, RebuildArguments* parsed) {
  bool has_document = false;
  bool has_output = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // -o and --url take the next argument only when one exists; otherwise they fall through to the
    // final branch and make the parse fail.
    if ((argument == "-o" || argument == "--url") && i + 1 < arguments.size()) {
      if (argument == "-o") {
        parsed->output = arguments[++i];
        has_output = true;
      } else {
        parsed->url = arguments[++i];
      }
    } else if (argument == "--link-local") {
      parsed->link_local = true;
    } else if (argument == "--no-convert-links") {
      parsed->no_convert_links = true;
    } else if (!argument.starts_with("-") && !has_document) {
      parsed->document = argument;
      has_document = true;
    } else {
      return false;
    }
  }
  return has_document && has_output;
}

// The engine reads its document as a DOS path; a host path is turned into
// the DOS path that reaches it.
std::optional<ShortString> DocumentPath(const Context& context, const std::string& text) {
  // A path not starting with '/' is taken to be a DOS path already and is passed on unchanged.
  if (!text.starts_with("/")) return ShortString(text);
  // An absolute host path is mapped by the host file system, and DosPathFor's empty result reaches
  // the caller as no path.
  if (auto* host = dynamic_cast<HostDosFileSystem*>(&context.fs)) return host->DosPathFor(text);
  return ShortString(text);
}

}  // namespace

int RebuildCommand(Context& context, std::span<const std::string> arguments) {
  RebuildArguments parsed;
  if (!Parse(arguments, &parsed)) {
    PrintError(context, kUsage);
    return kExitUsage;
  }
  const std::optional<ShortString> document = DocumentPath(context, Input(context, parsed.document));
  if (!document) {
    PrintError(context, parsed.document + " lies on no drive of the Ovelin root");
    return kExitUsage;
  }

  ConsoleUi console(context);
  NoBrowser browser;
  SystemClock clock;
  OvelinApp app(Platform{context.fs, browser, clock, console.services(), context.windows_dir,
                         "C:\\OVELIN\\OVELIN.EXE"});
  // The windows are created before the settings are set, since the --url value goes into the found
  // window's URL field and the progress list is read after the rebuild.
  app.CreateWindows();
  Settings& settings = app.settings;
  settings.CacheDir = context.settings.CacheDir;
  if (parsed.link_local) settings.LinkLocalUrl = true;
  if (parsed.no_convert_links) settings.ConvertRelativeLinks = false;
  settings.CurrentDocument = *document;
  // The output path goes through Input but is not mapped like DOC, so it reaches the engine as
  // given.
  settings.RebuildOutput = Input(context, parsed.output);
  if (parsed.url) app.Found->WWWURL.SetText(Input(context, *parsed.url));

  app.rebuild.RebuildDocument();

  const ui::ListBox& list = app.Progress->List;
  for (int k = 0; k < list.Count(); ++k) PrintLine(context, list.Item(k));
  // Success needs no failure message from the rebuild; the buffer-size warning alone does not
  // count as a failure.
  return console.failures == 0 ? kExitOk : kExitNo;
}

}  // namespace ovelin::cli
