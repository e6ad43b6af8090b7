#pragma once
// Guiding logs of six autoguiding programs read into a drift series (time, X and Y drift of
// every sample) with its statistics: means, population standard deviations, least-squares
// drift slopes and the series with the slope taken out. Samples and sums are 32-bit floats.
#include "core/fileio.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace qor::observing {

enum LogLayout : std::int16_t {
    LayoutNone = 0,
    LayoutIris = 1,
    LayoutAstroArt = 2,
    LayoutGuideMaster = 3,
    LayoutCcdSoft = 4,
    LayoutMaximDl = 5,
    LayoutPhd = 6,
};

struct DriftSeries {
    std::int16_t LogLayout = 0;
    // 0-based here: sample i of the log is index i - 1.
    std::vector<float> Times, XValues, YValues, NormalizedX, NormalizedY;
    std::int32_t SampleCount = 0;
    float MeanX = 0, MeanY = 0, MeanNormalizedX = 0, MeanNormalizedY = 0;
    float SigmaX = 0, SigmaY = 0;
    float SlopeX = 0, SlopeY = 0; // value units per second
    float TotalDuration = 0;
    float ViewStart = 0, ViewEnd = 0, ViewWidth = 0;
    std::int16_t IsGlobalView = 0;
    std::int32_t VisibleSpan = 0;

    float firstTime() const { return Times.empty() ? 0.0f : Times.front(); }
    float lastTime() const { return Times.empty() ? 0.0f : Times.back(); }
};

// The layout of a file from its first non-empty line (exact, case-sensitive tests in the
// order Iris, GuideMaster, CCDSoft, Maxim DL, PHD; anything else is AstroArt).
std::int16_t DetectLogLayout(std::string_view firstNonEmptyLine);
// Source label (UI text number) of a layout.
int LogLayoutLabel(std::int16_t layout);

// The number at the start of a text, "." as decimal point, exponent allowed, blanks and tabs
// anywhere ignored; 0 when the text does not begin with a number. Never fails.
double LeadingNumber(std::string_view text);

// A message of the reading: UI text number, and whether the path goes on the line below.
struct LogMessage {
    int number = 0;
    bool withPath = false;
};

struct GuidingLogParse {
    std::vector<LogMessage> messages;
    bool ended = false;             // the reading stopped on a format message
    std::vector<float> t, x, y;     // the samples read
};

// The samples of one file's text in a layout other than Iris. GuideMaster's numbers are read
// with `locale`; a GuideMaster or Maxim DL field that is no number ends the reading with the
// layout's syntax message. A Maxim DL time of day earlier than the one before it counts from
// the next day.
GuidingLogParse ParseGuidingLogText(std::int16_t layout, const QByteArray &text, const QLocale &locale = QLocale());
// The samples of an Iris pair (X file, then Y file): line k of one goes with line k of the
// other; a Y line missing or without a blank leaves that sample's Y at 0. Different line
// counts give message 5650 and the reading goes on.
GuidingLogParse ParseIrisPair(const QByteArray &xText, const QByteArray &yText);

// The other file of an Iris pair: the path ending in "x.dat" or "y.dat" (any case) with the
// other letter in the same case; empty when the name ends in neither.
QString IrisPartner(const QString &path);

// Statistics of a parsed series into a new DriftSeries (global view), exchanging X and Y
// first when `switchXY`. All times equal (one sample): slopes 0.
DriftSeries MakeDriftSeries(std::int16_t layout, std::vector<float> t, std::vector<float> x, std::vector<float> y,
                            bool switchXY);

// The whole load of one chosen file. The file that cannot be read (the chosen one, or the other
// file of an Iris pair) gives opened = false, which file (unread) and why (status, error), and
// nothing else. Otherwise `layout` is the file's layout, and `series` holds the new series
// when the reading reached its end with at least one sample (6108 otherwise).
struct GuidingLogLoad {
    bool opened = false;
    // Why the file could not be read (Read when it was), and the system's error number.
    core::FileReadStatus status = core::FileReadStatus::Read;
    int error = 0;
    QString unread;
    std::int16_t layout = 0;
    std::vector<LogMessage> messages;
    std::optional<DriftSeries> series;
};
GuidingLogLoad LoadGuidingLogFile(const QString &path, bool switchXY, const QLocale &locale = QLocale());

// " Durée : " (UI text 5663 given) then minutes, "m", two-digit seconds, "s".
QString DurationText(const QString &label, float seconds);
// The nearest int of a value clamped to the int range; 0 for NaN and infinities.
int ClampToInt(double v);
// m and s of a time in seconds, s rounded halves to even, 60 carried into the minute.
void MinutesSeconds(float seconds, int &m, int &s);

} // namespace qor::observing
