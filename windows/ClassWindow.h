// The "Classe" window, for the teacher: every child with a record in the class folder
// (name, last day played, answers of the last 7 days, facts known well, facts due today,
// the trend of the last 4 weeks), the class's grid of facts, each cell the share of the
// class's right answers to it coloured from wrong to right with the children who answered
// it, under a caption of what the colours mean, the five facts the class misses most, and
// the export for the teacher, which says where it saved the file. The folder is read at the
// session's door, whose future tells the reading's progress and its end as signals, with a progress
// bar meanwhile: the window never waits for the share. Beyond the design.
#pragma once

#include <QDialog>
#include <QFutureWatcher>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/Classe.h"
#include "windows/UiKit.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace Numerella {

class TFrmClasse : public QDialog {
    Q_OBJECT
  public:
    TFrmClasse(QWidget* mainWindow, Ui::Scaler scale = Ui::Scaler(1.0));
    ~TFrmClasse() override;

    // Starts reading the class as told and shows the window at once (not modally).
    void Mostra(LetturaClasse how);
    // Whether the reading is still under way.
    bool Caricamento() const { return caricamento_; }
    const Classe& Letta() const { return classe_; }

    // A double-click on a child's row opens that child's progress (UTF-8); set by the
    // program wiring.
    std::function<void(const std::string& child)> apriProgressi;
    // The save dialog of the export; replaceable by tests. Returns the chosen path.
    std::function<std::optional<QString>(const QString& suggested)> chooseExportFile;
    // Starts the reading of the class; set by the program wiring (the session reads).
    std::function<QFuture<Classe>(const LetturaClasse& how)> leggi;
    // Writes the export; set by the program wiring (the session writes files, and tells
    // done(the error text, or nothing) once the file is written or failed).
    std::function<void(const std::string& path, const std::string& bytes,
                       std::function<void(std::optional<std::string>)> done)>
        salva;

    QTableWidget* Tabella = nullptr;
    QTableWidget* Griglia = nullptr;
    QLabel* LbLegenda = nullptr;  // what a cell of the grid tells, over it
    QLabel* LbSbagliati = nullptr;
    Ui::ElidedLabel* LbEsportato = nullptr;  // where the export was saved
    QProgressBar* Avanzamento = nullptr;
    // At the top while the class folder cannot be read (the class as this PC last read it).
    Ui::AvvisoCartella* LbAvviso = nullptr;
    // The text of that line for how the folder stood at the reading; set by the program
    // wiring (Session::AvvisoDi).
    std::function<std::optional<std::string>(const StatoCartella&)> avviso;
    // Reads again as last asked, when the window is open and no reading is under way.
    void Rileggi();
    QPushButton* BtEsporta = nullptr;
    QPushButton* BtChiudi = nullptr;

    // The colour of a share of right answers: from the palette's vermillion (none right)
    // through yellow (half) to bluish green (all right), colours that colour-blind eyes
    // tell apart; every cell also shows its share as a number.
    static QColor ColoreQuota(double share);

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    void LetturaFinita();  // the reading ended
    void Riempi();
    void Esporta();
    void Ferma();

    Ui::Scaler s_;
    Classe classe_;
    LetturaClasse come_;        // the last reading asked
    QString nomeEsportazione_;  // the name the export suggests
    QFutureWatcher<Classe> lettura_;
    bool caricamento_ = false;
};

}  // namespace Numerella
