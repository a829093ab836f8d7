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

// The same result of two code paths: the same bits, or NaN on both. Which NaN an operation on
// two different NaNs returns (its sign and payload) is the first operand's on x86, and the
// compiler may order the operands of a commutative operation either way, in the plain loop as in
// a vector form: so only that a result is NaN is fixed, not which NaN it is. Every other value,
// -0.0 included, must agree bit for bit.
inline bool same_result(double a, double b) { return bits(a) == bits(b) || (a != a && b != b); }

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
