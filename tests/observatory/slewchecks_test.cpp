// The remote mount's slew and calibration checks of the chart instant: the mount's clock
// (one minute) and the target's altitude at the chart's date, against the observatory
// simulator, whose mount status carries the clock 2461023.5.
#include "consolefixture.h"

using namespace qor;
using namespace qor::observatory;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMountDay = 2461023.5;

// The chart callbacks read chartDay and altitude through this at each call, so a test changes the
// two members between slews without connecting again.
class SlewChecks : public test::ConsoleFixture {
public:
    // Has to run before the rest of a test. It ends by taking the frames received so far, so that
    // later checks see just those of the command under test.
    void ready()
    {
        start();
        // The roof caption alone is not enough: the clock check compares against RemoteMountDate,
        // which stays unset until a mount status has been read.
        ASSERT_TRUE(waitFor([&] {
            return link->state().cell(QStringLiteral("lblRoof")).caption == u"Fermé" && link->state().RemoteMountDate > 0;
        }));
        EXPECT_DOUBLE_EQ(link->state().RemoteMountDate, kMountDay);
        // The place of date is the J2000 place turned by 0.01 rad: the frame must keep the J2000 one.
        console->chart.j2000ToChartDate = [this](double ra, double dec) {
            // Kept so that the test can check afterwards which place the altitude was taken from.
            precessed = {ra + 0.01, dec};
            return precessed;
        };
        // The place asked for is ignored; the second value of the pair is the altitude the checks
        // judge.
        console->chart.horizontalOfDate = [this](double, double) { return std::pair<double, double>(1.0, altitude); };
        console->chart.chartJulianDay = [this] { return chartDay; };
        (void)received();
    }
    QString title(int n) { return texts.text(n); }
    QString q(int title, int text) { return texts.text(title) + u'|' + texts.text(text); }

    double chartDay = kMountDay, altitude = 0.3;
    std::pair<double, double> precessed;
};

} // namespace

TEST_F(SlewChecks, MountClockAndAltitudeQuestions)
{
    ready();
    // The call passes radians and the frame carries hours and degrees: 2.5 h is 37.5°, or about
    // 0.6545 rad, and goes out as 2.5000000.
    const QString frame = QStringLiteral("3tarv_cmd_mount_slew;2.5000000;-10.5000000;$");
    const QString confirm = texts.text(8111) + u'|' + texts.text(8110) + QStringLiteral("\r\n") + texts.text(8112)
                            + QStringLiteral("02h30m00s  DE:-10°30'00\"");
    // minutesOff is chart time minus mount time. A gap of 0.9 minute passes silently while 2 and
    // -2 both ask, so the sign plays no part. A No ends the sequence: later questions are not
    // asked and no frame leaves.
    struct Row {
        const char *what;
        double minutesOff, altitude;
        std::deque<Answer> answers;
        QStringList questions;
        bool sent;
    } rows[] = {
        {"clocks agree, above the horizon", 0.9, 0.3, {Answer::Yes}, {confirm}, true},
        {"clock 2 min ahead, accepted", 2, 0.3, {Answer::Yes, Answer::Yes}, {q(8087, 8094), confirm}, true},
        {"clock 2 min behind, refused", -2, 0.3, {Answer::No}, {q(8087, 8094)}, false},
        {"altitude exactly 0: no question", 0, 0.0, {Answer::Yes}, {confirm}, true},
        {"below the horizon, refused", 0, -0.001, {Answer::No}, {q(8109, 8108)}, false},
        {"below the horizon, accepted", 0, -0.5, {Answer::Yes, Answer::Yes}, {q(8109, 8108), confirm}, true},
        {"both questions in order", 5, -0.5, {Answer::Yes, Answer::No}, {q(8087, 8094), q(8109, 8108)}, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        // A Julian day has 1440 minutes, so 2 minutes add about 0.00139 day.
        chartDay = kMountDay + r.minutesOff / 1440.0;
        altitude = r.altitude;
        asker.questions.clear();
        asker.answers = r.answers;
        console->slewMountTo(15 * kPi / 180 * 2.5, -(10.5) * kPi / 180);
        EXPECT_EQ(asker.questions, r.questions);
        if (r.sent) {
            EXPECT_EQ(expectFrames({{}}), QStringList{frame});
        } else {
            // Proving that nothing was sent takes a pause first; an immediate look could pass
            // before a frame had arrived.
            settle();
            EXPECT_TRUE(received().isEmpty());
        }
    }
    // The altitude was taken at the place of date.
    EXPECT_NEAR(precessed.first, 15 * kPi / 180 * 2.5 + 0.01, 1e-12);
}

TEST_F(SlewChecks, CalibrationAsksTheClockButNeverTheAltitude)
{
    ready();
    // Three minutes is past the one-minute limit, and the altitude is far below the horizon, so a
    // calibration that looked at it would add a second question to the list.
    chartDay = kMountDay + 3 / 1440.0;
    altitude = -1.0;
    asker.answers = {Answer::Yes};
    console->CalibrateMountAt(15 * kPi / 180 * 6, 45 * kPi / 180);
    EXPECT_EQ(asker.questions, QStringList{q(8091, 8093)});
    EXPECT_EQ(expectFrames({{}}), QStringList{QStringLiteral("3tarv_cmd_mount_calibrate;6.0000000;45.0000000;$")});
    asker.questions.clear();
    // The clock is still three minutes off, so the same question comes back; this time the No must
    // keep the frame from being sent.
    asker.answers = {Answer::No};
    console->CalibrateMountAt(1.0, 0.5);
    EXPECT_EQ(asker.questions, QStringList{q(8091, 8093)});
    settle();
    EXPECT_TRUE(received().isEmpty());
}
