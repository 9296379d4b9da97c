/*
 * Builds the mirror's index.html from rows describing each document. WriteIndexPage sorts the
 * rows, writes the fixed head, then one table row per document in pieces, and ends with the fixed
 * tail whose script sorts by the cells' data-sort values. Every row text passes through
 * HtmlEscape.
 */
#include "export/export_index_page.h"

#include <algorithm>
#include <tuple>

#include "export/mirror_paths.h"
#include "export/warc_writer.h"

namespace ovelin {
namespace {

constexpr char kHead[] = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Netscape cache export</title>
<style>
body { font-family: sans-serif; margin: 1em; }
table { border-collapse: collapse; }
th, td { border-bottom: 1px solid #ccc; padding: 2px 8px; text-align: left; vertical-align: top; }
th { cursor: pointer; background: #eee; }
td.size { text-align: right; }
td.url { word-break: break-all; }
</style>
</head>
<body>
<h1>Netscape cache export</h1>
)";

// Sorting by a column: dates and sizes by their data-sort values, texts as
// text. The table reads the same without it.
constexpr char kTail[] = R"(</tbody>
</table>
<script>
document.querySelectorAll('th').forEach(function (th, column) {
  th.addEventListener('click', function () {
    var body = th.closest('table').tBodies[0];
    var rows = Array.prototype.slice.call(body.rows);
    var down = th.dataset.order !== 'up';
    th.dataset.order = down ? 'up' : 'down';
    function key(row) {
      var cell = row.cells[column];
      return cell.dataset.sort !== undefined ? Number(cell.dataset.sort) : cell.textContent;
    }
    rows.sort(function (a, b) {
      var x = key(a), y = key(b);
      return (x < y ? -1 : x > y ? 1 : 0) * (down ? 1 : -1);
    });
    rows.forEach(function (row) { body.appendChild(row); });
  });
});
</script>
</body>
</html>
)";

}  // namespace

// The single quote passes through unchanged, so escaped text belongs in element content or
// double-quoted attributes, as this page uses it.
std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

// The rows are taken by value, so sorting leaves the caller's vector alone; std::tie breaks ties
// in fetch time by URL, then path.
Status WriteIndexPage(std::vector<IndexPageRow> rows, OutputFile& page) {
  std::sort(rows.begin(), rows.end(), [](const IndexPageRow& a, const IndexPageRow& b) {
    return std::tie(a.fetched, a.url, a.local_path) < std::tie(b.fetched, b.url, b.local_path);
  });
  // The first failed write is kept in status, and every later write is skipped.
  Status status = page.Write(kHead);
  std::string text = "<p>" + std::to_string(rows.size()) +
                     " documents, oldest fetch first. Click a column to sort by it.</p>\n"
                     "<table>\n<thead><tr><th>Fetched (UTC)</th><th>Title</th><th>URL</th>"
                     "<th>Type</th><th>Size</th><th>Local copy</th></tr></thead>\n<tbody>\n";
  for (const IndexPageRow& row : rows) {
    // The page lies at the mirror's top, so the link climbs no folders; "host/a%20b.html" becomes
    // "host/a%2520b.html", then is escaped for the href.
    const std::string link = HtmlEscape(RelativeMirrorLink("index.html", row.local_path));
    // data-sort holds raw seconds so the script sorts dates as numbers; a time of 0 shows an empty
    // cell.
    text += "<tr><td data-sort=\"" + std::to_string(row.fetched) + "\">" +
            (row.fetched == 0 ? "" : WarcDate(row.fetched)) + "</td><td>" + HtmlEscape(row.title) +
            "</td><td class=\"url\">" + HtmlEscape(row.url) + "</td><td>" +
            HtmlEscape(row.mime_type) + "</td><td class=\"size\" data-sort=\"" +
            std::to_string(row.size) + "\">" + std::to_string(row.size) + "</td><td><a href=\"" +
            link + "\">" + HtmlEscape(row.local_path) + "</a></td></tr>\n";
    // Writing about every 64 KiB keeps the buffer bounded for any row count.
    if (text.size() > 64 * 1024) {
      if (status.ok()) status = page.Write(text);
      text.clear();
    }
  }
  if (status.ok()) status = page.Write(text);
  if (status.ok()) status = page.Write(kTail);
  return status;
}

}  // namespace ovelin
