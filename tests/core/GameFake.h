// A recording stand-in for the main window, for driving the game rules headless.
#pragma once

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/GameEffects.h"
#include "game/GameRules.h"
#include "store/HallOfFame.h"
#include "support/MyPro.h"

namespace NumerellaTest {

using Numerella::TileColour;

// Actions queued by a test, run at the next "process pending events" point of the rules,
// one batch per point: clicks and keys that arrive while the rules wait.
class EventQueue : public std::deque<std::vector<std::function<void()>>> {
  public:
    void RunNext() {
        if (!empty()) {
            auto batch = std::move(front());
            pop_front();
            for (auto& action : batch) {
                action();
            }
        }
    }
};

class RecordingWindow : public Numerella::GameEffects {
  public:
    // Every effect, in order, as a short text: "text:..", "marker:3:on", "counter:2:red",
    // "line:..", "warning:..", "error:..", "gong", "soundtrack", "events", "timer:on",
    // "interval:800", "wait:2", "playing:..", "question", "hideTiles", "report", "hideReport".
    std::vector<std::string> log;

    std::string questionText;
    bool timerOn = false;
    std::int32_t interval = 0;
    TileColour counters[11] = {};
    bool markers[15] = {};
    std::vector<std::string> warnings;
    std::vector<std::string> errors;

    EventQueue queued;
    // Run when a warning box is shown, before it returns.
    std::function<void()> onWarning;

    void SetQuestionText(const std::string& text) override {
        questionText = text;
        log.push_back("text:" + text);
    }
    void ShowQuestion() override { log.push_back("question"); }
    void SetMarkerVisible(std::int32_t k, bool visible) override {
        if (k >= 0 && k <= 14) {
            markers[k] = visible;
        }
        log.push_back("marker:" + std::to_string(k) + (visible ? ":on" : ":off"));
    }
    void ColourCounter(std::int32_t tile, TileColour colour) override {
        if (tile >= 1 && tile <= 10) {
            counters[tile] = colour;
        }
        static const char* names[] = {"lime", "red", "face"};
        log.push_back("counter:" + std::to_string(tile) + ":" + names[static_cast<int>(colour)]);
    }
    void AppendReportLine(const std::string& line) override { log.push_back("line:" + line); }
    void ShowWarning(const std::string& text) override {
        warnings.push_back(text);
        log.push_back("warning:" + text);
        if (onWarning) {
            onWarning();
        }
    }
    void ShowError(const std::string& text) override {
        errors.push_back(text);
        log.push_back("error:" + text);
    }
    void PlayGong() override { log.push_back("gong"); }
    void RestartSoundtrack() override { log.push_back("soundtrack"); }
    void ProcessPendingEvents() override {
        log.push_back("events");
        queued.RunNext();
    }
    void SetTimerInterval(std::int32_t ms) override {
        interval = ms;
        log.push_back("interval:" + std::to_string(ms));
    }
    void SetTimerEnabled(bool on) override {
        timerOn = on;
        log.push_back(on ? "timer:on" : "timer:off");
    }
    void WaitSeconds(std::int64_t seconds) override {
        log.push_back("wait:" + std::to_string(seconds));
    }
    // A real pause, so that a lock held by another copy can be given back meanwhile.
    void PauseMillis(std::int64_t ms) override {
        ++pauses;
        if (duringPause) {
            duringPause();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    int pauses = 0;
    std::function<void()> duringPause;
    void ShowPlayingScreen(const std::string& caption) override {
        log.push_back("playing:" + caption);
    }
    void HideTilesAndMarkers() override { log.push_back("hideTiles"); }
    void ShowReportScreen() override { log.push_back("report"); }
    void HideReportScreen() override { log.push_back("hideReport"); }

    // The entries of the log that start with a prefix, without it.
    std::vector<std::string> Only(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& e : log) {
            if (e.rfind(prefix, 0) == 0) {
                out.push_back(e.substr(prefix.size()));
            }
        }
        return out;
    }
};

// 1 March 2004, 19:05:07: the start of every game played by the fixtures.
inline double FixedStart() {
    return MyPro::EncodeDateTime({2004, 3, 1, 19, 5, 7, 0});
}

// A program run: a recording window, a hall of fame and game log in a temporary folder,
// a fixed clock and a fixed seed.
struct ProgramRun {
    QTemporaryDir dir;
    RecordingWindow window;
    std::unique_ptr<Numerella::HallOfFame> hof;
    std::unique_ptr<Numerella::GameRules> rules;
    std::uint64_t seed = 42;

