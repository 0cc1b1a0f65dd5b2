// Numbers and days in Italian running text: the article a number takes as it is read
// aloud ("il 25%", "lo 0%", "l'8%", "l'11 gennaio", "l'1 marzo"), the same joined to a
// preposition ("dal 9", "dall'11", "dello 0%"), and a day as a sentence writes it, the
// month in lower case ("11 gennaio"). The texts are plain ASCII, so they read the same as
// Windows-1252 and as UTF-8. Plain standard C++, no Qt.
#pragma once

#include <cstdint>
#include <string>

namespace Numerella {

// The preposition an article is joined to: di + il = "del", da + l' = "dall'", ...
enum class Preposizione { Nessuna, Di, Da, A, In, Su };

// The article of a number as it is read aloud: "l'" before a vowel ("uno", "otto",
// "undici", "ottanta", "ottocento", "ottomila", "undicimila", "un milione"...), "lo"
// before "zero", "il" otherwise ("mille", "diciotto", "cento"); a negative number is
// read "meno ...". Joined to the preposition: "del", "dell'", "dello", "dal", ...
std::string Articolo(std::int64_t n, Preposizione p = Preposizione::Nessuna);

// The number with its article, and what follows it without a space: ConArticolo(70,
// Nessuna, "%") is "il 70%", ConArticolo(11, Da) is "dall'11".
std::string ConArticolo(std::int64_t n, Preposizione p = Preposizione::Nessuna,
                        const std::string& dopo = {});

// A month of the year (1 to 12) in lower case, as running text writes it: "gennaio".
std::string NomeDelMese(int mese);

// A day (days since 30 December 1899) as running text writes it: "11 gennaio", with the
// year after it when asked: "11 gennaio 2027".
std::string GiornoEMese(std::int32_t giorno, bool conAnno = false);

// The same with its article: "l'11 gennaio", "il 25 dicembre", "dall'8 marzo".
std::string DataConArticolo(std::int32_t giorno, Preposizione p = Preposizione::Nessuna,
                            bool conAnno = false);

// The days from `primo` to `ultimo` (both included) as running text: "dal 9 al 15
// dicembre", "dal 28 novembre al 4 dicembre", "dal 29 dicembre 2026 al 4 gennaio 2027";
// one day alone is "l'11 dicembre".
std::string DalAl(std::int32_t primo, std::int32_t ultimo);

}  // namespace Numerella
