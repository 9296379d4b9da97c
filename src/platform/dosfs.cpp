#include "platform/dosfs.h"

#include <array>
#include <cstdio>
#include <ctime>
#include <limits>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

namespace ovelin {

std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t year_of_era = year - era * 400;
  const int shifted_month = month > 2 ? month - 3 : month + 9;
  const std::int64_t day_of_year = (153 * shifted_month + 2) / 5 + day - 1;
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

DosDateTime CivilFromDays(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t day_of_era = days - era * 146097;
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;
  DosDateTime date;
  date.day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  date.month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  date.year = static_cast<int>(year_of_era + era * 400 + (date.month <= 2 ? 1 : 0));
  return date;
}

bool DirSearch::NextName(DirName* name) {
  name->entry.emplace();
  if (!Next(&*name->entry)) return false;
  name->name = name->entry->name;
  name->file = TakeFile();
  return true;
}

bool DirSearch::Look(DirName& name, DirEntry* entry, std::unique_ptr<FileHandle>* file) {
  if (!name.entry) return false;
  *entry = *name.entry;
  *file = std::move(name.file);
  return true;
}

namespace {

DosDateTime FromTm(const std::tm& local) {
  return DosDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour,        local.tm_min,     local.tm_sec};
}

// The date and time of seconds counted from 1970 with no time zone applied.
DosDateTime CivilTime(std::int64_t seconds) {
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  DosDateTime time = CivilFromDays(days);
  time.hour = static_cast<int>(rest / 3600);
  time.minute = static_cast<int>(rest % 3600 / 60);
  time.second = static_cast<int>(rest % 60);
  return time;
}

// A name no one else uses, hidden (leading dot) so that a listing of the
// folder skips it should a crash leave it behind.
std::string TemporaryName() {
  static std::mt19937_64 random{std::random_device{}()};
  char name[32];
  std::snprintf(name, sizeof name, ".ovelin-%016llx.tmp",
                static_cast<unsigned long long>(random()));
  return name;
}

constexpr std::string_view kTemporaryPrefix = ".ovelin-";
constexpr std::string_view kTemporarySuffix = ".tmp";

bool IsTemporaryName(std::string_view name) {
  return name.size() > kTemporaryPrefix.size() + kTemporarySuffix.size() &&
         name.starts_with(kTemporaryPrefix) && name.ends_with(kTemporarySuffix);
}

}  // namespace

// The local time of a file's date, as localtime_r gives it. Every call of
// localtime_r takes a lock inside the C library, and a listing's readers
// convert a date for each of 100,000 files, in the folder's order, which is
// no order of dates. Each thread keeps, for the days (UTC) it has met, the
// offset from UTC that holds all day, and works out the times of those days
// itself; a cache spans months or years, so a table of 1024 days holds
// nearly all of them. A day in which the offset changes, or a zone whose
// times the offset alone does not give (one that counts leap seconds), is
// left to localtime_r.
DosDateTime LocalDateTime(std::time_t time) {
  struct Day {
    std::int64_t day = std::numeric_limits<std::int64_t>::min();
    bool steady = false;  // one offset all day
    long offset = 0;
  };
  constexpr std::int64_t kDay = 86400;
  constexpr std::size_t kDays = 1024;
  thread_local std::array<Day, kDays> days;
  const auto seconds = static_cast<std::int64_t>(time);
  const std::int64_t day = seconds / kDay - (seconds % kDay < 0 ? 1 : 0);
  Day& known = days[static_cast<std::size_t>(day) % kDays];
  if (known.day != day) {
    const auto start = static_cast<std::time_t>(day * kDay);
    const auto end = static_cast<std::time_t>(day * kDay + kDay - 1);
    std::tm first{};
    std::tm last{};
    known.day = day;
    known.steady = localtime_r(&start, &first) != nullptr && localtime_r(&end, &last) != nullptr &&
                   first.tm_gmtoff == last.tm_gmtoff &&
                   CivilTime(day * kDay + first.tm_gmtoff) == FromTm(first);
    known.offset = first.tm_gmtoff;
  }
  if (!known.steady) {
    std::tm local{};
    localtime_r(&time, &local);
    return FromTm(local);
  }
  return CivilTime(seconds + known.offset);
}

