// A watchdog for a call that might never return: past its time the test
// process ends with a message, so a hang fails at once instead of holding
// the suite until its timeout.
#pragma once

namespace testing_support {

class HangGuard {
 public:
  // what: the call guarded, named in the message.
  HangGuard(unsigned seconds, const char* what);
  ~HangGuard();
  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;
};

}  // namespace testing_support
