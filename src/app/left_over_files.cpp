/*
 * Cleans up temporary files that earlier runs left behind, in every folder the program writes to.
 * DayBefore steps a date back one calendar day through std::chrono, so month and year ends roll
 * over correctly. RemoveLeftOverFiles collects the candidate folders and drops the empty ones. It
 * then sorts and dedupes the list so each folder is scanned once, and removes files older than
 * that day.
 */
#include "app/left_over_files.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace ovelin {

namespace {

// The folder part of a file's path, with its separator; empty for a bare name.
std::string FolderOf(std::string_view path) {
  // Splits at the last backslash, slash or colon and keeps the separator, so
  // "C:\OVELIN\OVELIN.EXE" gives "C:\OVELIN\" and "C:OVELIN.EXE" gives "C:".
  const std::size_t cut = path.find_last_of("\\/:");
  return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut + 1));
}

}  // namespace

DosDateTime DayBefore(const DosDateTime& time) {
  using namespace std::chrono;
  const year_month_day day{year{time.year} / month{static_cast<unsigned>(time.month)} /
                           std::chrono::day{static_cast<unsigned>(time.day)}};
  // Subtracting through sys_days crosses month and year ends: 1 March gives 29 February in a leap
  // year, and 1 January gives 31 December of the year before.
  const year_month_day before{sys_days{day} - days{1}};
  // Starting from a copy keeps the time-of-day fields unchanged; only the date fields are
  // replaced.
  DosDateTime result = time;
  result.year = static_cast<int>(before.year());
  result.month = static_cast<int>(static_cast<unsigned>(before.month()));
  result.day = static_cast<int>(static_cast<unsigned>(before.day()));
  return result;
}

void RemoveLeftOverFiles(DosFileSystem& fs, const Settings& settings, std::string_view windows_dir,
                         std::string_view program_path, const DosDateTime& now) {
  std::vector<std::string> folders = {
      std::string(windows_dir), FolderOf(program_path), FolderOf(settings.UrlListFile.view()),
      FolderOf(settings.RebuildOutput.view()), settings.CacheDir.str()};
  // A bare program name, or an unset list, output or cache path, yields an empty entry, which is
  // dropped here.
  std::erase(folders, std::string());
  std::sort(folders.begin(), folders.end());
  // std::unique only merges neighbours, so it relies on the sort above; strings must match exactly
  // to merge.
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  const DosDateTime older_than = DayBefore(now);
  for (const std::string& folder : folders) RemoveStaleTemporaryFiles(fs, folder, older_than);
}

}  // namespace ovelin
