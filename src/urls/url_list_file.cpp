/*
 * Reads and writes the URL list as text lines. ReadUrlListFile feeds the file in buffer-sized
 * chunks to UrlListParser, which splits lines at CR, LF or CR LF, stops at a Ctrl-Z, and flags a
 * line too long or a list too full; Finish then ends a last line that had no line break.
 * WriteUrlListFile writes every item followed by CR LF through a replacement file that is
 * committed only once written whole.
 */
#include "urls/url_list_file.h"

#include <memory>
#include <utility>

#include "platform/text.h"

namespace ovelin {

namespace {

constexpr char kCtrlZ = '\x1a';

}  // namespace

std::string UrlListFullMessage() {
  return "The URL list is full (" + std::to_string(kMaxUrlListItems) + " items)";
}

bool UrlListParser::Feed(std::string_view bytes) {
  for (const char c : bytes) {
    // Once the state leaves kReading no further byte is taken, and the false return tells
    // ReadUrlListFile to stop reading.
    if (state_ != State::kReading) break;
    if (c == kCtrlZ) {
      state_ = State::kEnded;
      break;
    }
    // Every bare LF ends a line, empty or not: "a\n\nb" gives "a", "", "b".
    if (c == '\n') {
      run_ = 0;
      if (after_cr_) {
        after_cr_ = false;  // the second half of CR LF: that line has ended already
      } else {
        EndLine();
      }
      continue;
    }
    after_cr_ = false;
    // run_ counts the bytes since the last LF, a CR included; reaching kBufferSize stops the
    // parse.
    if (++run_ >= kBufferSize) {
      state_ = State::kLineTooLong;
      break;
    }
    if (c == '\r') {
      EndLine();
      after_cr_ = true;
      continue;
    }
    line_open_ = true;
    // Characters past ShortString::kMaxLength are dropped, but the line still counts.
    if (line_.size() < ShortString::kMaxLength) line_.push_back(c);
  }
  return state_ == State::kReading;
}

void UrlListParser::Finish() {
  // A too-long line or a full list is kept as the final state.
  if (state_ != State::kReading && state_ != State::kEnded) return;
  // A Ctrl-Z ends the text as the end of the file does: the line before it
  // still counts.
  state_ = State::kReading;
  if (line_open_) EndLine();
  // EndLine may have set kListFull, which must not be overwritten.
  if (state_ == State::kReading) state_ = State::kEnded;
}

void UrlListParser::EndLine() {
  // Checked before adding, so the list holds at most kMaxUrlListItems; the line that would exceed
  // it is dropped.
  if (items_.size() >= static_cast<std::size_t>(kMaxUrlListItems)) {
    state_ = State::kListFull;
    return;
  }
  items_.push_back(std::move(line_));
  line_.clear();
  line_open_ = false;
}

Status ReadUrlListFile(DosFileSystem& fs, std::string_view path, std::vector<std::string>* items) {
  items->clear();
  std::unique_ptr<FileHandle> file;
  if (!fs.OpenRead(path, &file).ok()) {
    return Status::Error(Status::Code::kNotFound, "Cannot open file " + std::string(path));
  }
  UrlListParser parser;
  char buffer[UrlListParser::kBufferSize];
  for (;;) {
    std::size_t got = 0;
    if (!file->Read(buffer, sizeof buffer, &got).ok()) {
      *items = parser.TakeItems();
      return Status::Error(Status::Code::kIoError, "Cannot read file " + std::string(path));
    }
    if (got == 0 || !parser.Feed(std::string_view(buffer, got))) break;
  }
  // Ends a last line that had no line break.
  parser.Finish();
  *items = parser.TakeItems();
  switch (parser.state()) {
    case UrlListParser::State::kLineTooLong:
      return Status::Error(Status::Code::kInvalidArgument, "Line too long");
    case UrlListParser::State::kListFull:
      return Status::Error(Status::Code::kInvalidArgument, UrlListFullMessage());
    case UrlListParser::State::kReading:
    case UrlListParser::State::kEnded:
      break;
  }
  return Status::Ok();
}

std::string FormatUrlList(const std::vector<std::string>& items) {
  std::size_t size = 0;
  // Each item needs two more bytes for its CR LF, so the reserve is exact.
  for (const std::string& item : items) size += item.size() + 2;
  std::string contents;
  contents.reserve(size);
  for (const std::string& item : items) {
    contents += item;
    contents += "\r\n";
  }
  return contents;
}

Status WriteUrlListFile(DosFileSystem& fs, std::string_view path,
                        const std::vector<std::string>& items) {
  // An empty name names no file; it must fail here, not become a file named by nothing.
  const auto cannot_create = [&] {
    return Status::Error(Status::Code::kAccessDenied, "Cannot create file " + std::string(path));
  };
  ReplacementFile file(fs, std::string(path));
  if (path.empty() || !file.Create().ok()) return cannot_create();
  const std::string contents = FormatUrlList(items);
  if (const Status written = file.Write(contents.data(), contents.size()); !written.ok()) {
    // The old file stands; the user learns why the new one could not.
    return Status::Error(written.code(), "Cannot write file " + std::string(path) + " (" +
                                             written.message() + ")");
  }
  // A failed rename is reported like a failed create.
  if (!file.Commit().ok()) return cannot_create();
  return Status::Ok();
}

}  // namespace ovelin
