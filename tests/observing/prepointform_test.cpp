// The pre-pointing dialog: its checks in order, what OK stores (UT or local time, "-0",
// incomplete coordinates), the refill on activation, and the window driven with Qt events.
#include "core/messages.h"
#include "core/uitexts.h"
#include "observing/prepointform.h"
#include "observing/windows/prepointdialog.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace qor::observing;
using qor::core::IntKey;

namespace {

PrepointForm complete()
{
    PrepointForm f;
    f.day = "15", f.month = "1", f.year = "2024", f.hour = "22", f.minute = "00", f.second = "00";
    f.raH = "00", f.raM = "42", f.raS = "44", f.deD = "41", f.deM = "16", f.deS = "09";
    f.durationH = "1", f.durationM = "0";
    return f;
}

} // namespace

TEST(PrepointForm, ChecksInOrder)
{
    struct Row {
        const char *name;
        QString PrepointForm::*field;
        const char *text;
        int message;
    } rows[] = {
        {"day text", &PrepointForm::day, "x", 6492},
        {"day 0", &PrepointForm::day, "0", 6493},
        {"month 13", &PrepointForm::month, "13", 6495},
        {"year out of theory", &PrepointForm::year, "2300", 6497},
        {"year beyond 16 bits", &PrepointForm::year, "99999999", 6497},
        {"hour 24", &PrepointForm::hour, "24", 6467},
        {"minute text", &PrepointForm::minute, "1.5", 6468},
        {"second 60", &PrepointForm::second, "60", 6471},
        {"ra hours 24", &PrepointForm::raH, "24", 6473},
        {"ra minutes -1", &PrepointForm::raM, "-1", 6475},
        {"ra seconds text", &PrepointForm::raS, "a", 6476},
        {"dec 90", &PrepointForm::deD, "90", 6479},
        {"dec plus five", &PrepointForm::deD, "+5", 0},
        {"dec minutes 60", &PrepointForm::deM, "60", 6481},
        {"dec seconds 60", &PrepointForm::deS, "60", 6483},
        {"duration hours 24", &PrepointForm::durationH, "24", 6485},
        {"duration minutes text", &PrepointForm::durationM, "", 6486},
        {"empty ra box allowed", &PrepointForm::raH, "", 0},
    };
    for (const Row &r : rows) {
        PrepointForm f = complete();
        f.*(r.field) = QString::fromLatin1(r.text);
        EXPECT_EQ(ValidatePrepointForm(f, 1800, 2200), r.message) << r.name;
    }
    PrepointForm april = complete();
    april.day = "31", april.month = "4";
    EXPECT_EQ(ValidatePrepointForm(april, 1800, 2200), 6498);
    PrepointForm skipped = complete();
    skipped.day = "10", skipped.month = "10", skipped.year = "1582"; // a day the reform skipped
    EXPECT_EQ(ValidatePrepointForm(skipped, 1500, 2200), 6498);
    skipped.day = "15";
    EXPECT_EQ(ValidatePrepointForm(skipped, 1500, 2200), 0);
    PrepointForm both = complete();
    both.day = "0", both.hour = "25"; // the first failing check wins
    EXPECT_EQ(ValidatePrepointForm(both, 1800, 2200), 6493);
}

