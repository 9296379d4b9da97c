// A scratch folder on the host for tests of the host file system, removed
// with everything in it when the test ends.
#ifndef OVELIN_TESTS_PLATFORM_TEMP_ROOT_H_
#define OVELIN_TESTS_PLATFORM_TEMP_ROOT_H_

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace ovelin::testing {

class TempRoot {
 public:
  TempRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ovelin-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    // Canonical, so that host paths the file system reports compare equal.
    path_ = std::filesystem::canonical(pattern).string();
  }
  ~TempRoot() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempRoot(const TempRoot&) = delete;
  TempRoot& operator=(const TempRoot&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view relative) const {
    return path_ + "/" + std::string(relative);
  }

  // Writes a file (and its folders) below the root.
  void Put(std::string_view relative, std::string_view contents) const {
    const std::filesystem::path file = *this / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << contents;
  }
  void MakeDir(std::string_view relative) const {
    std::filesystem::create_directories(*this / relative);
  }
  // The file's bytes; "<missing>" when there is no such file.
  std::string Get(std::string_view relative) const {
    std::ifstream in(*this / relative, std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::string path_;
};

}  // namespace ovelin::testing

#endif  // OVELIN_TESTS_PLATFORM_TEMP_ROOT_H_
