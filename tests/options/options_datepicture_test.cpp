// The date tab's calendar picture: shown only for a fixed date, it hands the six fields to the
// date and time dialog and takes its answer back (seconds rounded), or nothing on Cancel.
#include "optionsfixture.h"

#include "options/windows/optionsdialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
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

} // namespace
