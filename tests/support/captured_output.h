// Runs a piece of command-line code with its standard output and standard
// error caught in memory.
#ifndef OVELIN_TESTS_SUPPORT_CAPTURED_OUTPUT_H_
#define OVELIN_TESTS_SUPPORT_CAPTURED_OUTPUT_H_

#include <cstdio>
#include <cstdlib>
#include <string>

namespace ovelin::testing {

// Calls run(out_stream, err_stream) and leaves what it wrote in *out and
// *err; returns what run returned.
template <typename Run>
int CaptureOutput(Run run, std::string* out, std::string* err) {
  char* out_bytes = nullptr;
  char* err_bytes = nullptr;
  std::size_t out_size = 0;
  std::size_t err_size = 0;
  std::FILE* out_stream = open_memstream(&out_bytes, &out_size);
  std::FILE* err_stream = open_memstream(&err_bytes, &err_size);
  const int status = run(out_stream, err_stream);
  std::fclose(out_stream);
  std::fclose(err_stream);
  out->assign(out_bytes, out_size);
  err->assign(err_bytes, err_size);
  std::free(out_bytes);
  std::free(err_bytes);
  return status;
}

}  // namespace ovelin::testing

#endif  // OVELIN_TESTS_SUPPORT_CAPTURED_OUTPUT_H_
