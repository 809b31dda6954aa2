// Little-endian integers in a file's bytes, for tests that read or tamper
// with what the engine wrote. Written apart from the engine's own helpers, so
// that a fault there cannot hide itself; an offset past the end throws
// std::out_of_range instead of reading beyond the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tv::testkit {

using Bytes = std::vector<unsigned char>;

inline std::uint16_t Le16(const Bytes& b, std::size_t at) {
  return static_cast<std::uint16_t>(b.at(at) | b.at(at + 1) << 8);
}

inline std::uint32_t Le32(const Bytes& b, std::size_t at) {
  return static_cast<std::uint32_t>(Le16(b, at)) | static_cast<std::uint32_t>(Le16(b, at + 2)) << 16;
}

inline void SetLe16(Bytes& b, std::size_t at, std::uint16_t v) {
  b.at(at) = static_cast<unsigned char>(v);
  b.at(at + 1) = static_cast<unsigned char>(v >> 8);
}

inline void SetLe32(Bytes& b, std::size_t at, std::uint32_t v) {
  SetLe16(b, at, static_cast<std::uint16_t>(v));
  SetLe16(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace tv::testkit
