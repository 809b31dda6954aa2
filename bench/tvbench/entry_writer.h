// Writing generated entries into the entry table through the table
// component, as the program writes a new entry.
#pragma once

#include <string>

#include "common/dataset.h"

namespace tv {
class TTzDbf;
}

namespace tvbench {

// Throws std::runtime_error with the engine's message when `ok` is false.
void Require(bool ok, const std::string& what);

// AppendBlank, the Replace commands of every field the entry has, ReplaceRec.
void WriteEntry(tv::TTzDbf& t, const Entry& e);
// Insert, the same Replace commands, AppendRec: one entry of a batch.
void AppendEntry(tv::TTzDbf& t, const Entry& e);

}  // namespace tvbench
