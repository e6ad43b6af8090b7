// The drift-analysis window of the running program and its spectrum window show every time
// label whole: a guiding log of 21 minutes (labels such as "10m30s" and, after "+", "10m05s")
// opened from the Telescope menu at the window's own size; each label's text, measured in the
// font the label draws with, fits the room the label gives it.
#include "support/runningprogram.h"

#include "app/services.h"

#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QRegularExpression>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <cmath>

using namespace qor;
using namespace qor::test;

namespace {

// A PHD log of `count` frames two seconds apart; X drifts with a period of `period` seconds.
QByteArray phdLog(int count, double period = 60.0)
{
    QByteArray out = "PHD Guide 1.14\r\nFrame,Time,dx,dy,Theta,RADuration,RADistance,DECDuration,DECDistance,StarMass,SNR\r\n";
    for (int i = 0; i < count; ++i) {
        const double t = 2.0 * i;
        out += QByteArray::number(i + 1) + ',' + QByteArray::number(t, 'f', 3) + ',' +
               QByteArray::number(2.0 * std::sin(2 * M_PI * t / period), 'f', 4) + ',' +
               QByteArray::number(0.5 * std::cos(2 * M_PI * t / 240.0), 'f', 4) + ",0,0,0,0,0,0,0\r\n";
    }
    return out;
}

// The pixels a label or a read-only box gives its text (its style's contents, less the
// margins a line edit keeps beside its text), or -1 for another kind of control.
int textRoom(QWidget *c)
{
    if (auto *l = qobject_cast<QLabel *>(c))
        return l->contentsRect().width() - 2 * l->margin() - std::max(0, l->indent());
    if (auto *e = qobject_cast<QLineEdit *>(c)) {
        QStyleOptionFrame opt;
        opt.initFrom(e);
        opt.rect = e->rect();
        opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
        opt.midLineWidth = 0;
        opt.state |= QStyle::State_Sunken;
        if (e->isReadOnly())
            opt.state |= QStyle::State_ReadOnly;
        const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
        const QMargins m = e->textMargins();
        // QLineEdit keeps two pixels free on each side of its text.
        return r.width() - m.left() - m.right() - 4;
    }
    return -1;
}

QString shownText(QWidget *c)
{
    if (auto *l = qobject_cast<QLabel *>(c))
        return l->text();
    if (auto *e = qobject_cast<QLineEdit *>(c))
        return e->text();
    return {};
}

// One line per control of `names` whose text does not fit its room.
QStringList cutShort(QWidget *window, const QStringList &names)
{
    QStringList cut;
    for (const QString &name : names) {
        QWidget *c = window->findChild<QWidget *>(name);
        if (!c) {
            cut << name + QStringLiteral(" missing");
            continue;
        }
        const QString text = shownText(c);
        const int need = c->fontMetrics().horizontalAdvance(text);
        const int room = textRoom(c);
        if (!text.isEmpty() && c->isVisible() && need > room)
            cut << QStringLiteral("%1 \"%2\" needs %3 px, gets %4").arg(name, text).arg(need).arg(room);
    }
    return cut;
}

QStringList timeLabelNames()
{
    QStringList names;
    for (int k = 0; k < 15; ++k)
        names << QStringLiteral("txtLbl(%1)").arg(k);
    return names;
}

class DriftLabels : public RunningProgram {
public:
    QWidget *openDriftWindow(const QByteArray &text = phdLog(631)) // 0 to 1260 s: 21 minutes
    {
        const QString log = dir.filePath(QStringLiteral("guide.txt"));
        writeFile(log, text);
        app->params().set(core::StrKey::Tracking_test_file, log);
        action(QStringLiteral("TrackingDriftAnalysisMenuItem"))->trigger();
        QWidget *drift = nullptr;
        waitFor([&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->objectName() == QStringLiteral("fmTrackingTest") && top->isVisible())
                    drift = top;
            return drift && !shownText(drift->findChild<QWidget *>(QStringLiteral("txtLbl(14)"))).isEmpty();
        });
        return drift;
    }
    void shot(QWidget *window, const QString &name) const
    {
        if (const QString folder = qEnvironmentVariable("QOR_SCREENSHOT_DIR"); !folder.isEmpty())
            window->grab().save(folder + QLatin1Char('/') + name);
    }
};

} // namespace

