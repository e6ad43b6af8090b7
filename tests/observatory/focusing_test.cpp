// Focusing and sky calibration: the exposure and magnitude of a filter, the meridian test, the
// star view, the instrument checks in their order, and the frames against the observatory
// simulator, with the "FS" return question asked after its wait on the console's clock.
#include "observatory/console/focusing.h"

#include "consolefixture.h"

#include <cmath>

using namespace qor;
using namespace qor::observatory;
using qor::test::ScriptedAsker;
using core::IntKey;
using core::SngKey;

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

} // namespace

TEST(Focusing, ExposureAndMagnitudeOfAFilter)
{
    const QString exp = QStringLiteral("3,3,3,2,5,5,5,2"), mag = QStringLiteral("7,5,5,8,4,4,4,8");
    struct Row {
        int filter;
        double seconds, magnitude;
    } rows[] = {{0, 1, 4.5}, {1, 1, 3.5}, {3, 0.5, 5}, {4, 2, 3}, {7, 0.5, 5}};
    for (const Row &r : rows) {
        EXPECT_DOUBLE_EQ(FocusExposureSeconds(exp, r.filter), r.seconds) << r.filter;
        EXPECT_DOUBLE_EQ(FocusMagnitude(mag, r.filter), r.magnitude) << r.filter;
    }
    // Every index of the exposure list, and a bad or missing item taking the default's.
    const double all[8] = {0.1, 0.2, 0.5, 1, 1.5, 2, 3, 5};
    for (int i = 0; i < 8; ++i)
        EXPECT_DOUBLE_EQ(FocusExposureSeconds(QString::number(i), 0), all[i]);
    EXPECT_DOUBLE_EQ(FocusExposureSeconds(QStringLiteral("9,x"), 0), 1);
    EXPECT_DOUBLE_EQ(FocusExposureSeconds(QStringLiteral("0"), 4), 2);
    EXPECT_DOUBLE_EQ(FocusMagnitude(QStringLiteral("16,0"), 0), 9);
    EXPECT_DOUBLE_EQ(FocusMagnitude(QStringLiteral("16,0"), 1), 1);
}

TEST(Focusing, MeridianTestAndStarView)
{
    struct Row {
        double a1, a2, d;
        bool across;
    } rows[] = {
        {179, 181, 2, true},  {181, 179, 2, true},  {170, 175, 5, false}, {190, 200, 10, false},
        {359, 1, 2, true},    {1, 359, 2, true},    {10, 20, 10, false},  {350, 340, 10, false},
    };
    for (const Row &r : rows)
        EXPECT_EQ(AcrossMeridian(r.a1 * kDeg, r.a2 * kDeg, r.d * kDeg), r.across) << r.a1 << " " << r.a2;

    // 5° away: 4 d; 35° away: 4 d = 140° > 120°, so 3 d = 105°; 50°: 2.1 d; 70°: on the star.
    struct View {
        double d, width, field;
        bool onStar;
    } views[] = {{5, 0, 20, false}, {35, 0, 105, false}, {50, 0, 105, false}, {70, 0, 120, true}, {5, 60, 60, false}};
    for (const View &v : views) {
        const FocusView f = FocusStarView(1.0, 0.2, 2.0, 0.3, v.d * kDeg, v.width * kDeg);
        EXPECT_NEAR(f.field / kDeg, v.field, 1e-6) << v.d;
        EXPECT_EQ(f.centredOnStar, v.onStar) << v.d;
        EXPECT_DOUBLE_EQ(f.ra, v.onStar ? 2.0 : 1.0);
    }
}

