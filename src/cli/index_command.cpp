/*
 * Prints every record of the cache index at the cache folder's fat.db as TSV or JSON on standard
 * output. IndexRecords::Read gives the records and their format; only a hash-file index is listed.
 * Texts pass through Shown, then through TsvField or JsonString, and dates through IsoDate or
 * JsonDate.
 */
#include "cli/index_command.h"

#include <cstdio>
#include <string_view>

#include "cache/sample_cache.h"
#include "index/index_records.h"
#include "platform/text.h"

namespace ovelin::cli {

namespace {

// The record's text as the terminal takes it.
std::string Shown(const Context& context, std::string_view text) {
  // Raw mode passes the index's bytes through; otherwise they are read as Windows-1252 and written
  // as UTF-8.
  return context.raw ? std::string(text) : Cp1252ToUtf8(text);
}

std::string TsvField(std::string_view text) {
  std::string field;
  for (char c : text) {
    switch (c) {
      case '\t':
        field += "\\t";
        break;
      case '\n':
        field += "\\n";
        break;
      case '\r':
        field += "\\r";
        break;
      case '\\':
        field += "\\\\";
        break;
      default:
        field += c;
    }
  }
  return field;
}

std::string JsonString(std::string_view text) {
  std::string json = "\"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      json += escaped;
    } else {
      json += c;
    }
  }
  return json + "\"";
}

std::string JsonDate(std::int64_t seconds) {
  // A zero date means the record has none and becomes JSON null instead of the empty string
  // IsoDate gives.
  return seconds == 0 ? "null" : "\"" + IsoDate(seconds) + "\"";
}

void Print(const Context& context, const std::string& line) {
  // fwrite writes the line's exact bytes, including any NUL that fputs would stop at.
  std::fwrite(line.data(), 1, line.size(), context.out);
  std::fputc('\n', context.out);
}

void PrintTsv(const Context& context, const IndexRecords& records) {
  Print(context, "url\tfile\tmime\tlength\tlast_modified\tlast_visited\texpires\tversion");
  for (std::size_t i = 0; i < records.size(); ++i) {
    const IndexRecord record = records[i];
    Print(context, TsvField(Shown(context, record.url)) + '\t' +
                       TsvField(Shown(context, record.file_name)) + '\t' +
                       TsvField(Shown(context, record.mime_type)) + '\t' +
                       std::to_string(record.content_length) + '\t' +
                       IsoDate(record.last_modified) + '\t' + IsoDate(record.last_visited) + '\t' +
                       IsoDate(record.expires) + '\t' + std::to_string(record.version));
  }
}

void PrintJson(const Context& context, const IndexRecords& records) {
  Print(context, "[");
  for (std::size_t i = 0; i < records.size(); ++i) {
    const IndexRecord record = records[i];
    Print(context, "{\"url\":" + JsonString(Shown(context, record.url)) +
                       ",\"file\":" + JsonString(Shown(context, record.file_name)) +
                       ",\"mime\":" + JsonString(Shown(context, record.mime_type)) +
                       ",\"length\":" + std::to_string(record.content_length) +
                       ",\"last_modified\":" + JsonDate(record.last_modified) +
                       ",\"last_visited\":" + JsonDate(record.last_visited) + ",\"expires\":" +
                       JsonDate(record.expires) + ",\"version\":" + std::to_string(record.version) +
                       "}" + (i + 1 < records.size() ? "," : ""));
  }
  Print(context, "]");
}

}  // namespace

std::string IsoDate(std::int64_t seconds) {
  if (seconds == 0) return "";
  // Converted by FromSecondsSince1970 into DOS date fields, then printed with a literal Z for UTC.
  const DosDateTime time = FromSecondsSince1970(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", time.year, time.month,
                time.day, time.hour, time.minute, time.second);
  return text;
}

int IndexCommand(Context& context, std::span<const std::string> arguments) {
  bool json = false;
  // Only no arguments or exactly "--format tsv" or "--format json" are accepted; an option in any
  // other form is a usage error.
  if (arguments.size() == 2 && arguments[0] == "--format" &&
      (arguments[1] == "tsv" || arguments[1] == "json")) {
    json = arguments[1] == "json";
  } else if (!arguments.empty()) {
    PrintError(context, "index: usage: index [--format tsv|json]");
    return kExitUsage;
  }
  const std::string path = context.settings.CacheDir.str() + "\\fat.db";
  const IndexRecords records = IndexRecords::Read(context.fs, path);
  // Both an unreadable file and one that is not a hash file exit with kExitUsage, and nothing is
  // written to standard output.
  if (records.format() == IndexFormat::kUnreadable) {
    PrintError(context, "cannot read " + path);
    return kExitUsage;
  }
  if (records.format() == IndexFormat::kNotHashFile) {
    PrintError(context, path + " is not a hash-file index; its records cannot be listed");
    return kExitUsage;
  }
  if (json) {
    PrintJson(context, records);
  } else {
    PrintTsv(context, records);
  }
  return kExitOk;
}

}  // namespace ovelin::cli
