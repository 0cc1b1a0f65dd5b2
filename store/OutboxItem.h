// One thing this PC writes for the class folder (an answer, the lines of a training's
// closing, a game's log, a hall-of-fame entry), as it waits in the PC's outbox and as it is
// delivered to the class folder, once. Its identity says who wrote it and when in that
// writer's order: the receiving side tells what already arrived by it, never by offsets
// alone, tails or equal content.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

namespace Numerella {

struct OutboxId {
    std::string pc;         // the PC's name among the class's PCs (ProgramFiles::Station)
    std::uint64_t run = 0;  // the program run that wrote it (chosen at random at its start)
    std::uint64_t seq = 0;  // its number in that run, from 1, in the order it was written
    friend bool operator==(const OutboxId&, const OutboxId&) = default;
    friend bool operator<(const OutboxId& a, const OutboxId& b) {
        return std::tie(a.pc, a.run, a.seq) < std::tie(b.pc, b.run, b.seq);
    }
};

enum class OutboxKind {
    Answer,          // one record line (store/RecordLine), to this PC's record of the child
    TrainingLines,   // the lines of one training's closing, to the child's log of the day
    GameLog,         // a game's whole log, saved whole under its own name
    HallOfFameEntry  // one entry (store/HallOfFameLine), added to the class's hall of fame
};

struct OutboxItem {
    OutboxId id;
    OutboxKind kind = OutboxKind::Answer;
    std::string target;  // the file's name in its place in the class folder
    std::string bytes;   // whole lines with their ends; a game log: the whole file
};

}  // namespace Numerella
