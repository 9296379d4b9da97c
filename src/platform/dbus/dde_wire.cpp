#include "platform/dbus/dde_wire.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/text.h"

namespace ovelin::dbus {

std::optional<QString> DdeBusName(std::string_view service, std::string_view root) {
  // The bus's limit on the length of any name.
  constexpr std::size_t kMaxBusName = 255;
  static constexpr char kHex[] = "0123456789ABCDEF";
  if (service.empty()) return std::nullopt;
  std::string name = "org.ovelin.Dde.";
  for (std::size_t i = 0; i < service.size(); ++i) {
    const char c = AsciiLower(service[i]);
    const bool letter = c >= 'a' && c <= 'z';
    const bool digit = c >= '0' && c <= '9';
    // A bus name element may not begin with a digit.
    if (letter || (digit && i > 0)) {
      name += c;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      name += '_';
      name += kHex[byte >> 4];
      name += kHex[byte & 0x0F];
    }
  }
  if (!root.empty()) {
    // One root reached by two paths (a link, a trailing slash) is one root.
    const QString given =
        QFile::decodeName(QByteArray(root.data(), static_cast<qsizetype>(root.size())));
    QString real = QFileInfo(given).canonicalFilePath();
    if (real.isEmpty()) real = QDir::cleanPath(given);
    const QByteArray hash =
        QCryptographicHash::hash(QFile::encodeName(real), QCryptographicHash::Sha256);
    name += ".root_" + hash.toHex().left(32).toStdString();
  }
  if (name.size() > kMaxBusName) return std::nullopt;
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

QString ToWire(std::string_view cp1252) { return QString::fromStdString(Cp1252ToUtf8(cp1252)); }

std::string FromWire(const QString& text) { return Utf8ToCp1252(text.toStdString()); }

}  // namespace ovelin::dbus
