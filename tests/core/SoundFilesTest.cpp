// The sounds the build draws: valid WAV files, a soundtrack that loops without a click,
// levels below clipping, and a gong that dies away.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Wav {
    std::uint16_t format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    std::vector<std::int16_t> samples;
    double Seconds() const { return static_cast<double>(samples.size()) / rate; }
};

std::uint32_t Le(const std::string& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    }
    return v;
}

// Reads a RIFF WAVE file chunk by chunk; fails the test on anything malformed.
Wav Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    Wav w;
    EXPECT_GE(b.size(), 44u) << path;
    if (b.size() < 44) {
        return w;
    }
    EXPECT_EQ(b.substr(0, 4), "RIFF");
    EXPECT_EQ(b.substr(8, 4), "WAVE");
    EXPECT_EQ(Le(b, 4, 4), b.size() - 8);
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        const std::uint32_t size = Le(b, at + 4, 4);
        if (id == "fmt ") {
            w.format = static_cast<std::uint16_t>(Le(b, at + 8, 2));
            w.channels = static_cast<std::uint16_t>(Le(b, at + 10, 2));
            w.rate = Le(b, at + 12, 4);
            w.bits = static_cast<std::uint16_t>(Le(b, at + 22, 2));
        } else if (id == "data") {
            EXPECT_LE(at + 8 + size, b.size());
            for (std::size_t i = 0; i + 1 < size; i += 2) {
                w.samples.push_back(static_cast<std::int16_t>(Le(b, at + 8 + i, 2)));
            }
        }
        at += 8 + size + (size & 1);
    }
    return w;
}

double Peak(const Wav& w, std::size_t from, std::size_t to) {
    double peak = 0;
    for (std::size_t i = from; i < to && i < w.samples.size(); ++i) {
        peak = std::max(peak, std::abs(w.samples[i] / 32768.0));
    }
    return peak;
}

class SoundFiles : public ::testing::TestWithParam<const char*> {};

TEST_P(SoundFiles, AreMonoSixteenBitPcmBelowClipping) {
    const Wav w = Read(std::string(NUMERELLA_SOUND_DIR) + "/" + GetParam());
    EXPECT_EQ(w.format, 1);
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.bits, 16);
    EXPECT_EQ(w.rate, 22050u);
    ASSERT_FALSE(w.samples.empty());
    EXPECT_LT(Peak(w, 0, w.samples.size()), 0.95);
    EXPECT_GT(Peak(w, 0, w.samples.size()), 0.3);  // not silence either
}

INSTANTIATE_TEST_SUITE_P(Shipped, SoundFiles, ::testing::Values("musica1.wav", "gong1.wav"));

TEST(Soundtrack, LastsHalfAMinuteAndLoopsWithoutAClick) {
    const Wav w = Read(std::string(NUMERELLA_SOUND_DIR) + "/musica1.wav");
    ASSERT_FALSE(w.samples.empty());
    EXPECT_GE(w.Seconds(), 20.0);
    EXPECT_LE(w.Seconds(), 40.0);
    // The seam: the last sample runs into the first one without a jump, and the tail is
    // all but silent, so no note is cut off when the loop starts again.
    EXPECT_LE(std::abs(w.samples.back() - w.samples.front()), 64);
    EXPECT_LT(Peak(w, w.samples.size() - w.rate / 10, w.samples.size()), 0.01);
    // The first milliseconds rise gently (an attack, not a step).
    EXPECT_LT(std::abs(w.samples[1] - w.samples[0]), 1000);
}

TEST(Gong, LastsAboutTwoSecondsAndDiesAway) {
    const Wav w = Read(std::string(NUMERELLA_SOUND_DIR) + "/gong1.wav");
    ASSERT_FALSE(w.samples.empty());
    EXPECT_GE(w.Seconds(), 1.5);
    EXPECT_LE(w.Seconds(), 3.0);
    const std::size_t tenth = w.rate / 10;
    EXPECT_LT(Peak(w, w.samples.size() - tenth, w.samples.size()), Peak(w, 0, tenth * 3) / 10);
}

}  // namespace
