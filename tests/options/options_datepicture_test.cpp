// The date tab's calendar picture: shown only for a fixed date, it hands the six fields to the
// date and time dialog and takes its answer back (seconds rounded), or nothing on Cancel. The
// whole seconds of the six boxes, from a Julian day or a zone, carried into the next minute.
#include "optionsfixture.h"

#include "options/windows/optionsdialog.h"
#include "support/testsupport.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <array>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::options;

namespace {

QString fieldText(OptionsDialog &d, const char *name)
{
    return static_cast<QLineEdit *>(d.control(QLatin1String(name)))->text();
}

TEST(DatePicture, ShownForAFixedDateAndFillsTheFieldsFromTheDialog)
{
    test::OptionsFixture f;
    AfterApplyActions actions;
    OptionsDialog dialog(f.state, f.context, actions);
    std::vector<vur::DateRecord> given;
    bool answer = true;
    dialog.hooks.editDateTime = [&](vur::DateRecord &r) {
        given.push_back(r);
        r.Day = 3, r.Month = 2, r.Year = 2025, r.Hour = 4, r.Minute = 5, r.Second = 6.5;
        return answer;
    };
    QTimer::singleShot(0, &dialog, [&] {
        QWidget *picture = dialog.control(QStringLiteral("imgDateTime"));
        ASSERT_NE(picture, nullptr);
        QTest::mouseClick(dialog.control(QStringLiteral("optDate(0)")), Qt::LeftButton, {}, QPoint(6, 6));
        EXPECT_FALSE(picture->isVisible());
        QTest::mouseClick(dialog.control(QStringLiteral("optDate(1)")), Qt::LeftButton, {}, QPoint(6, 6));
        EXPECT_TRUE(picture->isVisible());
        QTest::mouseClick(picture, Qt::LeftButton);
        ASSERT_EQ(given.size(), 1u);
        // The fixture's fixed date: 15 January 2024, 21:00:00 UT.
        EXPECT_EQ(given[0].Day, 15);
        EXPECT_EQ(given[0].Month, 1);
        EXPECT_EQ(given[0].Year, 2024);
        EXPECT_EQ(given[0].Hour, 21);
        EXPECT_EQ(fieldText(dialog, "txtFixedDateDay"), QStringLiteral("3"));
        EXPECT_EQ(fieldText(dialog, "txtFixedDateYear"), QStringLiteral("2025"));
        EXPECT_EQ(fieldText(dialog, "txtFixedDateMinutes"), QStringLiteral("5"));
        EXPECT_EQ(fieldText(dialog, "txtFixedDateSeconds"), QStringLiteral("6")); // half to even
        // Cancelled: the fields stay.
        answer = false;
        static_cast<QLineEdit *>(dialog.control(QStringLiteral("txtFixedDateDay")))->setText(QStringLiteral("9"));
        QTest::mouseClick(picture, Qt::LeftButton);
        EXPECT_EQ(fieldText(dialog, "txtFixedDateDay"), QStringLiteral("9"));
        // A field that is not a whole number: the dialog is not opened.
        static_cast<QLineEdit *>(dialog.control(QStringLiteral("txtFixedDateSeconds")))->setText(QStringLiteral("1,5"));
        QTest::mouseClick(picture, Qt::LeftButton);
        EXPECT_EQ(given.size(), 2u);
        dialog.cancelClicked();
    });
    dialog.ShowOptionsDialog(5);
    EXPECT_TRUE(f.sink.boxes().empty());
}


// Instants just below a minute, an hour, midnight, the end of a month and the end of a year,
// as Julian days worked out apart from the program (Python's calendar), and the date tab's six
// boxes and the stored chart date they must give: the seconds whole, never 60, carried into
// the minute, the hour and the calendar.
struct CarryCase {
    const char *name, *julianDay;
    int utDay, utMonth, utYear, utHour, utMinute;                 // the instant's UT, minute
    std::array<const char *, 6> boxes;                            // day, month, year, h, min, s
    std::array<int, 6> stored;                                    // after OK, UT
};
const CarryCase kCarryCases[] = {
    {"below a minute", "2460374,94582870", 5, 3, 2024, 10, 41, {"5", "3", "2024", "10", "42", "0"}, {5, 3, 2024, 10, 42, 0}},
    {"below an hour", "2460374,95832870", 5, 3, 2024, 10, 59, {"5", "3", "2024", "11", "0", "0"}, {5, 3, 2024, 11, 0, 0}},
    {"below midnight", "2460375,49999537", 5, 3, 2024, 23, 59, {"6", "3", "2024", "0", "0", "0"}, {6, 3, 2024, 0, 0, 0}},
    {"month end", "2460370,49999537", 29, 2, 2024, 23, 59, {"1", "3", "2024", "0", "0", "0"}, {1, 3, 2024, 0, 0, 0}},
    {"year end", "2460676,49999537", 31, 12, 2024, 23, 59, {"1", "1", "2025", "0", "0", "0"}, {1, 1, 2025, 0, 0, 0}},
    {"59.4 s stays", "2460676,49999306", 31, 12, 2024, 23, 59, {"31", "12", "2024", "23", "59", "59"}, {31, 12, 2024, 23, 59, 59}},
};

const char *const kBoxes[6] = {"txtFixedDateDay",   "txtFixedDateMonth",   "txtFixedDateYear",
                               "txtFixedDateHours", "txtFixedDateMinutes", "txtFixedDateSeconds"};
const core::IntKey kStored[6] = {core::IntKey::Date_day,   core::IntKey::Date_month,   core::IntKey::Date_year,
                                 core::IntKey::Date_hours, core::IntKey::Date_minutes, core::IntKey::Date_seconds};

// The "jd" button: the Julian day typed fills the boxes with whole seconds, and OK fixes the
// chart on that instant without a message.
TEST(DateTabSeconds, AJulianDayFillsWholeSecondsCarriedAndOkStoresThem)
{
    for (const CarryCase &c : kCarryCases) {
        test::OptionsFixture f;
        // The program's own French texts, for the picture of the tab.
        f.texts = core::UiTexts::fromTsv(
            QString::fromUtf8(test::readFile(test::sourceDir() + "/resources/ui-texts.tsv")));
        AfterApplyActions actions;
        OptionsDialog dialog(f.state, f.context, actions);
        dialog.hooks.inputBox = [&c](const QString &, const QString &, const QString &) {
            return QString::fromLatin1(c.julianDay);
        };
        QTimer::singleShot(0, &dialog, [&] {
            QTest::mouseClick(dialog.control(QStringLiteral("optDate(1)")), Qt::LeftButton, {}, QPoint(6, 6));
            QTest::mouseClick(dialog.control(QStringLiteral("cmdJd")), Qt::LeftButton);
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(fieldText(dialog, kBoxes[i]), QLatin1String(c.boxes[std::size_t(i)])) << c.name << ' ' << kBoxes[i];
            dialog.grab().save(QDir::temp().filePath(QStringLiteral("qor-options-date-jd.png")));
            QTest::mouseClick(dialog.control(QStringLiteral("cmdOptionsOk")), Qt::LeftButton);
            if (dialog.isVisible())
                dialog.cancelClicked();
        });
        dialog.ShowOptionsDialog(5);
        for (const auto &b : f.sink.boxes())
            ADD_FAILURE() << c.name << ": message " << b.text.toStdString();
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(f.params.get(kStored[i]), c.stored[std::size_t(i)]) << c.name << ' ' << kBoxes[i];
    }
}

// A date fixed in UT and shown in the site's time (the boxes read in local time) with a zone
// that is not a whole number of seconds: 0.01655 h is 59.58 s, so 23:59:00 UT reads
// 23:59:59.58, which the boxes show as the next whole second with its carries.
TEST(DateTabSeconds, TheFixedDateShownInTheSiteTimeCarriesItsSeconds)
{
    for (const CarryCase &c : kCarryCases) {
        if (c.stored[5] != 0)
            continue; // the rows that carry: a zone of 59.58 s lifts each to its next minute
        test::OptionsFixture f;
        f.params.set(core::IntKey::Date_PC_time, 0);
        f.params.set(core::IntKey::Date_input_loc, 1);
        f.site.TimeZone = 0.01655;
        const int fixed[6] = {c.utDay, c.utMonth, c.utYear, c.utHour, c.utMinute, 0};
        for (int i = 0; i < 6; ++i)
            f.params.set(kStored[i], std::int16_t(fixed[i]));
        AfterApplyActions actions;
        OptionsDialog dialog(f.state, f.context, actions);
        QTimer::singleShot(0, &dialog, [&] {
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(fieldText(dialog, kBoxes[i]), QLatin1String(c.boxes[std::size_t(i)])) << c.name << ' ' << kBoxes[i];
            dialog.cancelClicked();
        });
        dialog.ShowOptionsDialog(5);
    }
}

} // namespace