std::int64_t LocalSecondsSince1970(const DosDateTime& local) {
  std::tm parts{};
  parts.tm_year = local.year - 1900;
  parts.tm_mon = local.month - 1;
  parts.tm_mday = local.day;
  parts.tm_hour = local.hour;
  parts.tm_min = local.minute;
  parts.tm_sec = local.second;
  parts.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&parts));
}

Status ReadWholeFile(DosFileSystem& fs, std::string_view path, std::string* contents) {
  contents->clear();
  std::unique_ptr<FileHandle> file;
  if (Status status = fs.OpenRead(path, &file); !status.ok()) return status;
  char block[8192];
  for (;;) {
    std::size_t got = 0;
    if (Status status = file->Read(block, sizeof block, &got); !status.ok()) return status;
    if (got == 0) break;
    contents->append(block, got);
  }
  return file->Close();
}

ReplacementFile::ReplacementFile(DosFileSystem& fs, std::string target)
    : fs_(fs), target_(std::move(target)) {}

Status ReplacementFile::Create() {
  Discard();
  // An empty name names no file; it must fail here, not become a file named
  // by nothing.
  if (target_.empty()) return Status::Error(Status::Code::kInvalidArgument, "Invalid file name");
  // Beside the target, so that the rename stays on one disk and is atomic.
  const std::size_t cut = target_.find_last_of("\\/:");
  const std::string folder = cut == std::string::npos ? std::string() : target_.substr(0, cut + 1);
  Status status;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary_ = folder + TemporaryName();
    status = fs_.CreateNew(temporary_, &file_);
    if (status.code() != Status::Code::kExists) break;
  }
  if (!status.ok()) {
    file_.reset();
    temporary_.clear();
  }
  return status;
}

Status ReplacementFile::Write(const void* buffer, std::size_t count) {
  if (!file_) return Status::Error(Status::Code::kIoError, "File not open");
  std::size_t written = 0;
  Status status = file_->Write(buffer, count, &written);
  if (status.ok() && written < count) status = Status::Error(Status::Code::kNoSpace, "Disk full");
  return status;
}

Status ReplacementFile::Commit() {
  if (!file_) return Status::Error(Status::Code::kIoError, "File not open");
  Status status = file_->Close();
  file_.reset();
  if (status.ok()) status = fs_.Rename(temporary_, target_);
  if (!status.ok()) {
    Discard();
    return status;
  }
  temporary_.clear();
  return status;
}

void ReplacementFile::Discard() {
  file_.reset();
  if (temporary_.empty()) return;
  fs_.Remove(temporary_);
  temporary_.clear();
}

void RemoveStaleTemporaryFiles(DosFileSystem& fs, std::string_view folder,
                               const DosDateTime& older_than) {
  std::string prefix(folder);
  if (!prefix.empty() && prefix.back() != '\\' && prefix.back() != '/' && prefix.back() != ':') {
    prefix += '\\';
  }
  const auto key = [](const DosDateTime& t) {
    return std::tuple(t.year, t.month, t.day, t.hour, t.minute, t.second);
  };
  std::vector<std::string> stale;
  {
    const std::unique_ptr<DirSearch> search = fs.FindFiles(prefix + "*.*", kAttrHidden);
    DirEntry entry;
    while (search->Next(&entry)) {
      if (IsTemporaryName(entry.name.view()) && key(entry.time) < key(older_than)) {
        stale.push_back(prefix + entry.name.str());
      }
    }
  }
  for (const std::string& path : stale) fs.Remove(path);
}

Status WriteFileAtomically(DosFileSystem& fs, std::string_view path, std::string_view contents) {
  ReplacementFile file(fs, std::string(path));
  if (Status status = file.Create(); !status.ok()) return status;
  if (Status status = file.Write(contents.data(), contents.size()); !status.ok()) return status;
  return file.Commit();
}

}  // namespace ovelin
