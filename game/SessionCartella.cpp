// The session and a class folder that goes and comes back: what waits in the PC's spool
// tried again on a timer, the child told when all arrived, a new class folder marked by the
// first PC that uses it, and why a folder is refused, in words that say what to do.
#include <algorithm>

#include "Session.h"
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
// is never joined by another.
void Session::AvviaLaRiprova() {
    if (!door_.OnWorker() || !spool_.Active()) {
        return;
    }
    riprova_ = std::make_unique<QTimer>();
    riprova_->setSingleShot(true);
    QObject::connect(riprova_.get(), &QTimer::timeout, [this] { RiprovaLaConsegna(); });
    riprova_->start(0);  // the first look tells why the folder is refused, if it is
}

std::vector<std::string> Session::RiprovaLaConsegna() {
    if (!files_.HasClassFolder()) {
        return {};
    }
    if (!door_.OnWorker()) {
        Ripresa ripresa = RiprovaAllaPorta();
        PrendiLoStato(ripresa.stato, {});
        return ripresa.avvisi;
    }
    if (!riprovaInCorso_) {
        riprovaInCorso_ = true;
        door_.Ask<Ripresa>([this] { return RiprovaAllaPorta(); },
                           [this](const Ripresa& ripresa) { PrendiLaRipresa(ripresa); });
    }
    return {};
}

void Session::PrendiLaRipresa(const Ripresa& ripresa) {
    riprovaInCorso_ = false;
    // A try that found the folder still away waits longer each time; once nothing waits,
    // the next comes soon again.
    const std::int64_t wait = ripresa.attende ? prossimaRiprovaMs_ : kRiprovaMs;
    prossimaRiprovaMs_ =
        ripresa.attende ? std::min(prossimaRiprovaMs_ * 2, kRiprovaMassimaMs) : kRiprovaMs;
    if (riprova_) {
        riprova_->start(static_cast<int>(wait));
    }
    PrendiLoStato(ripresa.stato, {});
    Racconta(ripresa.avvisi);
}

Session::Ripresa Session::RiprovaAllaPorta() {
    Ripresa ripresa;
    SegnaSeNuova();
    if (!NullaAttende()) {
        ConsegnaAttese(PausaAllaPorta({}));
    }
    DiTornata(ripresa.avvisi);
    ripresa.attende = !NullaAttende();
    ripresa.stato = StatoAllaPorta();
    return ripresa;
}

void Session::SegnaSeNuova() {
    if (!files_.HasClassFolder()) {
        return;
    }
    if (const auto identity = ClassRoot::MarkIfNew(files_.ClassFolder())) {
        settingsFile_.SetIdentita(files_.ClassFolder(), *identity);
    }
}

// What StatoAllaPorta tells of a folder not reached, and nothing of one reached.
std::string Session::MotivoAllaPorta() const {
    return Raggiunta() ? std::string() : PercheRifiutata();
}

std::string Session::PercheRifiutata() const {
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

std::string Session::CartellaNonRaggiungibile() const {
    if (!door_.OnWorker()) {
        return MotivoAllaPorta();
    }
    return StatoDellaCartella().raggiunta ? std::string() : StatoDellaCartella().perche;
}

std::string Session::PasswordNonLeggibile() const {
    const std::string motivo = CartellaNonRaggiungibile();
    if (motivo.empty() || motivo == ProgressRecord::kNonRaggiungibile) {
        return kPasswordNonLeggibile;
    }
    return "La password della classe non si pu\xF2 leggere. " + motivo;
}

Classe Session::ConIlMotivo(Classe classe) const {
    const std::string motivo = MotivoAllaPorta();
    if (!motivo.empty()) {
        classe.avvisi.insert(classe.avvisi.begin(), Cp1252ToUtf8(motivo));
    }
    return classe;
}

}  // namespace Numerella
