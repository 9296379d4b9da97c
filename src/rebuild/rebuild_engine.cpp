#include "rebuild/rebuild_engine.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "app/ovelin_app.h"
#include "app/toolbar.h"
#include "cache/found_window.h"
#include "rebuild/cache_file_copy.h"
#include "rebuild/image_links_window.h"
#include "web/url_resolve.h"

namespace ovelin {

namespace {

constexpr std::string_view kFileUrlPrefix = "file:///";

// The gauge counts in the platform's int; a larger file shows as full.
int GaugeValue(std::int64_t value) {
  return static_cast<int>(std::min<std::int64_t>(value, std::numeric_limits<int>::max()));
}

// Reads until count bytes have arrived or the file ends.
Status ReadBlock(FileHandle& file, char* buffer, std::size_t count, std::size_t* read) {
  *read = 0;
  while (*read < count) {
    std::size_t got = 0;
    Status status = file.Read(buffer + *read, count - *read, &got);
    if (!status.ok()) return status;
    if (got == 0) break;
    *read += got;
  }
  return Status::Ok();
}

// Where a full block's processed region ends: at end, unless a tag begins in
// its last kOverlap bytes and does not close before end. The region then ends
// before that tag, which the next block reads whole: cut in two, its value
// would be looked up by its first part alone (and name the wrong image) and
// a keyword in it would be found in neither block.
std::size_t KeepLastTagWhole(const char* block, std::size_t end) {
  const std::size_t floor = end - RebuildEngine::kOverlap;
  for (std::size_t at = end; at > floor; --at) {
    if (block[at - 1] == '>') return end;
    if (block[at - 1] == '<') return at - 1;
  }
  return end;
}

}  // namespace

ShortString NormalizeDocumentPath(std::string_view document) {
  ShortString path = LowerCase(document);
  if (path.view().starts_with(kFileUrlPrefix)) path.Delete(1, kFileUrlPrefix.size());
  for (std::size_t k = 0; k < path.size(); ++k) {
    if (path[k] == '|') path.Set(k, ':');
    if (path[k] == '/') path.Set(k, '\\');
  }
  return path;
}

BasePrefixes BasePrefixesFor(const ShortString& url) {
  BasePrefixes prefixes{url, url};
  if (url.At(1) != 'h' || url.At(5) != ':') return prefixes;
  const std::size_t length = url.size();
  // The last position is never examined: a URL ending in '/' keeps it in its
  // host prefix, and the directory prefix never looks at the scheme.
  for (std::size_t pos = 8; pos < length; ++pos) {
    if (url.At(pos) == '/') {
      prefixes.host = url.Copy(1, pos - 1);
      break;
    }
  }
  for (std::size_t pos = length - 1; pos >= 9; --pos) {
    if (url.At(pos) == '/') {
      prefixes.directory = url.Copy(1, pos);
      break;
    }
  }
  return prefixes;
}

// The rewriting's view of the run: the cache index, the cache file copy into
// the run's output directory, the settings and the engine's prefixes.
class RebuildEngine::RunContext : public RewriteContext {
 public:
  explicit RunContext(RebuildEngine& engine) : engine_(engine), app_(engine.app_) {}

  ShortString CacheFileForUrl(std::string_view value) override {
    return app_.index.CacheFileForUrl(value);
  }
  // On a page with a web URL a value means the URL it resolves to there:
  // that is looked up exactly first, so that "images/logo.gif" is this
  // site's logo and "../../gx/back.gif" is found at all. An anchor within
  // the page ("#part") stays as it always was.
  ShortString CacheFileForValue(std::string_view value, std::string_view written) override {
    if (!engine_.resolve_links_ || written.starts_with('#')) return CacheFileForUrl(value);
    const std::string absolute =
        std::string(WithoutFragment(ResolveUrl(engine_.document_url_.view(), written)));
    return app_.index.CacheFileForUrl(value, absolute);
  }
  void CopyCacheFile(std::string_view name) override {
    CacheFileCopy copy{app_.platform.fs,        app_.settings.CacheDir, engine_.output_,
                       app_.index.ImageLinkLine, app_.Progress->List,    app_.ui};
    ovelin::CopyCacheFile(name, copy);
  }
  void ShowSizeWarning() override { app_.ui.ShowMessage(kBufferTooSmallMessage); }
  bool LinkLocalUrl() const override { return app_.settings.LinkLocalUrl; }
  bool ConvertRelativeLinks() const override { return app_.settings.ConvertRelativeLinks; }
  ShortString BaseHost() const override { return engine_.BaseHost; }
  ShortString BaseDirectory() const override { return engine_.BaseDirectory; }

