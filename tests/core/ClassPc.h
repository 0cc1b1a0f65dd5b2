// A PC of a class for the core tests: its own folder, and a class folder on "the server".
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <vector>

#include "game/RulesShared.h"
#include "game/RunEffects.h"
#include "store/ClassRoot.h"
#include "store/FileStore.h"
#include "store/HallOfFame.h"
#include "store/ProgramFiles.h"
#include "store/ProgressRecord.h"
#include "store/SettingsFile.h"

namespace NumerellaTest {

using Numerella::Attempt;
using Numerella::ConLaCartella;
using Numerella::GameEnvironment;
using Numerella::ProgramFiles;

// A PC with its own folder, and a class folder that may come and go (by renaming it away,
// as an unmounted share goes: root ignores permissions, so they cannot stand for it).
struct ClassPc {
    QTemporaryDir pcDir, serverDir;
    std::string pc = pcDir.path().toStdString() + "/";
    std::string classe = serverDir.path().toStdString() + "/classe/";
    std::string away = serverDir.path().toStdString() + "/via";
    std::int64_t steady = 0;
    // The class folder as the teacher's Setup leaves it: marked as the class's.
    ClassPc() {
        QDir().mkpath(QString::fromStdString(classe));
        Numerella::ClassRoot::Mark(classe);
    }
    ProgramFiles Files() const {
        return ConLaCartella(ProgramFiles::Installed(pc + "Numerella", pc, pc),
                             {"--cartella", classe}, nullptr);
    }
    GameEnvironment Env() {
        GameEnvironment env = GameEnvironment::System();
        env.steadyMs = [this] { return steady; };
        return env;
    }
    void Unreachable() const { ASSERT_EQ(std::rename(classe.c_str(), away.c_str()), 0); }
    void Reachable() const { ASSERT_EQ(std::rename(away.c_str(), classe.c_str()), 0); }
    // Giulia's game, which enters the hall of fame.
    static Numerella::PartitaFinita GiuliasGame() {
        return {"Giulia",
                46370.5,
                "12:00:00",
                {"Numerella di Giulia"},
                Numerella::HallOfFameLine::Of("Giulia", 46370.5, "12:00", 90),
                false};
    }
    static Attempt Answer(const std::string& player, int a, int b, int n) {
        Attempt t;
        t.player = player;
        t.when = 46370.5 + n / 86400.0;
        t.a = a;
        t.b = b;
        t.answer = a * b;
        t.ms = 1000 + n;
        return t;
    }
    // The lines of the file this PC appends the player's answers to.
    std::vector<std::string> RecordLines(const std::string& player) const {
        std::vector<std::string> out;
        Numerella::ForEachLine(
            ProgramFiles::ProgressRecordPath(Files().ClassRecordFolder(), player),
            [&out](std::string_view l) { out.emplace_back(l); });
        return out;
    }
};

}  // namespace NumerellaTest
