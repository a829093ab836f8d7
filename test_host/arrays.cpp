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
    if (std::isfinite(x) && std::fabs(x) > std::numeric_limits<T>::max()) {
      return std::copysign(std::numeric_limits<T>::infinity(), static_cast<T>(x));
    }
    return static_cast<T>(x);
  } else {
    if (std::isnan(x)) {
      return 0;
    }
    const double r = std::round(x);
    if (r >= static_cast<double>(std::numeric_limits<T>::max())) {
      return std::numeric_limits<T>::max();
    }
    if (r <= static_cast<double>(std::numeric_limits<T>::min())) {
      return std::numeric_limits<T>::min();
    }
    return static_cast<T>(r);
  }
}

template <typename T>
void store_as(unsigned char* data, const std::vector<double>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    const T v = converted<T>(values[i]);
    std::memcpy(data + i * sizeof(T), &v, sizeof(T));
  }
}

template <typename T>
double load_as(const unsigned char* data) {
  T v;
  std::memcpy(&v, data, sizeof(T));
  return static_cast<double>(v);
}

}  // namespace

std::size_t element_size(mxClassID class_id) {
  switch (class_id) {
    case mxDOUBLE_CLASS:
    case mxINT64_CLASS:
    case mxUINT64_CLASS:
      return 8;
    case mxSINGLE_CLASS:
    case mxINT32_CLASS:
    case mxUINT32_CLASS:
      return 4;
    case mxINT16_CLASS:
    case mxUINT16_CLASS:
    case mxCHAR_CLASS:
      return 2;
    default:
      return 1;
  }
}

std::unique_ptr<unsigned char[]> storage(mxClassID class_id, std::size_t stored) {
  if (stored == 0 || stored > storage_limit / element_size(class_id)) {
    return nullptr;
  }
  const std::size_t bytes = stored * element_size(class_id);
  std::unique_ptr<unsigned char[]> data(new (std::nothrow) unsigned char[bytes]);
  if (data) {
    std::memset(data.get(), 0, bytes);
  }
  return data;
}

void store_values(mxClassID class_id, unsigned char* data, const std::vector<double>& values) {
  switch (class_id) {
    case mxDOUBLE_CLASS:
      store_as<double>(data, values);
      break;
    case mxSINGLE_CLASS:
      store_as<float>(data, values);
      break;
    case mxINT8_CLASS:
      store_as<std::int8_t>(data, values);
      break;
    case mxUINT8_CLASS:
      store_as<std::uint8_t>(data, values);
      break;
    case mxINT16_CLASS:
      store_as<std::int16_t>(data, values);
      break;
    case mxUINT16_CLASS:
    case mxCHAR_CLASS:
      store_as<std::uint16_t>(data, values);
      break;
    case mxINT32_CLASS:
      store_as<std::int32_t>(data, values);
      break;
    case mxUINT32_CLASS:
      store_as<std::uint32_t>(data, values);
      break;
    case mxINT64_CLASS:
      store_as<std::int64_t>(data, values);
      break;
    case mxUINT64_CLASS:
      store_as<std::uint64_t>(data, values);
      break;
    case mxLOGICAL_CLASS:
      store_as<std::uint8_t>(data, values);
      break;
    default:
      throw std::invalid_argument("test host: class without numeric storage");
  }
}

double first_value(const test_host_array& a) {
  if (a.stored == 0 || !a.real) {
    return 0.0;
  }
  const unsigned char* d = a.real.get();
  switch (a.class_id) {
    case mxDOUBLE_CLASS:
      return load_as<double>(d);
    case mxSINGLE_CLASS:
      return load_as<float>(d);
    case mxINT8_CLASS:
      return load_as<std::int8_t>(d);
    case mxUINT8_CLASS:
      return load_as<std::uint8_t>(d);
    case mxINT16_CLASS:
      return load_as<std::int16_t>(d);
    case mxUINT16_CLASS:
    case mxCHAR_CLASS:
      return load_as<std::uint16_t>(d);
    case mxINT32_CLASS:
      return load_as<std::int32_t>(d);
    case mxUINT32_CLASS:
      return load_as<std::uint32_t>(d);
    case mxINT64_CLASS:
      return load_as<std::int64_t>(d);
    case mxUINT64_CLASS:
      return load_as<std::uint64_t>(d);
    case mxLOGICAL_CLASS:
      return load_as<std::uint8_t>(d);
    default:
      return 0.0;
  }
}

mxArray* new_array(mxClassID class_id, std::size_t rows, std::size_t cols,
                   const std::vector<double>& values) {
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
  if (a->stored != 0 && !a->real) {
    return nullptr;
  }
  if (!values.empty()) {
    if (values.size() != a->stored) {
      throw std::invalid_argument("test host: value count differs from rows * cols");
    }
    store_values(class_id, a->real.get(), values);
  }
  return a.release();
}

}  // namespace arrays

void ArrayDeleter::operator()(mxArray* array) const { delete array; }

namespace {
Array checked(mxArray* a) {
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
  Array a = doubles(nonzeros.size(), 1, nonzeros);
  a->sparse = true;
  a->rows = rows;
  a->cols = cols;
  return a;
}

Array logical(std::size_t rows, std::size_t cols, const std::vector<bool>& values) {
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
  return d == nullptr ? std::vector<double>() : std::vector<double>(d, d + a->stored);
}

void set_storage_limit(std::size_t bytes) { arrays::storage_limit = bytes; }

}  // namespace test_host
