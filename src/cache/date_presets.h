// The date presets of the search dialog ("this morning", "a week ago", "now",
// ...) and the dates they become, as texts of the form yyyy.mm.dd hh:mm that
// the listing compares. Today is whatever date the caller's clock gives.
#ifndef OVELIN_CACHE_DATE_PRESETS_H_
#define OVELIN_CACHE_DATE_PRESETS_H_

#include <optional>
#include <string_view>

#include "platform/dosfs.h"
#include "platform/text.h"

namespace ovelin {

// The words each conversion knows, tried in the order given.
enum class PresetWords {
  // "Since:" while the user changes the box: "this morning", "yesterday",
  // "a week ago", "a month ago", "creation". The week words wait for OK.
  kSinceOnChange,
  // "Since:" on OK: "this morning", "this week", "last week", "yesterday",
  // "a week ago", "a month ago", "creation".
  kSinceOnOk,
  // "Before:" on OK: "now" (the end of today), "Today" (its start).
  kBefore,
};

// The date text that text stands for when it is one of words' presets (in any
// letter case); nullopt otherwise. Weeks start on Sunday; "a month ago" is 31
// days back; "creation" is "0000.00.00 00:00", which sorts before every date.
std::optional<ShortString> ConvertDatePreset(std::string_view text, PresetWords words,
                                             const DosDateTime& now);

// Civil-date arithmetic on whole days.
DosDateTime AddDays(const DosDateTime& date, int days);
// 1 for Sunday to 7 for Saturday.
int DayOfWeek(const DosDateTime& date);

}  // namespace ovelin

#endif  // OVELIN_CACHE_DATE_PRESETS_H_
