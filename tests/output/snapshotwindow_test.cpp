// fmPhoto offscreen over a recording chart: the order of the snapshot's steps, one drawing
// for two showings, a new one after closing, Escape, resizing and the retake button.
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "output/windows/snapshotwindow.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QTest>
#include <QToolButton>
#include <cstdlib>

namespace {

using namespace qor;

struct RecordingChart {
    QStringList steps;
    // The projection in force, which setProjectionScale overwrites. The member main below stays
    // fixed, so comparing the two shows whether a snapshot put the projection back.
    QSizeF projection{9000, 6000}; // the main picture, twips
    QSizeF main{9000, 6000};

    output::SnapshotHooks hooks()
    {
        output::SnapshotHooks h;
        h.setProjectionScale = [this](float w, float hgt) {
            projection = QSizeF(w, hgt);
            steps << QStringLiteral("scale %1x%2").arg(w).arg(hgt);
        };
        // The width noted here is the one in force at that moment. It tells a computation for the
        // snapshot from the one that restores the main picture.
        h.computeChart = [this] { steps << QStringLiteral("compute %1").arg(projection.width()); };
        h.drawChart = [this](QImage &image) {
            steps << QStringLiteral("draw %1x%2").arg(image.width()).arg(image.height());
            QPainter p(&image);
            p.fillRect(image.rect(), QColor(0, 0, 60));
            p.setPen(Qt::white);
            p.drawEllipse(image.rect().center(), 40, 40);
        };
        h.drawSolarSystem = [this](QImage &image) {
            steps << QStringLiteral("solar system");
            QPainter p(&image);
            p.setBrush(Qt::yellow);
            p.drawEllipse(image.rect().center(), 8, 8);
        };
        h.mainPictureSize = [this] { return main; };
        h.beforeSnapshot = [this] { steps << QStringLiteral("before"); };
        h.afterSnapshot = [this] { steps << QStringLiteral("after"); };
        return h;
    }
};

void shot(QWidget &w, const char *name)
{
    // Does nothing unless the variable names a directory, so ordinary runs leave no files behind.
    if (const char *out = std::getenv("QOR_TEST_SCREENSHOTS"))
        w.grab().save(QDir(QString::fromLocal8Bit(out)).filePath(QString::fromLatin1(name)));
}

TEST(SnapshotWindow, StepsAndTheirOrder)
{
    core::ParamStore params;
    core::UiTexts texts;
    RecordingChart chart;
    output::SnapshotWindow w(params, texts, chart.hooks(), 15.0);
    w.resize(400, 300);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Capture d'une vue"));
    // The window of 400 by 300 pixels at 15 twips a pixel asks for 6000 by 4500. Scaling must come
    // before computing, and computing before drawing. Afterwards the scale returns to 9000 by 6000
    // with a second computation, without which the main chart would keep positions meant for the
    // snapshot.
    EXPECT_EQ(chart.steps, (QStringList{QStringLiteral("before"), QStringLiteral("scale 6000x4500"),
                                        QStringLiteral("compute 6000"), QStringLiteral("draw 400x300"),
                                        QStringLiteral("solar system"), QStringLiteral("scale 9000x6000"),
                                        QStringLiteral("compute 9000"), QStringLiteral("after")}));
    EXPECT_EQ(w.image().size(), QSize(400, 300));
    EXPECT_EQ(chart.projection, chart.main) << "the main picture's projection comes back";
    shot(w, "fmPhoto.png");

    // Without the solar system the layer is not drawn.
    params.set(core::IntKey::Solsys_display, 0);
    // Empties the record, so that the check below sees the second snapshot alone; the first one
    // did draw the solar system.
    chart.steps.clear();
    QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("cmdPhoto")), Qt::LeftButton);
    EXPECT_FALSE(chart.steps.contains(QStringLiteral("solar system")));
    EXPECT_EQ(w.snapshotCount(), 2);
}

// The counter tells a kept drawing from a new one: 1 after the first showing, still 1 after a
// second show, Escape and a resize, 2 after the button, and 3 after closing and showing again.
TEST(SnapshotWindow, ShowingHidingClosingAndResizing)
{
    core::ParamStore params;
    core::UiTexts texts;
    RecordingChart chart;
    output::SnapshotWindow w(params, texts, chart.hooks(), 15.0);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.snapshotCount(), 1);
    // Shown again without closing: the same drawing.
    w.show();
    EXPECT_EQ(w.snapshotCount(), 1);
    // Escape hides and keeps it.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.snapshotTaken());
    w.show();
    EXPECT_EQ(w.snapshotCount(), 1);
    // Resizing keeps the drawing at its size.
    const QSize before = w.image().size();
    w.resize(before.width() + 120, before.height() + 60);
    // Lets a pending resize event arrive before the sizes are compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.snapshotCount(), 1);
    EXPECT_EQ(w.image().size(), before);
    // The picture widget follows the window, while the image inside it keeps the size it was drawn
    // at.
    EXPECT_EQ(w.picture()->size(), w.size());
    // The button takes it again at the new size.
    QTest::mouseClick(w.findChild<QToolButton *>(QStringLiteral("cmdPhoto")), Qt::LeftButton);
    EXPECT_EQ(w.snapshotCount(), 2);
    EXPECT_EQ(w.image().size(), w.size());
    // Closed, it forgets: the next showing draws anew.
    w.close();
    EXPECT_FALSE(w.snapshotTaken());
    w.show();
    EXPECT_EQ(w.snapshotCount(), 3);
}

} // namespace
