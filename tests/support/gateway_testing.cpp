/*
 * Checks how a call to a deliverable ended and runs the argument checks that kernels share. An
 * outcome is tested in layers: success or failure first, then the identifier, then that inputs and
 * ungiven output slots were left alone, and last the exact message where one is given. The shared
 * checks start from one valid input list and spoil copies of it, so that each expected error also
 * shows which test the deliverable makes first.
 */
#include "tests/support/gateway_testing.h"

namespace gateway_testing {
namespace {

::testing::AssertionResult well_behaved(const CallResult& result) {
  // Applies to failed calls as well as successful ones: a call that reports the right error still
  // fails here if it changed an input on the way.
  if (!result.inputs_unchanged) {
    return ::testing::AssertionFailure() << "the call changed an input";
  }
  if (!result.slots_respected) {
    return ::testing::AssertionFailure() << "the call wrote an output slot it was not given";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

std::unique_ptr<Deliverable> open(const std::string& kernel) {
  return std::make_unique<Deliverable>(KERNELS_TEST_HOST_DIR, kernel);
}

bool built(const std::string& kernel) {
  // Spaces around both the list and the name make only whole names match: "overshoot" is not found
  // in " overshoot_columnwise ".
  const std::string kernels = std::string(" ") + KERNELS_BUILT_KERNELS + " ";
  return kernels.find(" " + kernel + " ") != std::string::npos;
}

::testing::AssertionResult succeeded(const CallResult& result) {
  if (!result.ok) {
    return ::testing::AssertionFailure()
           << "the call failed: " << result.identifier << ": " << result.message;
  }
  return well_behaved(result);
}

::testing::AssertionResult failed_with(const CallResult& result, const std::string& identifier,
                                       const std::string& message) {
  ::testing::AssertionResult id = failed_with(result, identifier);
  // The shorter overload has already checked the identifier and the side effects, so only the
  // message is left to compare.
  if (!id) {
    return id;
  }
  if (result.message != message) {
    return ::testing::AssertionFailure()
           << "message \"" << result.message << "\", expected \"" << message << "\"";
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult failed_with(const CallResult& result, const std::string& identifier) {
  if (result.ok) {
    return ::testing::AssertionFailure() << "the call succeeded, expected " << identifier;
  }
  if (result.identifier != identifier) {
    return ::testing::AssertionFailure() << "identifier " << result.identifier << " ("
                                         << result.message << "), expected " << identifier;
  }
  return well_behaved(result);
}

void expect_frame(const Deliverable& deliverable, const Frame& frame, const Inputs& valid) {
  const std::string count_id = frame.kernel + ":inputCount";
  const std::string outputs_id = frame.kernel + ":outputCount";
  const std::string class_id = frame.kernel + ":notDouble";
  const Array single = test_host::numeric(mxSINGLE_CLASS, 1, 1, {1.0});
  const Array int32 = test_host::numeric(mxINT32_CLASS, 1, 1, {1.0});
  const Array flag = test_host::logical(1, 1, {true});
  const int too_many = frame.max_outputs + 1;

  // Needs at least one valid input: on an empty list, end() - 1 is undefined, as is back() below.
  Inputs fewer(valid.begin(), valid.end() - 1);
  Inputs more(valid);
  more.push_back(valid.back());
  Inputs wrong_class(valid);
  wrong_class[0] = single.get();

  EXPECT_TRUE(failed_with(deliverable.call(1, fewer), count_id, frame.count_message));
  EXPECT_TRUE(failed_with(deliverable.call(1, more), count_id, frame.count_message));
  // Wrong in three ways at once, count, outputs and class, so the identifier that comes back tells
  // which is tested first.
  Inputs more_wrong(wrong_class);
  more_wrong.push_back(valid.back());
  EXPECT_TRUE(failed_with(deliverable.call(too_many, more_wrong), count_id, frame.count_message))
      << "the input count is tested first";

  EXPECT_TRUE(
      failed_with(deliverable.call(too_many, valid), outputs_id, "Too many output arguments."));
  EXPECT_TRUE(failed_with(deliverable.call(too_many, wrong_class), outputs_id,
                          "Too many output arguments."))
      << "the output count is tested before the class";

  for (const mxArray* first : {single.get(), int32.get(), flag.get()}) {
    Inputs inputs(valid);
    inputs[0] = first;
    EXPECT_TRUE(
        failed_with(deliverable.call(1, inputs), class_id, "Input array must be of type double."));
  }

  for (int nlhs = 0; nlhs <= frame.max_outputs; ++nlhs) {
    const CallResult result = deliverable.call(nlhs, valid);
    EXPECT_TRUE(succeeded(result)) << "with " << nlhs << " requested outputs";
    // Returns from the function if no slot exists, so that outputs[0] below is not read out of
    // range.
    ASSERT_FALSE(result.outputs.empty());
    EXPECT_NE(result.outputs[0], nullptr) << "the first output is stored also for nlhs = 0";
  }
}

}  // namespace gateway_testing
