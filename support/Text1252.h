// Conversions between the program's Windows-1252 texts and UTF-8, and the file-name
// form of a text.
//
// Written by hand: Qt 6's QStringConverter knows only UTF and Latin-1, and the support
// unit stays free of Qt. The table is the 32 characters where Windows-1252 differs from
// Latin-1.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Numerella {

std::string Cp1252ToUtf8(const std::string& text);

// Characters that Windows-1252 cannot hold, and malformed UTF-8, become '?'.
std::string Utf8ToCp1252(const std::string& text);

// UTF-16 forms, for the version resource's texts.
std::u16string Cp1252ToUtf16(const std::string& text);
std::string Utf16ToCp1252(const std::u16string& text);

// True for a control character: C0 (0x00..0x1F), DEL, and the bytes that Windows-1252
// leaves unassigned, which stand for the C1 controls of the same value.
bool IsControl1252(char c);

// The text without its control characters. A player's name never holds one: a NUL
// would end the hall-of-fame file early, a line break would split its entry.
std::string WithoutControls(const std::string& text);

// Whether the bytes are well-formed UTF-8: no overlong form, no surrogate, nothing past
// U+10FFFF, no sequence cut short.
bool IsUtf8(const std::string& bytes);

// A name as a folder listing gives it (bytes), as a person can read it (UTF-8): well-formed
// UTF-8 as it is, anything else read as Windows-1252 (a file named on a share of another
// character set, "Progressi-Latin\xE8.tsv"); each control character becomes '?'.
std::string Mostrabile(const std::string& bytes);

// The text with every character that a file name cannot hold replaced by '_': the
// folder separators \ and /, and : * ? < > | " and the control characters. The result
// can never name another folder, on any system.
std::string FileNameForm(const std::string& text);

// A text as a whole number: optional leading blanks (spaces, tabs) and sign, then decimal
// digits, or hexadecimal after "0x", "0X", "$", "x" or "X"; decimal must fit a signed
// 32-bit number, hexadecimal may use all 32 bits. Nothing for any other text. The
// settings file, the setup dialog and the training's tiles read numbers this way.
std::optional<std::int32_t> StrToInt(const std::string& text);

}  // namespace Numerella
