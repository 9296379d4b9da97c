/*
 * Runs the export command: parses its options, reads the cache index at DIR\fat.db, can narrow the
 * pages with the same filter the list command uses, and hands everything to RunExport. A
 * TerminalProgress receives the engine's plan, advances, problems and notes, and draws one
 * self-overwriting line on standard error when that stream is a terminal. While RunExport runs, an
 * InterruptGuard routes SIGINT and SIGTERM into g_interrupted, which RunExport is given as its
 * stop flag. The returned status and result then choose the summary line and the exit status.
 */
#include "cli/export_command.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "cache/document_probes.h"
#include "cli/list_command.h"
#include "export/export_engine.h"
#include "index/index_records.h"

namespace ovelin::cli {
namespace {

constexpr char kUsage[] =
    "export: usage: export [--dir DIR] [--since S] [--before B] [--text T [--case]] "
    "(--mirror OUTDIR | --warc FILE.warc.gz)... [--force] [--quiet]";

struct ExportArguments {
  std::optional<std::string> dir;
  std::optional<std::string> since;
  std::optional<std::string> before;
  std::optional<std::string> text;
  bool case_sensitive = false;
  std::string mirror;
  std::string warc;
  bool force = false;
  bool quiet = false;
};

// Each option is checked as a flag, a filter or an output place. A filter given twice keeps its
// last value, but a second --mirror or --warc is refused. A value that is missing or empty is
// refused for every valued option.
bool Parse(const Context& context, std::span<const std::string> arguments, ExportArguments* parsed,
           std::string* error) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    // The nested conditional picks which of the three bools to set, so one assignment serves all
    // three flags.
    if (option == "--case" || option == "--force" || option == "--quiet") {
      (option == "--case"    ? parsed->case_sensitive
       : option == "--force" ? parsed->force
                             : parsed->quiet) = true;
      continue;
    }
    std::optional<std::string>* filter = option == "--dir"      ? &parsed->dir
                                         : option == "--since"  ? &parsed->since
                                         : option == "--before" ? &parsed->before
                                         : option == "--text"   ? &parsed->text
                                                                : nullptr;
    std::string* place = option == "--mirror" ? &parsed->mirror
                         : option == "--warc" ? &parsed->warc
                                              : nullptr;
    if (filter == nullptr && place == nullptr) {
      *error = "export: unknown argument " + option;
      return false;
    }
    // An empty next argument counts as no value, so "--text ''" is refused rather than filtering
    // on an empty text.
    if (i + 1 == arguments.size() || arguments[i + 1].empty()) {
      *error = "export: " + option + " needs a value";
      return false;
    }
    if (filter != nullptr) {
      *filter = Input(context, arguments[++i]);
    } else if (!place->empty()) {
      *error = "export: " + option + " given twice";
      return false;
    } else {
      // Host paths as the shell gave them, made absolute here.
      std::error_code ignored;
      *place = std::filesystem::absolute(arguments[++i], ignored).lexically_normal().string();
    }
  }
  // Checked after the loop, because --case may come before --text on the command line.
  if (parsed->mirror.empty() && parsed->warc.empty()) {
    *error = "export: give --mirror OUTDIR, --warc FILE or both";
    return false;
  }
  if (parsed->case_sensitive && !parsed->text) {
    *error = "export: --case needs --text";
    return false;
  }
  return true;
}

// Set by an interrupt, so that Ctrl+C ends the export the way Stop does: the
// WARC file stays as FILE.part, valid up to its last whole record.
std::atomic<bool> g_interrupted{false};

extern "C" void OnInterrupt(int) { g_interrupted.store(true); }

class InterruptGuard {
 public:
  // Clears the flag left by any earlier export, then installs the same handler for SIGINT and
  // SIGTERM, keeping the old actions to put back.
  InterruptGuard() {
    g_interrupted.store(false);
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous_int_);
    sigaction(SIGTERM, &action, &previous_term_);
  }
  // Restores the earlier handlers, so a Ctrl+C after the export ends the program as usual.
  ~InterruptGuard() {
    sigaction(SIGINT, &previous_int_, nullptr);
    sigaction(SIGTERM, &previous_term_, nullptr);
  }

 private:
  struct sigaction previous_int_ {};
  struct sigaction previous_term_ {};
};

std::string Megabytes(std::int64_t bytes) {
  char text[32];
  // Binary megabytes with one decimal: 1572864 bytes gives "1.5 MB".
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}

// The progress line on a terminal: documents done of all, bytes, rate and
// time left, redrawn at most ten times a second; problems on lines of their
// own above it.
class TerminalProgress : public ExportProgress {
 public:
  TerminalProgress(const Context& context, bool show_line)
      : context_(context), show_line_(show_line), start_(Clock::now()) {}

  void Planned(std::size_t documents, std::int64_t bytes) override {
    total_documents_ = documents;
    total_bytes_ = bytes;
  }

