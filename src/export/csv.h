// Rows of comma-separated values as RFC 4180 writes them: a field holding a
// comma, a quote, a carriage return or a line feed is quoted, its quotes
// doubled; every row ends with CR LF.
#ifndef OVELIN_EXPORT_CSV_H_
#define OVELIN_EXPORT_CSV_H_

#include <initializer_list>
#include <string>
#include <string_view>

namespace ovelin {

std::string CsvField(std::string_view text);

// The fields joined by commas, with the closing CR LF.
std::string CsvRow(std::initializer_list<std::string_view> fields);

}  // namespace ovelin

#endif  // OVELIN_EXPORT_CSV_H_