 private:
  RebuildEngine& engine_;
  OvelinApp& app_;
};

void RebuildEngine::RebuildDocument() {
  Settings& settings = app_.settings;
  if (active_) {
    // The caller has already pointed the settings at its own document; the
    // active run keeps them, so that what it shows and what Save As copies
    // stay its own.
    settings.CurrentDocument = document_;
    settings.RebuildOutput = output_;
    app_.ui.MessageBox("Another document is still being rebuilt. Close the Image Links window "
                       "to stop it, then try again.",
                       ui::MessageButtons::kOk, ui::MessageIcon::kWarning);
    return;
  }
  struct ActiveGuard {
    explicit ActiveGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~ActiveGuard() { flag_ = false; }
    bool& flag_;
  } guard(active_);

  TProgress& progress = *app_.Progress;
  app_.ui.SetCursor(ui::Cursor::kHourglass);
  progress.StopRequested = false;
  progress.View.SetEnabled(false);
  progress.ViewDoc.SetEnabled(false);

  settings.CurrentDocument = NormalizeDocumentPath(settings.CurrentDocument);
  document_ = settings.CurrentDocument;
  output_ = settings.RebuildOutput;
  DosFileSystem& fs = app_.platform.fs;
  if (!fs.FileExists(document_)) {
    app_.ui.MessageBox(document_ + " not found!", ui::MessageButtons::kAbort,
                       ui::MessageIcon::kError);
    EndRun();
    return;
  }
  if (fs.SameFile(document_, output_)) {
    app_.ui.MessageBox("Cannot rebuild " + document_.str() + " into itself: choose another output file.",
                       ui::MessageButtons::kOk, ui::MessageIcon::kError);
    EndRun();
    return;
  }

  progress.List.Clear();
  progress.Gauge1.SetProgress(1);
  progress.Gauge1.SetShowText(true);
  progress.Show();

  // The index is read once for the whole run.
  const CacheIndex::RecordsHold hold(app_.index);
  ui::Edit& url = app_.Found->WWWURL;
  if (url.text().empty()) url.SetText(app_.index.UrlForCacheFile(document_));
  const BasePrefixes prefixes = BasePrefixesFor(url.text());
  document_url_ = url.text();
  resolve_links_ = HasScheme(document_url_, "http://");
  BaseHost = prefixes.host;
  BaseDirectory = prefixes.directory;

  const bool written = CopyDocument();

  app_.ui.SetCursor(ui::Cursor::kNormal);
  if (written) app_.Bar1->ShowURL(output_);
  app_.Bar1->Save.SetEnabled(true);
  EndRun();
}

bool RebuildEngine::CopyDocument() {
  DosFileSystem& fs = app_.platform.fs;
  TProgress& progress = *app_.Progress;
  std::unique_ptr<FileHandle> input;
  // The output is a new file until the run has written it whole: a failed or
  // stopped run leaves the file that stood there before as it was.
  ReplacementFile output(fs, output_.str());
  const auto fail_reading = [&] {
    input.reset();
    output.Discard();
    app_.ui.ShowMessage("Error reading: " + document_.str());
    return false;
  };
  const auto fail_writing = [&](const Status& status) {
    input.reset();
    output.Discard();
    app_.ui.ShowMessage("Error writing: " + output_.str() + " (" + status.message() + ")");
    return false;
  };

  std::int64_t size = 0;
  if (!fs.OpenRead(document_, &input).ok() || !input->Size(&size).ok()) return fail_reading();
  progress.Gauge1.SetMax(GaugeValue(size));
  const auto fail_creating = [&] {
    input.reset();
    output.Discard();
    app_.ui.ShowMessage(output_.str() + "  cannot be created.");
    return false;
  };
  if (!output.Create().ok()) return fail_creating();

  RunContext context(*this);
  std::int64_t position = 0;
  std::size_t read = 0;
  do {
    if (!input->Seek(position).ok() || !ReadBlock(*input, block_.data(), kReadSize, &read).ok()) {
      return fail_reading();
    }
    const bool full = read == kReadSize;
    const std::size_t consumed = full ? KeepLastTagWhole(block_.data(), read - kOverlap) : read;
    const std::uint16_t processed =
        RewriteBlock(block_.data(), static_cast<std::uint16_t>(consumed),
                     static_cast<std::uint16_t>(read), position == 0, context);
    if (const Status written = output.Write(block_.data(), processed); !written.ok()) {
      return fail_writing(written);
    }
    // The next block starts at the first byte not yet processed, whatever
    // the rewriting did to this block's length.
    position += full ? static_cast<std::int64_t>(consumed)
                     : static_cast<std::int64_t>(read) - static_cast<std::int64_t>(kOverlap);
    progress.Gauge1.SetProgress(GaugeValue(position));
    app_.ui.ProcessMessages();
  } while (read == kReadSize && !progress.StopRequested);

  if (!input->Close().ok()) return fail_reading();
  input.reset();
  if (progress.StopRequested) return false;
  // The whole page was written; only putting it in place at its name failed.
  if (!output.Commit().ok()) return fail_creating();
  return true;
}

void RebuildEngine::EndRun() {
  TProgress& progress = *app_.Progress;
  app_.ui.SetCursor(ui::Cursor::kNormal);
  progress.Gauge1.SetProgress(progress.Gauge1.max());
  progress.Gauge1.SetShowText(false);
  progress.View.SetEnabled(true);
  progress.ViewDoc.SetEnabled(true);
  progress.Close();
}

}  // namespace ovelin
