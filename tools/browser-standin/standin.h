// The browser stand-in: Netscape's part in Ovelin's browser link. It offers
// the DDE service "Netscape" with the topics "WWW_Activate" and "WWW_OpenURL"
// on the session bus and opens each requested URL in the desktop's browser.
//
// Which browser: the commands of the BROWSER environment variable (the usual
// convention: commands separated by ':', tried in order until one starts; "%s"
// in a command stands for the URL, "%%" for '%'; without "%s" the URL is added
// as the last argument), else the value of "Command" in section "Browser" of
// the root's windows/OVELIN.INI (one command, the same rules), else xdg-open.
// A command is split at blanks into a program and its arguments and started
// directly: no shell ever sees it, and the URL is never more than (part of)
// one argument. Only URLs that begin with a scheme ("http:", "file:", ...) are
// opened, so a URL can never pass for an option of the browser command.
#ifndef OVELIN_TOOLS_BROWSER_STANDIN_STANDIN_H_
#define OVELIN_TOOLS_BROWSER_STANDIN_STANDIN_H_

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbus/dde_server.h"

namespace ovelin::standin {

inline constexpr char kActivateTopic[] = "WWW_Activate";
inline constexpr char kOpenUrlTopic[] = "WWW_OpenURL";

// The URL of a WWW_OpenURL item (CP1252). Ovelin sends the URL followed by
// the argument list ",,-1,1,,," and cuts the item to 255 characters, so:
// an item ending in the whole argument list loses it; an item of 255
// characters that ends in the beginning of it (",", ",,", ",,-" ...) loses
// that beginning, the longest one that fits (a URL of exactly 255 characters
// that itself ends in "," is taken one character short: the cut item cannot
// tell the two apart); any other item is taken whole, commas and all.
std::string UrlFromItem(std::string_view item);

// The DOS path a DOS-style file URL names: "file:///C|/A B/X.HTM" (or with
// "C:") gives "C:/A B/X.HTM", and "file:////home/x.htm" (a host path made
// into a URL the same way) gives "/home/x.htm". Nothing is unescaped, as
// Ovelin escapes nothing. nullopt for every other URL, ordinary host file
// URLs ("file:///home/x.htm") included.
std::optional<std::string> DosPathOfFileUrl(std::string_view url);

// Maps a DOS path to an existing host path; nullopt when it does not resolve.
using PathResolver = std::function<std::optional<std::string>(std::string_view dos_path)>;

// The URL handed to the browser (UTF-8): a DOS-style file URL becomes the
// host file URL of the file it names (percent-encoded); any other URL with a
// scheme stays as it is. nullopt when there is nothing to open: no scheme, or
// a file that does not resolve.
std::optional<std::string> HostUrl(std::string_view url, const PathResolver& resolve);

// The commands to try, in order, each a program and its arguments (UTF-8);
// browser_env is BROWSER's value, configured the configured command (either
// may be empty).
std::vector<std::vector<std::string>> BrowserCommands(std::string_view browser_env,
                                                      std::string_view configured,
                                                      std::string_view url);

// A line of the --record file: topic, a tab, the item, UTF-8, with '\\',
// tab, CR and LF written as \\, \t, \r and \n so that one request is always
// one line.
std::string RecordLine(std::string_view topic, std::string_view item);

struct Options {
  std::string service = "Netscape";  // CP1252
  // The Ovelin root served (a host path): the service is offered for it
  // alone (see dde_wire.h). Empty: for any root.
  std::string root;
  // When set, requests are appended to this file and nothing is opened.
  std::optional<std::string> record_file;
  // Quit after this many requests (0: never).
  int exit_after = 0;
  PathResolver resolve;
  std::string browser_env;  // BROWSER
  std::string configured;   // the configured command
};

// The service itself. Lives in a thread with an event loop; quits the
// application after Options::exit_after requests.
class BrowserStandin : public QObject {
  Q_OBJECT

 public:
  BrowserStandin(Options options, QDBusConnection bus);
  ~BrowserStandin() override;

  dbus::DdeServer::StartResult Start(QString* error);

 Q_SIGNALS:
  void Finished();

 private:
  bool Answer(const std::string& topic, const std::string& item, std::string* data);
  bool Open(const std::string& item);

  Options options_;
  std::unique_ptr<dbus::DdeServer> server_;
  int requests_ = 0;
};

}  // namespace ovelin::standin

#endif  // OVELIN_TOOLS_BROWSER_STANDIN_STANDIN_H_
