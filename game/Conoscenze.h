// What the records say of each child (the progress summary and the "Su misura" schedule),
// read once per child and program run and kept up to date: a look at the files' identities
// and sizes tells what changed, and only what was added since is read (the lines another
// copy or PC appended to one file), or else the record again, its PCs' files merged by
// time as streams. An answer the session has just appended is taken as written, with no
// reading. Used at the session's door only.
#pragma once

#include <map>
#include <string>

#include "game/ProgressSummary.h"
#include "game/SuMisura.h"
#include "store/FileStore.h"
#include "store/ProgressRecord.h"

namespace Numerella {

// What the record says of a player.
struct Progresso {
    ProgressSummary sommario;
    Calendario calendario;
    void Add(const Attempt& t) {
        sommario.Add(t);
        calendario.Add(t);
    }
};

class Conoscenze {
  public:
    explicit Conoscenze(const ProgressRecord& record) : record_(record) {}

    // A player's progress, up to date with the files of the record as they are now (the
    // answers still waiting to be written are not in it).
    const Progresso& Di(const std::string& player);
    // The record has just appended this answer (or tried to).
    void Scritta(const Attempt& attempt);

  private:
    // What a file of a player's record gave, as far as it has been read.
    struct Letto {
        long long letti = 0;  // the bytes taken: the next reading starts here
        FileIdentity file;    // the file they were taken from, as it was then
    };
    // What the files of a player's record say (one file, or with a class folder one per
    // PC that the child played on), as far as they have been read.
    struct Conoscenza {
        Progresso progresso;
        std::map<std::string, Letto> files;
    };
    // The files of a player's record as they are now.
    using Identita = std::map<std::string, FileIdentity>;
    Identita IdentitaDi(const std::string& player) const;
    // Whether what is held covers the whole record as it is now.
    static bool Intera(const Letto& held, const FileIdentity& now);
    static bool Intera(const Conoscenza& c, const Identita& now);
    // What is held, brought up to the record: the lines added since to the one file that
    // grew, or else all of it again (another file stands in a place, one was cut, another
    // PC's file appeared or changed), the files merged by time.
    static Conoscenza Aggiorna(Conoscenza c, const Identita& now, const std::string& player);

    const ProgressRecord& record_;
    std::map<std::string, Conoscenza> conoscenze_;
};

}  // namespace Numerella
