// One call into a kernel, as the test host's operations and its call harness share it: where
// the error call jumps to, what the kernel created, and what it reported.
#ifndef TEST_HOST_CALL_STATE_H
#define TEST_HOST_CALL_STATE_H

#include <csetjmp>
#include <string>
#include <vector>

#include "test_host/test_host.h"

namespace test_host {
namespace calls {

struct CallState {
  std::jmp_buf jump;
  std::vector<mxArray*> created;  // every array the kernel created or the host gave it
  std::string identifier;         // the error's, when the kernel raised one
  std::string message;
  std::vector<Warning> warnings;  // in the order raised
};

// The call in progress, null between calls: set by the harness, used by the host operations.
extern CallState* current_call;

}  // namespace calls
}  // namespace test_host

#endif  // TEST_HOST_CALL_STATE_H
