/*
 * Folds the answers in a class's records into the teacher's figures: a row for each child, shares
 * for each fact and the facts most missed, which can then be written as CSV or as a sentence. Fold
 * first brings the children of each record up to date in registri_, then joins them across records
 * by key, and only then counts, sorts and divides by the size of the class. registri_ stays
 * between calls, so a cache that is kept goes on from what it holds, while LeggiClasse starts from
 * an empty one. ClasseCsv and SpiegaFatto read the finished Classe and no files.
 */
#include "Classe.h"

#include <QCollator>
#include <QLocale>
#include <QString>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "game/ClassIndex.h"
#include "game/ProgressSummary.h"
#include "game/SuMisura.h"
#include "store/Alunni.h"
#include "store/ProgressExport.h"
#include "store/ProgressRecord.h"
#include "support/Italiano.h"
#include "support/MyPro.h"
#include "support/WallClock.h"

namespace Numerella {

// Rounds half up in whole numbers: 1 right of 8 is (200 + 8) / 16 = 13. The ends are kept for the
// exact cases, so 0 means none right and 100 means all right: 1 of 300 would round to 0 and gives
// 1, 299 of 300 would round to 100 and gives 99. No answers give no percentage, which also keeps
// the division from a zero.
std::optional<int> Conteggio::Percento() const {
    if (risposte == 0) {
        return std::nullopt;
    }
    const auto rounded = static_cast<int>((giuste * 200 + risposte) / (2 * risposte));
    if (giuste > 0 && rounded == 0) {
        return 1;
    }
    if (giuste < risposte && rounded == 100) {
        return 99;
    }
    return rounded;
}

std::string DataItaliana(std::int32_t day) {
    const MyPro::DateParts d = MyPro::DecodeDateTime(static_cast<double>(day));
    return MyPro::ZeriSinistra(static_cast<std::int32_t>(d.day), 2) + "/" +
           MyPro::ZeriSinistra(static_cast<std::int32_t>(d.month), 2) + "/" +
           MyPro::ZeriSinistra(static_cast<std::int32_t>(d.year), 4);
}

// The bars are scaled to the busiest of these weeks, so two children's rows compare in shape, not
// in amount. With 10 as the most, 10 answers take bar 4, 5 take bar 2 and 1 takes bar 0. When
// every week is empty most is 0, but then each n is 0 too and the division is not reached.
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

// The index lives for this call only, so each call lists the folders and reads the heads of the
// records again.
std::vector<std::string> NomiDellaClasse(const std::string& cartella) {
    ClassIndex indice(cartella, SteadyMillis);
    indice.Refresh();
    return indice.Names();
}

// The child is shown with the spelling of the first answer added; later spellings under the same
// key change nothing. The count by day is kept apart from the progress, for the last day and the
// weeks.
void ClassViewCache::DelBambino::Add(const Attempt& t) {
    if (nome.empty()) {
        nome = SenzaSpaziAttorno(t.player);
    }
    progresso.Add(t);
    ++perGiorno[GiornoDi(t.when)];
}

Classe LeggiClasse(const LetturaClasse& how) {
    return ClassViewCache().Fold(how, ClassFilesIn(how.cartella));
}

Classe ClassViewCache::Fold(const LetturaClasse& how, const ClassFiles& files) {
    Classe classe;
    // What was folded for another folder or another time limit cannot be adjusted afterwards, so
    // everything is read anew.
    if (how.cartella != cartella_ || how.secondi != secondi_) {
        registri_.clear();
        cartella_ = how.cartella;
        secondi_ = how.secondi;  // each child's "fast" is judged against it
    }
    // Files that no PC reads, so the teacher knows what is missing and why.
    classe.avvisi = files.skipped;
    const auto& records = files.records;
    // A record that went must leave here, or its children would still be counted below.
    std::erase_if(registri_, [&records](const auto& r) { return !records.contains(r.first); });
    std::size_t done = 0;
    for (const auto& [name, now] : records) {
        // Stopping does not empty the result: the class is still built from the records held so
        // far, so a caller that cancelled gets a partial view. The records not reached are caught
        // up by a later Fold.
        if (how.annullata && how.annullata()) {
            break;
        }
        Registro& r = registri_[name];
        // A record is mostly one child's answers one after the other: the key of a name
        // is looked up once for a run of them, not once an answer.
        std::string lastName;
        DelBambino* last = nullptr;
        CatchUp(
            r.files, now, {},
            [&r, &last] {
                // last points into perChiave, so it has to be dropped with it: otherwise the next
                // answer with the same name would be added to a child that no longer exists.
                r.perChiave.clear();
                last = nullptr;
            },
            [&](const Attempt& t) {
                if (!last || t.player != lastName) {
                    const auto [child, fresh] = r.perChiave.try_emplace(ChiaveAlunno(t.player));
                    // The time limit has to be set before the child's first answer is added, and
                    // only then: a new Progresso later would lose what was folded.
                    if (fresh) {
                        child->second.progresso = Progresso(how.secondi);
                    }
                    last = &child->second;
                    lastName = t.player;
                }
                last->Add(t);
            });
        if (how.avanzamento) {
            how.avanzamento(++done, records.size());
        }
    }

    // Each child, from the records that hold answers of theirs: nearly always one; a
    // child whose answers lie in records of several names (typed before names were
    // matched) is read again from those, one record after the other.
    std::map<std::string, std::vector<const Registro*>> registriDi;
    for (const auto& [name, r] : registri_) {
        for (const auto& [key, child] : r.perChiave) {
            registriDi[key].push_back(&r);
        }
    }
    // Owns the children that are read again, while bambini only points to them or into registri_.
    // Map entries stay in place as others are added, so the pointers hold to the end of this call.
    // These children are not kept in the cache: each Fold reads them again.
    std::map<std::string, DelBambino> riletti;
    std::vector<const DelBambino*> bambini;
    for (const auto& [key, regs] : registriDi) {
        if (regs.size() == 1) {
            bambini.push_back(&regs.front()->perChiave.at(key));
            continue;
        }
        DelBambino& child = riletti[key];
        child.progresso = Progresso(how.secondi);
        for (const Registro* r : regs) {
            std::vector<std::string> paths;
            for (const auto& [path, letto] : r->files) {
                paths.push_back(path);
            }
            ProgressRecord::ForEachMerged(paths, [&child, &chiave = key](const Attempt& t) {
                // A record may hold other children's answers as well, which are counted under
                // their own key.
                if (ChiaveAlunno(t.player) == chiave) {
                    child.Add(t);
                }
            });
        }
        bambini.push_back(&child);
    }

    const std::int32_t primoGiorno = InizioSettimane(how.oggi).front();
    classe.tabellinaMin = how.tabellinaMin;
    classe.tabellinaMax = how.tabellinaMax;
    classe.oggi = how.oggi;
    const std::vector<Fatto> fatti = FattiDi(how.tabellinaMin, how.tabellinaMax);
    std::map<Fatto, FattoDellaClasse> perFatto;
    // Every fact gets its entry here, so one that no child was asked still has its place, with
    // zero counts.
    for (const Fatto& f : fatti) {
        perFatto[f].fatto = f;
    }
    for (const DelBambino* child : bambini) {
        AlunnoDellaClasse row;
        row.nome = child->nome;
        if (!child->perGiorno.empty()) {
            row.ultimo = child->perGiorno.rbegin()->first;
        }
        // An answer dated after today (a PC with a wrong clock, a forged line) counts as of
        // today, as the schedule takes it; more than a day ahead, the teacher is told.
        if (row.ultimo && *row.ultimo > how.oggi) {
            // Judged before ultimo is brought back to today, which would hide it. With today as
            // day 100, a last answer on day 101 passes quietly and one on day 102 is flagged.
            row.dateFuture = *row.ultimo > how.oggi + 1;
            row.ultimo = how.oggi;
        }
        row.fatti = fatti.size();
        for (auto day = child->perGiorno.lower_bound(primoGiorno); day != child->perGiorno.end();
             ++day) {
            // Bringing later days back to today also keeps the index below within the array: today
            // falls in the last week, and a day after it could fall past the end. The seven days
            // of risposte7 include today: for day 100 they are 94 to 100.
            const std::int32_t giorno = std::min(day->first, how.oggi);
            row.risposte7 += giorno > how.oggi - 7 ? day->second : 0;
            row.settimane[static_cast<std::size_t>(giorno - primoGiorno) / 7] += day->second;
        }
        if (row.dateFuture) {
            classe.avvisi.push_back(row.nome + kDateFuture);
        }
        for (const Fatto& f : fatti) {
            const FactProgress p = child->progresso.sommario.Fact(f.first, f.second);
            FattoDellaClasse& c = perFatto[f];
            if (p.level == Padronanza::Sicura) {
                ++row.sapute;
                ++c.sanno;
            }
            if (p.level != Padronanza::MaiChiesta) {
                ++c.chiesto;
            }
            c.misses += p.recentMisses;
            c.scadute += p.recentTimeouts;
            // The latest attempts, as the verdict and the misses are judged on them.
            const std::size_t latest = std::min(p.attempts, kRecenti);
            // The misses are capped at the attempts counted, since the subtraction is unsigned and
            // would wrap below zero.
            const std::size_t right = latest - std::min(latest, p.recentMisses);
            row.giuste.Add(right, latest);
            // A fact counts once, under its first factor, so a child's tables add up to the same
            // answers as row.giuste.
            row.perTabellina[static_cast<std::size_t>(f.first - kFattoreMinimo)].Add(right, latest);
            classe
                .giuste[static_cast<std::size_t>(f.first - kFattoreMinimo)]
                       [static_cast<std::size_t>(f.second - kFattoreMinimo)]
                .Add(right, latest);
        }
        row.daRipassare =
            child->progresso.calendario.DaRipassare(how.tabellinaMin, how.tabellinaMax, how.oggi);
        classe.alunni.push_back(std::move(row));
    }
    std::stable_sort(
        classe.alunni.begin(), classe.alunni.end(),
        [order = ComeUnaPersona()](const AlunnoDellaClasse& a, const AlunnoDellaClasse& b) {
            return order(a.nome, b.nome);
        });
    // With no children there is nothing to divide by, and sannoBene is left unset, which
    // SpiegaFatto takes as nothing to tell.
    if (!classe.alunni.empty()) {
        const double children = static_cast<double>(classe.alunni.size());
        for (const auto& [f, c] : perFatto) {
            const auto a = static_cast<std::size_t>(f.first - kFattoreMinimo);
            const auto b = static_cast<std::size_t>(f.second - kFattoreMinimo);
            classe.sannoBene[a][b] = static_cast<double>(c.sanno) / children;
            classe.chiesto[a][b] = c.chiesto;
            if (c.misses > 0) {
                classe.piuSbagliati.push_back(c);
            }
        }
    }
    // Facts missed equally often keep the order of the facts, so the five that remain do not vary
    // between two readings of the same answers.
    std::stable_sort(
        classe.piuSbagliati.begin(), classe.piuSbagliati.end(),
        [](const FattoDellaClasse& a, const FattoDellaClasse& b) { return a.misses > b.misses; });
    if (classe.piuSbagliati.size() > 5) {
        classe.piuSbagliati.resize(5);
    }
    return classe;
}

// Weeks are seven-day spans ending today, not calendar weeks, the oldest first. For day 100 the
// last one starts at 94 and covers 94 to 100, the one before starts at 87.
std::array<std::int32_t, kSettimaneTendenza> InizioSettimane(std::int32_t oggi) {
    std::array<std::int32_t, kSettimaneTendenza> out{};
    for (std::size_t w = 0; w < kSettimaneTendenza; ++w) {
        out[w] = oggi - static_cast<std::int32_t>(7 * (kSettimaneTendenza - w)) + 1;
    }
    return out;
}

// The heads and the cells of each row are built separately and must keep the same order: the fixed
// columns, the weeks, the overall share, then one column for each table asked. A column added to
// one needs its match in the other.
std::string ClasseCsv(const Classe& classe) {
    std::vector<std::string> heads{"alunno",   "ultimo_giorno", "risposte_7_giorni",
                                   "sai_bene", "fatti",         "da_ripassare_oggi"};
    for (const std::int32_t first : InizioSettimane(classe.oggi)) {
        heads.push_back("settimana_" + DataItaliana(first) + "-" + DataItaliana(first + 6));
    }
    heads.emplace_back("giuste_%");
    const TabelleChieste tables = TabelleDi(classe.tabellinaMin, classe.tabellinaMax);
    for (std::int32_t t = tables.from; t <= tables.to; ++t) {
        heads.push_back("tabellina_" + std::to_string(t) + "_giuste_%");
    }
    // No answers leave the cell empty, so it is not taken for 0 per cent right.
    const auto percento = [](const Conteggio& c) {
        const std::optional<int> p = c.Percento();
        return p ? std::to_string(*p) : std::string();
    };
    std::string csv = std::string(kCsvByteOrderMark) + CsvRow(heads);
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
        row.push_back(percento(a.giuste));
        for (std::int32_t t = tables.from; t <= tables.to; ++t) {
            row.push_back(percento(a.perTabellina[static_cast<std::size_t>(t - kFattoreMinimo)]));
        }
        csv += CsvRow(row);
    }
    return csv;
}

