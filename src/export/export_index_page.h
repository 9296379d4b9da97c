// The mirror's index.html: one table of every exported document, oldest
// fetch first, that works without scripts; a few lines of script let the
// reader sort it by any column.
#ifndef OVELIN_EXPORT_EXPORT_INDEX_PAGE_H_
#define OVELIN_EXPORT_EXPORT_INDEX_PAGE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/output_folder.h"
#include "platform/status.h"

namespace ovelin {

// One line of the table; texts in UTF-8.
struct IndexPageRow {
  std::int64_t fetched = 0;  // seconds since 1970 UTC
  std::string title;
  std::string url;  // empty for a file the index does not name
  std::string mime_type;
  std::int64_t size = 0;
  std::string local_path;  // below the mirror folder
};

// Sorts rows by fetch time (then URL, then path) and writes the page.
Status WriteIndexPage(std::vector<IndexPageRow> rows, OutputFile& page);

// Text made safe for HTML element content and quoted attributes.
std::string HtmlEscape(std::string_view text);

}  // namespace ovelin

#endif  // OVELIN_EXPORT_EXPORT_INDEX_PAGE_H_
