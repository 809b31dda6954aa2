// Index keys: how a key value becomes key bytes, and how two keys compare.
//
//   type  length  bytes
//   C     1..100  the value's bytes (already in the file's code page)
//   N, F  12      dBASE IV binary-coded decimal, see numeric_key.cpp
//   D     8       IEEE 754 double (little-endian) of the Julian day number;
//                 an empty or invalid date is 1e100
//
// A descending tag stores the same bytes and reverses every comparison.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tv {

enum class KeyType : char { kChar = 'C', kNumeric = 'N', kFloat = 'F', kDate = 'D' };

// Whether a value type character names a key type (C, N, F or D).
bool IsKeyType(char type);

// The fixed key length of a type; 0 for C (its length comes from the value).
int FixedKeyLength(KeyType type);

constexpr int kNumericKeyLength = 12;
constexpr int kDateKeyLength = 8;
constexpr double kEmptyDateKey = 1e100;

// Encodes decimal text (e.g. "  -12.50") into a 12-byte numeric key.
// `decimals` is the number of decimals the value carries.
void EncodeNumericKey(std::string_view text, int decimals, unsigned char out[kNumericKeyLength]);
std::string NumericKey(std::string_view text, int decimals);

// Compares two 12-byte numeric keys: <0, 0, >0.
int CompareNumericKeys(const unsigned char* a, const unsigned char* b);

// The 8-byte key of a Julian day number; pass kEmptyDateKey for an empty date.
std::string DateKey(double julian_day);
double DateKeyValue(const unsigned char* key);

// Compares two keys of a tag over `length` bytes. For character keys only the
// first `length` bytes count (a shorter length gives a prefix comparison);
// numeric and date keys always use their whole encoding.
int CompareKeys(KeyType type, bool descending, const unsigned char* a, const unsigned char* b, int length);

}  // namespace tv
