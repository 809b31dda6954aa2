// Checks of the copies in a backup set, made before the set may count as
// good: each table copy opens and holds the records it should, every memo
// reference of the entry table points into its memo copy at a sound block,
// and the index copy passes the same check as `tvdbf check`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tv::backup {

// Opens the table copy read-only in a free work area of the current engine
// (the areas in use and the current one are left as they were) and checks
// that its record count is `expected` (not compared when negative) and that
// the file is long enough for every record. With `with_index` its production
// index (the .mdx beside it) is opened and checked against the records. One
// line per problem; none when the copy is sound.
std::vector<std::string> CheckTableCopy(const std::string& dbf, std::int32_t expected, bool with_index);

// Every memo reference in every record of the table copy `dbf` (deleted
// records too) against the memo copy `dbt`: the block lies before the memo
// file's next free block and inside the file, and a dBASE IV block starts
// with its block header (FF FF 08 00, then a length of at least 8 that ends
// inside the file). Reads the bytes of both files directly.
std::vector<std::string> CheckMemoReferences(const std::string& dbf, const std::string& dbt);

}  // namespace tv::backup
