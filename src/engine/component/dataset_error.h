// The exception the table component raises. Its message is the text the user
// sees, e.g. "Dataset error: " + the engine's message after a failed open,
// "Dataset error: 1403" for a refused post, " Invalid date ..." for a date
// text that is no date.
#pragma once

#include <stdexcept>
#include <string>

namespace tv {

class DatasetError : public std::runtime_error {
 public:
  explicit DatasetError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace tv
