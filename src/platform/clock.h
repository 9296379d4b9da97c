// The system clock, behind an interface so that tests can pin any date.
#ifndef OVELIN_PLATFORM_CLOCK_H_
#define OVELIN_PLATFORM_CLOCK_H_

#include "platform/dosfs.h"

namespace ovelin {

class Clock {
 public:
  virtual ~Clock() = default;
  // The current local date and time.
  virtual DosDateTime Now() const = 0;
};

class SystemClock : public Clock {
 public:
  DosDateTime Now() const override;
};

}  // namespace ovelin

#endif  // OVELIN_PLATFORM_CLOCK_H_
