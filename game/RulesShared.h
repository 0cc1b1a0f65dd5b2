// What the game rules and the training rules share: the environment they take from the
// system (clock, time text, the program's one random generator, the log folder) and the
// text of a question. Neither set of rules includes the other.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "support/WallClock.h"

namespace Numerella {

// The questions of a game, and so the counters beside them.
inline constexpr std::int32_t kDomandePerGioco = 10;

// The program's pseudo-random generator, shared by the game and the training window.
// Only the game seeds it (at every game start); training draws from it as it stands.
class Generator {
  public:
    void Randomize(std::uint64_t seed) { rng_.seed(seed); }

    // A uniform whole number at least the smaller and less than the larger of a and b,
    // and a itself when a = b.
    std::int32_t RandomRange(std::int64_t a, std::int64_t b);

    // When set, replaces the draws: returns a value of [lo, hi), or lo when lo = hi
    // (tests script their questions with it).
    std::function<std::int32_t(std::int64_t lo, std::int64_t hi)> draw;

  private:
    std::mt19937_64 rng_;
};

// What the rules take from the system, replaceable by tests.
struct GameEnvironment {
    std::function<double()> now;  // the wall clock: MyPro::Now
    // The clock that measures how long an answer took (SteadyMillis): never the wall clock.
    std::function<std::int64_t()> steadyMs = SteadyMillis;
    std::function<std::string(double)> timeToStr;  // MyPro::TimeToStr
    std::function<std::uint64_t()> seed;           // from the clock at every game
    // When set, replaces the generator's draws (see Generator::draw).
    std::function<std::int32_t(std::int64_t lo, std::int64_t hi)> draw;
    // The generator; made when missing. The session hands the game's to the training.
    std::shared_ptr<Generator> generator;

    static GameEnvironment System();
};

// Difficulty weight of a pair of factors: 0.5 with a 0, 0.7 with a 1 or a 10, 1.5 with
// both above 5, 1.3 with one, 1.0 otherwise.
double PesoDi(std::int32_t a, std::int32_t b);

// Milliseconds from one reading of the steady clock to a later one; 0 if it is not later.
std::int64_t MillisBetween(std::int64_t from, std::int64_t to);

// "·7·x··8·=·": the question text of a pair.
std::string TestoDomanda(std::int32_t a, std::int32_t b);

}  // namespace Numerella
