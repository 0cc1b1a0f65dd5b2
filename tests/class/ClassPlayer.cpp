// One PC of a class, without a window: plays games in a class folder through the real
// session and rules, answering every question right at once, and optionally trains. The
// tests of many PCs at once start several of these on the mounts of one share.
//   numerella_class_player <pc-folder> <class-folder> <name> <games> [training-lines
//                          [su-misura-games]]
// It prints the errors the program would show, one a line ("errore <text>"), what waits in
// its outbox for each file ("in attesa <file>"), what guards the teacher's windows ("guardia <n>"),
// then "fatto".
#include <QDir>
#include <cstdint>
#include <iostream>
#include <set>
#include <string>

#include "Asked.h"
#include "game/GameRules.h"
#include "game/NoWindow.h"
#include "game/Session.h"
#include "store/Outbox.h"
#include "store/ProgramFiles.h"
#include "store/SettingsFile.h"

namespace {

using namespace Numerella;

// What a window would show, left undone, but for the errors: printed.
class PrintedErrors : public NoWindow {
  public:
    void ShowWarning(const std::string& text) override { std::cout << "errore " << text << "\n"; }
    void ShowError(const std::string& text) override { std::cout << "errore " << text << "\n"; }
};

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 5) {
        std::cerr << "usage: numerella_class_player <pc-folder> <class-folder> <name> <games> "
                     "[training-lines]\n";
        return 2;
    }
    const std::string pc = std::string(argv[1]) + "/";
    const ProgramFiles files = ConLaCartella(ProgramFiles::Installed(pc + "Numerella", pc, pc),
                                             {"--cartella", argv[2]}, nullptr);
    Session session(files, GameEnvironment::System());
    const Session::SignedIn in = session.SignIn(argv[3]);
    if (in.error) {
        std::cout << "errore " << *in.error << "\n";
    }
    PrintedErrors window;
    GameRules rules(window, session, session.Environment());
    const int games = std::stoi(argv[4]);
    for (int g = 0; g < games; ++g) {
        if (g == 0) {
            rules.BtSIClick(session.Impostazioni(), session.NomeGiocatore());
        } else {
            rules.BtAltraClick(session.Impostazioni(), session.NomeGiocatore());
        }
        for (int q = 0; q < 10; ++q) {
            rules.PnNumero0Click(rules.Fattore1() * rules.Fattore2());
        }
    }
    // "Su misura" games, after the others: their plans read the child's whole record,
    // what other PCs wrote included.
    for (int g = 0; argc > 6 && g < std::stoi(argv[6]); ++g) {
        rules.GiocaSuMisura(session.Impostazioni(), session.NomeGiocatore(),
                            PianoSuMisura(session));
        for (int q = 0; q < 10; ++q) {
            rules.PnNumero0Click(rules.Fattore1() * rules.Fattore2());
        }
    }
    if (argc > 5 && std::stoi(argv[5]) > 0) {
        // A training: its lines go to the day's training log of the child.
        if (auto error = session.TrainingOpened(session.NomeGiocatore())) {
            std::cout << "errore " << *error << "\n";
        }
        std::vector<std::string> lines;
        for (int i = 0; i < std::stoi(argv[5]); ++i) {
            lines.push_back(session.NomeGiocatore() + " riga " + std::to_string(i));
        }
        for (const std::string& e : session.TrainingClosed(session.NomeGiocatore(), lines)) {
            std::cout << "errore " << e << "\n";
        }
    }
    // What still waits on the PC for the class folder.
    std::set<std::string> waiting;
    for (const OutboxItem& item : Outbox(files.OutboxPath(), files.Station()).Pending()) {
        if (waiting.insert(item.target).second) {
            std::cout << "in attesa " << item.target << "\n";
        }
    }
    // What guards the teacher's windows at this PC now: 0 nothing, 1 the password, 2 shut
    // (the class's password is known and its file cannot be read).
    session.ChiediSeHaPassword(
        [](Session::Guardia g) { std::cout << "guardia " << static_cast<int>(g) << "\n"; });
    std::cout << "fatto" << std::endl;
    return 0;
}
