// A call written as the Octave statement that makes it, so that a finding of a fuzzer can be
// run again in Octave as it was found.
#ifndef FUZZ_OCTAVE_CALL_H
#define FUZZ_OCTAVE_CALL_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace fuzz_input {

// The Octave expressions of the classes an argument can have.
enum class OctaveClass {
  double_,
  single,
  int8,
  uint8,
  int16,
  uint16,
  int32,
  uint32,
  int64,
  uint64,
  logical,
  character
};

inline const char* octave_class_name(OctaveClass c) {
  static const char* const names[] = {"double", "single", "int8",  "uint8",  "int16",   "uint16",
                                      "int32",  "uint32", "int64", "uint64", "logical", "char"};
  return names[static_cast<int>(c)];
}

inline std::string octave_number(double v) {
  if (std::isnan(v)) {
    return "NaN";
  }
  if (std::isinf(v)) {
    return v > 0 ? "Inf" : "-Inf";
  }
  if (v == 0.0) {
    return std::signbit(v) ? "-0" : "0";
  }
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.17g", v);
  return buffer;
}

// An Octave expression for a rows x cols array of these values (column-major, rows * cols of
// them unless the array is empty).
inline std::string octave_matrix(std::uint64_t rows, std::uint64_t cols,
                                 const std::vector<double>& values) {
  const std::string r = std::to_string(rows);
  const std::string c = std::to_string(cols);
  if (values.empty()) {
    return "zeros(" + r + ", " + c + ")";
  }
  if (values.size() == 1 && rows == 1 && cols == 1) {
    return octave_number(values[0]);
  }
  bool uniform = true;
  for (double v : values) {
    uniform = uniform && octave_number(v) == octave_number(values[0]);
  }
  if (uniform && values.size() == rows * cols) {
    return "repmat(" + octave_number(values[0]) + ", " + r + ", " + c + ")";
  }
  std::string s = "reshape([";
  for (std::size_t i = 0; i < values.size(); ++i) {
    s += (i == 0 ? "" : " ") + octave_number(values[i]);
  }
  return s + "], " + r + ", " + c + ")";
}

// One argument: its class, complex and sparse flags, shape and values (for a sparse array its
// stored nonzeros, which Octave places first in column-major order).
struct OctaveArgument {
  OctaveClass class_id = OctaveClass::double_;
  bool complex = false;
  bool sparse = false;
  std::uint64_t rows = 0;
  std::uint64_t cols = 0;
  std::vector<double> values;
  double imaginary = 0.0;  // of every element of a complex array
};

inline std::string octave_argument(const OctaveArgument& a) {
  std::vector<double> full = a.values;
  if (a.sparse && !full.empty()) {
    full.resize(static_cast<std::size_t>(a.rows * a.cols), 0.0);
  }
  std::string m = octave_matrix(a.rows, a.cols, full);
  if (a.complex) {
    m = "complex(" + m + ", " + octave_number(a.imaginary) + " * ones(" + std::to_string(a.rows) +
        ", " + std::to_string(a.cols) + "))";
  }
  if (a.sparse) {
    m = "sparse(" + m + ")";
  }
  if (a.class_id == OctaveClass::character) {
    return "char(uint16(" + m + "))";
  }
  if (a.class_id != OctaveClass::double_) {
    return std::string(octave_class_name(a.class_id)) + "(" + m + ")";
  }
  return m;
}

// "[o1, o2] = name(a, b);" for nlhs outputs (no assignment for none).
inline std::string octave_call(const std::string& name, int nlhs,
                               const std::vector<OctaveArgument>& arguments) {
  std::string s;
  if (nlhs == 1) {
    s = "o1 = ";
  } else if (nlhs > 1) {
    s = "[";
    for (int i = 1; i <= nlhs; ++i) {
      s += (i == 1 ? "o" : ", o") + std::to_string(i);
    }
    s += "] = ";
  }
  s += name + "(";
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    s += (i == 0 ? "" : ", ") + octave_argument(arguments[i]);
  }
  return s + ");";
}

}  // namespace fuzz_input

#endif  // FUZZ_OCTAVE_CALL_H