    // The questions to pose, in order (the draws then follow this script).
    std::deque<std::pair<int, int>> pairs;
    bool secondOfPair = false;

    explicit ProgramRun(Numerella::Settings settings = {}, const std::string& name = "Anna",
                        std::vector<std::pair<int, int>> script = {})
        : pairs(script.begin(), script.end()) {
        hof = std::make_unique<Numerella::HallOfFame>(Folder() + "Numerella.HoF");
        hof->Load();
        Numerella::GameEnvironment env;
        env.now = [] { return FixedStart(); };
        env.timeToStr = [](double d) {
            const auto p = MyPro::DecodeDateTime(d);
            return MyPro::ZeriSinistra(static_cast<std::int32_t>(p.hour), 2) + ":" +
                   MyPro::ZeriSinistra(static_cast<std::int32_t>(p.minute), 2) + ":" +
                   MyPro::ZeriSinistra(static_cast<std::int32_t>(p.second), 2);
        };
        env.seed = [this] { return seed; };
        env.logFolder = Folder();
        if (!pairs.empty()) {
            env.draw = [this](std::int64_t lo, std::int64_t) {
                if (pairs.empty()) {
                    return static_cast<std::int32_t>(lo);
                }
                const int value = secondOfPair ? pairs.front().second : pairs.front().first;
                if (secondOfPair) {
                    pairs.pop_front();
                }
                secondOfPair = !secondOfPair;
                return value;
            };
        }
        rules = std::make_unique<Numerella::GameRules>(window, *hof, env);
        rules->SetImpostazioni(settings);
        rules->SetNomeGiocatore(name);
        env_ = env;
    }

    // Starts the run again with its hall of fame at another path (same script and clock).
    void UseHallOfFameAt(const std::string& path) {
        const Numerella::Settings settings = rules->Impostazioni();
        const std::string name = rules->NomeGiocatore();
        hof = std::make_unique<Numerella::HallOfFame>(path);
        hof->Load();
        rules = std::make_unique<Numerella::GameRules>(window, *hof, env_);
        rules->SetImpostazioni(settings);
        rules->SetNomeGiocatore(name);
    }

    std::string Folder() const { return dir.path().toStdString() + "/"; }

    // Lets the clock tick n times; each tick needs the timer to be on.
    void Tick(int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(window.timerOn) << "tick " << i + 1 << " with the timer off";
            rules->Timer1Timer();
        }
    }

    // Answers the open question by its tile after `ticks` markers.
    void ClickAfter(int ticks, int value) {
        Tick(ticks);
        rules->PnNumero0Click(value);
    }

    // Answers every open question right after the given numbers of markers.
    void AnswerRight(const std::vector<int>& ticks) {
        for (int t : ticks) {
            ClickAfter(t, rules->Fattore1() * rules->Fattore2());
        }
    }

    std::string LogBytes() const;
    Numerella::GameEnvironment env_;
    std::string HallOfFameBytes() const;
};

inline std::string ReadBytes(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) {
        return "<missing>";
    }
    return f.readAll().toStdString();
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    QFile f(QString::fromStdString(path));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
}

inline std::string ProgramRun::LogBytes() const {
    return ReadBytes(rules->GameLogPath());
}
inline std::string ProgramRun::HallOfFameBytes() const {
    return ReadBytes(hof->FilePath());
}

// Report lines joined with CR LF after each, as the game log holds them.
inline std::string Crlf(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) {
        out += l + "\r\n";
    }
    return out;
}

}  // namespace NumerellaTest
