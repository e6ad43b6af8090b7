#include "core/colourhelpers.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qor::core;

namespace {

TEST(Colours, SplitRgbRedInTheLowByte)
{
    const struct {
        const char *name;
        std::uint32_t colour;
        int r, g, b;
    } cases[] = {
        {"PureBlue", 16711680u, 0, 0, 255},
        {"PureRed", 255u, 255, 0, 0},
        {"PureGreen", 0x00FF00u, 0, 255, 0},
        {"Mixed", 0x123456u, 0x56, 0x34, 0x12},
    };
    for (const auto &c : cases) {
        std::uint8_t r, g, b;
        SplitRgb(c.colour, r, g, b);
        EXPECT_EQ(r, c.r) << c.name;
        EXPECT_EQ(g, c.g) << c.name;
        EXPECT_EQ(b, c.b) << c.name;
    }
}

TEST(Colours, ContrastingColourByLuminance)
{
    constexpr std::uint32_t white = 0xFFFFFF;
    const struct {
        const char *name;
        std::uint32_t colour;
        std::uint32_t expected;
    } cases[] = {
        {"WhiteGivesBlack", white, 0},
        {"BlackGivesWhite", 0, white},
        {"GreenGivesBlack", 0x00FF00, 0},   // 182.4
        {"RedGivesWhite", 0x0000FF, white}, // 54.2
        {"BlueGivesWhite", 0xFF0000, white},
        {"Grey128IsNotAbove", 0x808080, white}, // exactly 128: strict comparison
        {"Grey129", 0x818181, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ContrastingColour(c.colour), c.expected) << c.name;
    EXPECT_EQ(ContrastingColour(white, 0x010101), 0x010101u) << "the given black";
}

class RecordingSound : public SoundOutput {
public:
    void play(const QString &file) override { played.append(file); }
    void stop() override { ++stops; }
    QStringList played;
    int stops = 0;
};

TEST(Sound, PlaysCirclesFromTheProgramFolderOrNothing)
{
    QTemporaryDir folder;
    RecordingSound sound;
    PlaySound(1, folder.path(), sound);
    EXPECT_TRUE(sound.played.isEmpty()) << "no default sound when the file is missing";

    QFile wav(folder.filePath("circles.wav"));
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
    wav.close();
    PlaySound(1, folder.path(), sound);
    EXPECT_EQ(sound.played, QStringList{folder.filePath("circles.wav")});
    PlaySound(0, folder.path(), sound);
    EXPECT_EQ(sound.stops, 1);
}

TEST(Curves, BezierPointEndsAndMiddle)
{
    float x, y;
    // Ends first, then the control points.
    EXPECT_TRUE(BezierPoint(0, 0, 30, 0, 10, 20, 20, 20, 0.0f, x, y));
    EXPECT_FLOAT_EQ(x, 0);
    EXPECT_FLOAT_EQ(y, 0);
    BezierPoint(0, 0, 30, 0, 10, 20, 20, 20, 1.0f, x, y);
    EXPECT_FLOAT_EQ(x, 30);
    EXPECT_FLOAT_EQ(y, 0);
    BezierPoint(0, 0, 30, 0, 10, 20, 20, 20, 0.5f, x, y);
    EXPECT_FLOAT_EQ(x, 15);
    EXPECT_FLOAT_EQ(y, 15); // 3/8 * 20 + 3/8 * 20
}

TEST(Curves, ControlPointsWithAndWithoutSmoothing)
{
    float c1x, c1y, c2x, c2y;
    // k = 0: halfway between each end point and the middle (20, 0) of the segment.
    EXPECT_TRUE(BezierControlPoints(-10, 5, 0, 0, 40, 0, 50, 5, c1x, c1y, c2x, c2y, 0.0f));
    EXPECT_FLOAT_EQ(c1x, 10);
    EXPECT_FLOAT_EQ(c1y, 0);
    EXPECT_FLOAT_EQ(c2x, 30);
    EXPECT_FLOAT_EQ(c2y, 0);
    BezierControlPoints(-10, 5, 0, 0, 40, 0, 50, 5, c1x, c1y, c2x, c2y, 1.0f);
    EXPECT_FLOAT_EQ(c1x, (0 + 0.5f * 10 + 20) / 2);
    EXPECT_FLOAT_EQ(c1y, (0 + 0.5f * -5 + 0) / 2);
    EXPECT_FLOAT_EQ(c2x, (40 + 0.5f * -10 + 20) / 2);
    EXPECT_FLOAT_EQ(c2y, (0 + 0.5f * -5 + 0) / 2);
}

TEST(Hex, DoubleToHex12)
{
    const struct {
        const char *name;
        double value;
        const char *text;
    } cases[] = {
        {"Zero", 0, "0000000"},
        {"LowOnly", 171, "00000AB"},
        {"OneHigh", 16777216, "1000000"},
        {"ThirtyTwoBits", 4294967295.0, "FFFFFFFF"},
        {"FortyEightBits", 281474976710655.0, "FFFFFFFFFFFF"},
        {"FractionDropped", 171.9, "00000AB"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DoubleToHex12(c.value), c.text) << c.name;
}

} // namespace
