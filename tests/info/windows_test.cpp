// The information window, the side-panel renderer, the text window with the distance
// file, the date and time dialog and the field dialog, offscreen with real Qt events.
#include <gtest/gtest.h>

#include "info/buildobjectinfo.h"
#include "info/windows/dialogs.h"
#include "info/windows/infowindow.h"
#include "support/fixedsettings.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

using namespace qor;
using namespace qor::info;
using core::IntKey;

namespace {

class FixedClock : public core::Clock {
public:
    vur::DateRecord now;
    vur::DateRecord read() const override { return now; }
};

struct Windows : ::testing::Test {
    test::ScopedLocale french{QLocale(QLocale::French, QLocale::France)};
    core::UiTexts texts;
    core::ParamStore settings{test::fixedSettingsEnvironment()};
};

ObjectInfo sampleInfo(const core::UiTexts &texts)
{
    ObjectInfo info = ClearedObjectInformation(texts);
    info.txtInfoObject = QStringLiteral("Etoile");
    info.txtInfoRA = QStringLiteral("05h 55m 10s");
    info.txtInfoRALarge = QStringLiteral("05h 55m 10s");
    info.txtInfoAz = QStringLiteral("+123° 27' 22\"");
    info.txtInfoAlt = QStringLiteral("+12° 00' 00\"");
    info.AppendDetailLine(QStringLiteral("ligne 1"));
    info.SetPanelCell(15, QStringLiteral("Bételgeuse"), QStringLiteral("Nom"));
    info.setStyles(15, 0, 2);
    info.panelButtons[3] = true;
    ColourPanelCells(info, false);
    return info;
}

// Placed beside an object of a main window that reaches past the screen's right and bottom
// edges, the window stays wholly on the screen (the default offscreen screen of the tests).
TEST_F(Windows, InfoWindowPlacedBesideTheObjectStaysOnTheScreen)
{
    InfoWindow w(settings, texts);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect main(screen.right() - 300, screen.bottom() - 200, 1134, 804);
    for (const QPointF object : {QPointF(1, 1), QPointF(-1, 1), QPointF(1, -1), QPointF(-1, -1)}) {
        w.placeBeside(float(object.x()), float(object.y()), main);
        EXPECT_TRUE(screen.contains(w.frameGeometry()))
            << "object at " << object.x() << "," << object.y() << ": window at " << w.frameGeometry().x() << ","
            << w.frameGeometry().y();
    }
}

TEST_F(Windows, InfoWindowFillsCopiesLabelsAndHidesOnEscape)
{
    InfoWindow w(settings, texts);
    QStringList buffer;
    w.hooks.appendToTextBuffer = [&](const QString &line) { buffer << line; };
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.showInfo(sampleInfo(texts));
    EXPECT_EQ(w.findChild<QLineEdit *>(QStringLiteral("txtInfoObject"))->text(), QStringLiteral("Etoile"));
    EXPECT_EQ(w.findChild<QPlainTextEdit *>(QStringLiteral("txtInfoMisc"))->toPlainText(), QStringLiteral("ligne 1"));
    QTest::mouseClick(w.findChild<QLabel *>(QStringLiteral("lblInfoAlt")), Qt::LeftButton);
    QTest::mouseClick(w.findChild<QLabel *>(QStringLiteral("lblInfoAz")), Qt::LeftButton);
    ASSERT_EQ(buffer.size(), 2);
    EXPECT_EQ(buffer[0], QStringLiteral("Alt:+12° 00' 00\""));
    EXPECT_EQ(buffer[1], texts.text(719) + QStringLiteral(": +123° 27' 22\""));
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(settings.get(IntKey::Info_displayed_at_launch), 0);
}

TEST_F(Windows, CountdownStartsAndRings)
{
    InfoWindow w(settings, texts);
    FixedClock clock;
    clock.now.Day = 15;
    clock.now.Month = 1;
    clock.now.Year = 2024;
    clock.now.Hour = 20;
    int warned = 0, rang = 0;
    w.hooks.nowUt = [&] { return clock.now; };
    w.hooks.warning = [&](int t) { warned = t; };
    w.hooks.playSound = [&] { ++rang; };
    w.show();
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdGo")), Qt::LeftButton);
    EXPECT_EQ(warned, 5424) << "no object";
    w.showInfo(sampleInfo(texts));
    w.findChild<QLineEdit *>(QStringLiteral("txtHours"))->setText(QStringLiteral("20"));
    w.findChild<QLineEdit *>(QStringLiteral("txtMinutes"))->setText(QStringLiteral("0"));
    w.findChild<QLineEdit *>(QStringLiteral("txtSeconds"))->setText(QStringLiteral("20"));
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdGo")), Qt::LeftButton);
    EXPECT_TRUE(w.countdownRunning());
    w.countdownTick();
    EXPECT_EQ(w.findChild<QLineEdit *>(QStringLiteral("txtCountDown"))->text(), QStringLiteral("20"));
    clock.now.Second = 20;
    w.countdownTick();
    EXPECT_EQ(w.findChild<QLineEdit *>(QStringLiteral("txtCountDown"))->text(), QStringLiteral("0"));
    EXPECT_FALSE(w.countdownRunning());
    EXPECT_EQ(rang, 1);
}

TEST_F(Windows, SidePanelRenderer)
{
    std::vector<std::unique_ptr<QWidget>> owned;
    SidePanelWidgets panel;
    for (int i = 0; i < kPanelCellCount; ++i) {
        auto *l = new QLabel;
        auto *b = new QLineEdit;
        owned.emplace_back(l);
        owned.emplace_back(b);
        panel.captions[std::size_t(i)] = l;
        panel.values[std::size_t(i)] = b;
    }
    auto *more = new QPushButton;
    owned.emplace_back(more);
    panel.moreDistanceInfo = more;
    RenderSidePanel(sampleInfo(texts), panel);
    EXPECT_EQ(panel.values[15]->text(), QStringLiteral("Bételgeuse"));
    EXPECT_EQ(panel.captions[15]->text(), QStringLiteral("Nom"));
    EXPECT_TRUE(panel.captions[15]->isEnabled());
    EXPECT_FALSE(panel.captions[16]->isEnabled());
    EXPECT_EQ(panel.values[15]->palette().color(QPalette::Text), QColor(128, 0, 0));
    EXPECT_TRUE(panel.values[15]->font().bold());
    EXPECT_EQ(panel.values[15]->palette().color(QPalette::Base), QColor(207, 207, 255));
    EXPECT_TRUE(more->isHidden());
}

TEST_F(Windows, DistanceTextDropsLeadingEmptyLines)
{
    QTemporaryDir dir;
    TextInformationWindow w(settings);
    ShowDistanceInformation(dir.path(), w, texts);
    EXPECT_FALSE(w.isVisible()) << "no file, no window";
    test::writeFile(dir.filePath("vur.adi"), QByteArray("\r\n\r\nHIP 2 : 6.5 al\r\n\r\nHIP 1 : 326 al\r\n"));
    ShowDistanceInformation(dir.path(), w, texts);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), texts.text(6909));
    EXPECT_EQ(w.text(), QStringLiteral("HIP 2 : 6.5 al\n\nHIP 1 : 326 al"));
    test::writeFile(dir.filePath("vur.adi"), QByteArray());
    ShowDistanceInformation(dir.path(), w, texts);
    EXPECT_EQ(w.text(), QString());
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(Windows, DateDialogOpensOnJ2000AndCancels)
{
    FixedClock clock;
    DateTimeDialog d(settings, texts, clock, 0.0, "/nonexistent");
    DateTimeExchange e;
    e.FromJulianDay = -1;
    e.JulianDay = 2451545.0;
    d.open(e);
    EXPECT_EQ(d.calendar()->model().cDay(), 1);
    EXPECT_EQ(d.calendar()->model().cMonth(), 1);
    EXPECT_EQ(d.calendar()->model().cYear(), 2000);
    EXPECT_EQ(d.timeList(0)->currentIndex(), 12);
    d.timeList(1)->setCurrentIndex(30);
    d.accept();
    EXPECT_EQ(e.Cancelled, 0);
    EXPECT_DOUBLE_EQ(e.JulianDay, 2451545.0 + 30.0 / 1440.0);
    DateTimeExchange f;
    f.Date.Day = 5;
    d.open(f);
    const double before = f.JulianDay;
    d.reject();
    EXPECT_EQ(f.Cancelled, -1);
    EXPECT_EQ(f.JulianDay, before);
}

