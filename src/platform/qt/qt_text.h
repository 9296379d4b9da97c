// Where CP1252 text meets Qt.
#ifndef OVELIN_PLATFORM_QT_QT_TEXT_H_
#define OVELIN_PLATFORM_QT_QT_TEXT_H_

#include <QString>
#include <string>
#include <string_view>

namespace ovelin::qt {

QString ToQString(std::string_view cp1252);
std::string FromQString(const QString& text);

}  // namespace ovelin::qt

#endif  // OVELIN_PLATFORM_QT_QT_TEXT_H_
