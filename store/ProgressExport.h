// The export of a child's progress record for a teacher: a CSV file that a spreadsheet in
// an Italian locale opens in columns by a double click, with its accents intact.
//
// UTF-8 with a byte-order mark (how such a spreadsheet knows the encoding), ";" between
// the columns (the list separator where the decimal separator is a comma), CR LF after
// every row, the record's columns in the record's order. A field that holds ";", a quote
// or a line end is quoted. A field that a spreadsheet would take for a formula (it begins
// with "=", "+", "-", "@", a tab or a carriage return) is written after an apostrophe, so
// a name such as =HYPERLINK(...) shows as typed and runs nothing; the record itself keeps
// the name as typed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/ProgressRecord.h"

namespace Numerella {

std::string ProgressCsv(const std::vector<Attempt>& attempts);
// The same for a player's whole record, read line by line.
std::string ProgressCsv(const ProgressRecord& record, const std::string& player);

// A table the teacher exports (the class's), written whole at a path the user chose (its
// folder may be a link, the file itself may not); the error text, or nothing.
std::optional<std::string> SaveTeacherFile(const std::string& path, const std::string& csv);

// Writes a player's whole record as that CSV file at a path the user chose (its folder may
// be a link, the file itself may not); the error text ("Cannot create file <path>"), or
// nothing.
std::optional<std::string> SaveProgressCsv(const std::string& path, const ProgressRecord& record,
                                           const std::string& player);

// One field as the export writes it.
std::string CsvField(const std::string& field);
// The fields as one row of such a file, with its line end; and what the file starts with.
std::string CsvRow(const std::vector<std::string>& fields);
inline constexpr const char* kCsvByteOrderMark = "\xEF\xBB\xBF";

}  // namespace Numerella
