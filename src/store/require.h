// A table command that failed becomes an error the program reports
// (AppException), carrying the engine's message, instead of passing unseen.
#pragma once

#include "component/dataset_error.h"
#include "engine.h"

namespace tv {

inline void Require(bool ok) {
  if (!ok) throw DatasetError("Dataset error: " + Eng().errors.TakeMessage());
}

}  // namespace tv
