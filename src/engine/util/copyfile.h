// Copying a file, keeping its modification time.
#pragma once

#include <string>

namespace tv {

// Copies `source` to `destination` (created or replaced) in blocks and gives
// the copy the source's modification time. When it returns true the copy and
// its name are on disk (the file and its directory flushed). Returns false after recording the
// error (the detail ends with "[CopyFile(" + source + "," + destination + ")]"):
//   - both names reach the same file (also through "..", links or a hard
//     link): "File cannot be copied onto itself. ", code 220;
//   - the source cannot be opened or read (or is no regular file):
//     "Error reading " + source, with the system's code;
//   - the destination cannot be created, written or dated:
//     "Error writing " + destination, code 101 for a failed block write,
//     else the system's code.
// A copy that fails part-way leaves what it had written. "PRN" is an ordinary
// file name here: there is no printer device to write to.
bool CopyFile(const std::string& source, const std::string& destination);

}  // namespace tv
