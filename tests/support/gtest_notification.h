// GoogleTest's Notification, for MinGW's win32 thread model, whose C++ library has no
// std::mutex or std::condition_variable for GoogleTest's own. Included before everything in
// the cross builds' GoogleTest and test programs (tests/CMakeLists.txt). GoogleTest uses it only
// to start threads of its own tests; the tests here run on one thread.
#ifndef TESTS_SUPPORT_GTEST_NOTIFICATION_H
#define TESTS_SUPPORT_GTEST_NOTIFICATION_H

#include <atomic>

namespace testing {
namespace internal {

class Notification {
 public:
  Notification() : notified_(false) {}
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  void Notify() { notified_.store(true); }
  void WaitForNotification() {
    while (!notified_.load()) {
    }
  }

 private:
  std::atomic<bool> notified_;
};

}  // namespace internal
}  // namespace testing

#endif  // TESTS_SUPPORT_GTEST_NOTIFICATION_H
