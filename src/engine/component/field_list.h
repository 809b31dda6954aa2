// Creating a table from the component's field list (DbfFields): one line per
// field, "name,type,length,decimals", such as "info,M,10,0".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dbf/dbf_file.h"

namespace tv {

// Shows a message to the user (a message box in the application); the work
// goes on after it.
using NoticeFn = std::function<void(const std::string&)>;

// Reads the lines into a field list. Every line must hold exactly three
// commas; its parts are trimmed, the name cut to 10 characters, the type is
// the first character of its part (either letter case), length and decimals
// are numbers. Lines of type "X" are skipped. Definitions are corrected
// ("B", "G", "P" become "M"; other unknown types "C"; "N" at most 20 long
// with at most 18 decimals, and at least 2 places before the decimals;
// "C" of 255 becomes 254) with the notice "Invalid field definition for
// <component>: ... Will use corrected definition: ...". False (nothing
// created) for an empty list (notice "FieldList.Count is <= 0 trying to
// create a database"), a line without exactly three commas, or a length or
// decimals that is no number.
bool ParseFieldList(const std::vector<std::string>& lines, const std::string& component,
                    const NoticeFn& notice, std::vector<FieldSpec>& fields);

// Parses the list and creates the table (and its empty memo file when a memo
// field is listed) with the engine's immediate error reporting off. True when
// the table was created and no error code is left.
bool CreateTableFromFields(const std::string& path, const std::vector<std::string>& lines,
                           const std::string& component, const NoticeFn& notice);

}  // namespace tv
