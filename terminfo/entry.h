#pragma once

// The terminfo database: one entry open at a time, read from the database
// each time it is opened (terminfo_database.h), looked up by capability name,
// and its parameterised controls expanded (terminfo_parameters.h).

#include <string>

namespace morvel::terminfo {

// Opens the entry for terminal type `name`; false when the database does not
// know it (nothing is open then).
bool Open(const std::string& name);
// The open entry's flag, number (-1 when absent) and string (empty when
// absent) called `capname`.
bool Flag(const char* capname);
int Number(const char* capname);
std::string String(const char* capname);
// Closes the open entry.
void Close();

// `control`, a parameterised string, expanded with its arguments; needs no
// open entry.
std::string Expand(const std::string& control, int first);
std::string Expand(const std::string& control, int first, int second);

}  // namespace morvel::terminfo
