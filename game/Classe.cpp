#include "Classe.h"

#include <QCollator>
#include <QLocale>
#include <QString>
#include <algorithm>
#include <map>
#include <set>

#include "game/IndiceClasse.h"
#include "game/ProgressSummary.h"
#include "game/SuMisura.h"
#include "store/Alunni.h"
#include "store/FileStore.h"
#include "store/HallOfFame.h"
#include "store/ProgramFiles.h"
#include "store/ProgressExport.h"
#include "store/ProgressRecord.h"
#include "support/MyPro.h"
#include "support/WallClock.h"

namespace Numerella {

namespace {

// The record files of the folder by child: a child's record is one file on each PC it
// played on, all of one name.
std::map<std::string, std::vector<std::string>> RecordsByName(
    const std::string& cartella, std::vector<std::string>* tooLarge = nullptr) {
    std::map<std::string, std::vector<std::string>> out;
    for (const std::string& path : ProgressRecord::RecordFilesIn(cartella, tooLarge)) {
        out[SplitFolder(path).second].push_back(path);
    }
    return out;
}

// What is read of one child.
struct Lettura {
    std::string nome;
    ProgressSummary sommario;
    Calendario calendario;
    std::optional<std::int32_t> ultimo;
    std::vector<std::int32_t> giorni;  // of the answers in the last weeks
};

}  // namespace

std::string DataItaliana(std::int32_t day) {
    const MyPro::DateParts d = MyPro::DecodeDateTime(static_cast<double>(day));
    return MyPro::ZeriSinistra(static_cast<std::int32_t>(d.day), 2) + "/" +
           MyPro::ZeriSinistra(static_cast<std::int32_t>(d.month), 2) + "/" +
           MyPro::ZeriSinistra(static_cast<std::int32_t>(d.year), 4);
}

std::string Tendenza(const std::array<std::size_t, kSettimaneTendenza>& settimane) {
    // U+2581..U+2587 (lower eighths of a block), and a middle dot for a week with none.
    static const char* const bars[] = {"\u2581", "\u2582", "\u2583", "\u2585", "\u2587"};
    const std::size_t most = *std::max_element(settimane.begin(), settimane.end());
    std::string out;
    for (const std::size_t n : settimane) {
        out += n == 0 ? "\u00B7" : bars[n * 4 / most];
    }
    return out;
}

std::vector<std::string> NomiDellaClasse(const std::string& cartella) {
    IndiceClasse indice(cartella, SteadyMillis);
    indice.Aggiorna();
    return indice.Nomi();
}

Classe LeggiClasse(const LetturaClasse& how) {
    Classe classe;
    std::vector<std::string> tooLarge;
    const auto records = RecordsByName(how.cartella, &tooLarge);
    // Files that no PC reads, so the teacher knows what is missing and why.
    for (const std::string& pc : ProgramFiles::PcFoldersOf(how.cartella)) {
        if (IdentityOf(pc + HallOfFame::kOwnEntries).size > HallOfFame::kLargestOwnEntries) {
            tooLarge.push_back(pc + HallOfFame::kOwnEntries);
        }
    }
    for (const std::string& path : tooLarge) {
        classe.avvisi.push_back(path.substr(std::min(path.size(), how.cartella.size())) +
                                ": troppo grande, non letto");
    }
    const std::int32_t primoGiorno =
        how.oggi - static_cast<std::int32_t>(7 * kSettimaneTendenza) + 1;
    std::map<std::string, Lettura> byChild;
    // A record is mostly one child's answers one after the other: the key of a name is
    // looked up once for a run of them, not once an answer.
    std::string lastName;
    Lettura* last = nullptr;
    const auto add = [&](const Attempt& t) {
        if (!last || t.player != lastName) {
            last = &byChild[ChiaveAlunno(t.player)];
            lastName = t.player;
        }
        Lettura& l = *last;
        if (l.nome.empty()) {
            l.nome = SenzaSpaziAttorno(t.player);
        }
        l.sommario.Add(t);
        l.calendario.Add(t);
        const std::int32_t day = GiornoDi(t.when);
        l.ultimo = std::max(l.ultimo.value_or(day), day);
        if (day >= primoGiorno && day <= how.oggi) {
            l.giorni.push_back(day);
        }
    };
    std::size_t done = 0;
    for (const auto& [name, files] : records) {
        if (how.annullata && how.annullata()) {
            break;
        }
        ProgressRecord::ForEachMerged(files, add);
        if (how.avanzamento) {
            how.avanzamento(++done, records.size());
        }
    }

    classe.tabellinaMin = how.tabellinaMin;
    classe.tabellinaMax = how.tabellinaMax;
    const std::vector<Fatto> fatti = FattiDi(how.tabellinaMin, how.tabellinaMax);
    std::map<Fatto, FattoDellaClasse> perFatto;
    for (const Fatto& f : fatti) {
        perFatto[f].fatto = f;
    }
    for (const auto& [key, l] : byChild) {
        AlunnoDellaClasse row;
        row.nome = l.nome;
        row.ultimo = l.ultimo;
        row.fatti = fatti.size();
        for (const std::int32_t day : l.giorni) {
            row.risposte7 += day > how.oggi - 7 ? 1 : 0;
            row.settimane[static_cast<std::size_t>(day - primoGiorno) / 7] += 1;
        }
        for (const Fatto& f : fatti) {
            const FactProgress p = l.sommario.Fact(f.first, f.second);
            FattoDellaClasse& c = perFatto[f];
            if (p.level == Padronanza::Sicura) {
                ++row.sapute;
                ++c.sanno;
            }
            if (p.level != Padronanza::MaiChiesta) {
                ++c.chiesto;
            }
            c.misses += p.recentMisses;
        }
        row.daRipassare = l.calendario.DaRipassare(how.tabellinaMin, how.tabellinaMax, how.oggi);
        classe.alunni.push_back(std::move(row));
    }
    std::stable_sort(
        classe.alunni.begin(), classe.alunni.end(),
        [order = ComeUnaPersona()](const AlunnoDellaClasse& a, const AlunnoDellaClasse& b) {
            return order(a.nome, b.nome);
        });
    if (!classe.alunni.empty()) {
        const double children = static_cast<double>(classe.alunni.size());
        for (const auto& [f, c] : perFatto) {
            const auto a = static_cast<std::size_t>(f.first - kFattoreMinimo);
            const auto b = static_cast<std::size_t>(f.second - kFattoreMinimo);
            classe.quota[a][b] = static_cast<double>(c.sanno) / children;
            classe.chiesto[a][b] = c.chiesto;
            if (c.misses > 0) {
                classe.piuSbagliati.push_back(c);
            }
        }
    }
    std::stable_sort(
        classe.piuSbagliati.begin(), classe.piuSbagliati.end(),
        [](const FattoDellaClasse& a, const FattoDellaClasse& b) { return a.misses > b.misses; });
    if (classe.piuSbagliati.size() > 5) {
        classe.piuSbagliati.resize(5);
    }
    return classe;
}

std::string ClasseCsv(const Classe& classe) {
    std::string csv =
        std::string(kCsvByteOrderMark) +
        CsvRow({"alunno", "ultimo_giorno", "risposte_7_giorni", "sai_bene", "fatti",
                "da_ripassare_oggi", "settimana_1", "settimana_2", "settimana_3", "settimana_4"});
    for (const AlunnoDellaClasse& a : classe.alunni) {
        std::vector<std::string> row{a.nome,
                                     a.ultimo ? DataItaliana(*a.ultimo) : std::string(),
                                     std::to_string(a.risposte7),
                                     std::to_string(a.sapute),
                                     std::to_string(a.fatti),
                                     std::to_string(a.daRipassare)};
        for (const std::size_t n : a.settimane) {
            row.push_back(std::to_string(n));
        }
        csv += CsvRow(row);
    }
    return csv;
}

}  // namespace Numerella