// The date dialog's calendar is the one its Julian day is reckoned in: October 1582 goes from
// Thursday 4 to Friday 15 with no cell for the ten days the reform skipped, a click on the
// cell after the 4th gives the first Gregorian day, and February 1500 has its Julian 29th.
TEST_F(Windows, DateDialogCalendarSkipsTheDaysTheReformSkipped)
{
    FixedClock clock;
    DateTimeDialog d(settings, texts, clock, 0.0, "/nonexistent");
    d.show();
    DateTimeExchange e;
    e.FromJulianDay = -1;
    e.JulianDay = 2299159.5; // 4 October 1582, Julian (Meeus ch. 7)
    d.open(e);
    CalendarWidget *calendar = d.calendar();
    const MonthCalendar &c = calendar->model();
    ASSERT_EQ(c.cMonth(), 10);
    ASSERT_EQ(c.cYear(), 1582);
    ASSERT_EQ(c.cDay(), 4);
    QStringList days;
    for (int i = 7; i < MonthCalendar::kCells; ++i)
        if (c.cellState(i) != MonthCalendar::Empty)
            days << c.cellText(i).trimmed();
    QStringList expected;
    for (int day = 1; day <= 31; ++day)
        if (day < 5 || day > 14)
            expected << QString::number(day);
    EXPECT_EQ(days, expected);
    const int fourth = c.cellOfDay(4);
    EXPECT_EQ(fourth % 7, 3) << "4 October 1582 was a Thursday";
    const int next = fourth + 1;
    const QPoint at(int((next % 7 + 0.5) * c.cellWidth() / 15.0), int((next / 7 + 0.5) * c.cellHeight() / 15.0));
    QTest::mouseClick(calendar, Qt::LeftButton, {}, at);
    EXPECT_EQ(c.cDay(), 15);
    d.accept();
    EXPECT_EQ(e.Cancelled, 0);
    EXPECT_DOUBLE_EQ(e.JulianDay, 2299160.5);

    DateTimeExchange leap;
    leap.FromJulianDay = -1;
    leap.JulianDay = 2268992.5; // 1 March 1500, Julian
    d.open(leap);
    calendar->model().setCMonth(2);
    EXPECT_EQ(c.DayCount(), 29);
    calendar->model().setCDay(29);
    d.accept();
    EXPECT_DOUBLE_EQ(leap.JulianDay, 2268991.5);
}

