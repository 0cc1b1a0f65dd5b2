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

#include "Asked.h"
#include "game/GameEffects.h"
#include "game/GameRules.h"
#include "game/Session.h"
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

// Records what the rules tell the program run, in order, and passes it on to a session
// when it has one (which then writes the files as the program does).
class RunFake : public Numerella::RunEffects {
  public:
    Numerella::Session* session = nullptr;
    // Without a session: what GameFinished and TrainingClosed answer.
    std::vector<std::string> errorsToTell;
    std::vector<std::string> log;  // "judged", "finished", "opened:<name>", "closed:<n>"
    std::vector<Numerella::Attempt> judged;
    std::vector<Numerella::PartitaFinita> finished;
    std::vector<std::vector<std::string>> closedLines;

    void Judged(const Numerella::Attempt& attempt) override {
        log.push_back("judged");
        judged.push_back(attempt);
        if (session) {
            session->Judged(attempt);
        }
    }
    std::vector<std::string> GameFinished(const Numerella::PartitaFinita& game,
                                          const std::function<void(std::int64_t)>& pause,
                                          const std::function<void()>& shown) override {
        log.push_back("finished");
        finished.push_back(game);
        if (session) {
            return session->GameFinished(game, pause, shown);
        }
        shown();
        return errorsToTell;
    }
    std::optional<std::string> TrainingOpened(const std::string& player) override {
        log.push_back("opened:" + player);
        return session ? session->TrainingOpened(player) : std::nullopt;
    }
    std::vector<std::string> TrainingClosed(const std::string& player,
                                            const std::vector<std::string>& lines) override {
        log.push_back("closed:" + std::to_string(lines.size()));
        closedLines.push_back(lines);
        return session ? session->TrainingClosed(player, lines) : errorsToTell;
    }
};

// The files of a program run kept in one folder: settings, hall of fame, game logs,
// records and training logs.
inline Numerella::ProgramFiles FilesIn(const std::string& folder) {
    return Numerella::ProgramFiles::Installed(folder + "Numerella", folder, folder);
}

// A program run: a recording window, a session keeping its files in a temporary folder,
// a fixed clock and a fixed seed, and the rules between them.
struct ProgramRun {
    QTemporaryDir dir;
    RecordingWindow window;
    RunFake run;
    std::unique_ptr<Numerella::Session> session;
    std::unique_ptr<Numerella::GameRules> rules;
    Numerella::Settings settings;
    std::string name;
    std::uint64_t seed = 42;

    // The questions to pose, in order (the draws then follow this script).
    std::deque<std::pair<int, int>> pairs;
    bool secondOfPair = false;

    explicit ProgramRun(Numerella::Settings s = {}, const std::string& player = "Anna",
                        std::vector<std::pair<int, int>> script = {})
        : settings(std::move(s)), name(player), pairs(script.begin(), script.end()) {
        env_.now = [] { return FixedStart(); };
        env_.timeToStr = [](double d) {
            const auto p = MyPro::DecodeDateTime(d);
            return MyPro::ZeriSinistra(static_cast<std::int32_t>(p.hour), 2) + ":" +
                   MyPro::ZeriSinistra(static_cast<std::int32_t>(p.minute), 2) + ":" +
                   MyPro::ZeriSinistra(static_cast<std::int32_t>(p.second), 2);
        };
        env_.seed = [this] { return seed; };
        if (!pairs.empty()) {
            env_.draw = [this](std::int64_t lo, std::int64_t) {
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
        Restart();
    }

    // A new program run in the same folder, with env_ as it stands now.
    void Restart() {
        rules.reset();
        session = std::make_unique<Numerella::Session>(FilesIn(Folder()), env_);
        run.session = session.get();
        rules = std::make_unique<Numerella::GameRules>(window, run, session->Environment());
    }

    std::string Folder() const { return dir.path().toStdString() + "/"; }
    Numerella::HallOfFame& Hof() { return SavedHallOfFameOf(*session); }

    // "Gioca" and "Giochi ancora" with this run's settings and player.
    void Play() { rules->BtSIClick(settings, name); }
    void PlayAgain() { rules->BtAltraClick(settings, name); }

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
    return ReadBytes(session->GameLogPath());
}
inline std::string ProgramRun::HallOfFameBytes() const {
    return ReadBytes(session->ListaHoF().FilePath());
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
