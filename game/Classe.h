// What the teacher sees of a class: every child who has a progress record in the class
// folder, one row each, and the class's grid of facts. Read from the records alone, off
// the window's thread (the window shows a progress bar meanwhile); nothing here knows a
// widget.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/RecordCache.h"
#include "game/StatoCartella.h"
#include "store/Alunni.h"
#include "store/ClassFiles.h"
#include "store/Fatti.h"

namespace Numerella {

// The weeks of the trend, oldest first; the last one ends today.
inline constexpr std::size_t kSettimaneTendenza = 4;

// Right answers among answers: what a share of right answers is worked out from.
struct Conteggio {
    std::size_t giuste = 0;
    std::size_t risposte = 0;
    void Add(std::size_t right, std::size_t all) {
        giuste += right;
        risposte += all;
    }
    // The share in whole per cent, rounded, but never 0 with a right answer nor 100 with a
    // wrong one; nothing without an answer.
    std::optional<int> Percento() const;
};

struct AlunnoDellaClasse {
    std::string nome;                    // UTF-8, as the record writes it
    std::optional<std::int32_t> ultimo;  // the last day played (days since 30 December 1899)
    std::size_t risposte7 = 0;           // answers of the last 7 days, today included
    std::size_t sapute = 0;              // facts of the range known well and quickly
    std::size_t fatti = 0;               // facts of the range
    std::size_t daRipassare = 0;         // facts of the range due today ("Su misura")
    std::array<std::size_t, kSettimaneTendenza> settimane{};  // answers a week
    bool dateFuture = false;  // answers dated more than a day after today, read as of today
    // The right answers among the latest kRecenti attempts of each fact of the range (the
    // answers the class's grid counts), in all and table by table (by first factor).
    Conteggio giuste{};
    std::array<Conteggio, kLatoGriglia> perTabellina{};
};

// After a child's name among the teacher's notes (UTF-8).
inline constexpr const char* kDateFuture =
    ": risposte con date nel futuro (un computer con l'orologio sbagliato?), contate come di oggi";

struct FattoDellaClasse {
    Fatto fatto;
    std::size_t sanno = 0;    // children who know it well and quickly
    std::size_t misses = 0;   // the class's misses among each child's latest attempts
    std::size_t scadute = 0;  // of those misses, the ones whose time ran out
    std::size_t chiesto = 0;  // children who were asked it
};

struct Classe {
    std::vector<AlunnoDellaClasse> alunni;  // by name, as a person sorts them
    // The class's right answers to each fact of the grid: each child's latest kRecenti
    // attempts of it (in games and "Su misura"), all of them together, so that a fact
    // shows how the class answers it now, not what it missed a month ago.
    std::array<std::array<Conteggio, kLatoGriglia>, kLatoGriglia> giuste{};
    // The share of the class that knows each fact of the grid well (0..1), for the facts of
    // the range; nothing outside it or with no child.
    std::array<std::array<std::optional<double>, kLatoGriglia>, kLatoGriglia> sannoBene{};
    // How many children were ever asked each fact of the range (in games and "Su
    // misura"): a fact nobody was asked is no fact the class does not know.
    std::array<std::array<std::size_t, kLatoGriglia>, kLatoGriglia> chiesto{};
    // What the teacher should know of the folder (UTF-8): files left unread, and why.
    std::vector<std::string> avvisi;
    // The range of tables read (the grid's rows that count).
    std::int32_t tabellinaMin = 2, tabellinaMax = 10;
    // The day the class was read as of: the trend's last week ends on it.
    std::int32_t oggi = 0;
    // The facts the class misses most (at most five), most misses first.
    std::vector<FattoDellaClasse> piuSbagliati;
    // How the class folder stood at the reading: while it could not be read, this is what
    // the PC last read of it (or its own answers alone).
    StatoCartella cartella;
};

struct LetturaClasse {
    std::string cartella;  // the class folder, with its separator (UTF-8)
    std::int32_t tabellinaMin = 2, tabellinaMax = 10;
    std::int32_t secondi = Settings::kDefaultSecondiMax;  // a question lasts
    std::int32_t oggi = 0;
    // Told after each record read: (records read, records in all).
    std::function<void(std::size_t, std::size_t)> avanzamento;
    // Asked before each record: true stops the reading early (empty: never).
    std::function<bool()> annullata;
};

// What the session's door keeps of the class's records between two readings of the class:
// each record (the files of one name, one on each PC the child played on) as far as it
// was read, its answers taken child by child. A reading lists the folders and looks at
// each file's identity (store/ClassFiles, which hands them to Fold); only what was
// added since is read (the lines appended to one file of a record), or else that record
// again. So "Classe" opened again, or refreshed,
// waits for a listing and the last answers, not for a year of the class's play; memory
// holds what is told of each child, never the answers.
class ClassViewCache {
  public:
    // Brings what is kept up to the folder's files as they are now (ClassFilesIn or
    // ClassFilesOf of how.cartella), and gives the class; what the files passed over
    // are the class's avvisi. Names that differ only by upper/lower case or spaces are
    // one child (see StessoAlunno).
    Classe Fold(const LetturaClasse& how, const ClassFiles& files);

  private:
    // What a record tells of a child.
    struct DelBambino {
        std::string nome;  // the first spelling, without spaces around it
        Progresso progresso;
        std::map<std::int32_t, std::size_t> perGiorno;  // answers a day played
        void Add(const Attempt& t);
    };
    struct Registro {
        ReadMarks files;
        std::map<std::string, DelBambino> perChiave;  // by ChiaveAlunno
    };
    std::string cartella_;
    std::int32_t secondi_ = 0;                  // what the children were judged at
    std::map<std::string, Registro> registri_;  // by the records' file name
};

// Reads every record of the class folder once (a ClassViewCache of its own, handed
// ClassFilesIn of the folder).
Classe LeggiClasse(const LetturaClasse& how);

// The class table as the teacher's CSV file, as a spreadsheet set to Italian opens it in
// columns (the same rules as a child's export): a row a child with the name, the last day,
// the answers of the last 7 days, the facts known well, the facts, those due today, the
// answers of each of the trend's weeks (each column named for its days,
// "settimana_09/12/2026-15/12/2026"), the share of right answers in whole per cent
// ("giuste_%") and the same table by table for the tables of the range
// ("tabellina_7_giuste_%"); a share with no answer is empty.
std::string ClasseCsv(const Classe& classe);

// The first day of each week of the trend, oldest first, the last week ending `oggi`.
std::array<std::int32_t, kSettimaneTendenza> InizioSettimane(std::int32_t oggi);

// What a fact's cell of the class's grid tells, in a sentence (ASCII): "giuste il 70%
// delle risposte (hanno risposto 7 bambini su 9); lo sa bene lo 0% della classe", or "mai
// chiesta a nessuno"; empty for a fact outside the range.
std::string SpiegaFatto(const Classe& classe, const Fatto& fatto);

// A day (days since 30 December 1899) as "dd/mm/yyyy", as a spreadsheet set to Italian
// reads a date.
std::string DataItaliana(std::int32_t day);
// The weeks of a trend as a line of small bars (UTF-8), oldest first, each as tall as its
// share of the busiest week; a week with no answer is a dot. Readable without a chart.
std::string Tendenza(const std::array<std::size_t, kSettimaneTendenza>& settimane);

// The names of the children who have a record in the folder (UTF-8), as a person sorts
// them, read from the first line of each record, without spaces around them; one name a
// child (StessoAlunno).
std::vector<std::string> NomiDellaClasse(const std::string& cartella);

}  // namespace Numerella