TEST(PrepointForm, StoresMinusZeroLocalTimeAndIncompleteTracks)
{
    qor::core::ParamStore p;
    PrepointForm f = complete();
    f.deD = "-0", f.deM = "30";
    StorePrepointForm(f, p, 1.0);
    EXPECT_EQ(p.get(IntKey::Prepoint_target_de_d), 0);
    EXPECT_EQ(p.get(IntKey::Prepoint_target_de_neg_zero), 1);
    EXPECT_EQ(p.get(IntKey::Prepoint_set), 1);
    EXPECT_EQ(FillPrepointForm(p, 1.0, 1800, 2200).deD, "-0");

    // Local 00:30 on the 16th at UTC+1 is 23:30 UT on the 15th; reopening shows local again.
    f = complete();
    f.day = "16", f.hour = "00", f.minute = "30", f.localTime = true;
    StorePrepointForm(f, p, 1.0);
    EXPECT_EQ(p.get(IntKey::Prepoint_target_date_day), 15);
    EXPECT_EQ(p.get(IntKey::Prepoint_target_time_h), 23);
    EXPECT_EQ(p.get(IntKey::Prepoint_use_local_time), 1);
    const PrepointForm back = FillPrepointForm(p, 1.0, 1800, 2200);
    EXPECT_EQ(back.day, "16");
    EXPECT_EQ(back.hour, "00");
    EXPECT_EQ(back.minute, "30");
    EXPECT_TRUE(back.localTime);

    f = complete();
    f.raH.clear();
    StorePrepointForm(f, p, 1.0);
    EXPECT_EQ(p.get(IntKey::Prepoint_set), 0);
    EXPECT_EQ(p.get(IntKey::Prepoint_target_ra_h), -1000);
    f = complete();
    f.durationH = "0", f.durationM = "0";
    StorePrepointForm(f, p, 1.0);
    EXPECT_EQ(p.get(IntKey::Prepoint_set), 0);
    f = complete();
    f.deD = "+5";
    StorePrepointForm(f, p, 1.0);
    EXPECT_EQ(p.get(IntKey::Prepoint_target_de_d), 5);
    EXPECT_EQ(p.get(IntKey::Prepoint_target_de_neg_zero), 0);
}

TEST(PrepointForm, FillFallsBackOnInvalidStoredValues)
{
    qor::core::ParamStore p;
    p.set(IntKey::Prepoint_target_date_year, 1500);
    p.set(IntKey::Prepoint_target_de_d, 90);
    p.set(IntKey::Prepoint_duration_h, 30);
    const PrepointForm f = FillPrepointForm(p, 0, 1800, 2200);
    EXPECT_EQ(f.day, "1");
    EXPECT_EQ(f.year, "2009");
    EXPECT_EQ(f.hour, "0");
    EXPECT_EQ(f.raH, ""); // -1000: not given
    EXPECT_EQ(f.deD, "");
    EXPECT_EQ(f.durationH, "0");
}

TEST(PrepointForm, ObjectAndInstantButtons)
{
    PrepointForm f;
    SetPrepointFormObject(f, (5 + 35.0 / 60 + 17.3 / 3600) * M_PI / 12, -(0 + 30.0 / 60) * M_PI / 180);
    EXPECT_EQ(f.raH, "05");
    EXPECT_EQ(f.raM, "35");
    EXPECT_EQ(f.raS, "17");
    EXPECT_EQ(f.deD, "-00");
    EXPECT_EQ(f.deM, "30");
    SetPrepointFormObject(f, 1.0, -5.5 * M_PI / 180);
    EXPECT_EQ(f.deD, "-05");
    vur::DateRecord d;
    d.Day = 31, d.Month = 12, d.Year = 2024, d.Hour = 23, d.Minute = 59, d.Second = 59.6;
    SetPrepointFormInstant(f, d, 0, false);
    EXPECT_EQ(f.year, "2025"); // 59.6 s rounds into the next minute, day and year
    EXPECT_EQ(f.hour, "00");
    EXPECT_EQ(f.second, "00");
    d.Second = 10;
    SetPrepointFormInstant(f, d, 5.5, true);
    EXPECT_EQ(f.day, "1");
    EXPECT_EQ(f.hour, "05");
    EXPECT_EQ(f.minute, "29");
}