// The checks in their order, on a console whose lamps are set by hand (no controller).
TEST(Focusing, ChecksInOrder)
{
    core::ParamStore params;
    core::UiTexts texts;
    test::RecordingConsoleView view;
    ScriptedAsker asker;
    ControllerLink link(params, texts, view);
    ConsoleController console(link, params, texts, asker);
    FocusCommands focus(console, texts, asker);
    int searches = 0;
    focus.search = [&](double, double, double, double, int, double, double &, double &, std::int32_t &) {
        ++searches;
        return 1;
    };
    auto &lamps = link.state().lamps;
    auto ready = [&] {
        lamps.fill(LampGrey);
        lamps[18] = lamps[29] = lamps[31] = lamps[32] = lamps[33] = LampGreen;
        lamps[30] = LampDarkGreen;
        lamps[37] = lamps[38] = LampDarkGreen;
        link.state().mountRa = 1.0;
        link.state().mountDec = 0.3;
    };
    struct Row {
        const char *what;
        std::function<void()> change;
        int button;
        bool shift;
        int message;      // the refusal, 0 for none
        int firstQuestion; // the first question asked, 0 for none
    } rows[] = {
        {"calibration running", [&] { lamps[37] = LampDarkRed; lamps[18] = LampRed; }, 1, false, 8158, 0},
        {"focuser off", [&] { lamps[18] = LampRed; lamps[33] = LampGrey; }, 0, false, 8161, 0},
        {"camera off", [&] { lamps[33] = LampDarkGreen; }, 2, false, 8138, 0},
        // Shift + Focus offers the initialisation before the mount checks (focuser unavailable:
        // nothing asked, nothing refused).
        {"shift with the mount parked", [&] { lamps[30] = LampGreen; }, 0, true, 0, 0},
        {"mount off", [&] { lamps[29] = LampGrey; }, 0, false, 8139, 0},
        {"parked", [&] { lamps[30] = LampGreen; }, 1, false, 8140, 0},
        {"not tracking", [&] { lamps[31] = LampDarkGreen; }, 2, false, 8141, 0},
        {"cap closed, Focus", [&] { lamps[32] = LampDarkGreen; }, 0, false, 0, 8156},
        {"cap closed, AF", [&] { lamps[32] = LampDarkGreen; }, 1, false, 0, 8156},
        {"cap closed, FS: no cap question", [&] { lamps[32] = LampDarkGreen; }, 2, false, 8196, 0},
        {"no position", [&] { link.state().mountRa = -1000; link.state().mountDec = -1000; }, 1, false, 8195, 0},
        {"dec alone unknown", [&] { link.state().mountDec = -1000; }, 1, false, 8195, 0},
        {"no star", [] {}, 1, false, 8196, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        ready();
        r.change();
        asker.messages.clear();
        asker.questions.clear();
        focus.performFocus(r.button, r.shift, 0, 0);
        EXPECT_EQ(asker.messages, r.message ? QStringList{texts.text(r.message)} : QStringList());
        if (r.firstQuestion) {
            ASSERT_FALSE(asker.questions.isEmpty());
            EXPECT_EQ(asker.questions.first(), texts.text(8160) + u'|' + texts.text(r.firstQuestion));
        } else {
            EXPECT_TRUE(asker.questions.isEmpty()) << asker.questions.join('\n').toStdString();
        }
    }
    // A failing search shows the library's text with the error icon.
    ready();
    asker.messages.clear();
    focus.search = [](double, double, double, double, int, double, double &, double &, std::int32_t &e) {
        e = 6143;
        return -1;
    };
    focus.performFocus(1, false, 0, 0);
    EXPECT_EQ(asker.messages, QStringList{texts.text(6143) + QStringLiteral(" [E]")});

    // Sky calibration while focusing: 8162 only; then the instrument checks and the cap question.
    ready();
    lamps[38] = LampDarkRed;
    lamps[33] = LampGrey;
    asker.messages.clear();
    focus.skyCalibration();
    EXPECT_EQ(asker.messages, QStringList{texts.text(8162)});
    ready();
    lamps[32] = LampDarkGreen;
    asker.messages.clear();
    asker.questions.clear();
    focus.skyCalibration();
    EXPECT_EQ(asker.questions, QStringList{texts.text(8155) + u'|' + texts.text(8156)});
    EXPECT_TRUE(asker.messages.isEmpty());
}

namespace {

class Focus : public test::ConsoleFixture {
public:
    void ready()
    {
        start();
        for (const char *c : {"state 1 power_robofocus_state=1", "state 3 camera_state=1/0/0/0/2/1/1/-20/-19.5/0/50/x/x/0",
                              "state 3 cap_state=1", "state 3 focuser_state=0", "state 3 skycalibr_state=0"})
            sim->command(QString::fromLatin1(c));
        ASSERT_TRUE(waitFor([&] {
            const auto &l = link->state().lamps;
            return l[18] == LampGreen && l[33] == LampGreen && l[32] == LampGreen && l[37] == LampDarkGreen
                   && l[38] == LampDarkGreen && l[30] == LampDarkGreen && l[31] == LampGreen && link->state().mountRa > -1000;
        })) << view.lines.join('\n').toStdString();
        focus = std::make_unique<FocusCommands>(*console, texts, asker);
        (void)received();
    }
    std::unique_ptr<FocusCommands> focus;
};

} // namespace

TEST_F(Focus, FocusHereAndInitialisationFrames)
{
    ready();
    int selected = -1;
    focus->selectExposureFilter = [&](int f) { selected = f; };
    // Red filter (index 0) with the default settings: 1 s.
    asker.answers = {Answer::Yes};
    focus->performFocus(0, false, 0, 2);
    EXPECT_EQ(expectFrames({"x"}), QStringList{QStringLiteral("3tarv_cmd_camera_focus;0;1;60;300;$")});
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(params.get(IntKey::Tarv_comp_temp_focus), 2);
    EXPECT_EQ(asker.questions, QStringList{texts.text(8160) + u'|' + texts.text(8159)});
    // The exposure buttons and the jog pad go off until the next status.
    EXPECT_FALSE(link->state().isEnabled(QStringLiteral("cmdJog(0)")));

    // Filter 4 (2 s) refused at the question: nothing sent, but the filter is stored.
    asker.answers = {Answer::No};
    focus->performFocus(0, false, 4, 0);
    settle();
    EXPECT_TRUE(received().isEmpty());
    EXPECT_EQ(params.get(IntKey::Tarv_filter_index), 4);

    // Shift + Focus with the mount parked: the initialisation with a and b.
    sim->command(QStringLiteral("mount park=1"));
    ASSERT_TRUE(waitFor([&] { return link->state().lamps[30] == LampGreen; }));
    params.set(SngKey::Tarv_focus_init_a, 1.5f);
    params.set(SngKey::Tarv_focus_init_b, -0.25f);
    asker.questions.clear();
    asker.answers = {Answer::Yes};
    focus->performFocus(0, true, 0, 0);
    EXPECT_EQ(expectFrames({"x"}), QStringList{QStringLiteral("3tarv_cmd_focuser_init_temp;1.5;-0.25;$")});
    EXPECT_EQ(asker.questions, QStringList{texts.text(8160) + u'|' + texts.text(8687)});
}

TEST_F(Focus, AutofocusOnTheChosenStarWithTheMeridianQuestion)
{
    ready();
    double lo = 0, hi = 0, radius = 0;
    focus->search = [&](double, double, double l, double h, int, double r, double &ra, double &dec, std::int32_t &) {
        lo = l, hi = h, radius = r;
        ra = 6.0 * 15 * kDeg;    // 6 h
        dec = -5.125 * kDeg;
        return 0;
    };
    // Mount at azimuth 179°, star at 181°: the question is asked; No ends without a frame.
    focus->chart.j2000ToChartDate = [](double ra, double dec) { return std::pair<double, double>(ra, dec); };
    focus->chart.horizontalOfDate = [&](double ra, double) {
        return std::pair<double, double>((std::fabs(ra - 90 * kDeg) < 1e-9 ? 181 : 179) * kDeg, 0.5);
    };
    asker.answers = {Answer::No};
    focus->performFocus(1, false, 0, 0);
    EXPECT_DOUBLE_EQ(lo, 4.25);
    EXPECT_DOUBLE_EQ(hi, 4.75);
    EXPECT_NEAR(radius, 10 * kDeg, 1e-12);
    EXPECT_EQ(asker.questions, QStringList{texts.text(8160) + u'|' + texts.text(8210)});
    settle();
    EXPECT_TRUE(received().isEmpty());

    // 170° and 175°: no meridian question; Yes to the focus question sends the star's place.
    focus->chart.horizontalOfDate = [&](double ra, double) {
        return std::pair<double, double>((std::fabs(ra - 90 * kDeg) < 1e-9 ? 175 : 170) * kDeg, 0.5);
    };
    asker.questions.clear();
    asker.answers = {Answer::Yes};
    focus->performFocus(1, false, 0, 0);
    EXPECT_EQ(asker.questions, QStringList{texts.text(8160) + u'|' + texts.text(8197)});
    EXPECT_EQ(expectFrames({"x"}),
              QStringList{QStringLiteral("3tarv_cmd_camera_autofocus;0;1;6.0000000;-5.1250000;60;300;$")});
}

TEST_F(Focus, FindStarShowsItThenAsksToReturnAfterItsWait)
{
    ready();
    focus->search = [&](double, double, double, double, int, double, double &ra, double &dec, std::int32_t &) {
        ra = link->state().mountRa;
        dec = link->state().mountDec + 35 * kDeg;
        return 0;
    };
    int mapField = 1;
    QStringList calls;
    ConsoleChartHooks &c = focus->chart;
    c.mainWindowVisible = [] { return true; };
    c.raiseMainWindow = [&] { calls << QStringLiteral("raise"); };
    c.mapField = [&] { return mapField; };
    c.setMapField = [&](int v) { mapField = v, calls << QStringLiteral("field %1").arg(v); };
    c.resetViewHistory = [&] { calls << QStringLiteral("history"); };
    c.updateToolBarToggles = [&] { calls << QStringLiteral("toggles"); };
    c.setHorizonViewDirection = [&](int d) { calls << QStringLiteral("direction %1").arg(d); };
    c.fieldSize = [] { return std::pair<double, double>(20 * kDeg, 15 * kDeg); };
    c.setView = [&](double, double, double w, double h) {
        calls << QStringLiteral("view %1 %2").arg(qRound(w / kDeg)).arg(qRound(h / kDeg));
    };
    c.ensureVisible = [&](double, double, int marker) { calls << QStringLiteral("show %1").arg(marker); };
    asker.answers = {Answer::Yes};
    focus->performFocus(2, false, 0, 0);
    // A star 35° away: the field is 3 d = 105°.
    EXPECT_EQ(calls, (QStringList{"raise", "history", "field 0", "toggles", "direction 4", "view 105 105", "show 3"}));
    // The return question comes after the wait, while events go on.
    EXPECT_TRUE(focus->waiting());
    EXPECT_TRUE(asker.questions.isEmpty());
    calls.clear();
    ASSERT_TRUE(waitFor([&] { return !focus->waiting(); }, 20000));
    EXPECT_EQ(asker.questions, QStringList{texts.text(8160) + u'|' + texts.text(8209)});
    EXPECT_EQ(calls, (QStringList{"field 1", "toggles", "direction -1", "view 20 15"}));
    EXPECT_TRUE(received().isEmpty()); // "FS" only shows the star
}

TEST_F(Focus, SkyCalibrationFrame)
{
    ready();
    asker.answers = {Answer::Yes};
    focus->skyCalibration();
    EXPECT_EQ(asker.questions, QStringList{texts.text(8155) + u'|' + texts.text(8154)});
    EXPECT_EQ(expectFrames({"x"}), QStringList{QStringLiteral("3tarv_cmd_mount_sky_calibrate;1;30;3;$")});
}
