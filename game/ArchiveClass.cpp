// The archive and a class folder that goes and comes back: what waits in the PC's spool
// tried again on a timer, the child told when all arrived, a new class folder marked by the
// first PC that uses it, why a folder is refused, in words that say what to do, and the
// class view read from what the class's index found.
#include <QPromise>
#include <algorithm>

#include "Archive.h"
#include "store/ClassFiles.h"
#include "store/ClassRoot.h"
#include "support/Text1252.h"

namespace Numerella {

namespace {

std::string Shown(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return Utf8ToCp1252(folder);
}

constexpr const char* kSalvati = " I risultati sono salvati su questo computer";

}  // namespace

// The window's thread: a single shot at a time, so a try that waits on a share that hangs
// is never joined by another. An inline door (the tests) is asked to retry directly.
void Archive::StartRetrying() {
    if (!door_.OnWorker() || !outbox_) {
        return;
    }
    retryTimer_ = std::make_unique<QTimer>();
    retryTimer_->setSingleShot(true);
    QObject::connect(retryTimer_.get(), &QTimer::timeout, [this] {
        Retry([this](const Retried& retried) {
            if (retried_) {
                retried_(retried);
            }
        });
    });
    retryTimer_->start(0);  // the first look tells why the folder is refused, if it is
}

void Archive::Retry(std::function<void(Retried)> answer) {
    if (!files_.HasClassFolder() || retrying_) {
        return;
    }
    retrying_ = true;
    door_.Ask<Retried>([this] { return RetryAtDoor(); },
                       [this, answer = std::move(answer)](const Retried& retried) {
                           retrying_ = false;
                           // A try that found the folder still away waits longer each time;
                           // once nothing waits, the next comes soon again.
                           const std::int64_t wait = retried.waiting ? nextRetryMs_ : kRetryMs;
                           nextRetryMs_ =
                               retried.waiting ? std::min(nextRetryMs_ * 2, kRetryMaxMs) : kRetryMs;
                           if (retryTimer_) {
                               retryTimer_->start(static_cast<int>(wait));
                           }
                           answer(retried);
                       });
}

Archive::Retried Archive::RetryAtDoor() {
    Retried retried;
    MarkIfNew();
    if (!NothingWaits()) {
        DeliverWaiting(PauseAtDoor({}));
    }
    TellBack(retried.told);
    retried.waiting = !NothingWaits();
    retried.standing = StandingAtDoor();
    return retried;
}

void Archive::MarkIfNew() {
    if (!files_.HasClassFolder()) {
        return;
    }
    if (const auto identity = ClassRoot::MarkIfNew(files_.ClassFolder())) {
        settingsFile_.SetIdentita(files_.ClassFolder(), *identity);
    }
}

// What StandingAtDoor tells of a folder not reached, and nothing of one reached.
std::string Archive::ReasonAtDoor() const {
    return Reached() ? std::string() : WhyRefused();
}

std::string Archive::WhyRefused() const {
    const std::string folder = files_.ClassFolder();
    const std::string shown = Shown(folder);
    const std::string adotta = "\xABNumerella --adotta " + shown + "\xBB";
    const std::string marker = std::string(" (") + ProgramFiles::kContrassegno + ")";
    std::string mountPoint;
    switch (ClassRoot::StandingOf(folder, &mountPoint)) {
        case ClassRoot::Standing::TheClass:
        case ClassRoot::Standing::Missing:
            break;
        case ClassRoot::Standing::NotMounted:
            return "La cartella della classe " + shown +
                   " non \xE8 raggiungibile: la "
                   "condivisione " +
                   Utf8ToCp1252(mountPoint) + " non \xE8 montata." + kSalvati +
                   " e saranno copiati quando torner\xE0 raggiungibile.";
        case ClassRoot::Standing::NoMarker:
            if (ClassRoot::IdentityOf(folder).empty()) {
                return "La cartella della classe " + shown +
                       " non ha ancora il contrassegno "
                       "della classe" +
                       marker + " e questo utente non pu\xF2 scriverlo." + kSalvati +
                       ". Chiedete all'insegnante di adottarla con Setup e OK, o "
                       "con " +
                       adotta + ".";
            }
            return "La cartella della classe " + shown +
                   " non ha il contrassegno di questa "
                   "classe" +
                   marker + ": forse la condivisione non \xE8 montata." + kSalvati +
                   ". Chiedete all'insegnante di controllare il montaggio; una cartella nuova "
                   "si adotta con " +
                   adotta + ".";
        case ClassRoot::Standing::OtherMarker:
            return "La cartella della classe " + shown +
                   " ha il contrassegno di un'altra "
                   "classe" +
                   marker +
                   ": \xE8 stata rifatta, o non \xE8 quella di questa "
                   "classe." +
                   kSalvati +
                   ". Se \xE8 quella giusta, l'insegnante la adotta su "
                   "questo computer con Setup e OK, o con " +
                   adotta + ".";
    }
    return ProgressRecord::kNonRaggiungibile;
}

Classe Archive::WithTheReason(Classe classe) const {
    const std::string motivo = ReasonAtDoor();
    if (!motivo.empty()) {
        classe.avvisi.insert(classe.avvisi.begin(), Cp1252ToUtf8(motivo));
    }
    // What this PC set aside of its outbox, for the teacher.
    if (outbox_) {
        for (const std::string& name : outbox_->SetAside()) {
            classe.avvisi.push_back(files_.SpoolFolder() + name + ": " +
                                    Cp1252ToUtf8(Outbox::kNotaMessoDaParte));
        }
    }
    return classe;
}

// The class folder's files as the index found them: a reading lists nothing of the share
// (ten thousand PCs' folders cost the index a look at their times, not ten thousand
// listings at each reading).
// The range of tables and the seconds are the class's as they are now (another PC's Setup
// may have changed them since this PC last read them). While the folder cannot be read
// the view is what this PC last read of it, or else this PC's own answers waiting in its
// spool.
Classe Archive::ClassAtDoor(LetturaClasse how) {
    if (!index_ || how.cartella != files_.ClassFolder()) {
        return classView_.Fold(how, ClassFilesIn(how.cartella));
    }
    if (Reached()) {
        if (std::optional<Settings> numeri = settingsFile_.ReadIfReadable()) {
            KeepTimingUsable(*numeri);
            how.tabellinaMin = numeri->TabellinaMin;
            how.tabellinaMax = numeri->TabellinaMax;
            how.secondi = numeri->SecondiMax;
        }
        index_->Refresh();
        Classe classe =
            classView_.Fold(how, ClassFilesOf(how.cartella, index_->Records(),
                                              index_->FoldersWithRecords(), index_->PassedOver()));
        if (Reached()) {
            classStanding_ = {true, {}, env_.now()};
            classe.cartella = classStanding_;
            if (!how.annullata || !how.annullata()) {
                lastClass_ = classe;
            }
            return classe;
        }
    }
    Classe classe;
    if (lastClass_) {
        classe = *lastClass_;
    } else if (outbox_) {
        LetturaClasse own = how;
        own.cartella = files_.OwnAnswersFolder();
        outbox_->AnswersAsRecords(own.cartella);
        classe = ClassViewCache().Fold(own, ClassFilesIn(own.cartella));
    }
    classStanding_ = {false, WhyUnreachable(), classStanding_.lettaAlle};
    classe.cartella = classStanding_;
    return classe;
}

void Archive::PrepareClass(LetturaClasse how) {
    if (door_.OnWorker()) {
        door_.Enqueue([this, how = std::move(how)] { ClassAtDoor(how); });
    }
}

QFuture<Classe> Archive::ReadClass(LetturaClasse how, std::function<void(StatoCartella)> standing) {
    auto promise = std::make_shared<QPromise<Classe>>();
    QFuture<Classe> future = promise->future();
    promise->start();
    door_.Enqueue([this, promise, how]() mutable {
        how.annullata = [&p = *promise] { return p.isCanceled(); };
        how.avanzamento = [&p = *promise](std::size_t done, std::size_t all) {
            p.setProgressRange(0, static_cast<int>(all));
            p.setProgressValue(static_cast<int>(done));
        };
        if (!promise->isCanceled()) {
            promise->addResult(WithTheReason(ClassAtDoor(how)));
        }
        promise->finish();
    });
    door_.Ask<StatoCartella>([this] { return classStanding_; }, std::move(standing));
    return future;
}

}  // namespace Numerella
