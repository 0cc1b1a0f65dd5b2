/*
 * Turns attempts into CSV text and saves it. Each attempt passes through RecordLine::Of and is
 * split again at its tabs, and the column names take the same path, so the export's columns follow
 * the record line's. CsvRow then joins the fields, with CsvField escaping each one.
 */
#include "ProgressExport.h"

#include "store/FileStore.h"

#include <string_view>

namespace Numerella {

namespace {

constexpr char kSeparatore = ';';

// A record line's tab-separated fields as one CSV row.
std::string Row(std::string_view line) {
    std::vector<std::string> fields;
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        // For the last field tab is npos; the count is then larger than what is left, and substr
        // stops at the end of the line.
        fields.emplace_back(line.substr(start, tab - start));
        if (tab == std::string_view::npos) {
            return CsvRow(fields);
        }
        start = tab + 1;
    }
}

}  // namespace

std::string CsvField(const std::string& field) {
    std::string text = field;
    // This comes before the quoting test, so the apostrophe ends up inside the quotes: =A;1
    // becomes "'=A;1".
    if (!text.empty() &&
        std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) {
        text.insert(text.begin(), '\'');
    }
    if (text.find_first_of(";\"\r\n") == std::string::npos) {
        return text;
    }
    std::string out = "\"";
    for (char c : text) {
        out += c;
        // A quote inside a quoted field is doubled: a"b becomes "a""b".
        if (c == '"') {
            out += '"';
        }
    }
    return out + "\"";
}

std::string CsvRow(const std::vector<std::string>& fields) {
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        out += (i > 0 ? std::string(1, kSeparatore) : std::string()) + CsvField(fields[i]);
    }
    return out + "\r\n";
}

std::string ProgressCsv(const std::vector<Attempt>& attempts) {
    std::string csv = kCsvByteOrderMark + Row(RecordLine::Header());
    for (const Attempt& t : attempts) {
        csv += Row(RecordLine::Of(t));
    }
    return csv;
}

std::string ProgressCsv(const ProgressRecord& record, const std::string& player) {
    std::string csv = kCsvByteOrderMark + Row(RecordLine::Header());
    record.ForEach(player, [&csv](const Attempt& t) { csv += Row(RecordLine::Of(t)); });
    return csv;
}

std::optional<std::string> SaveProgressCsv(const std::string& path, const ProgressRecord& record,
                                           const std::string& player) {
    return SaveTeacherFile(path, ProgressCsv(record, player));
}

std::optional<std::string> SaveTeacherFile(const std::string& path, const std::string& csv) {
    return SaveWholeFile(path, csv, Links::Follow);
}

}  // namespace Numerella
