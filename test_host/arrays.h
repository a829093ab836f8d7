// The test host's array model, shared by its host operations and its call harness: what one
// array holds, and how values are stored in and read from each class.
#ifndef TEST_HOST_ARRAYS_H
#define TEST_HOST_ARRAYS_H

#include <cstddef>
#include <memory>
#include <vector>

#include "frame/host_api.h"

struct test_host_array {
  mxClassID class_id = mxDOUBLE_CLASS;
  bool complex = false;
  bool sparse = false;
  std::size_t rows = 0;
  std::size_t cols = 0;
  std::size_t stored = 0;  // elements held: rows * cols, or the nonzeros of a sparse array
  std::unique_ptr<unsigned char[]> real;
  std::unique_ptr<unsigned char[]> imaginary;
};

namespace test_host {
namespace arrays {

// The bytes of one element of the class.
std::size_t element_size(mxClassID class_id);

// Zero-filled storage of exactly `stored` elements, nothing for none: a read past the end is a
// read past an allocation, which AddressSanitizer reports. Null when it exceeds the storage
// limit or the heap has no room.
std::unique_ptr<unsigned char[]> storage(mxClassID class_id, std::size_t stored);

// Stores `values` converted to the class, as a host converts them.
void store_values(mxClassID class_id, unsigned char* data, const std::vector<double>& values);

// The first element as a double, 0 for an empty array.
double first_value(const test_host_array& a);

// A new rows x cols array of the class holding `values` (zeros when empty); null when its
// storage cannot be had.
mxArray* new_array(mxClassID class_id, std::size_t rows, std::size_t cols,
                   const std::vector<double>& values);

}  // namespace arrays
}  // namespace test_host

#endif  // TEST_HOST_ARRAYS_H
