// The test host's arrays: their storage in every class, and the arrays a test makes.
#include "test_host/arrays.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <type_traits>

#include "test_host/test_host.h"

namespace test_host {
namespace arrays {
namespace {

// The most bytes one array's storage may take (set_storage_limit).
std::size_t storage_limit = std::numeric_limits<std::size_t>::max();

// A double as a host converts it to class T: integers round to nearest and saturate, NaN
// becomes 0, and a single beyond the largest single becomes an infinity. So any double can be
// stored, without a conversion outside T's range.
template <typename T>
T converted(double x) {
  if constexpr (std::is_floating_point_v<T>) {
    // Only finite values are tested, so an infinity or NaN passes to the plain cast below and
    // stays one. With T = double no finite x exceeds the largest double, so each value is kept as
    // it is.
    if (std::isfinite(x) && std::fabs(x) > std::numeric_limits<T>::max()) {
      return std::copysign(std::numeric_limits<T>::infinity(), static_cast<T>(x));
    }
    return static_cast<T>(x);
  } else {
    if (std::isnan(x)) {
      return 0;
    }
    // Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    const double r = std::round(x);
    // The limit is compared as a double, with >= because the largest 64-bit integers have no exact
    // double: for int64 the limit becomes 2^63, which is itself out of range and must not reach
    // the cast.
    if (r >= static_cast<double>(std::numeric_limits<T>::max())) {
      return std::numeric_limits<T>::max();
    }
    if (r <= static_cast<double>(std::numeric_limits<T>::min())) {
      return std::numeric_limits<T>::min();
    }
    return static_cast<T>(r);
  }
}

// Calls `numeric` with a value of the type one element of the class is stored as (characters
// as UTF-16 code units, logicals as bytes), or `other` for a class without numeric storage.
template <typename Numeric, typename Other>
auto with_element_type(mxClassID class_id, Numeric numeric, Other other) {
  // The value passed is always zero; callers use its type alone. Both callables must return one
  // and the same type for every class, since the return type is deduced.
  switch (class_id) {
    case mxDOUBLE_CLASS:
      return numeric(double{});
    case mxSINGLE_CLASS:
      return numeric(float{});
    case mxINT8_CLASS:
      return numeric(std::int8_t{});
    case mxUINT8_CLASS:
    case mxLOGICAL_CLASS:
      return numeric(std::uint8_t{});
    case mxINT16_CLASS:
      return numeric(std::int16_t{});
    case mxUINT16_CLASS:
    case mxCHAR_CLASS:
      return numeric(std::uint16_t{});
    case mxINT32_CLASS:
      return numeric(std::int32_t{});
    case mxUINT32_CLASS:
      return numeric(std::uint32_t{});
    case mxINT64_CLASS:
      return numeric(std::int64_t{});
    case mxUINT64_CLASS:
      return numeric(std::uint64_t{});
    default:
      return other();
  }
}

}  // namespace

std::size_t element_size(mxClassID class_id) {
  // A class without numeric storage counts as one byte per element, so the size is never zero and
  // storage() can divide by it.
  return with_element_type(
      class_id, [](auto element) { return sizeof element; }, [] { return std::size_t{1}; });
}

std::unique_ptr<unsigned char[]> storage(mxClassID class_id, std::size_t stored) {
  // Dividing the limit avoids an overflow in the product: with a limit of 100 bytes, 12 doubles
  // pass (100 / 8 = 12) and 13 do not. Zero elements also give null, so a caller has to tell an
  // empty array from a failure by its count.
  if (stored == 0 || stored > storage_limit / element_size(class_id)) {
    return nullptr;
  }
  const std::size_t bytes = stored * element_size(class_id);
  std::unique_ptr<unsigned char[]> data(new (std::nothrow) unsigned char[bytes]);
  if (data) {
    // All-zero bytes read as 0 in every numeric class.
    std::memset(data.get(), 0, bytes);
  }
  return data;
}

void store_values(mxClassID class_id, unsigned char* data, const std::vector<double>& values) {
  with_element_type(
      class_id,
      [&](auto element) {
        using T = decltype(element);
        for (std::size_t i = 0; i < values.size(); ++i) {
          const T v = converted<T>(values[i]);
          std::memcpy(data + i * sizeof(T), &v, sizeof(T));
        }
      },
      [] { throw std::invalid_argument("test host: class without numeric storage"); });
}

double first_value(const test_host_array& a) {
  if (a.stored == 0 || !a.real) {
    return 0.0;
  }
  return with_element_type(
      a.class_id,
      [&](auto element) {
        // The parameter is a copy of the right type, which the first element's bytes overwrite.
        std::memcpy(&element, a.real.get(), sizeof element);
        return static_cast<double>(element);
      },
      [] { return 0.0; });
}

mxArray* new_array(mxClassID class_id, std::size_t rows, std::size_t cols,
                   const std::vector<double>& values) {
  // Null stands for a size that cannot be allocated, here a rows * cols that would wrap around; a
  // wrong number of values throws instead.
  if (cols != 0 && rows > std::numeric_limits<std::size_t>::max() / cols) {
    return nullptr;
  }
  std::unique_ptr<test_host_array> a(new (std::nothrow) test_host_array);
  if (!a) {
    return nullptr;
  }
  a->class_id = class_id;
  a->rows = rows;
  a->cols = cols;
  a->stored = rows * cols;
  a->real = storage(class_id, a->stored);
  // Null storage is a failure only when elements were asked for; an empty array keeps it.
  if (a->stored != 0 && !a->real) {
    return nullptr;
  }
  // An empty list leaves the elements at zero, whatever the dimensions.
  if (!values.empty()) {
    if (values.size() != a->stored) {
      throw std::invalid_argument("test host: value count differs from rows * cols");
    }
    store_values(class_id, a->real.get(), values);
  }
  // The caller now owns the array; until here the unique_ptr frees it on each early return or
  // throw.
  return a.release();
}

}  // namespace arrays

void ArrayDeleter::operator()(mxArray* array) const { delete array; }

namespace {
Array checked(mxArray* a) {
  // Overflowing dimensions, the storage limit and a failed allocation all surface as bad_alloc.
  if (a == nullptr) {
    throw std::bad_alloc();
  }
  return Array(a);
}
}  // namespace

Array doubles(std::size_t rows, std::size_t cols, const std::vector<double>& values) {
  return checked(arrays::new_array(mxDOUBLE_CLASS, rows, cols, values));
}

Array scalar(double value) { return doubles(1, 1, {value}); }

Array numeric(mxClassID class_id, std::size_t rows, std::size_t cols,
              const std::vector<double>& values) {
  return checked(arrays::new_array(class_id, rows, cols, values));
}

Array complex_doubles(std::size_t rows, std::size_t cols, const std::vector<double>& real,
                      const std::vector<double>& imaginary) {
  Array a = doubles(rows, cols, real);
  a->complex = true;
  a->imaginary = arrays::storage(mxDOUBLE_CLASS, a->stored);
  if (!imaginary.empty()) {
    arrays::store_values(mxDOUBLE_CLASS, a->imaginary.get(), imaginary);
  }
  return a;
}

Array sparse_doubles(std::size_t rows, std::size_t cols, const std::vector<double>& nonzeros) {
  // The nonzeros are stored as one column, then the dimensions are replaced while `stored` stays:
  // a 3 x 4 array with two nonzeros has stored = 2, not 12.
  Array a = doubles(nonzeros.size(), 1, nonzeros);
  a->sparse = true;
  a->rows = rows;
  a->cols = cols;
  return a;
}

Array logical(std::size_t rows, std::size_t cols, const std::vector<bool>& values) {
  // Each flag passes through a double, 1.0 or 0.0, to end as a byte of 1 or 0.
  std::vector<double> v(values.begin(), values.end());
  return checked(arrays::new_array(mxLOGICAL_CLASS, rows, cols, v));
}

std::size_t rows(const mxArray* a) { return a->rows; }
std::size_t cols(const mxArray* a) { return a->cols; }
mxClassID class_of(const mxArray* a) { return a->class_id; }
bool is_complex(const mxArray* a) { return a->complex; }

std::vector<double> values(const mxArray* a) {
  if (a->class_id != mxDOUBLE_CLASS) {
    throw std::invalid_argument("test host: values() of a non-double array");
  }
  const double* d = mxGetPr(a);
  // The length is `stored`, so a sparse array yields just its nonzeros.
  return d == nullptr ? std::vector<double>() : std::vector<double>(d, d + a->stored);
}

// Holds for later allocations until set again; existing arrays keep their storage. Real and
// imaginary parts are measured against it separately.
void set_storage_limit(std::size_t bytes) { arrays::storage_limit = bytes; }

}  // namespace test_host
