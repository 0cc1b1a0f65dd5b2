// A training window that shows nothing and only keeps the error boxes it was asked for:
// for the tests and the fuzz target that drive the training rules for their files.
#pragma once

#include <string>
#include <vector>

#include "game/TrainingRules.h"

namespace NumerellaTest {

class SilentTraining : public Numerella::TrainingEffects {
  public:
    std::vector<std::string> errors;
    void SetRow(std::int32_t, const std::string&, Numerella::Rgb) override {}
    void SetRowVisible(std::int32_t, bool) override {}
    void SetTileCaption(std::int32_t, const std::string&) override {}
    void ShowTiles() override {}
    void ShowQuestionArea() override {}
    void SetQuestionText(const std::string&) override {}
    void SetEsatti(const std::string&) override {}
    void SetErrati(const std::string&) override {}
    void ProcessPendingEvents() override {}
    void Wait(double) override {}
    void ShowError(const std::string& text) override { errors.push_back(text); }
};

}  // namespace NumerellaTest
