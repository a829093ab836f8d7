// Writes the table of valid calls (test_host/valid_calls.h) as the Octave function valid_calls,
// for the Octave hostile-call test:
//   valid_calls_script FILE "KERNEL..."
// where KERNEL... are the kernels of kernels.list; a kernel without a valid call, or a valid
// call of a kernel not listed, fails, and so does the build that runs this.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "test_host/valid_calls.h"

namespace {

std::string number(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.17g", v);
  return buffer;
}

std::string matrix(const valid_calls::Input& in) {
  const std::string shape = std::to_string(in.rows) + ", " + std::to_string(in.cols);
  if (in.values.empty()) {
    return "zeros(" + shape + ")";
  }
  // No space before the parentheses: inside braces it would start another element.
  std::string s = "reshape([";
  for (std::size_t i = 0; i < in.values.size(); ++i) {
    s += (i == 0 ? "" : " ") + number(in.values[i]);
  }
  return s + "], " + shape + ")";
}

// The sizes of the outputs the valid call creates, one row each.
std::string sizes(const valid_calls::Entry& e) {
  std::vector<valid_calls::Given> given;
  for (const valid_calls::Input& in : e.inputs) {
    given.push_back({in.rows, in.cols, in.values.empty() ? 0.0 : in.values[0]});
  }
  std::string s = "[";
  for (const valid_calls::Size& size : e.sizes(given)) {
    s += (s.size() == 1 ? "" : "; ") + std::to_string(size.rows) + " " + std::to_string(size.cols);
  }
  return s + "]";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: valid_calls_script FILE \"KERNEL...\"\n");
    return 2;
  }
  const std::string problems = valid_calls::complete(argv[2]);
  if (!problems.empty()) {
    std::fprintf(stderr, "test_host/valid_calls.cpp and kernels.list disagree:%s\n",
                 problems.c_str());
    return 1;
  }
  std::ofstream out(argv[1]);
  out << "function calls = valid_calls ()\n"
         "% The valid call of every kernel, written from test_host/valid_calls.cpp.\n"
         "% sizes holds the size of each output the call creates, one row each.\n"
         "calls = struct ('name', {}, 'inputs', {}, 'max_outputs', {}, 'created', {}, 'sizes', "
         "{});\n";
  for (const valid_calls::Entry& e : valid_calls::entries()) {
    out << "calls(end + 1) = struct ('name', '" << e.name << "', 'inputs', {{";
    for (std::size_t i = 0; i < e.inputs.size(); ++i) {
      out << (i == 0 ? "" : ", ") << matrix(e.inputs[i]);
    }
    out << "}}, 'max_outputs', " << e.max_outputs << ", 'created', " << e.created << ", 'sizes', "
        << sizes(e) << ");\n";
  }
  out << "end\n";
  return out ? 0 : 1;
}
