// The legend strip's clicks as the running program wires them, made from their interfaces
// alone (a plain window with the strip's labels as the chart surface): each label answers
// its own button and Shift state, through the command table, the options' tabs, the chart's
// keyboard owner and the Sun or Moon selection.
#include <gtest/gtest.h>

#include "chart/windows/mainchartsurface.h"
#include "chart/wiring/legendclicks.h"
#include "support/servicefixture.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QMap>
#include <QTest>

using namespace qor;
using core::IntKey;

namespace {

// The main window's strip: the labels by their designed names, and the chart picture.
class StripSurface : public chart::MainChartSurface {
public:
    // The labels are children of the window, which deletes them along with itself. The map holds
    // only pointers, keyed by object name, so label() answers with the same names the click wiring
    // asks for.
    StripSurface()
    {
        for (const char *name : {"lblViewType(0)", "lblViewType(1)", "lblDate", "lblLoc", "lblJD", "lblST", "picMoonPhase"}) {
            auto *l = new QLabel(QString::fromLatin1(name), &window);
            l->setObjectName(QString::fromLatin1(name));
            labels.insert(l->objectName(), l);
        }
        // Strong focus lets the picture take the keyboard by a click as well as by the Tab key.
        picture->setFocusPolicy(Qt::StrongFocus);
        window.show();
    }
    QWidget *surfaceWindow() override { return &window; }
    QWidget *chartPicture() const override { return picture; }
    QImage &chartBuffer() override { return buffer; }
    // A name outside the constructor's list gives a null label, because value() falls back to a
    // default pointer.
    QLabel *label(const QString &name) const override { return labels.value(name); }
    QLineEdit *legendBox(const QString &) const override { return nullptr; }
    QAction *entry(const QString &) const override { return nullptr; }
    QAction *button(const QString &) const override { return nullptr; }
    void scheduleFastPlanet(int) override {}
    void cancelFastPlanet() override {}

    QWidget window;
    // Must stay declared after window, which has to exist before it can be passed as the parent.
    QWidget *picture = new QWidget(&window);
    QImage buffer;
    QMap<QString, QLabel *> labels;
};

class LegendClicksTest : public ::testing::Test, public test::ServiceFixture {
protected:
    StripSurface surface;
    std::vector<int> tabs;
    std::vector<std::int16_t> bodies;
    int keyboardTaken = 0;
    // Made with new and not deleted here, because the surface's window becomes its parent and
    // deletes it. The ServiceFixture base is built before this member, so context is ready by
    // then. The three callbacks only record what they were asked, for the tests to compare.
    chart::LegendClicks *clicks = new chart::LegendClicks(
        context, surface,
        chart::LegendClicks::Links{
            .chartOwnsKeyboard = [this] { ++keyboardTaken; },
            .selectSolarSystemBody = [this](std::int16_t body) { bodies.push_back(body); },
            .showOptions = [this](int tab) { tabs.push_back(tab); },
        });

    // Sends a press and a release directly to the named label. The name must be one that
    // StripSurface creates, since the lookup gives null for others.
    void click(const char *name, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(surface.labels.value(QString::fromLatin1(name)), button, modifiers);
    }
};

} // namespace

TEST_F(LegendClicksTest, TheWindowOwnsTheClicks)
{
    EXPECT_EQ(clicks->parent(), &surface.window);
}

TEST_F(LegendClicksTest, TheOtherViewsLabelSwitchesTheCurrentOnesDoesNothing)
{
    // Map_field 1 makes view 1 the current one, so its own label has nothing to switch and the
    // command list stays empty.
    params.set(IntKey::Map_field, 1);
    click("lblViewType(1)", Qt::LeftButton);
    EXPECT_TRUE(commands.ran.isEmpty());
    click("lblViewType(0)", Qt::LeftButton);
    EXPECT_EQ(commands.ran, QStringList{QStringLiteral("DisplayHorizonViewMenuItem")});
    // Two clicks have been made but the keyboard was claimed once: the ignored click on the
    // current view does not claim it.
    EXPECT_EQ(keyboardTaken, 1);
    params.set(IntKey::Map_field, 0);
    click("lblViewType(1)", Qt::LeftButton);
    EXPECT_EQ(commands.ran.last(), QStringLiteral("DisplayFieldViewMenuItem"));
    click("lblViewType(1)", Qt::RightButton);
    // The count stays at the two earlier switches, so the right button runs no command here.
    EXPECT_EQ(commands.ran.size(), 2);
}

TEST_F(LegendClicksTest, DateAndPlaceOpenTheirOptionsTabs)
{
    click("lblDate", Qt::LeftButton);
    click("lblLoc", Qt::LeftButton);
    click("lblLoc", Qt::RightButton);
    // The date opens tab 5 and the place tab 6. The right click on the place adds no third entry.
    EXPECT_EQ(tabs, (std::vector<int>{5, 6}));
}

TEST_F(LegendClicksTest, ShiftCopiesTheJulianDayAndSaysSo)
{
    // The decimal comma is deliberate: the clipboard must receive the label's text as shown, not a
    // number formatted again.
    surface.labels.value(QStringLiteral("lblJD"))->setText(QStringLiteral("2460325,375"));
    click("lblJD", Qt::LeftButton);
    EXPECT_TRUE(sink.boxes().empty()) << "a plain release is the date command's own";
    click("lblJD", Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("2460325,375"));
    // The one box comes from the Shift click, as the list was still empty after the plain one.
    EXPECT_EQ(sink.boxes().size(), 1u);
}

TEST_F(LegendClicksTest, TheMoonPictureByButtonAndShift)
{
    click("picMoonPhase", Qt::LeftButton, Qt::ShiftModifier);
    click("picMoonPhase", Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(bodies, (std::vector<std::int16_t>{9, 0})) << "Shift the Moon, Ctrl the Sun";
    click("picMoonPhase", Qt::LeftButton);
    // Without a modifier the left button selects no body and opens options tab 2 instead.
    EXPECT_EQ(tabs, std::vector<int>{2});
    click("picMoonPhase", Qt::RightButton, Qt::ControlModifier);
    click("picMoonPhase", Qt::RightButton);
    // The order matters: Ctrl with the right button gives the Sun's rise and set, and the plain
    // right button the Moon's phases.
    EXPECT_EQ(commands.ran, (QStringList{QStringLiteral("SunRiseSetMenuItem"), QStringLiteral("MoonPhasesMenuItem")}));
}
