/*
 * Maps Ovelin's root and the DOS paths it uses to host files. RootPath picks the root from
 * OVELIN_ROOT, else from the user's generic data folder. ResolveInRoot picks a starting folder
 * from the drive part, then walks each path component through Entry, which tries the exact name
 * and then an ASCII case-insensitive match, and finally canonicalizes the result. ReadOvelinIni
 * finds windows/OVELIN.INI with the same case-insensitive lookup. The functions keep no state
 * between calls.
 */
#include "root_paths.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdlib>

#include "platform/text.h"

namespace ovelin::standin {
namespace {

// Decodes with the local file-name encoding, the inverse of the QFile::encodeName calls below, so
// host bytes round-trip.
QString Host(std::string_view path) {
  return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

// The entry of dir named name, exactly or else without regard to ASCII case.
std::optional<QString> Entry(const QString& dir, const QString& name) {
  // The exact name is tried first, so the folder is only listed on a miss; when several entries
  // differ only in case, the first one listed wins.
  if (QFileInfo::exists(dir + '/' + name)) return dir + '/' + name;
  const std::string wanted = QFile::encodeName(name).toStdString();
  for (const QString& entry :
       QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    if (EqualsIgnoreCase(QFile::encodeName(entry).toStdString(), wanted)) {
      return dir + '/' + entry;
    }
  }
  return std::nullopt;
}

}  // namespace

std::string RootPath() {
  const char* root = std::getenv("OVELIN_ROOT");
  if (root != nullptr && *root != '\0') return root;
  return QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           "/ovelin")
      .toStdString();
}

std::optional<std::string> ResolveInRoot(const std::string& root, std::string_view dos_path) {
  QString path;
  std::string_view rest = dos_path;
  // A leading '/' and the drive "z:" both start at the host's own root; "c:" starts at
  // root/drive_c; any other letter goes through an entry such as "d:" in root/dosdevices. A path
  // with neither form, "x.htm" for instance, does not resolve.
  if (!rest.empty() && rest[0] == '/') {
    path = QStringLiteral("/");
  } else if (rest.size() >= 2 && rest[1] == ':') {
    const char drive = AsciiLower(rest[0]);
    if (drive == 'z') {
      path = QStringLiteral("/");
    } else {
      const std::optional<QString> base =
          drive == 'c' ? std::optional<QString>(Host(root) + "/drive_c")
                       : Entry(Host(root) + "/dosdevices", QString(QChar(drive)) + ':');
      if (!base) return std::nullopt;
      path = *base;
    }
    rest.remove_prefix(2);
  } else {
    return std::nullopt;
  }
  std::size_t pos = 0;
  // The bound is <= so that the piece after the last separator is visited; for "/A B/X.HTM" the
  // pieces are "", "A B" and "X.HTM", and empty pieces from doubled or trailing separators are
  // skipped.
  while (pos <= rest.size()) {
    std::size_t end = rest.find_first_of("\\/", pos);
    if (end == std::string_view::npos) end = rest.size();
    const std::string_view component = rest.substr(pos, end - pos);
    pos = end + 1;
    if (component.empty() || component == ".") continue;
    const std::optional<QString> next =
        component == ".." ? std::optional<QString>(path + "/..") : Entry(path, Host(component));
    if (!next) return std::nullopt;
    path = *next;
  }
  // The kernel, not the text, decides where ".." and links lead.
  const QString canonical = QFileInfo(path).canonicalFilePath();
  // canonicalFilePath is empty when the path does not exist, so a missing last component gives
  // nullopt here.
  if (canonical.isEmpty()) return std::nullopt;
  return QFile::encodeName(canonical).toStdString();
}

std::string ReadOvelinIni(const std::string& root) {
  const std::optional<QString> windows = Entry(Host(root), QStringLiteral("windows"));
  if (!windows) return {};
  const std::optional<QString> ini = Entry(*windows, QStringLiteral("OVELIN.INI"));
  if (!ini) return {};
  QFile file(*ini);
  if (!file.open(QIODevice::ReadOnly)) return {};
  // At most 64 KiB is read; a file that cannot be opened counts the same as no file.
  return file.read(64 * 1024).toStdString();
}

}  // namespace ovelin::standin