TEST_F(DriftLabels, EveryTimeLabelShowsItsWholeTextAtTheWindowsSizeAndAfterZoom)
{
    QWidget *drift = openDriftWindow();
    ASSERT_NE(drift, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(drift));
    QCoreApplication::processEvents();
    // The whole log: a label every 90 s, in tens of seconds.
    EXPECT_EQ(shownText(drift->findChild<QWidget *>(QStringLiteral("txtLbl(7)"))), QStringLiteral("10m30s"));
    const QStringList readOuts = {QStringLiteral("txtRange"), QStringLiteral("txtStandardDeviation")};
    EXPECT_EQ(cutShort(drift, timeLabelNames() + readOuts).join(QLatin1Char('\n')).toStdString(), "")
        << "at " << drift->width() << " px";
    shot(drift, QStringLiteral("drift-labels-global.png"));

    // "+": half the window, a label every 45 s with two-digit seconds.
    QTest::mouseClick(drift->findChild<QPushButton *>(QStringLiteral("cmdZoomIn")), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(shownText(drift->findChild<QWidget *>(QStringLiteral("txtLbl(7)"))), QStringLiteral("10m30s"));
    EXPECT_EQ(cutShort(drift, timeLabelNames() + readOuts).join(QLatin1Char('\n')).toStdString(), "")
        << "at " << drift->width() << " px";
    shot(drift, QStringLiteral("drift-labels-zoomed.png"));

    // The smallest size the window takes keeps them whole too.
    drift->resize(drift->minimumSizeHint());
    QCoreApplication::processEvents();
    EXPECT_EQ(cutShort(drift, timeLabelNames() + readOuts).join(QLatin1Char('\n')).toStdString(), "")
        << "at " << drift->width() << " px";
}

TEST_F(DriftLabels, TheSpectrumWritesItsPeriodsWholeInMinutesAndSeconds)
{
    app->params().set(core::IntKey::Tracking_test_fft_ms, 1);
    app->params().set(core::IntKey::Tracking_test_fft_labels, 1);
    // 34 minutes with a drift of 1024 s: the periods run to 20 minutes, labelled every 2.
    QWidget *drift = openDriftWindow(phdLog(1024, 1024.0));
    ASSERT_NE(drift, nullptr);
    QTest::mouseClick(drift->findChild<QPushButton *>(QStringLiteral("cmdFFT")), Qt::LeftButton);
    QWidget *fft = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == QStringLiteral("fmTrackingTestFFT") && top->isVisible())
                fft = top;
        return fft != nullptr;
    }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fft));
    QCoreApplication::processEvents();
    auto *view = fft->findChild<QChartView *>(QStringLiteral("mscFFT"));
    ASSERT_NE(view, nullptr);
    // The period labels under the plot: each one a whole "NmSSs" (the chart cuts a label too
    // long for its room to "…").
    int periods = 0;
    QStringList cut;
    std::vector<QRectF> boxes;
    const QRectF plot = view->chart()->mapRectToScene(view->chart()->plotArea());
    for (QGraphicsItem *item : view->scene()->items()) {
        const auto *t = dynamic_cast<const QGraphicsTextItem *>(item);
        if (!t || !t->isVisible() || t->sceneBoundingRect().top() < plot.bottom() - 2)
            continue;
        const QString text = t->toPlainText();
        if (QRegularExpression(QStringLiteral("^\\d+m\\d\\ds$")).match(text).hasMatch()) {
            ++periods;
            // Where its glyphs are drawn: a label runs into none of the others.
            const QRectF box = t->sceneBoundingRect();
            const qreal inkWidth = QFontMetricsF(t->font()).horizontalAdvance(text);
            const QRectF ink(box.center().x() - inkWidth / 2, box.top(), inkWidth, box.height());
            for (const QRectF &other : boxes)
                if (ink.left() < other.right() && other.left() < ink.right())
                    cut << text + QStringLiteral(" runs into another label");
            boxes.push_back(ink);
        }
        else if (!text.isEmpty())
            cut << text;
    }
    EXPECT_GE(periods, 8);
    EXPECT_EQ(cut.join(QLatin1Char('\n')).toStdString(), "") << "at " << fft->width() << " px";
    // The peak labels too.
    for (int i = 0; i < 4; ++i) {
        auto *peak = fft->findChild<QLabel *>(QStringLiteral("txtPeak(%1)").arg(i));
        ASSERT_NE(peak, nullptr);
        if (peak->isVisible()) {
            EXPECT_EQ(cutShort(fft, {peak->objectName()}).join(QLatin1Char('\n')).toStdString(), "");
        }
    }
    if (const QString folder = qEnvironmentVariable("QOR_SCREENSHOT_DIR"); !folder.isEmpty())
        fft->grab().save(folder + QStringLiteral("/fft-labels.png"));
}
