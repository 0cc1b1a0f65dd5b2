// The main window at a class PC: the teacher's password before Setup, "Cancella" and
// "Classe"; Setup and what it asks of the class; the names of the class offered in the
// name box; what the session's door tells later. Without a class folder only Setup and
// "Cancella" are reached from here, as designed.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringListModel>

#include "app/MainWindow.h"
#include "support/Text1252.h"
#include "windows/SetupDialog.h"

namespace Numerella {

using namespace Ui;

// The list of names is a popup: a press outside it only closes it (and the window system
// drops its release), so the child who clicked "Su misura" after typing a name would have
// to click again. A press on a button outside the list closes the list and clicks the
// button, once the press is over.
bool TFrmMain::PassPressThroughNames(QObject* watched, QEvent* event) {
    if (!completer_ || event->type() != QEvent::MouseButtonPress ||
        watched != completer_->popup()) {
        return false;
    }
    QWidget* list = completer_->popup();
    const auto* press = static_cast<QMouseEvent*>(event);
    if (!list->isVisible() || list->rect().contains(press->position().toPoint()) ||
        press->button() != Qt::LeftButton) {
        return false;
    }
    list->hide();
    auto* button =
        qobject_cast<QAbstractButton*>(childAt(mapFromGlobal(press->globalPosition().toPoint())));
    if (button && button->isEnabled() && button->isVisible()) {
        QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
    }
    return true;
}

// After the dialog, however it was closed: the window follows the settings, the file
// gets them (with a class folder, the class's numbers the user changed), and the
// soundtrack is applied again (from its beginning when on). What OK asks of the class
// folder and the password the session decides; the window tells what came of it.
void TFrmMain::BtSetupClick() {
    if (windows_.setup) {
        // Setup shows the class's numbers as they are now: another PC may have changed them.
        Insegnante([this] { session_.Guarda([this] { ApriSetup(); }); });
    }
}

void TFrmMain::ApriSetup() {
    TFrmSetup* setup = windows_.setup();
    const Session::CartellaDiSetup folder = session_.CartellaPerSetup();
    setup->SetCartella(QDir::toNativeSeparators(QString::fromStdString(folder.cartella)),
                       QString::fromStdString(folder.fissataDa));
    setup->SetClasseInUso(session_.Files().HasClassFolder());
    const Settings shown = ImpostazioniAttuali();
    const Settings chosen = setup->Esegui(shown);
    if (setup->Classe().confermati) {
        session_.SegnaLaCartella();
    }
    const std::optional<std::string> error = session_.ApplySettings(chosen, shown);
    ApplySettings();
    if (error) {
        ShowError(*error);
        return;  // the rest is not written and the sound is not applied again
    }
    ApplySoundtrack();
    const TFrmSetup::DatiClasse classe = setup->Classe();
    if (!classe.confermati) {
        return;
    }
    const Session::EsitoSetup esito = session_.ApplicaSceltaDiSetup(
        {QDir::fromNativeSeparators(classe.cartella).toStdString(), ToCp1252(classe.password)},
        [self = QPointer<TFrmMain>(this)](const std::string& told) {
            if (self) {  // after the rest of Setup's news
                QMetaObject::invokeMethod(
                    self, [self, told] { self->ShowWarning(told); }, Qt::QueuedConnection);
            }
        });
    for (const std::string& e : esito.errori) {
        ShowError(e);
    }
    if (esito.avviso) {
        ShowWarning(*esito.avviso);
    }
}

void TFrmMain::BtClasseClick() {
    if (openClasse) {
        Insegnante([this] { openClasse(); });
        session_.PreparaLaClasse();
    }
}

// The check runs at the session's door (the digest takes a good part of a second, and
// the class's file is on the share); the window goes on meanwhile, and a second click
// while one check is under way asks nothing more.
void TFrmMain::Insegnante(std::function<void()> then) {
    if (passwordChiesta_) {
        return;
    }
    passwordChiesta_ = true;
    // Whether there is a password is read from the class's file as it is now, not as
    // a look some time ago found it: a teacher's window never opens on an old answer.
    session_.ChiediSeHaPassword(
        [self = QPointer<TFrmMain>(this), then = std::move(then)](Session::Guardia g) mutable {
            if (!self) {
                return;
            }
            switch (g) {
                case Session::Guardia::Libera:
                    self->passwordChiesta_ = false;
                    then();
                    break;
                case Session::Guardia::Chiusa:
                    self->passwordChiesta_ = false;
                    self->ShowWarning(self->session_.PasswordNonLeggibile());
                    break;
                case Session::Guardia::Password:
                    self->ChiediPassword(std::move(then));
                    break;
            }
        });
}

void TFrmMain::ChiediPassword(std::function<void()> then) {
    const std::optional<QString> typed = askPassword ? askPassword() : std::nullopt;
    if (!typed) {
        passwordChiesta_ = false;
        return;
    }
    session_.ChiediVerifica(ToCp1252(*typed), [self = QPointer<TFrmMain>(this),
                                               then = std::move(then)](Session::Verifica verdict) {
        if (!self) {
            return;
        }
        self->passwordChiesta_ = false;
        switch (verdict) {
            case Session::Verifica::Giusta:
                then();
                break;
            case Session::Verifica::Sbagliata:
                self->ShowWarning("Password sbagliata.");
                break;
            case Session::Verifica::Aspetta:
                self->ShowWarning("Aspetta qualche secondo prima di riprovare.");
                break;
            case Session::Verifica::Chiusa:
                self->ShowWarning(self->session_.PasswordNonLeggibile());
                break;
        }
    });
}

// With a class folder the name box offers the names of the class's children as they are
// typed; they are looked for again each time the name screen comes back (ask), and the
// list follows when the look finds others.
void TFrmMain::OfferClassNames(bool ask) {
    if (!session_.Files().HasClassFolder()) {
        return;
    }
    QStringList names;
    for (const std::string& n : ask ? session_.NomiClasse() : session_.NomiNoti()) {
        names << QString::fromStdString(n);
    }
    if (!completer_) {
        completer_ = new QCompleter(this);
        completer_->setCaseSensitivity(Qt::CaseInsensitive);
        completer_->setCompletionMode(QCompleter::PopupCompletion);
        completer_->setObjectName("CompletaNome");
        LbeNome->setCompleter(completer_);
    }
    completer_->setModel(new QStringListModel(names, completer_));
}

// What the class folder's door brings later (with a class folder only): errors, the
// class's numbers, the hall of fame, the names.
void TFrmMain::AscoltaLaSessione() {
    // What the class folder's door brings later (with a class folder only).
    session_.Ascolta({[this](const std::vector<std::string>& errors) { Avvisa(errors); },
                      [this] {
                          if (screen_ != Screen::Playing) {
                              ImpostazioniAttuali();
                          }
                      },
                      [this] {
                          if (hallPage_) {
                              ShowHallLines();
                          }
                      },
                      [this] { OfferClassNames(false); }});
    // The hall-of-fame page's line comes or goes when the folder is lost or found again;
    // found again, the other PCs' entries are read at once, not at the next opening.
    session_.SeguiLaCartella([self = QPointer<TFrmMain>(this)] {
        if (!self || !self->hallPage_) {
            return;
        }
        self->ShowHallLines();
        if (self->session_.StatoDellaCartella().raggiunta) {
            self->session_.Guarda([self] {
                if (self && self->hallPage_) {
                    self->ShowHallLines();
                }
            });
        }
    });
}

// The child is never interrupted in a question: what comes then waits for the report.
void TFrmMain::Avvisa(const std::vector<std::string>& errors) {
    avvisi_.insert(avvisi_.end(), errors.begin(), errors.end());
    if (screen_ != Screen::Playing) {
        AvvisiInAttesa();
    }
}

void TFrmMain::AvvisiInAttesa() {
    const std::vector<std::string> errors = std::move(avvisi_);
    avvisi_.clear();
    for (const std::string& e : errors) {
        ShowError(e);
    }
}

// The hall of fame goes for good: a child's click is asked to be confirmed first, with
// "No" as the answer that Enter gives.
void TFrmMain::BtCancellaClick() {
    Insegnante([this] { ConfermaCancella(); });
}

void TFrmMain::ConfermaCancella() {
    if (!AskBox(this, QStringLiteral("Vuoi davvero cancellare la hall of fame?"),
                QString::fromUtf8("Sì"), QStringLiteral("No"),
                QStringLiteral("ConfermaCancella"))) {
        return;
    }
    if (auto error = session_.SvuotaHallOfFame([this](std::int64_t ms) { PauseMillis(ms); })) {
        ShowError(*error);
        return;  // the page keeps its lines
    }
    Memo2->clear();
}

}  // namespace Numerella