namespace {

struct DialogFixture {
    qor::core::ParamStore params;
    qor::core::UiTexts texts = qor::core::UiTexts::fromTsv(
        QString::fromUtf8(qor::test::readFile(qor::test::sourceDir() + QStringLiteral("/resources/ui-texts.tsv"))));
    qor::core::RecordingMessageSink sink;
    qor::core::Messages messages{texts, sink};
    int recomputed = 0;
    std::optional<std::pair<double, double>> object;
    std::unique_ptr<PrepointDialog> dialog;
    DialogFixture()
    {
        PrepointDialogContext ctx{params, messages, texts, {}, {}, {}, {}, {}};
        ctx.zoneHours = [] { return 1.0; };
        ctx.theoryYears = [] { return std::pair<std::int16_t, std::int16_t>{1800, 2200}; };
        ctx.chartInstant = [] {
            vur::DateRecord d;
            d.Day = 15, d.Month = 1, d.Year = 2024, d.Hour = 21, d.Minute = 0, d.Second = 0;
            return d;
        };
        ctx.currentObject = [this] { return object; };
        ctx.recomputeChart = [this] { ++recomputed; };
        dialog = std::make_unique<PrepointDialog>(std::move(ctx));
    }
    void type(const char *box, const QString &text)
    {
        QLineEdit *e = dialog->box(box);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    }
    QPushButton *button(const char *name) { return dialog->findChild<QPushButton *>(QLatin1String(name)); }
};

} // namespace

TEST(PrepointDialogWindow, TypedTrackIsStoredAndAFailedCheckKeepsTheBoxes)
{
    DialogFixture f;
    f.dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.dialog.get()));
    EXPECT_FALSE(f.button("cmdCurrentObject")->isEnabled()); // no object ever selected
    EXPECT_EQ(f.dialog->windowTitle(), QStringLiteral("Pré-pointage télescope"));
    QTest::mouseClick(f.button("cmdMapDateTime"), Qt::LeftButton);
    EXPECT_EQ(f.dialog->box("txtTargetTimeH")->text(), "21");
    f.type("txtTargetRaH", "0");
    f.type("txtTargetRaM", "42");
    f.type("txtTargetRaS", "44");
    f.type("txtTargetDeD", "-0");
    f.type("txtTargetDeM", "30");
    f.type("txtTargetDeS", "61");
    QTest::mouseClick(f.button("cmdOK"), Qt::LeftButton);
    ASSERT_EQ(f.sink.boxes().size(), 1u);
    EXPECT_EQ(f.sink.boxes()[0].text, f.texts.text(6483));
    EXPECT_TRUE(f.dialog->isVisible());
    EXPECT_EQ(f.dialog->box("txtTargetDeS")->text(), "61");
    EXPECT_EQ(f.params.get(IntKey::Prepoint_set), 0);
    f.type("txtTargetDeS", "0");
    QTest::mouseClick(f.button("cmdOK"), Qt::LeftButton);
    EXPECT_FALSE(f.dialog->isVisible());
    EXPECT_EQ(f.recomputed, 1);
    EXPECT_EQ(f.params.get(IntKey::Prepoint_set), 1);
    EXPECT_EQ(f.params.get(IntKey::Prepoint_target_de_neg_zero), 1);
    EXPECT_EQ(f.params.get(IntKey::Prepoint_target_time_h), 21);

    // Reopened: the boxes come from the settings again; Clear, then Escape stores nothing.
    f.object = std::pair<double, double>{1.0, 0.5};
    f.dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.dialog.get()));
    EXPECT_TRUE(f.button("cmdCurrentObject")->isEnabled());
    EXPECT_EQ(f.dialog->box("txtTargetDeD")->text(), "-0");
    QTest::mouseClick(f.button("cmdClear"), Qt::LeftButton);
    EXPECT_TRUE(f.dialog->box("txtTargetRaH")->text().isEmpty());
    QTest::keyClick(f.dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(f.dialog->isVisible());
    EXPECT_EQ(f.params.get(IntKey::Prepoint_target_ra_m), 42);
    f.dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.dialog.get()));
    f.dialog->grab().save(QStringLiteral("/tmp/h45-prepoint.png"));
}
