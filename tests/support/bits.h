// Bit-exact comparison of doubles for the tests: two results agree only when every bit does,
// so that +0.0 and -0.0 differ and a NaN equals only the same NaN.
#ifndef TESTS_SUPPORT_BITS_H
#define TESTS_SUPPORT_BITS_H

#include <cstdint>
#include <cstring>
#include <vector>

namespace testing_bits {

inline std::uint64_t bits(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

inline std::vector<std::uint64_t> bits(const std::vector<double>& xs) {
  std::vector<std::uint64_t> out;
  out.reserve(xs.size());
  for (double x : xs) {
    out.push_back(bits(x));
  }
  return out;
}

}  // namespace testing_bits

#endif  // TESTS_SUPPORT_BITS_H
