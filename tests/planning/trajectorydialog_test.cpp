// fmSsTraj offscreen, driven by real mouse and key events: the first opening fills the boxes
// from the settings (today for empty dates), greyed bodies, "A" and "M", the step box's
// check, OK storing and turning the trajectories on, Cancel and Escape storing nothing.
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "planning/windows/trajectorydialog.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

using namespace qor;
using core::DblKey;
using core::IntKey;
using core::StrKey;

// A missing child is recorded as a non-fatal failure and null is returned, so a caller that
// dereferences the result directly crashes on a wrong name.
template <typename T> T *child(QWidget &w, const QString &name)
{
    T *c = w.findChild<T *>(name);
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
}

// The assertion here returns from this helper only; the calling test goes on without the click.
void click(QWidget &w, const QString &name)
{
    QAbstractButton *b = child<QAbstractButton>(w, name);
    ASSERT_NE(b, nullptr);
    const bool box = qobject_cast<QCheckBox *>(b) != nullptr;
    // A check box reacts only over its indicator and label, so a click at the centre of a wide one
    // could miss; 8 pixels from the left edge lands on the indicator.
    QTest::mouseClick(b, Qt::LeftButton, {}, box ? QPoint(8, b->height() / 2) : b->rect().center());
}

using planning::TrajectoryDialog;

class TrajectoryDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_texts = core::UiTexts::fromTsv(
            QString::fromUtf8(test::readFile(test::sourceDir() + "/resources/ui-texts.tsv")));
        // A fixed day, 15 March 2024, keeps the expected dates independent of the clock.
        m_hooks.today = [] {
            vur::DateRecord d;
            d.Day = 15;
            d.Month = 3;
            d.Year = 2024;
            return d;
        };
        // The two callbacks only count, so a setting that changes in a test was written by the
        // dialog itself.
        m_hooks.pressPathsButton = [this] { ++m_pressed; };
        m_hooks.requestChartRedraw = [this] { ++m_redraws; };
        m_params.set(IntKey::Solsys_paths, 0);
    }
    // Shows the dialog modally and runs `steps` inside it.
    void run(TrajectoryDialog &d, const std::function<void()> &steps)
    {
        // The timer is queued before exec() blocks and fires inside the dialog's own event loop.
        // Capturing by reference holds because exec() returns only after the lambda has ended. The
        // final reject() closes a dialog the steps left open, also when a failed assertion left
        // them early; otherwise exec() would never return.
        QTimer::singleShot(0, &d, [&] {
            steps();
            if (d.isVisible())
                d.reject();
        });
        d.exec();
    }
    core::ParamStore m_params;
    core::UiTexts m_texts;
    core::RecordingMessageSink m_sink;
    // Must stay declared after the texts and the sink, which it is built from.
    core::Messages m_messages{m_texts, m_sink};
    planning::TrajectoryDialogHooks m_hooks;
    int m_pressed = 0, m_redraws = 0;
};

TEST_F(TrajectoryDialogTest, FirstOpeningShowsTodayAndOkStoresAndTurnsTrajectoriesOn)
{
    // One number per body, in the order of the check boxes: 0 unticked, 1 ticked, 2 partially
    // checked (greyed).
    m_params.set(StrKey::Sstraj_objects, QStringLiteral("1,0,0,0,0,0,0,0,0,2"));
    // A negative date counts as empty, so the boxes show today.
    m_params.set(DblKey::Sstraj_from, -1.0);
    TrajectoryDialog d(m_params, m_texts, m_messages, m_hooks);
    run(d, [&] {
        EXPECT_EQ(child<QLabel>(d, "lblTrajectory(0)")->text(), QStringLiteral("2024/03/15 00:00:00"));
        EXPECT_EQ(child<QLabel>(d, "lblTrajectory(1)")->text(), QStringLiteral("2024/03/15 00:00:00"));
        EXPECT_EQ(child<QCheckBox>(d, "chkObject(0)")->checkState(), Qt::Checked);
        EXPECT_EQ(child<QCheckBox>(d, "chkObject(9)")->checkState(), Qt::PartiallyChecked);
        EXPECT_EQ(child<QComboBox>(d, "cmbTypesStep")->currentText(), QStringLiteral("jours"));
        if (const char *out = std::getenv("QOR_TEST_SCREENSHOTS"))
            d.grab().save(QDir(QString::fromLocal8Bit(out)).filePath(QStringLiteral("trajectory-dialog.png")));
        // Enter presses nothing.
        QTest::keyClick(&d, Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        // Runs from the first of the current month to the end of the same month a year later: 1
        // March 2024 to 31 March 2025.
        click(d, "cmdCurrentYear");
        EXPECT_EQ(child<QLabel>(d, "lblTrajectory(0)")->text(), QStringLiteral("2024/03/01 00:00:00"));
        EXPECT_EQ(child<QLabel>(d, "lblTrajectory(1)")->text(), QStringLiteral("2025/03/31 00:00:00"));
        // Turns the fourth number of the stored list from 0 to 1.
        click(d, "chkObject(3)");
        click(d, "cmdOK");
    });
    EXPECT_EQ(m_params.get(StrKey::Sstraj_objects), QStringLiteral("1,0,0,1,0,0,0,0,0,2"));
    // 1 January 2024 is 2460310.5; 60 days later is 1 March, and 395 more give 31 March 2025.
    EXPECT_DOUBLE_EQ(m_params.get(DblKey::Sstraj_from), 2460370.5);
    EXPECT_DOUBLE_EQ(m_params.get(DblKey::Sstraj_to), 2460765.5);
    EXPECT_EQ(m_params.get(IntKey::Sstraj_step_type), 3);
    EXPECT_EQ(m_params.get(IntKey::Solsys_paths), 1);
    EXPECT_EQ(m_pressed, 1);
    EXPECT_EQ(m_redraws, 1);
}

TEST_F(TrajectoryDialogTest, StepBoxAndEscapeStoreNothing)
{
    m_params.set(DblKey::Sstraj_from, 2460000.5);
    m_params.set(DblKey::Sstraj_to, 2460010.5);
    TrajectoryDialog d(m_params, m_texts, m_messages, m_hooks);
    run(d, [&] {
        QLineEdit *steps = child<QLineEdit>(d, "txtNbSteps");
        steps->setFocus();
        QApplication::processEvents();
        steps->selectAll();
        QTest::keyClicks(steps, QStringLiteral("32000"));
        // Moving the focus away is what triggers the check of the typed number: 32000 brings one
        // message and the box returns to 1.
        child<QLineEdit>(d, "txtTrajectory(0)")->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(m_sink.boxes().size(), 1u);
        EXPECT_EQ(m_sink.boxes()[0].title, QStringLiteral("Erreur"));
        EXPECT_EQ(steps->text(), QStringLiteral("1"));
        // Changes the dates first, so that Escape has something to discard.
        click(d, "cmdCurrentMonth");
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_DOUBLE_EQ(m_params.get(DblKey::Sstraj_from), 2460000.5);
    EXPECT_EQ(m_params.get(IntKey::Solsys_paths), 0);
    EXPECT_EQ(m_redraws, 0);
    // The next opening shows the stored settings again.
    run(d, [&] { EXPECT_EQ(child<QLineEdit>(d, "txtTrajectory(0)")->text(), QStringLiteral("2460000.5")); });
}

} // namespace
