#include "standin.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <utility>

#include "platform/text.h"

namespace ovelin::standin {
namespace {

// The argument list Ovelin appends to each WWW_OpenURL item, and the length Ovelin cuts the item
// to.
constexpr std::string_view kArgumentList = ",,-1,1,,,";
constexpr std::size_t kMaxItem = 255;

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A scheme as URLs spell it: a letter, then letters, digits, '+', '-' or
// '.', then ':'.
bool BeginsWithScheme(std::string_view url) {
  if (url.empty() || !IsAsciiLetter(url[0])) return false;
  for (std::size_t i = 1; i < url.size(); ++i) {
    const char c = url[i];
    if (c == ':') return true;
    if (!IsAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') {
      return false;
    }
  }
  return false;
}

// Only spaces and tabs split, and runs of them make no empty words; there is no quoting, so no
// word can hold a blank.
std::vector<std::string> SplitAtBlanks(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

std::vector<std::string> Command(std::string_view text, std::string_view url) {
  std::vector<std::string> words = SplitAtBlanks(text);
  if (words.empty()) return words;
  bool placed = false;
  for (std::string& word : words) {
    std::string out;
    for (std::size_t i = 0; i < word.size(); ++i) {
      if (word[i] == '%' && i + 1 < word.size() && word[i + 1] == 's') {
        out += url;
        placed = true;
        ++i;
      } else if (word[i] == '%' && i + 1 < word.size() && word[i + 1] == '%') {
        out += '%';
        ++i;
      } else {
        out += word[i];
      }
    }
    word = std::move(out);
  }
  if (!placed) words.emplace_back(url);
  return words;
}

void Log(const std::string& line) {
  std::fprintf(stderr, "ovelin-browser-standin: %s\n", line.c_str());
}

}  // namespace

std::string UrlFromItem(std::string_view item) {
  if (item.ends_with(kArgumentList))
    return std::string(item.substr(0, item.size() - kArgumentList.size()));
  if (item.size() == kMaxItem) {
    // The whole list was handled above, so n starts at 8 and counts down: the longest matching
    // beginning is found first. A 255-character item ending in ",,-1" loses those 4 characters. At
    // n = 0 the loop ends.
    for (std::size_t n = kArgumentList.size() - 1; n >= 1; --n) {
      if (item.ends_with(kArgumentList.substr(0, n))) {
        return std::string(item.substr(0, item.size() - n));
      }
    }
  }
  return std::string(item);
}

std::optional<std::string> DosPathOfFileUrl(std::string_view url) {
  if (!HasScheme(url, "file:///")) return std::nullopt;
  const std::string_view rest = url.substr(8);
  if (rest.size() >= 2 && IsAsciiLetter(rest[0]) && (rest[1] == '|' || rest[1] == ':')) {
    return std::string(1, rest[0]) + ":" + std::string(rest.substr(2));
  }
  if (!rest.empty() && rest[0] == '/') return std::string(rest);
  return std::nullopt;
}

std::optional<std::string> HostUrl(std::string_view url, const PathResolver& resolve) {
  if (const std::optional<std::string> dos_path = DosPathOfFileUrl(url)) {
    // With no resolver set, every DOS-style file URL gives nullopt.
    const std::optional<std::string> host = resolve ? resolve(*dos_path) : std::nullopt;
    if (!host) return std::nullopt;
    // fromLocalFile percent-encodes the host path and toEncoded yields it as ASCII.
    const QUrl file_url = QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(*host)));
    return file_url.toEncoded().toStdString();
  }
  if (!BeginsWithScheme(url)) return std::nullopt;
  return Cp1252ToUtf8(url);
}

