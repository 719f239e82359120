#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace gb::fuzz {

// Takes typed values off the front of a fuzz input and leaves the rest as text. Values past the
// end of the input read as zero, so every input is a valid call.
class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  template <class T>
  T take() {
    static_assert(std::is_trivially_copyable_v<T>);
    T value{};
    size_t n = sizeof(T) < size_ ? sizeof(T) : size_;
    if (n) std::memcpy(&value, data_, n);
    data_ += n;
    size_ -= n;
    return value;
  }

  std::string takeText(size_t length) {
    size_t n = length < size_ ? length : size_;
    std::string text(reinterpret_cast<const char*>(data_), n);
    data_ += n;
    size_ -= n;
    return text;
  }

  std::string rest() { return takeText(size_); }

 private:
  const uint8_t* data_;
  size_t size_;
};

}  // namespace gb::fuzz
