// One byte as %XX (upper-case hex), the escape that the mirror's names, the
// rewritten links and the WARC headers share.
#ifndef OVELIN_EXPORT_PERCENT_ESCAPE_H_
#define OVELIN_EXPORT_PERCENT_ESCAPE_H_

#include <string>

namespace ovelin {

inline void AppendPercentEscape(std::string* out, unsigned char byte) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  out->push_back('%');
  out->push_back(kHexDigits[byte >> 4]);
  out->push_back(kHexDigits[byte & 0xF]);
}

}  // namespace ovelin

#endif  // OVELIN_EXPORT_PERCENT_ESCAPE_H_
