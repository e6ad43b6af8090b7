// The camera's signal tones: WAV files read back by Python's own wave reader, the tone's
// frequency measured, the silence between two tones.
#include "images/beeptone.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <vector>

namespace {

using namespace qor;

std::vector<double> samples(const QByteArray &wav)
{
    std::vector<double> v;
    for (int i = 44; i + 1 < wav.size(); i += 2)
        v.push_back(qFromLittleEndian<qint16>(wav.constData() + i));
    return v;
}

// Power of the frequency hz in n samples from first (Goertzel).
double power(const std::vector<double> &s, std::size_t first, std::size_t n, double hz, double rate)
{
    const double k = 2 * std::cos(2 * M_PI * hz / rate);
    double a = 0, b = 0;
    for (std::size_t i = first; i < first + n; ++i) {
        const double c = s[i] + k * a - b;
        b = a;
        a = c;
    }
    return a * a + b * b - k * a * b;
}

TEST(ToneWav, PythonReadsTheHeaderAsWritten)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is missing";
    QTemporaryDir dir;
    struct Case {
        int hz, ms, count, gap, rate;
        int frames;
    } cases[] = {{900, 1000, 1, 100, 22050, 22050}, {900, 1000, 2, 100, 22050, 2 * 22050 + 2205},
                 {440, 250, 3, 50, 8000, 3 * 2000 + 2 * 400}};
    for (const Case &c : cases) {
        const QString path = dir.filePath(QStringLiteral("t.wav"));
        test::writeFile(path, images::ToneWav(c.hz, c.ms, c.count, c.gap, c.rate));
        QProcess p;
        p.start(python, {QStringLiteral("-c"),
                         QStringLiteral("import sys, wave\n"
                                        "w = wave.open(sys.argv[1])\n"
                                        "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes(),"
                                        " w.getcomptype())\n"),
                         path});
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(QString::fromLatin1(p.readAllStandardOutput()).trimmed(),
                  QStringLiteral("1 2 %1 %2 NONE").arg(c.rate).arg(c.frames))
            << p.readAllStandardError().toStdString();
    }
}

TEST(ToneWav, TwoTonesOf900HzWithSilenceBetween)
{
    const double rate = 22050;
    const std::vector<double> s = samples(images::ToneWav(900, 1000, 2, 100, int(rate)));
    ASSERT_EQ(s.size(), std::size_t(2 * 22050 + 2205));
    // Each tone: 900 Hz stands far above its neighbours.
    for (std::size_t first : {std::size_t(2000), std::size_t(22050 + 2205 + 2000)}) {
        const double at = power(s, first, 4410, 900, rate);
        EXPECT_GT(at, 1000 * power(s, first, 4410, 800, rate));
        EXPECT_GT(at, 1000 * power(s, first, 4410, 1000, rate));
    }
    // Silence between, no click at the edges, never clipped.
    for (std::size_t i = 22050; i < 22050 + 2205; ++i)
        ASSERT_EQ(s[i], 0.0) << i;
    EXPECT_LT(std::abs(s.front()), 200.0);
    EXPECT_LT(std::abs(s[22049]), 200.0);
    double peak = 0;
    for (double v : s)
        peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 10000.0);
    EXPECT_LT(peak, 32767.0);
}

} // namespace
