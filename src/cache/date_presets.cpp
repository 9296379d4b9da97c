/*
 * Turns the search dialog's preset words into date texts that the listing compares.
 * ConvertDatePreset picks a word table by PresetWords, Convert matches the text against it in any
 * letter case, and PresetDate builds the date from the start of the caller's day. AddDays and
 * DayOfWeek move and classify dates through their day counts. Every computed date goes through
 * ListingDate, so it compares with the listing's dates as plain text.
 */
#include "cache/date_presets.h"

#include <array>
#include <cstdint>

#include "cache/cache_listing.h"

namespace ovelin {

namespace {

// Midnight of the same day, with the seconds zeroed as well.
DosDateTime DayStart(const DosDateTime& date) { return {date.year, date.month, date.day, 0, 0, 0}; }

enum class Preset {
  kThisMorning,
  kYesterday,
  kThisWeek,
  kLastWeek,
  kWeekAgo,
  kMonthAgo,
  kCreation,
  kNow,
  kToday
};

struct Word {
  std::string_view text;
  Preset preset;
};

// Convert returns on the first word that matches, so each table's order is the order in which
// words are tried.
constexpr std::array<Word, 5> kSinceOnChange = {{{"this morning", Preset::kThisMorning},
                                                 {"yesterday", Preset::kYesterday},
                                                 {"a week ago", Preset::kWeekAgo},
                                                 {"a month ago", Preset::kMonthAgo},
                                                 {"creation", Preset::kCreation}}};
constexpr std::array<Word, 7> kSinceOnOk = {{{"this morning", Preset::kThisMorning},
                                             {"this week", Preset::kThisWeek},
                                             {"last week", Preset::kLastWeek},
                                             {"yesterday", Preset::kYesterday},
                                             {"a week ago", Preset::kWeekAgo},
                                             {"a month ago", Preset::kMonthAgo},
                                             {"creation", Preset::kCreation}}};
constexpr std::array<Word, 2> kBefore = {{{"now", Preset::kNow}, {"Today", Preset::kToday}}};

ShortString PresetDate(Preset preset, const DosDateTime& now) {
  const DosDateTime today = DayStart(now);
  switch (preset) {
    case Preset::kThisMorning:
    case Preset::kToday:
      return ListingDate(today);
    case Preset::kYesterday:
      return ListingDate(AddDays(today, -1));
    case Preset::kThisWeek:
      // DayOfWeek counts Sunday as 1, so this goes back to Sunday: a Wednesday (4) moves 1 - 4 =
      // -3 days.
      return ListingDate(AddDays(today, 1 - DayOfWeek(today)));
    case Preset::kLastWeek:
      // From a Wednesday (4) this is -4 - 6 = -10 days: the Sunday of the week before this one.
      return ListingDate(AddDays(today, -DayOfWeek(today) - 6));
    case Preset::kWeekAgo:
      return ListingDate(AddDays(today, -7));
    case Preset::kMonthAgo:
      return ListingDate(AddDays(today, -31));
    case Preset::kCreation:
      // Months and days of 00 sort, as text, before every real date.
      return "0000.00.00 00:00";
    // 23:59 of today, so an entry from any minute of today still passes date <= before.
    case Preset::kNow: {
      DosDateTime end = today;
      end.hour = 23;
      end.minute = 59;
      return ListingDate(end);
    }
  }
  // Reached only for a value outside the enumerators.
  return ShortString();
}

template <std::size_t N>
std::optional<ShortString> Convert(std::string_view text, const std::array<Word, N>& words,
                                   const DosDateTime& now) {
  for (const Word& word : words) {
    if (EqualsIgnoreCase(text, word.text)) return PresetDate(word.preset, now);
  }
  return std::nullopt;
}

}  // namespace

DosDateTime AddDays(const DosDateTime& date, int days) {
  // The hour, minute and second are copied over, so only the calendar day moves.
  DosDateTime moved = CivilFromDays(DaysFromCivil(date.year, date.month, date.day) + days);
  moved.hour = date.hour;
  moved.minute = date.minute;
  moved.second = date.second;
  return moved;
}

int DayOfWeek(const DosDateTime& date) {
  // 1970-01-01 was a Thursday, day 5 when Sunday is day 1.
  const std::int64_t days = DaysFromCivil(date.year, date.month, date.day);
  // For 1970-01-01 the day count is 0, giving 4 + 1 = 5 (Thursday). The + 7 and second % keep
  // dates before 1970 in 0..6, because % truncates toward zero: a count of -1 gives 3, which is
  // Wednesday.
  const std::int64_t from_sunday = ((days + 4) % 7 + 7) % 7;
  return static_cast<int>(from_sunday) + 1;
}

std::optional<ShortString> ConvertDatePreset(std::string_view text, PresetWords words,
                                             const DosDateTime& now) {
  switch (words) {
    case PresetWords::kSinceOnChange:
      return Convert(text, kSinceOnChange, now);
    case PresetWords::kSinceOnOk:
      return Convert(text, kSinceOnOk, now);
    case PresetWords::kBefore:
      return Convert(text, kBefore, now);
  }
  // Reached only for a PresetWords value outside the enumerators.
  return std::nullopt;
}

}  // namespace ovelin