std::vector<std::vector<std::string>> BrowserCommands(std::string_view browser_env,
                                                      std::string_view configured,
                                                      std::string_view url) {
  std::vector<std::vector<std::string>> commands;
  std::size_t start = 0;
  // The bound is <= so that the last piece is visited; an empty BROWSER or "a::b" yields empty
  // pieces, which give no command. The configured command is used only when BROWSER yields none,
  // and xdg-open with the URL is the last resort.
  while (start <= browser_env.size()) {
    std::size_t end = browser_env.find(':', start);
    if (end == std::string_view::npos) end = browser_env.size();
    std::vector<std::string> command = Command(browser_env.substr(start, end - start), url);
    if (!command.empty()) commands.push_back(std::move(command));
    start = end + 1;
  }
  if (commands.empty()) {
    std::vector<std::string> command = Command(configured, url);
    if (!command.empty()) commands.push_back(std::move(command));
  }
  if (commands.empty()) commands.push_back({"xdg-open", std::string(url)});
  return commands;
}

std::string RecordLine(std::string_view topic, std::string_view item) {
  std::string line = Cp1252ToUtf8(topic) + '\t';
  // Backslashes are doubled as well, so a written "\t" always stands for a tab and never for a
  // backslash followed by 't'.
  for (char c : Cp1252ToUtf8(item)) {
    switch (c) {
      case '\\':
        line += "\\\\";
        break;
      case '\t':
        line += "\\t";
        break;
      case '\r':
        line += "\\r";
        break;
      case '\n':
        line += "\\n";
        break;
      default:
        line += c;
    }
  }
  return line;
}

BrowserStandin::BrowserStandin(Options options, QDBusConnection bus)
    : options_(std::move(options)),
      server_(std::make_unique<dbus::DdeServer>(
          options_.service, std::vector<std::string>{kActivateTopic, kOpenUrlTopic},
          std::move(bus))) {
  server_->root = options_.root;
  server_->on_request = [this](const std::string& topic, const std::string& item,
                               std::string* data) { return Answer(topic, item, data); };
}

BrowserStandin::~BrowserStandin() = default;

dbus::DdeServer::StartResult BrowserStandin::Start(QString* error) { return server_->Start(error); }

// In record mode both topics are recorded and nothing is opened; otherwise WWW_Activate only
// succeeds. The return value reports a failed record write or a failed open, and *data is set in
// every case.
bool BrowserStandin::Answer(const std::string& topic, const std::string& item, std::string* data) {
  Log(Cp1252ToUtf8(topic) + " " + Cp1252ToUtf8(item));
  bool done = true;
  if (options_.record_file) {
    QFile record(QFile::decodeName(QByteArray::fromStdString(*options_.record_file)));
    done = record.open(QIODevice::WriteOnly | QIODevice::Append);
    if (done) {
      const std::string line = RecordLine(topic, item) + '\n';
      done = record.write(line.data(), static_cast<qint64>(line.size())) ==
             static_cast<qint64>(line.size());
    }
  } else if (topic == kOpenUrlTopic) {
    done = Open(item);
  }
  // Netscape answers both topics with the id of the window concerned; this
  // stand-in has none of its own.
  *data = "0xFFFFFFFF";
  // Every request counts, failed ones included; an exit_after of 0 or less never quits.
  if (options_.exit_after > 0 && ++requests_ >= options_.exit_after) {
    // After the reply has gone out.
    QTimer::singleShot(0, this, &BrowserStandin::Finished);
  }
  return done;
}

bool BrowserStandin::Open(const std::string& item) {
  const std::string url = UrlFromItem(item);
  const std::optional<std::string> host_url = HostUrl(url, options_.resolve);
  if (!host_url) {
    Log("nothing to open for " + Cp1252ToUtf8(url));
    return false;
  }
  for (const std::vector<std::string>& command :
       BrowserCommands(options_.browser_env, options_.configured, *host_url)) {
    QStringList arguments;
    // command[0] is the program and the rest are its arguments; BrowserCommands only returns
    // non-empty commands.
    for (std::size_t i = 1; i < command.size(); ++i) {
      arguments << QString::fromStdString(command[i]);
    }
    // startDetached fails only when the program cannot be started; a browser that starts and then
    // fails still counts as opened.
    if (QProcess::startDetached(QString::fromStdString(command[0]), arguments)) return true;
    Log("cannot start " + command[0]);
  }
  return false;
}

}  // namespace ovelin::standin
