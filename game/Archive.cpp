#include "Archive.h"

#include <QPromise>
#include <chrono>
#include <thread>
#include <utility>

#include "store/ClassFiles.h"
#include "store/ClassRoot.h"
#include "store/FileStore.h"
#include "store/ProgressExport.h"
#include "support/Text1252.h"

namespace Numerella {

void Archive::Finish() {
    diskWriter_.Finish();
    door_.Finish();
}

StartupSettings Archive::ReadAtStart() {
    return settingsFile_.Read(!door_.OnWorker());
}

Archive::Pause Archive::PauseAtDoor(const Pause& pause) const {
    if (!door_.OnWorker()) {
        return pause;
    }
    return [](std::int64_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
}

// --- A look at the class folder -------------------------------------------------------------

void Archive::Start(std::uint64_t writes, std::function<void(ClassLook)> answer) {
    door_.Ask<ClassLook>(
        [this, writes] {
            // A new class folder is marked before the first look.
            MarkIfNew();
            hallOfFame_.Load();
            DeliverWaiting(PauseAtDoor({}));
            ClassLook look = NumbersAtDoor(writes);
            ClassLook names = LookAtDoor(false, writes);
            look.names = std::move(names.names);
            look.standing = names.standing;
            look.hallOfFame = hallOfFame_.Lines();
            return look;
        },
        std::move(answer));
}

void Archive::Look(bool all, std::uint64_t writes, std::function<void(ClassLook)> answer) {
    door_.Ask<ClassLook>([this, all, writes] { return LookAtDoor(all, writes); },
                         std::move(answer));
}

void Archive::Standing(std::function<void(StatoCartella)> answer) {
    door_.Ask<StatoCartella>([this] { return StandingAtDoor(); }, std::move(answer));
}

// The names always (a cheap look when no folder changed); with all the class's numbers
// and the hall of fame too (a key typed looks at the names alone). Without a class folder
// the hall of fame is the PC's own, as held.
Archive::ClassLook Archive::LookAtDoor(bool all, std::uint64_t writes) {
    ClassLook look;
    look.writes = writes;
    if (!files_.HasClassFolder()) {
        if (all) {
            look.hallOfFame = hallOfFame_.Lines();
        }
        return look;
    }
    // While the folder cannot be read the names stay as the last look found them: a listing
    // of a folder that is away (or went during it) finds nobody.
    look.standing = StandingAtDoor();
    if (look.standing->raggiunta) {
        index_->Refresh();
        if (Reached()) {
            look.names = index_->Names();
        }
    }
    if (all) {
        const ClassLook numbers = NumbersAtDoor(writes);
        look.numbers = numbers.numbers;
        // While the folder is away the hall of fame stays as it was last read: its file is
        // missing there, and another PC's entries are not gone.
        if (look.standing->raggiunta) {
            hallOfFame_.Refresh();
            if (Reached()) {
                look.hallOfFame = hallOfFame_.Lines();
            }
        }
    }
    return look;
}

Archive::ClassLook Archive::NumbersAtDoor(std::uint64_t writes) {
    ClassLook look;
    look.writes = writes;
    if (files_.HasClassFolder()) {
        look.numbers = settingsFile_.ReadIfReadable();
        // The guard notes whether the class has a password: a PC that saw one keeps the
        // teacher's windows shut while the class's file cannot be read.
        guard_.Read();
    }
    return look;
}

bool Archive::Reached() const {
    return !files_.HasClassFolder() || ClassRoot::IsTheClass(files_.ClassFolder());
}

StatoCartella Archive::StandingAtDoor() const {
    if (Reached()) {
        return {true, {}, env_.now()};
    }
    return {false, WhyUnreachable(), std::nullopt};
}

// --- Settings and the PC's own settings file ------------------------------------------------

void Archive::WriteSettings(Settings now, std::optional<Settings> shown,
                            std::function<void(Error)> done) {
    door_.Ask<Error>(
        [this, now, shown] { return settingsFile_.WriteSettings(now, shown ? &*shown : nullptr); },
        std::move(done));
}

void Archive::WriteLastPlayer(std::string name, std::function<void(Error)> done) {
    door_.Ask<Error>([this, name = std::move(name)] { return settingsFile_.WriteLastPlayer(name); },
                     std::move(done));
}

void Archive::WriteChosenFolder(std::string folder, std::function<void(Error)> done) {
    door_.Ask<Error>(
        [this, folder = std::move(folder)] { return settingsFile_.WriteCartella(folder); },
        std::move(done));
}

void Archive::Mark(std::string folder) {
    door_.Enqueue([this, folder = std::move(folder)] { MarkAtDoor(folder); });
}

void Archive::MarkInUse() {
    if (!files_.HasClassFolder()) {
        return;
    }
    door_.Enqueue([this, folder = files_.ClassFolder()] {
        const std::optional<std::string> there = ClassRoot::MarkerOf(folder);
        const std::string known = ClassRoot::IdentityOf(folder);
        const bool mark = there ? *there != known : known.empty();
        if (mark) {
            MarkAtDoor(folder);
        }
    });
}

std::optional<std::string> Archive::MarkAtDoor(const std::string& folder) {
    if (const auto identity = ClassRoot::Mark(folder)) {
        settingsFile_.SetIdentita(folder, *identity);
    }
    return std::nullopt;
}

// --- Records -----------------------------------------------------------------------------------

Progresso Archive::WithWaiting(Progresso progresso, const std::string& player) const {
    for (const Attempt& t : record_.Waiting(player)) {
        progresso.Add(t);
    }
    return progresso;
}

// With a class folder that cannot be read, what the archive keeps of the record (as last
// read from the folder, or nothing) with this PC's own answers waiting in its spool: never
// a record emptied because a listing of a folder that is away found no file.
std::pair<Progresso, StatoCartella> Archive::ProgressAndStanding(const std::string& player,
                                                                 std::int32_t secondi) {
    if (!files_.HasClassFolder()) {
        return {WithWaiting(recordCache_.Of(player, secondi), player), StatoCartella{}};
    }
    Progresso progresso;
    StatoCartella stato;
    if (recordCache_.Of(
            player, secondi, [this] { return Reached(); }, progresso)) {
        readAt_[player] = env_.now();
    } else {
        stato = {false, WhyUnreachable(), std::nullopt};
    }
    if (const auto read = readAt_.find(player); read != readAt_.end()) {
        stato.lettaAlle = read->second;
    }
    return {WithWaiting(std::move(progresso), player), std::move(stato)};
}

// A view that opens reads the class's numbers again (another PC may have changed the
// range or the seconds) and then the record.
void Archive::ReadProgress(std::string player, std::int32_t secondi,
                           std::optional<std::uint64_t> numbersAsOf,
                           std::function<void(ProgressRead)> answer) {
    door_.Ask<ProgressRead>(
        [this, player = std::move(player), secondi, numbersAsOf] {
            ProgressRead read;
            std::int32_t s = secondi;
            if (numbersAsOf) {
                read.numbers = NumbersAtDoor(*numbersAsOf);
                if (read.numbers.numbers) {
                    Settings numbers = *read.numbers.numbers;
                    KeepTimingUsable(numbers);
                    s = numbers.SecondiMax;
                }
            }
            std::tie(read.progresso, read.standing) = ProgressAndStanding(player, s);
            return read;
        },
        std::move(answer));
}

void Archive::ExportProgress(std::string path, std::string player,
                             std::function<void(Error)> done) {
    door_.Ask<Error>(
        [this, path = std::move(path), player = std::move(player)] {
            return SaveProgressCsv(path, record_, player);
        },
        std::move(done));
}

void Archive::ExportClass(std::string path, std::string csv, std::function<void(Error)> done) {
    door_.Ask<Error>(
        [path = std::move(path), csv = std::move(csv)] { return SaveTeacherFile(path, csv); },
        std::move(done));
}

// --- The hall of fame ----------------------------------------------------------------------------

void Archive::ClearHallOfFame(Pause pause, std::function<void(Emptied)> done) {
    door_.Ask<Emptied>(
        [this, pause = PauseAtDoor(pause)] {
            hallOfFame_.Clear();
            auto error = hallOfFame_.Save(pause);
            return Emptied{std::move(error), hallOfFame_.Lines()};
        },
        std::move(done));
}

// --- The teacher's guard ---------------------------------------------------------------------

// The folder's standing comes with the verdict, so what the teacher is told of a folder
// refused is as the door found it now.
void Archive::ReadGuard(std::function<void(Guardia, StatoCartella)> answer) {
    door_.Ask<std::pair<Guardia, StatoCartella>>(
        [this] { return std::pair(guard_.Read().first, StandingAtDoor()); },
        [answer = std::move(answer)](const std::pair<Guardia, StatoCartella>& found) {
            answer(found.first, found.second);
        });
}

void Archive::CheckPassword(std::string typed, std::function<void(Verifica)> answer) {
    door_.Ask<Verifica>([this, typed = std::move(typed)] { return guard_.Check(typed); },
                        std::move(answer));
}

void Archive::SetPassword(std::string password, std::function<void(Error)> done) {
    door_.Ask<Error>([this, password = std::move(password)] { return guard_.Set(password); },
                     std::move(done));
}

}  // namespace Numerella
