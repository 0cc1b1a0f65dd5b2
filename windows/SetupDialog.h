// The setup dialog FrmSetup: the range of tables, the seconds and the markers of a
// question, the soundtrack on or off and its file.
//
// Values in, values out: Esegui shows the dialog filled from the settings it is given and
// returns them as the dialog leaves them. It knows nothing of the main window; the main
// window applies what comes back.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "store/Settings.h"
#include "windows/UiKit.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace Numerella {

namespace Ui {

// A spin button beside an edit: its arrows (and the Up and Down keys in the edit) step
// the edit's number by one within Min..Max, without wrapping; a number typed beyond them
// is held to them when the edit loses the focus.
class TUpDown : public QWidget {
    Q_OBJECT
  public:
    TUpDown(QLineEdit* associate, int min, int max, int position, QWidget* parent);
    int Min() const { return min_; }
    int Max() const { return max_; }
    void Step(int by);
    QToolButton* Up = nullptr;
    QToolButton* Down = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLineEdit* associate_;
    int min_, max_, position_;
};

}  // namespace Ui

class TFrmSetup : public Ui::TiledDialog {
    Q_OBJECT
  public:
    // soundFolder: where the file chooser starts, the program's folder + "suoni".
    TFrmSetup(QWidget* mainWindow, Ui::Scaler scale = Ui::Scaler::ForScreen(),
              QString soundFolder = {});

    // Shows the dialog modally and returns the settings as it leaves them: the numbers
    // and the check box only after OK; a soundtrack file chosen meanwhile in every case.
    // OK delivers numbers within the spin buttons' ranges, the lowest table at most the
    // highest.
    Settings Esegui(const Settings& current);

    // The file chooser; replaceable by tests. Given the title, the starting folder and
    // the pre-filled name, returns the chosen file's full path, or nothing.
    std::function<std::optional<QString>(const QString& title, const QString& folder,
                                         const QString& name)>
        chooseFile;

    QFrame* Bevel1 = nullptr;
    QFrame* Bevel2 = nullptr;
    QFrame* Bevel3 = nullptr;
    QLabel* Image1 = nullptr;
    QLineEdit* LbeTabMin = nullptr;
    QLineEdit* LbeTabMax = nullptr;
    QLineEdit* LbeTempoMax = nullptr;
    QLineEdit* LbeSegnaTempo = nullptr;
    QLabel* LbeTabMinLabel = nullptr;
    QLabel* LbeTabMaxLabel = nullptr;
    QLabel* LbeTempoMaxLabel = nullptr;
    QLabel* LbeSegnaTempoLabel = nullptr;
    Ui::TUpDown* UpDnMin = nullptr;
    Ui::TUpDown* UpDnMax = nullptr;
    Ui::TUpDown* UpDnTempoMax = nullptr;
    Ui::TUpDown* UpDnSegnaTempo = nullptr;
    // Beyond the design, below the numbers: the class folder that the PCs of a computer
    // room share, and the teacher's password (typed, never shown; empty keeps it as it is).
    QLabel* LbCartella = nullptr;
    QLineEdit* LbeCartella = nullptr;
    QPushButton* BtSfoglia = nullptr;
    QLineEdit* LbePassword = nullptr;
    QLineEdit* LbePassword2 = nullptr;  // the password again: OK refuses two that differ
    struct DatiClasse {
        QString cartella;
        bool cartellaFissa = false;  // chosen by the command line or the environment
        QString password;            // empty: unchanged
        bool confermati = false;     // closed with OK
    };
    // The class folder shown: the one in use, and what chose it when that was not the
    // PC's settings ("--cartella", NUMERELLA_CARTELLA), which Setup cannot change then; or
    // the PC's own choice (empty: none).
    void SetCartella(const QString& folder, const QString& fixedBy = {});
    // With a class folder in use, Setup says which fields are the class's (the numbers and
    // the password, written to the class folder for every PC) and which this PC's (the
    // music, the folder): two captions above their groups, on a row added at the top.
    // Without one everything is this PC's, and the dialog is as designed.
    void SetClasseInUso(bool inUso);
    static constexpr const char* kDellaClasse = "Della classe (nella cartella della classe)";
    static constexpr const char* kDiQuestoComputer = "Di questo computer";
    QLabel* LbDellaClasse = nullptr;
    QLabel* LbDiQuestoComputer = nullptr;
    QLabel* LbPassword = nullptr;
    static constexpr const char* kPasswordDiverse =
        "Le due password non sono uguali: scrivila di nuovo.";
    // A new password has at least kPasswordMinima characters: its digest lies in the
    // class folder, where anyone who reads the share can try short ones one by one.
    static constexpr int kPasswordMinima = 8;
    static constexpr const char* kPasswordCorta =
        "La password deve avere almeno 8 caratteri: scrivine una pi\u00F9 lunga.";
    DatiClasse Classe() const;
    // The folder chooser of "Sfoglia..."; replaceable by tests.
    std::function<std::optional<QString>(const QString& start)> chooseFolder;
    QCheckBox* CbMusica1 = nullptr;
    QPushButton* BtMusica = nullptr;
    QPushButton* BtEsci = nullptr;
    QPushButton* BtOK = nullptr;
    QWidget* StatusBar1 = nullptr;

  private:
    void FormActivate();
    void LbeTabMinChange();
    void LbeTabMaxChange();
    void LbeTempoMaxChange();
    void LbeSegnaTempoChange();
    void CbMusica1Click();
    void BtMusicaClick();
    void BtOKClick();
    void BtEsciClick();

    void ShowCaptions();  // of the class fields, as the folder and its use ask

    QString soundFolder_;
    QString fixedBy_;  // what chose the class folder, when not this PC
    bool classeInUso_ = false;
    Settings values_;  // what Esegui hands back
    bool accepted_ = false;
};

}  // namespace Numerella
