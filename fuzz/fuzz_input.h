// Reads a fuzz input as the fields a target needs.
#ifndef OVELIN_FUZZ_FUZZ_INPUT_H_
#define OVELIN_FUZZ_FUZZ_INPUT_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ovelin::fuzz {

// Reads the fuzz input front to back; past its end every field is zero.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::uint16_t Word() { return static_cast<std::uint16_t>(Byte() | (Byte() << 8)); }
  // A text of up to 255 bytes, its length first.
  std::string_view Text() {
    const std::size_t length = std::min<std::size_t>(Byte(), size_ - pos_);
    const std::string_view text(reinterpret_cast<const char*>(data_ + pos_), length);
    pos_ += length;
    return text;
  }
  std::string_view Rest() {
    const std::string_view rest(reinterpret_cast<const char*>(data_ + pos_), size_ - pos_);
    pos_ = size_;
    return rest;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

}  // namespace ovelin::fuzz

#endif  // OVELIN_FUZZ_FUZZ_INPUT_H_
