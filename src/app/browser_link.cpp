#include "app/browser_link.h"

#include <string>

namespace ovelin {
namespace {

constexpr std::string_view kService = "Netscape";
constexpr std::string_view kActivateTopic = "WWW_Activate";
constexpr std::string_view kOpenUrlTopic = "WWW_OpenURL";
// The window to bring to the front: Netscape's id for its last active one.
constexpr std::string_view kActivateItem = "0xFFFFFFFF";
// Netscape's argument list after the URL, sent literally: nothing in the URL
// is quoted or escaped.
constexpr std::string_view kOpenUrlArguments = ",,-1,1,,,";
constexpr std::string_view kNoLinkMessage = "Unable to Open Link to Netscape";

bool IsUrl(std::string_view target) {
  return HasScheme(target, "http://") || HasScheme(target, "file://") ||
         HasScheme(target, "ftp://");
}

}  // namespace

std::string FileUrlForPath(std::string_view path) {
  std::string url = "file:///";
  for (char c : path) {
    if (c == ':') {
      url += '|';
    } else if (c == '\\') {
      url += '/';
    } else {
      url += c;
    }
  }
  return url;
}

BrowserLink::BrowserLink(DdeClient& dde, DosFileSystem& fs, ui::Application& app)
    : dde_(dde), fs_(fs), app_(app) {}

BrowserLink::Shown BrowserLink::ShowURL(std::string_view target_text,
                                        const ShortString& netscape_program) {
  const ShortString target(target_text);
  ShortString url;
  if (IsUrl(target)) {
    url = target;
  } else {
    if (!fs_.FileExists(target)) return Shown::kNoFile;
    const std::string file_url = FileUrlForPath(target);
    // Cut, it would name another file, or none.
    if (file_url.size() > ShortString::kMaxLength) {
      app_.ShowMessage(file_url.substr(0, 60) + "...  is too long to be shown (" +
                       std::to_string(file_url.size()) + " characters; at most " +
                       std::to_string(ShortString::kMaxLength) + ")");
      return Shown::kTooLong;
    }
    url = file_url;
  }

  const std::size_t dot = netscape_program.Pos(".");
  service_application_ = dot == 0 ? netscape_program : netscape_program.Copy(1, dot - 1);

  const ShortString item = url + kOpenUrlArguments;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    // A Netscape that takes WWW_Activate but refuses WWW_OpenURL is usually
    // still starting up, so the attempt is made again; the bound keeps a
    // browser that never takes a URL from holding the user here for good,
    // and the attempt then counts as failed like one that found no Netscape.
    for (int round = 0; round <= kOpenUrlRepetitions; ++round) {
      CloseConversation();
      dde_service_ = kService;
      dde_topic_ = kActivateTopic;
      if (!OpenConversation()) break;
      RequestItem(kActivateItem);
      CloseConversation();

      dde_service_ = kService;
      dde_topic_ = kOpenUrlTopic;
      if (OpenConversation()) {
        const bool taken = RequestItem(item);
        CloseConversation();
        return taken ? Shown::kShown : Shown::kNotProcessed;
      }
    }
  }
  app_.ShowMessage(kNoLinkMessage);
  return Shown::kNoLink;
}

bool BrowserLink::OpenConversation() {
  open_ = dde_.Connect(dde_service_, dde_topic_);
  if (!open_ && (!dde_service_.empty() || !service_application_.empty())) {
    const ShortString command_line = service_application_.empty()
                                         ? dde_service_ + ' ' + dde_topic_.view()
                                         : service_application_;
    if (dde_.StartProgram(command_line) >= 32) open_ = dde_.Connect(dde_service_, dde_topic_);
  }
  return open_;
}

void BrowserLink::CloseConversation() {
  if (open_) dde_.Disconnect();
  open_ = false;
  dde_service_ = "";
  dde_topic_ = "";
}

bool BrowserLink::RequestItem(std::string_view item) {
  // Netscape's reply carries nothing Ovelin uses, and a refused or unanswered
  // request is no reason to stop: the conversation is closed as usual.
  return dde_.Request(item, kRequestTimeoutMs);
}

}  // namespace ovelin
