// Every kernel interrupted at every chunk boundary of a call through the test host, whose
// interrupt query answers "pending" from its n-th question on: for n = 0, 1, ... until the call
// completes, the call fails with "<kernel>:interrupted" ("Interrupted."), having asked exactly
// n + 1 questions (it stops at the first "pending") and left its inputs as they were; the host
// releases what it created, and the sanitizer build reports any scratch left behind. Then a call
// without interrupt gives the bits of the first, uninterrupted, one.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/bits.h"
#include "tests/support/gateway_testing.h"

namespace {

using namespace gateway_testing;
using test_host::doubles;
using test_host::scalar;

// Values in [0, 1) from a fixed seed.
std::vector<double> uniform(std::size_t count, unsigned seed) {
  std::vector<double> out(count);
  unsigned state = seed;
  for (double& x : out) {
    state = state * 1664525u + 1013904223u;
    x = static_cast<double>(state >> 8) / 16777216.0;
  }
  return out;
}

// count 1-based indices into 1..limit.
std::vector<double> indices(std::size_t count, std::size_t limit, unsigned seed) {
  std::vector<double> out = uniform(count, seed);
  for (double& x : out) {
    x = 1.0 + static_cast<double>(static_cast<std::size_t>(x * static_cast<double>(limit)));
  }
  return out;
}

// The arrays, in order.
template <class... Arrays>
std::vector<Array> arrays(Arrays... each) {
  std::vector<Array> out;
  (out.push_back(std::move(each)), ...);
  return out;
}

// A call of one kernel large enough for several chunks of work.
struct LongCall {
  std::string kernel;
  int nlhs;
  std::function<std::vector<Array>()> inputs;
};

std::vector<LongCall> long_calls() {
  constexpr std::size_t M = 16;      // rows of the data matrices
  constexpr std::size_t N = 100;     // their columns
  constexpr std::size_t K = 300000;  // pairs
  constexpr std::size_t kMargins = 4000000;
  const auto data = [] { return doubles(M, N, uniform(M * N, 1)); };
  const auto pairs = [] { return doubles(2, K, indices(2 * K, N, 2)); };
  // Thresholds about the pairs' distances: margins in every region of the hinge.
  const auto thresholds = [] {
    std::vector<double> t = uniform(K, 3);
    for (double& x : t) {
      x = 4.0 * x;
    }
    return doubles(K, 1, t);
  };
  const auto margins = [](std::size_t rows, std::size_t cols) {
    std::vector<double> m = uniform(rows * cols, 4);
    for (double& x : m) {
      x = 3.0 * x - 1.0;
    }
    return doubles(rows, cols, m);
  };
  std::vector<double> descending(3000);
  for (std::size_t r = 0; r < descending.size(); ++r) {
    descending[r] = static_cast<double>(descending.size() - r);
  }
  constexpr std::size_t T = 20000;  // triplets
  constexpr std::size_t kSteps = 3000;
  return {
      {"pair_sqnorms", 1, [=] { return arrays(data(), pairs()); }},
      {"pair_sqnorms_capped", 1, [=] { return arrays(data(), pairs(), thresholds()); }},
      {"margin_loss", 1, [=] { return arrays(margins(kMargins, 1)); }},
      {"margin_loss_split", 3, [=] { return arrays(margins(1, kMargins)); }},
      {"margin_loss_slopes", 2, [=] { return arrays(margins(1, kMargins)); }},
      {"pair_margin_loss", 1, [=] { return arrays(data(), pairs(), thresholds()); }},
      {"pair_margin_loss_slopes", 3,
       [=] {
         return arrays(data(), pairs(), thresholds(), doubles(K, 1, indices(K, 3, 5)), scalar(2),
                       scalar(3));
       }},
      {"triplet_rank1_sum", 1,
       [=] {
         return arrays(data(), doubles(3, T, indices(3 * T, N, 6)), doubles(T, 1, uniform(T, 7)));
       }},
      {"link_rank1_sum", 1,
       [=] {
         return arrays(data(), doubles(2, 2 * T, indices(4 * T, N, 8)),
                       doubles(N, 1, uniform(N, 9)));
       }},
      {"link_scaled_sqnorms", 1,
       [=] {
         return arrays(data(), doubles(K, 1, indices(K, N, 10)), doubles(K, 1, indices(K, N, 11)),
                       doubles(N, 1, uniform(N, 12)));
       }},
      {"metric_triplet_update", 1,
       [=] {
         std::vector<double> identity(M * M, 0.0);
         for (std::size_t i = 0; i < M; ++i) {
           identity[i * M + i] = 1.0;
         }
         return arrays(data(), doubles(3, kSteps, indices(3 * kSteps, N, 13)),
                       doubles(M, M, identity), doubles(M, kSteps, uniform(M * kSteps, 14)),
                       doubles(kSteps, 1, indices(kSteps, kSteps, 15)), scalar(10), scalar(0.01));
       }},
      {"k_lowest", 2,
       [] { return arrays(doubles(64, 80000, uniform(64 * 80000, 16)), scalar(3)); }},
      // One column whose every value enters and moves all the slots filled before it.
      {"k_lowest", 2,
       [=] {
         return arrays(doubles(descending.size(), 1, descending),
                       scalar(static_cast<double>(descending.size())));
       }},
      {"overshoot_columnwise", 1,
       [] {
         return arrays(doubles(20, 32, uniform(20 * 32, 17)),
                       doubles(1000, 32, uniform(1000 * 32, 18)),
                       doubles(200, 1, indices(200, 20, 19)));
       }},
      {"overshoot_anchorwise", 1,
       [] {
         return arrays(doubles(20, 32, uniform(20 * 32, 20)),
                       doubles(1000, 200, uniform(1000 * 200, 21)),
                       doubles(200, 1, indices(200, 20, 22)));
       }},
      {"bin_totals", 1,
       [] {
         return arrays(doubles(kMargins, 1, uniform(kMargins, 23)),
                       doubles(kMargins, 1, indices(kMargins, 10, 24)), scalar(10));
       }},
  };
}

std::vector<std::vector<std::uint64_t>> output_bits(const CallResult& result) {
  std::vector<std::vector<std::uint64_t>> out;
  for (const Array& output : result.outputs) {
    out.push_back(output ? testing_bits::bits(test_host::values(output.get()))
                         : std::vector<std::uint64_t>{});
  }
  return out;
}

TEST(Interrupts, StopEveryKernelAtEveryChunkAndLeaveTheNextCallRight) {
  for (const LongCall& c : long_calls()) {
    if (!built(c.kernel)) {
      continue;
    }
    SCOPED_TRACE(c.kernel);
    const auto deliverable = open(c.kernel);
    const std::vector<Array> arrays = c.inputs();
    Inputs inputs;
    for (const Array& a : arrays) {
      inputs.push_back(a.get());
    }
    test_host::set_interrupt_after(-1);
    const CallResult whole = deliverable->call(c.nlhs, inputs);
    ASSERT_TRUE(succeeded(whole));
    const long long questions = test_host::interrupt_queries();
    EXPECT_GE(questions, 2) << "a call of several chunks";
    for (long long n = 0; n < questions; ++n) {
      test_host::set_interrupt_after(n);
      EXPECT_TRUE(
          failed_with(deliverable->call(c.nlhs, inputs), c.kernel + ":interrupted", "Interrupted."))
          << "pending from question " << n;
      EXPECT_EQ(test_host::interrupt_queries(), n + 1) << "pending from question " << n;
    }
    test_host::set_interrupt_after(questions);
    const CallResult last = deliverable->call(c.nlhs, inputs);
    EXPECT_TRUE(succeeded(last)) << "every question answered before the interrupt";
    test_host::set_interrupt_after(-1);
    const CallResult next = deliverable->call(c.nlhs, inputs);
    ASSERT_TRUE(succeeded(next));
    EXPECT_EQ(output_bits(next), output_bits(whole));
    EXPECT_EQ(output_bits(last), output_bits(whole));
  }
}

}  // namespace
