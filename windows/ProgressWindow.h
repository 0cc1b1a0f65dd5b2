// The "Progressi" window: which facts a child knows, which are shaky, and whether
// practice is working, from the player's progress record. Beyond the design; it changes
// nothing of the designed windows or files.
#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/ProgressSummary.h"
#include "game/Session.h"
#include "store/ProgressRecord.h"
#include "windows/UiKit.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace Numerella {

// The share of right answers day by day over the last four weeks, as bars.
class TDailyChart : public QWidget {
  public:
    explicit TDailyChart(QWidget* parent, Ui::Scaler scale = Ui::Scaler(1.0));
    // (day number, share 0..1) for the days played, the last day being today.
    void SetDays(std::vector<std::pair<int, double>> days, int today);
    static constexpr int kDays = 28;
    // A day's label: "14/12".
    static QString EtichettaGiorno(int day);

    // Where the bars stand, within the margins the labels take.
    QRect Area() const;
    // A text the chart writes and the rectangle it takes: the shares beside the bars and
    // the days below them, as the chart's size and font place them. No two overlap, and
    // none leaves the chart: a day's label that would come too close to one already
    // placed is left out (today's first, then the first day, then the weeks' ends).
    struct Etichetta {
        QString testo;
        QRect dove;
        int giorno = -1;  // the day's place from the left, 0 .. kDays - 1; -1 for a share
    };
    std::vector<Etichetta> Etichette() const;
    // A day played, and the mark of a day played with nothing right.
    static constexpr QColor kColoreGiorno{0, 114, 178};  // blue, the palette's
    static constexpr QColor kColoreZero{213, 94, 0};     // vermillion

  protected:
    void paintEvent(QPaintEvent* e) override;

  private:
    std::vector<std::pair<int, double>> days_;
    int today_ = 0;
    Ui::Scaler s_;
};

class TFrmProgressi : public QDialog {
    Q_OBJECT
  public:
    TFrmProgressi(QWidget* mainWindow, Session& session, Ui::Scaler scale = Ui::Scaler(1.0));

    // Fills the window with what the session knows of the player and shows it modally.
    void Mostra(const std::string& player);
    // Fills the window without showing it (Mostra's first half).
    void Carica(const std::string& player);

    // Starts a "Su misura" game for the player shown (UTF-8); set by the program wiring.
    std::function<void(const std::string& player)> giocaSuMisura;

    // The save dialog of the export; replaceable by tests. Returns the chosen path.
    std::function<std::optional<QString>(const QString& suggested)> chooseExportFile;

    QTableWidget* Griglia = nullptr;
    QListWidget* Sbagliate = nullptr;
    TDailyChart* Andamento = nullptr;
    QPushButton* BtEsporta = nullptr;
    QPushButton* BtSuMisura = nullptr;  // "Gioca su misura"
    QLabel* LbRipasso = nullptr;        // how many facts are due today
    QPushButton* BtChiudi = nullptr;
    QPushButton* BtCheCose = nullptr;  // "Che cos'è?": the explanation for a parent
    // The grid shows the rows of the tables being played; "Mostra tutto" the others too
    // (hidden when the range takes every row).
    QCheckBox* CkMostraTutto = nullptr;
    // Set on a cell's item when its fact is due today (the cell shows a dot).
    static constexpr int kDaRipassareRole = Qt::UserRole + 1;
    Ui::ElidedLabel* LbTitolo = nullptr;
    Ui::ElidedLabel* LbEsportato = nullptr;  // where the export was saved
    // At the top while the class folder cannot be read: the data shown is what this PC
    // last read of it (or its own alone), and since when.
    Ui::AvvisoCartella* LbAvviso = nullptr;

    // Colours and symbols of the mastery levels: a palette that colour-blind eyes tell
    // apart, and a symbol in every cell, so the grid reads without colour too.
    static QColor Colore(Padronanza p);
    static QString Simbolo(Padronanza p);
    static QString Nome(Padronanza p);
    // The rule behind a verdict, as the help states it.
    static QString Regola(Padronanza p);

  private:
    void Riempi(const Session::Progresso& progresso);
    // Hides the rows outside the range being played unless "Mostra tutto" is ticked; the
    // current cell goes to a row shown (to the first, with daCapo).
    void MostraRighe(bool daCapo);
    // Fills "Le cinque più sbagliate" with the facts of the rows shown.
    void MostraSbagliate(TabelleChieste righe);
    void Esporta();
    void Spiega();
    QDialog* spiegazione_ = nullptr;

    Session& session_;
    std::string player_;
    std::optional<ProgressSummary> sommario_;  // the player's, once the record is read
};

}  // namespace Numerella
