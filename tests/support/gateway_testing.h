// Helpers for the gateway tests: open a deliverable built for the test host, check a call's
// outcome, and check the frame's three entry checks of any kernel.
#ifndef TESTS_SUPPORT_GATEWAY_TESTING_H
#define TESTS_SUPPORT_GATEWAY_TESTING_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "test_host/test_host.h"

namespace gateway_testing {

using test_host::Array;
using test_host::CallResult;
using test_host::Deliverable;
using Inputs = std::vector<const mxArray*>;

// The test-host build of a kernel, from build/test_host.
std::unique_ptr<Deliverable> open(const std::string& kernel);

// Whether this build has a test-host build of the kernel (a Windows build has all but the BLAS
// kernel).
bool built(const std::string& kernel);

// A 32-bit build: sizes beyond what it can address (kMaxElements doubles) are rejected as too
// large before the host is asked, where a 64-bit build asks the host, which refuses them.
constexpr bool kNarrowBuild = sizeof(void*) < 8;

// The call returned normally, left its inputs as they were and wrote no slot it was not given.
::testing::AssertionResult succeeded(const CallResult& result);

// The call failed with this identifier and exactly this message, having left its inputs as they
// were and written no slot it was not given.
::testing::AssertionResult failed_with(const CallResult& result, const std::string& identifier,
                                       const std::string& message);

// The call failed with this identifier, whatever the message.
::testing::AssertionResult failed_with(const CallResult& result, const std::string& identifier);

// The frame's values of one kernel.
struct Frame {
  std::string kernel;
  std::string count_message;
  int max_outputs;
};

// Checks the three entry checks and their order with `valid` as a correct set of inputs (its
// size is the kernel's input count): one input too few or too many raises the count message
// also when outputs and class are wrong too; one output too many raises "Too many output
// arguments." also when the first input is wrong too; single, int32 and logical first inputs
// raise "Input array must be of type double."; zero requested outputs still succeeds and
// stores the first output.
void expect_frame(const Deliverable& deliverable, const Frame& frame, const Inputs& valid);

}  // namespace gateway_testing

#endif  // TESTS_SUPPORT_GATEWAY_TESTING_H
