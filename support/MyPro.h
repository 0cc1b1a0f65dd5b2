// MyPro: the small text, date and wait helpers that every window of Numerella uses.
//
// Every question, tile caption, report column, hall-of-fame column and log line is
// built from these, so their exact results at the edges (widths of 0 or less, negative
// numbers, positions beyond the end) are part of every screen and file format.
//
// Texts are std::string holding single-byte Windows-1252 characters: every length,
// width and position counts bytes. Positions are 1-based. Plain standard C++, no Qt.
#pragma once

#include <cstdint>
#include <string>

#include "support/WallClock.h"

namespace MyPro {

// A local date and time: days since 30 December 1899, the time of day as the fraction.
using TDateTime = double;

// --- Cutting ---------------------------------------------------------------------------
std::string Sinistra(const std::string& s, std::int32_t n);     // first n characters
std::string Destra(const std::string& s, std::int32_t n);       // last n characters
std::string DaPosizione(const std::string& s, std::int32_t p);  // from position p on

// --- Fill and justification ------------------------------------------------------------
std::string Replica(char c, std::int32_t n);
std::string Spazi(std::int32_t n);
std::string AllineaSinistra(const std::string& s, std::int32_t w);
std::string SpaziSinistra(std::int32_t n, std::int32_t w);
std::string ZeriSinistra(std::int32_t n, std::int32_t w);
std::string ZeriSinistra(std::uint16_t n, std::int32_t w);

// True for the empty text and for texts of spaces and control characters (codes 0..32).
bool Vuota(const std::string& s);

// --- Dates -----------------------------------------------------------------------------
std::string NomeMese(TDateTime d);      // month name padded to 10 characters
std::string DataLunga(TDateTime d);     // "05 Marzo 2004"
std::string DataCompatta(TDateTime d);  // "20040305"
std::string GiornoOggi();               // weekday name of today, "Lunedì" ...

struct DateParts {
    std::uint16_t year = 0, month = 0, day = 0;
    std::uint16_t hour = 0, minute = 0, second = 0, millisecond = 0;
};

TDateTime EncodeDateTime(const DateParts& p);
DateParts DecodeDateTime(TDateTime d);
int DayOfWeek(TDateTime d);  // 1 = Sunday ... 7 = Saturday

TDateTime Now();   // the local wall clock, to the millisecond
TDateTime Date();  // today at midnight

// The time of day in the system's long time format (the C library's locale "%X").
std::string TimeToStr(TDateTime d);

// --- Waits -----------------------------------------------------------------------------
// Block the caller until the local wall clock reaches start + the given time. Unlike a
// busy loop these sleep in short steps between clock readings, so they cost no processor
// time. By default nothing else runs meanwhile (a plain sleep); a window passes a clock
// whose sleep keeps its sound fed and its paint going (Ui::Attendi).
void Attendi(std::int64_t secondi,
             const Numerella::WaitClock& clock = Numerella::SystemWaitClock());
// Taken to the nearest millisecond, halves to even.
void AttendiSec(double secondi, const Numerella::WaitClock& clock = Numerella::SystemWaitClock());

}  // namespace MyPro
