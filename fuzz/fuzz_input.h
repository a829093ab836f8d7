// Decoding a fuzz input: its bytes are read front to back as counts, dimensions and values, and
// every read past the end gives 0, so that any input decodes to some call. The same encoding
// writes the seed corpus, so a seed decodes to exactly the call it was written from.
//
// A value is one tag byte, then what the tag needs:
//   0x00-0x3F  the whole number 0..63 (indices, counts, rows)
//   0x40-0x5F  an edge value: of the double format, of a conversion to an integer, or of the
//              call's own sizes (N and N + 1, M and M + 1, with N the column count and M the
//              row count of the first array)
//   0x60-0x7F  a small fraction, (tag - 0x70) / 8
//   0x80-0xBF  a small number with one more byte, ((tag - 0x80) * 256 + byte - 8192) / 1024
//   0xC0-0xFF  any double: the next 8 bytes, little-endian
#ifndef FUZZ_FUZZ_INPUT_H
#define FUZZ_FUZZ_INPUT_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace fuzz_input {

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool exhausted() const { return at_ >= size_; }

  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }

  // The next n bytes (at most 8) as a little-endian number.
  std::uint64_t number(int n) {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) {
      v |= static_cast<std::uint64_t>(byte()) << (8 * i);
    }
    return v;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

using Bytes = std::vector<std::uint8_t>;

// The sizes that the relative edge values refer to.
struct Sizes {
  double columns = 0;  // N
  double rows = 0;     // M
};

constexpr int kEdgeCount = 32;
constexpr std::uint8_t kEdgeTag = 0x40;
constexpr std::uint8_t kFractionTag = 0x60;
constexpr std::uint8_t kSmallTag = 0x80;
constexpr std::uint8_t kRawTag = 0xC0;

inline double edge_value(int i, const Sizes& sizes) {
  const double inf = std::numeric_limits<double>::infinity();
  const double fixed[kEdgeCount - 6] = {
      0.0,
      -0.0,
      0.5,
      1.0,
      -1.0,
      0.99999999999999989,  // the largest double below 1
      std::numeric_limits<double>::quiet_NaN(),
      inf,
      -inf,
      std::numeric_limits<double>::denorm_min(),
      2.2250738585072009e-308,  // the largest subnormal
      std::numeric_limits<double>::min(),
      std::numeric_limits<double>::max(),
      -std::numeric_limits<double>::max(),
      2147483647.0,
      2147483648.0,
      -2147483648.0,
      -2147483649.0,
      4294967296.0,
      9007199254740992.0,       // 2^53
      9223372036854775808.0,    // 2^63
      18446744073709551616.0,   // 2^64
      134217728.0,              // 2^27: its square swamps a unit in a sum
      7.450580596923828125e-9,  // 2^-27
      1e300,
      -1e300,
  };
  if (i < kEdgeCount - 6) {
    return fixed[i];
  }
  switch (i - (kEdgeCount - 6)) {
    case 0:
      return sizes.columns;
    case 1:
      return sizes.columns + 1.0;
    case 2:
      return sizes.columns + 0.5;
    case 3:
      return sizes.rows;
    case 4:
      return sizes.rows + 1.0;
    default:
      return sizes.rows + 0.999;
  }
}

inline double value(Reader& in, const Sizes& sizes) {
  const std::uint8_t tag = in.byte();
  if (tag < kEdgeTag) {
    return tag;
  }
  if (tag < kFractionTag) {
    return edge_value(tag - kEdgeTag, sizes);
  }
  if (tag < kSmallTag) {
    return (static_cast<int>(tag) - 0x70) / 8.0;
  }
  if (tag < kRawTag) {
    const int high = tag - kSmallTag;
    return (high * 256 + static_cast<int>(in.byte()) - 8192) / 1024.0;
  }
  const std::uint64_t bits = in.number(8);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// Appends the shortest encoding of v that decodes to the same bits (the fixed edge values and
// whole numbers by their tag, anything else in full).
inline void put_value(Bytes& out, double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  if (v >= 0.0 && v < 64.0 && v == static_cast<double>(static_cast<int>(v)) && bits >> 63 == 0) {
    out.push_back(static_cast<std::uint8_t>(v));
    return;
  }
  for (int i = 0; i < kEdgeCount - 6; ++i) {
    const double e = edge_value(i, Sizes{});
    std::uint64_t edge_bits;
    std::memcpy(&edge_bits, &e, sizeof edge_bits);
    if (edge_bits == bits) {
      out.push_back(static_cast<std::uint8_t>(kEdgeTag + i));
      return;
    }
  }
  out.push_back(kRawTag);
  for (int i = 0; i < 8; ++i) {
    out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  }
}

// A dimension: one byte, then what it needs.
//   0x00-0xDF  0..63 (the byte's low six bits)
//   0xE0-0xEF  64 + the next byte (64..319)
//   0xF0-0xFF  a large size: 46341 (its square passes 2^31), 2^16, 2^20, 2^31 - 1, 2^31,
//              2^31 + 1, 2^32, 2^32 + 1, 2^40, 2^53, 2^59, 2^59 + 1, 2^62, 2^63, 2^64 - 1, 3
inline std::uint64_t dimension(Reader& in) {
  const std::uint8_t b = in.byte();
  if (b < 0xE0) {
    return b & 0x3F;
  }
  if (b < 0xF0) {
    return 64 + in.byte();
  }
  const std::uint64_t one = 1;
  const std::uint64_t large[16] = {46341,     one << 16,       one << 20,         (one << 31) - 1,
                                   one << 31, (one << 31) + 1, one << 32,         (one << 32) + 1,
                                   one << 40, one << 53,       one << 59,         (one << 59) + 1,
                                   one << 62, one << 63,       ~std::uint64_t{0}, 3};
  return large[b & 0x0F];
}

inline void put_dimension(Bytes& out, std::uint64_t d) {
  if (d < 64) {
    out.push_back(static_cast<std::uint8_t>(d));
  } else if (d < 320) {
    out.push_back(0xE0);
    out.push_back(static_cast<std::uint8_t>(d - 64));
  } else {
    for (std::uint8_t b = 0xF0; b != 0; ++b) {
      const std::uint8_t one[1] = {b};
      Reader r(one, 1);
      if (dimension(r) == d) {
        out.push_back(b);
        return;
      }
    }
    out.push_back(0);  // not encodable: no seed asks for it
  }
}

// `count` values; once the input is exhausted the values read so far repeat (or 1.0 when there
// are none), so that a long array of valid indices needs only a few bytes.
inline std::vector<double> values(Reader& in, std::size_t count, const Sizes& sizes) {
  std::vector<double> v;
  v.reserve(count);
  std::size_t decoded = 0;
  while (v.size() < count) {
    if (in.exhausted()) {
      v.push_back(decoded == 0 ? 1.0 : v[v.size() % decoded]);
    } else {
      v.push_back(value(in, sizes));
      ++decoded;
    }
  }
  return v;
}

}  // namespace fuzz_input

#endif  // FUZZ_FUZZ_INPUT_H
