// The browser link: how Ovelin asks Netscape to show a URL or a local file,
// through a DDE client conversation with Netscape's "WWW_Activate" and
// "WWW_OpenURL" topics. The toolbar window owns one and forwards its ShowURL.
#ifndef OVELIN_APP_BROWSER_LINK_H_
#define OVELIN_APP_BROWSER_LINK_H_

#include <string>
#include <string_view>

#include "platform/dde.h"
#include "platform/dosfs.h"
#include "platform/text.h"
#include "platform/ui/controls.h"

namespace ovelin {

class BrowserLink {
 public:
  // Attempts made before "Unable to Open Link to Netscape" is shown.
  static constexpr int kAttempts = 3;
  // How often one attempt is made again when Netscape answers WWW_Activate but
  // refuses WWW_OpenURL, before the attempt counts as failed.
  static constexpr int kOpenUrlRepetitions = 3;
  static constexpr int kRequestTimeoutMs = 1000;

  BrowserLink(DdeClient& dde, DosFileSystem& fs, ui::Application& app);

  // What became of a ShowURL call, for callers that report it (the windows
  // pass it over: they have shown what the user needs to know).
  enum class Shown {
    kShown,         // Netscape took the URL
    kNoFile,        // neither a URL of the three schemes nor an existing file
    kTooLong,       // the file URL would not fit 255 characters; the user is told
    kNoLink,        // Netscape could not be reached; the user is told
    kNotProcessed,  // Netscape answered but refused the URL
  };

  // Shows target, a URL ("http://", "file://", "ftp://") or the path of a
  // local file, in Netscape, starting netscape_program when Netscape does not
  // answer. A local file that does not exist ends the call quietly. A file
  // whose URL would not fit 255 characters is refused with a message, never
  // cut into the URL of another file. Raises no error; when Netscape cannot
  // be reached the user is told once.
  Shown ShowURL(std::string_view target, const ShortString& netscape_program);

  // The command line run when Netscape does not answer, as the last call set
  // it from its netscape_program.
  const ShortString& ServiceApplication() const { return service_application_; }

 private:
  // Opens the conversation for dde_service_ and dde_topic_, starting
  // service_application_ when no server answers; true when one is open.
  bool OpenConversation();
  void CloseConversation();
  // One request in the open conversation; false when it failed or timed
  // out, which ends nothing: the conversation is closed as usual.
  bool RequestItem(std::string_view item);

  DdeClient& dde_;
  DosFileSystem& fs_;
  ui::Application& app_;
  ShortString dde_service_;
  ShortString dde_topic_;
  ShortString service_application_;
  bool open_ = false;
};

// The "file:///" URL Netscape is given for a local file path: every ':'
// becomes '|' and every '\' becomes '/', nothing else is escaped. Whole: the
// caller decides whether it fits.
std::string FileUrlForPath(std::string_view path);

}  // namespace ovelin

#endif  // OVELIN_APP_BROWSER_LINK_H_
