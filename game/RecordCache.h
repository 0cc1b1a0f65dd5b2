// What the records say of each child (the progress summary and the "Su misura" schedule),
// read once per child and program run and kept up to date: a look at the files' identities
// and sizes tells what changed, and only what was added since is read (the lines another
// copy or PC appended to one file), or else the record again, its PCs' files merged by
// time as streams. An answer the session has just appended is taken as written, with no
// reading. Used at the session's door only.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "game/ProgressSummary.h"
#include "game/SuMisura.h"
#include "store/FileStore.h"
#include "store/ProgressRecord.h"

namespace Numerella {

// What the record says of a player, judged at a number of seconds a question (the
// child's threshold of "fast" is never above three quarters of it).
struct Progresso {
    Progresso() : Progresso(Settings::kDefaultSecondiMax) {}
    explicit Progresso(std::int32_t secondi) : sommario(secondi), calendario(secondi) {}
    std::int32_t Secondi() const { return calendario.VelocitaDelBambino().Secondi(); }
    ProgressSummary sommario;
    Calendario calendario;
    void Add(const Attempt& t) {
        sommario.Add(t);
        calendario.Add(t);
    }
};

// What a reading took of one file of a record.
struct ReadMark {
    long long bytes = 0;  // the bytes taken: the next reading starts here
    FileIdentity file;    // the file they were taken from, as it was then
};
// The files of a record as far as they were read, and as they are now.
using ReadMarks = std::map<std::string, ReadMark>;
using FileIdentities = std::map<std::string, FileIdentity>;

// Brings a fold over a record's files up to the files as they are now: the lines added
// since to the one file that grew go to take; otherwise (another file stands in a place,
// one was cut, another PC's file appeared or changed) restart() empties the fold and all of
// the files go to take again, merged by time as streams (memory holds a piece of each
// file, never a record). A file missing or that cannot be read is looked at again once it
// changes. player: only that child's answers; empty: everyone's.
void CatchUp(ReadMarks& held, const FileIdentities& now, const std::string& player,
             const std::function<void()>& restart, const std::function<void(const Attempt&)>& take);

class RecordCache {
  public:
    explicit RecordCache(const ProgressRecord& record) : record_(record) {}

    // A player's progress, up to date with the files of the record as they are now (the
    // answers still waiting to be written are not in it), judged at the seconds a question
    // given (another number reads the record again).
    const Progresso& Of(const std::string& player, std::int32_t secondi);
    // The same while `reached` holds (the class folder can be read), asked before the
    // look and after it: otherwise what is held stays as it was last read (an empty
    // progress when never), and a look the folder went away during is undone. False when
    // the files were not read.
    bool Of(const std::string& player, std::int32_t secondi, const std::function<bool()>& reached,
            Progresso& out);
    // The record has just appended this answer (or tried to).
    void Written(const Attempt& attempt);

  private:
    // What the files of a player's record say (one file, or with a class folder one per
    // PC that the child played on), as far as they have been read.
    struct Entry {
        Progresso progresso;
        ReadMarks files;
    };
    // The files of a player's record as they are now.
    FileIdentities FilesOf(const std::string& player) const;

    const ProgressRecord& record_;
    std::map<std::string, Entry> entries_;
};

}  // namespace Numerella
