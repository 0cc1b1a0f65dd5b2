/*
 * Small helpers for the rules: random draws, the default environment, and the weight, timing and
 * text of a question.
 */
#include "RulesShared.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "support/MyPro.h"

namespace Numerella {

// The ends may come in either order. Equal ends return before any draw, so they do not advance the
// generator.
std::int32_t Generator::RandomRange(std::int64_t a, std::int64_t b) {
    const std::int64_t lo = std::min(a, b);
    const std::int64_t hi = std::max(a, b);
    if (lo == hi) {
        return static_cast<std::int32_t>(lo);
    }
    if (draw) {
        return draw(lo, hi);
    }
    // This distribution includes both ends, hence hi - 1: 2 and 10 draw from 2 to 9.
    std::uniform_int_distribution<std::int64_t> dist(lo, hi - 1);
    return static_cast<std::int32_t>(dist(rng_));
}

GameEnvironment GameEnvironment::System() {
    GameEnvironment env;
    env.now = [] { return MyPro::Now(); };
    env.timeToStr = [](double d) { return MyPro::TimeToStr(d); };
    env.seed = [] {
        return static_cast<std::uint64_t>(
            std::chrono::system_clock::now().time_since_epoch().count());
    };
    // Not seeded here; steadyMs keeps its default and draw stays empty.
    env.generator = std::make_shared<Generator>();
    return env;
}

// Later tests override earlier ones: 10 x 8 goes 1.3, 1.5, then 0.7, and 0 x 10 ends at 0.5.
double PesoDi(std::int32_t a, std::int32_t b) {
    double peso = 1.0;
    if (a > 5 || b > 5) {
        peso = 1.3;
    }
    if (a > 5 && b > 5) {
        peso = 1.5;
    }
    if (a == 1 || a == 10 || b == 1 || b == 10) {
        peso = 0.7;
    }
    if (a == 0 || b == 0) {
        peso = 0.5;
    }
    return peso;
}

std::int64_t MillisBetween(std::int64_t from, std::int64_t to) {
    return to > from ? to - from : 0;
}

std::string TestoDomanda(std::int32_t a, std::int32_t b) {
    return MyPro::SpaziSinistra(a, 2) + " x " + MyPro::SpaziSinistra(b, 2) + " = ";
}

}  // namespace Numerella
