/*
 * Quotes CSV fields only when RFC 4180 requires it, and joins them into CR LF rows.
 */
#include "export/csv.h"

namespace ovelin {

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    // Each quote is doubled before it is copied, so say "hi" becomes "say ""hi""" inside the outer
    // quotes.
    if (c == '"') quoted.push_back('"');
    quoted.push_back(c);
  }
  quoted.push_back('"');
  return quoted;
}

std::string CsvRow(std::initializer_list<std::string_view> fields) {
  std::string row;
  bool first = true;
  for (const std::string_view field : fields) {
    if (!first) row.push_back(',');
    first = false;
    row += CsvField(field);
  }
  row += "\r\n";
  return row;
}

}  // namespace ovelin
