// The training window FrmTraining: one table at leisure, no clock. This class lays out
// the window and shows what the training rules (TrainingRules) tell it.
#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "game/TrainingRules.h"
#include "store/Fatti.h"
#include "windows/UiKit.h"

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

namespace Numerella {

class TFrmTraining : public Ui::TiledDialog, public TrainingEffects {
    Q_OBJECT
  public:
    struct Options {
        // The player who trains, asked at every opening (Windows-1252): the child signed
        // in, or before anyone signs in the name in the name box.
        std::function<std::string()> player;
        std::function<std::int32_t()> tabellinaMax;  // read at every opening
        RunEffects* run = nullptr;                   // the session: the log and the record
        GameEnvironment env;                         // clock and generator
        std::function<void(double)> wait;            // empty: MyPro::AttendiSec
        Ui::Scaler scale = Ui::Scaler(1.0);
    };
    TFrmTraining(QWidget* mainWindow, Options options);
    ~TFrmTraining() override;

    TrainingRules& Rules() { return *rules_; }
    Ui::TPanel* Pannello(const QString& name) const { return pannelli_.Find(name); }
    const std::vector<std::pair<QString, Ui::TPanel*>>& Pannelli() const {
        return pannelli_.Entries();
    }

    QPushButton* BtOK = nullptr;
    QWidget* StatusBar1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    Ui::TPanel* PnTab0 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* LbTabe = nullptr;
    Ui::TPanel* PnNumero0 = nullptr;
    QLabel* LbConta = nullptr;
    QLabel* LbWrong = nullptr;
    QLabel* LbNome = nullptr;
    QFrame* Bevel1 = nullptr;

    // --- TrainingEffects --------------------------------------------------------------
    void SetRow(std::int32_t n, const std::string& text, Rgb colour) override;
    void SetRowVisible(std::int32_t n, bool visible) override;
    void SetTileCaption(std::int32_t n, const std::string& caption) override;
    void ShowTiles() override;
    void ShowQuestionArea() override;
    void SetQuestionText(const std::string& text) override;
    void SetEsatti(const std::string& text) override;
    void SetErrati(const std::string& text) override;
    void ProcessPendingEvents() override;
    void Wait(double seconds) override;
    void ShowError(const std::string& text) override;

  protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

  private:
    void FormActivate();
    void FormDeactivate();
    std::string Player() const;
    void ShowPlayer();

    Options options_;
    std::unique_ptr<TrainingRules> rules_;
    Ui::PanelRegistry pannelli_;
    std::array<Ui::TPanel*, kLatoGriglia> rows_{};   // one per second factor
    std::array<Ui::TPanel*, kLatoGriglia> tiles_{};  // one per product of the table
    std::unique_ptr<Ui::TileHighlight> highlight_;
    bool open_ = false;
    // Distances of the right-anchored controls from the right (and bottom) edge.
    std::vector<std::pair<QWidget*, QPoint>> anchors_;
};

}  // namespace Numerella
