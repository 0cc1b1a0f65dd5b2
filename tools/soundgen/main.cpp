// soundgen: draws the program's two sounds at build time, so no recording ships with the
// sources.
//   soundgen <folder>   writes <folder>/musica1.wav and <folder>/gong1.wav
//
// musica1.wav: a cheerful, gentle tune of sixteen bars for a music box and a soft bass,
// that loops without a click (every note has died away before the end, and the first
// and last samples are silence). gong1.wav: a gong of about two seconds that decays.
// Both mono, 16-bit, 22,050 Hz.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

double MidiToHz(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// Adds one plucked note: a sine with a little of its octave, a 5 ms attack and an
// exponential decay, faded to nothing by the end of its length.
void AddNote(std::vector<double>& out, double startSec, double lengthSec, int midi, double level,
             double decayPerSec) {
    const auto start = static_cast<std::size_t>(startSec * kRate);
    const auto length = static_cast<std::size_t>(lengthSec * kRate);
    const double hz = MidiToHz(midi);
    const double attack = 0.005 * kRate;
    for (std::size_t i = 0; i < length && start + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        double env = std::exp(-decayPerSec * t);
        env *= std::min(1.0, static_cast<double>(i) / attack);
        // The last fifth of the note fades linearly to zero, so it never clicks off.
        const double tail = static_cast<double>(length - i) / (0.2 * static_cast<double>(length));
        env *= std::min(1.0, tail);
        const double phase = kTwoPi * hz * t;
        out[start + i] += level * env * (std::sin(phase) + 0.25 * std::sin(2 * phase));
    }
}

struct Note {
    int midi;  // 0: a rest
    double beats;
};

void Normalise(std::vector<double>& s, double peak) {
    double max = 0;
    for (double v : s) {
        max = std::max(max, std::abs(v));
    }
    if (max > 0) {
        for (double& v : s) {
            v *= peak / max;
        }
    }
}

bool WriteWav(const std::string& path, const std::vector<double>& samples) {
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) {
        const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8),
                           static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
        f.write(b, 4);
    };
    auto u16 = [&](std::uint16_t v) {
        const char b[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
        f.write(b, 2);
    };
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    f.write("RIFF", 4);
    u32(36 + dataBytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(dataBytes);
    for (double v : samples) {
        const long q = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(q)));
    }
    return static_cast<bool>(f);
}

std::vector<double> Tune() {
    constexpr double kBeat = 60.0 / 132.0;  // 132 beats a minute
    constexpr int kBars = 16;
    // Chord roots of the sixteen bars (MIDI, bass octave): C F G C | Am F G C | C F G G |
    // Am F G C.
    const int roots[kBars] = {48, 53, 55, 48, 57, 53, 55, 48, 48, 53, 55, 55, 57, 53, 55, 48};
    const bool minor[kBars] = {false, false, false, false, true, false, false, false,
                               false, false, false, false, true, false, false, false};
    // The melody, four beats a bar.
    const std::vector<Note> melody = {
        {76, 1},   {79, 1},  {84, 1},  {79, 1},            // C
        {81, 1},   {77, 1},  {81, 1},  {84, 1},            // F
        {83, 1},   {79, 1},  {74, .5}, {76, .5}, {77, 1},  // G
        {76, 2},   {72, 2},                                // C
        {81, 1},   {76, 1},  {72, 1},  {76, 1},            // Am
        {77, .5},  {79, .5}, {81, 1},  {77, 2},            // F
        {79, 1},   {83, 1},  {86, 1},  {83, 1},            // G
        {84, 3},   {0, 1},                                 // C
        {76, .5},  {77, .5}, {79, 1},  {84, 1},  {79, 1},  // C
        {81, 1},   {84, 1},  {81, .5}, {79, .5}, {77, 1},  // F
        {79, 1},   {74, 1},  {79, 1},  {83, 1},            // G
        {86, 2},   {79, 2},                                // G
        {84, 1},   {81, 1},  {76, 1},  {81, 1},            // Am
        {77, 1},   {81, .5}, {84, .5}, {81, 1},  {77, 1},  // F
        {74, 1},   {77, 1},  {79, .5}, {77, .5}, {74, 1},  // G
        {72, 2.5}, {0, 1.5},                               // C, dying away before the seam
    };
    const double total = kBars * 4 * kBeat;
    std::vector<double> out(static_cast<std::size_t>(total * kRate), 0.0);

    double at = 0;
    for (const Note& n : melody) {
        if (n.midi > 0) {
            AddNote(out, at, n.beats * kBeat * 1.6, n.midi, 0.5, 2.2);
        }
        at += n.beats * kBeat;
    }
    // A soft bass: the root on beats 1 and 3, the fifth (or the third of a minor chord)
    // on 2 and 4; the last bar holds its root alone.
    for (int bar = 0; bar < kBars; ++bar) {
        const double barStart = bar * 4 * kBeat;
        const int second = roots[bar] + (minor[bar] ? 3 : 7);
        const bool last = bar == kBars - 1;
        AddNote(out, barStart, (last ? 2.5 : 1.0) * kBeat, roots[bar], 0.45, 3.0);
        if (!last) {
            AddNote(out, barStart + kBeat, kBeat, second, 0.25, 3.5);
            AddNote(out, barStart + 2 * kBeat, kBeat, roots[bar], 0.4, 3.0);
            AddNote(out, barStart + 3 * kBeat, kBeat, second, 0.25, 3.5);
        }
    }
    Normalise(out, 0.55);  // gentle: well below full scale
    out.front() = 0;
    out.back() = 0;
    return out;
}

std::vector<double> Gong() {
    constexpr double kLength = 2.2;
    std::vector<double> out(static_cast<std::size_t>(kLength * kRate), 0.0);
    // Inharmonic partials of a struck metal plate, each with its own decay; two close
    // pairs beat slowly, as a gong shimmers.
    const struct {
        double ratio, level, decay;
    } partials[] = {{1.00, 1.0, 1.2}, {1.006, 0.5, 1.3}, {1.48, 0.6, 1.8},
                    {1.98, 0.5, 2.2}, {2.44, 0.35, 2.8}, {2.45, 0.2, 2.9},
                    {2.92, 0.3, 3.2}, {3.56, 0.2, 4.0},  {4.27, 0.15, 5.0}};
    constexpr double kBase = 196.0;  // G3
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double attack = std::min(1.0, t / 0.004);
        const double fade = std::min(1.0, (kLength - t) / 0.3);  // ends in silence
        double v = 0;
        for (const auto& p : partials) {
            v += p.level * std::exp(-p.decay * t) * std::sin(kTwoPi * kBase * p.ratio * t);
        }
        out[i] = v * attack * fade;
    }
    Normalise(out, 0.8);
    out.back() = 0;
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundgen <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    if (!WriteWav(folder + "/musica1.wav", Tune()) || !WriteWav(folder + "/gong1.wav", Gong())) {
        std::fprintf(stderr, "soundgen: cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