// Empty text means there is nothing to show: the fact is outside the grid, or the class has no
// figure for it. A fact that has its figure but was asked of no child gets its own sentence
// instead.
std::string SpiegaFatto(const Classe& classe, const Fatto& fatto) {
    if (!NellaGriglia(fatto.first, fatto.second)) {
        return {};
    }
    const auto a = static_cast<std::size_t>(fatto.first - kFattoreMinimo);
    const auto b = static_cast<std::size_t>(fatto.second - kFattoreMinimo);
    const std::optional<double> sanno = classe.sannoBene[a][b];
    if (!sanno) {
        return {};
    }
    const std::optional<int> giuste = classe.giuste[a][b].Percento();
    if (classe.chiesto[a][b] == 0 || !giuste) {
        return "mai chiesta a nessuno";
    }
    const std::size_t asked = classe.chiesto[a][b];
    const std::size_t children = classe.alunni.size();
    // sannoBene holds a share, so the number of children is recovered by rounding, as a plain cast
    // could lose one to the floating point: 7 of 25 is stored as 0.28 and comes back as 7. Going
    // through Conteggio gives this percentage the same limits of 1 and 99 as the other.
    const Conteggio knowing{
        static_cast<std::size_t>(std::lround(*sanno * static_cast<double>(children))), children};
    return "giuste " + ConArticolo(*giuste, Preposizione::Nessuna, "%") + " delle risposte (" +
           (asked == 1 ? "ha risposto 1 bambino su "
                       : "hanno risposto " + std::to_string(asked) + " bambini su ") +
           std::to_string(children) + "); lo sa bene " +
           ConArticolo(knowing.Percento().value_or(0), Preposizione::Nessuna, "%") +
           " della classe";
}

}  // namespace Numerella
