// The pre-pointing track in the running program: filled in through Télescope › Pré-pointage
// (Betelgeuse at the chart's instant, an hour before it) and confirmed, the chart shows the
// track; the track goes with the setting that asks for it.
#include "support/runningprogram.h"

#include "../elements/elementstestpeers.h"

#include <QLineEdit>
#include <QPushButton>

using namespace qor;
using qor::test::RunningProgram;

namespace {

class PrepointTrack : public RunningProgram {
protected:
    QImage shown() { return picture().buffer().convertToFormat(QImage::Format_RGB32); }
    static int differing(const QImage &a, const QImage &b)
    {
        int n = 0;
        for (int y = 0; y < std::min(a.height(), b.height()); ++y)
            for (int x = 0; x < std::min(a.width(), b.width()); ++x)
                n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    }
};

} // namespace

TEST_F(PrepointTrack, TheConfirmedTrackIsDrawnOnTheChart)
{
    ASSERT_EQ(app->params().get(core::IntKey::Prepoint_set), 0);
    drawn();
    const QImage before = shown();

    bool confirmed = false;
    qor::test::whenModal(QStringLiteral("fmPrepoint"), [&](QDialog *d) {
        const auto type = [d](const char *name, const char *text) {
            auto *box = d->findChild<QLineEdit *>(QString::fromLatin1(name));
            ASSERT_NE(box, nullptr) << name;
            box->setText(QString::fromLatin1(text));
        };
        // The chart's date and time, Betelgeuse's J2000 place, one hour.
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("cmdMapDateTime")), Qt::LeftButton);
        type("txtTargetRaH", "5");
        type("txtTargetRaM", "55");
        type("txtTargetRaS", "10");
        type("txtTargetDeD", "7");
        type("txtTargetDeM", "24");
        type("txtTargetDeS", "25");
        type("txtDurationH", "1");
        type("txtDurationM", "0");
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
        confirmed = !d->isVisible();
    });
    action(QStringLiteral("TelescopePrepointTrackMenuItem"))->trigger();
    ASSERT_TRUE(confirmed) << (sink.boxes().empty() ? "" : sink.boxes().back().text.toStdString());
    EXPECT_EQ(app->params().get(core::IntKey::Prepoint_set), 1);
    drawn();
    const QImage withTrack = shown();
    // An hour of track with its minute marks and labels across the 60-degree view.
    EXPECT_GT(differing(before, withTrack), 200);
    const QString shots = qEnvironmentVariable("QOR_TEST_SCREENSHOTS");
    if (!shots.isEmpty())
        withTrack.save(QDir(shots).filePath(QStringLiteral("prepoint-track.png")));

    // Without the setting the same chart has no track.
    app->params().set(core::IntKey::Prepoint_set, 0);
    drawn();
    EXPECT_EQ(differing(before, shown()), 0);
}