  void Advanced(std::size_t documents, std::int64_t bytes) override {
    if (!show_line_) return;
    const Clock::time_point now = Clock::now();
    // Redraws are dropped within 100 ms of the last one, but never the first draw or the one that
    // reaches the planned document count, so the final figures always appear.
    if (drawn_ && now - last_draw_ < std::chrono::milliseconds(100) &&
        documents < total_documents_) {
      return;
    }
    last_draw_ = now;
    drawn_ = true;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    // The rate is the average over the whole run since construction, not over the last interval;
    // it is 0 before any time has passed.
    const double rate = seconds > 0 ? static_cast<double>(bytes) / seconds : 0;
    std::string line = std::to_string(documents) + "/" + std::to_string(total_documents_) +
                       " documents, " + Megabytes(bytes) + " of " + Megabytes(total_bytes_) + ", " +
                       Megabytes(static_cast<std::int64_t>(rate)) + "/s";
    if (rate > 0 && bytes < total_bytes_) {
      // Seconds left are the remaining bytes at the average rate, shown as minutes:seconds: 150 MB
      // left at 1 MB/s gives 150 s, printed ", 2:30 left". Nothing is shown once all planned bytes
      // are done or while the rate is still 0.
      const auto left = static_cast<long long>(static_cast<double>(total_bytes_ - bytes) / rate);
      char text[32];
      std::snprintf(text, sizeof text, ", %lld:%02lld left", left / 60, left % 60);
      line += text;
    }
    // The carriage return goes back to the line's start and ESC[K clears what a longer earlier
    // line left behind.
    std::fprintf(context_.err, "\r%s\033[K", line.c_str());
    std::fflush(context_.err);
  }

  void Problem(std::string_view message) override {
    ++problems_;
    Message(message);
  }
  void Note(std::string_view message) override { Message(message); }

  // Ends the progress line, so that what follows starts on a line of its own.
  void Close() {
    if (drawn_) std::fputs("\n", context_.err);
    drawn_ = false;
  }

 private:
  using Clock = std::chrono::steady_clock;

  void Message(std::string_view message) {
    // Wipes the progress line first so the message takes its place; the next Advanced redraws the
    // line below it.
    if (drawn_) std::fputs("\r\033[K", context_.err);
    PrintError(context_, message);
  }

  const Context& context_;
  bool show_line_;
  Clock::time_point start_;
  Clock::time_point last_draw_;
  bool drawn_ = false;
  std::size_t total_documents_ = 0;
  std::int64_t total_bytes_ = 0;
  int problems_ = 0;
};

}  // namespace

int ExportCommand(Context& context, std::span<const std::string> arguments, const Clock& clock) {
  ExportArguments parsed;
  std::string error;
  if (!Parse(context, arguments, &parsed, &error)) {
    PrintError(context, error);
    PrintError(context, kUsage);
    return kExitUsage;
  }
  // The cache folder from --dir, or from the settings, put through CacheDirArgument the same way
  // in both cases.
  const std::string cache_dir(
      CacheDirArgument(parsed.dir.value_or(context.settings.CacheDir.str())));
  // Pages stays unset here, which exports the whole cache unless a filter below fills it.
  ExportRequest request{cache_dir, parsed.mirror, parsed.warc, parsed.force, std::nullopt};

  const IndexRecords index = IndexRecords::Read(context.fs, cache_dir + "\\fat.db");
  // Any format other than a hash file only warns: the export still runs, and the cache's files go
  // out without their URLs.
  if (index.format() != IndexFormat::kHashFile) {
    PrintError(context, cache_dir +
                            "\\fat.db: no index could be read; the cache's files are exported "
                            "without their URLs");
  }
  const std::vector<ExportRecord> records = ExportRecordsFrom(index);

  if (parsed.since || parsed.before || parsed.text) {
    DocumentProbes probes(context.fs,
                          [&context](std::string_view message) { PrintError(context, message); });
    // The unset filters take the list command's defaults, "creation" and "now", with today taken
    // from the given clock.
    request.pages = ListedCacheFiles(
        context.fs, probes, cache_dir,
        ListFilter(parsed.since.value_or("creation"), parsed.before.value_or("now"),
                   parsed.text.value_or(""), parsed.case_sensitive, clock.Now()));
  }

  const bool terminal = isatty(fileno(context.err)) != 0;
  TerminalProgress progress(context, terminal && !parsed.quiet);
  ExportResult result;
  Status status;
  {
    InterruptGuard guard;
    status = RunExport(context.fs, records, request, progress, g_interrupted, &result);
  }
  // Ends the progress line before any status or summary is printed, so those start on a line of
  // their own.
  progress.Close();
  if (!status.ok()) {
    PrintError(context, status.message());
    const bool refused = status.code() == Status::Code::kExists ||
                         status.code() == Status::Code::kInvalidArgument ||
                         status.code() == Status::Code::kNotFound;
    if (status.code() == Status::Code::kExists) {
      PrintError(context, "export: give --force to write over what the export writes there");
    }
    // A refused place (existing output, bad argument, not found) is a usage error only if nothing
    // was exported yet; after partial output it is kExitNo.
    return refused && result.documents == 0 ? kExitUsage : kExitNo;
  }
  if (!parsed.quiet) {
    std::string summary =
        "exported " + std::to_string(result.documents) + " documents, " + Megabytes(result.bytes);
    if (result.failed > 0) summary += "; " + std::to_string(result.failed) + " could not be read";
    if (result.no_file > 0) {
      summary += "; " + std::to_string(result.no_file) + " index records name no cache file";
    }
    if (!parsed.mirror.empty()) {
      summary +=
          "; " + std::to_string(result.missing) + " references the cache lacks (missing.csv)";
    }
    if (result.stopped) summary += "; interrupted";
    PrintError(context, summary);
  }
  // Records with no cache file and missing references are reported in the summary but do not
  // change the exit status; only failed reads and interruption do.
  return result.failed > 0 || result.stopped ? kExitNo : kExitOk;
}

}  // namespace ovelin::cli