TEST_F(Windows, FieldDialogRestoresTheSnapshotOnClose)
{
    FieldWindow w(settings, texts);
    bool accept = false;
    w.hooks.applyView = [&] { return accept; };
    settings.set(IntKey::Ra_h, 5);
    w.showField();
    w.fieldBox("txtRAh")->setText(QStringLiteral("25"));
    w.apply();
    EXPECT_EQ(settings.get(IntKey::Ra_h), 25) << "refused values stay typed";
    w.closeField();
    EXPECT_EQ(settings.get(IntKey::Ra_h), 5) << "Close puts the snapshot back";
    w.showField();
    w.fieldBox("txtRAh")->setText(QStringLiteral("7"));
    accept = true;
    w.apply();
    w.closeField();
    EXPECT_EQ(settings.get(IntKey::Ra_h), 7);
    QStringList ran;
    w.hooks.keys.zoomIn = [&] { ran << "in"; };
    w.hooks.keys.nextField = [&] { ran << "next"; };
    w.show();
    QTest::keyClick(&w, Qt::Key_F3);
    QTest::keyClick(&w, Qt::Key_F6);
    QTest::keyClick(&w, Qt::Key_F2); // unset: nothing
    EXPECT_EQ(ran, (QStringList{"in", "next"}));
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

} // namespace
