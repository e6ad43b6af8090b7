// The all-sky camera window with real clicks and keys against the simulator's service
// platform: settings in and out, the input checks, the command texts, the status table, and
// the acquisition and sky-analysis commands reported once their text is sent (the platform
// answers them nothing, and its all-sky status does not speak of them).
#include "allskytestsupport.h"

#include "observatory/windows/allskywindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using namespace qor;
using namespace qor::observatory;
using core::IntKey;
using core::LngKey;
using core::SngKey;
using core::StrKey;
using test::AllSkyConsole;

namespace {

constexpr int kWait = 30000;

class AllSkyWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        c = std::make_unique<AllSkyConsole>();
        ASSERT_TRUE(c->started());
    }
    void TearDown() override
    {
        window.reset();
        QLocale::setDefault(QLocale::c());
    }
    AllSkyWindow &open()
    {
        window = std::make_unique<AllSkyWindow>(*c->console, *c->platform, c->texts, c->asker);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        idle();
        return *window;
    }
    void idle() { EXPECT_TRUE(QTest::qWaitFor([&] { return !window->working(); }, kWait)); }
    template <typename T = QWidget>
    T *w(const char *name) { return qobject_cast<T *>(window->control(QString::fromLatin1(name))); }
    void type(const char *box, const QString &text)
    {
        QLineEdit *e = w<QLineEdit>(box);
        if (!e->isEnabled()) {
            // A box the mode disables keeps what the settings gave it; the user cannot type.
            e->setText(text);
            return;
        }
        e->setFocus();
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    }
    void click(const char *name)
    {
        QTest::mouseClick(w(name), Qt::LeftButton);
        idle();
    }
    QString status() { return window->statusLabel()->text(); }
    bool enabled(const char *name) { return w(name)->isEnabled(); }
    QStringList commands()
    {
        QStringList out;
        for (const QString &f : c->platformRequests())
            if (f != u"tarv_cmd_allsky_status;$")
                out << f;
        return out;
    }

    std::unique_ptr<AllSkyConsole> c;
    std::unique_ptr<AllSkyWindow> window;
};

} // namespace

TEST_F(AllSkyWindowTest, LoadsItsSettingsAndAsksTheStatus)
{
    c->params.set(IntKey::Tarv_skyanalysis_mode, 3);
    c->params.set(SngKey::Tarv_allsky_exposure, 0.5f);
    c->params.set(StrKey::Tarv_skyanalysis_list, QStringLiteral("a.fits,b.fits"));
    open();
    EXPECT_EQ(window->windowTitle(), c->texts.text(8638));
    EXPECT_TRUE(w<QRadioButton>("optSkyAnalysisMode(3)")->isChecked());
    EXPECT_TRUE(enabled("txtSkyAnalysisNumber"));
    EXPECT_TRUE(enabled("txtSkyAnalysisDelay"));
    EXPECT_FALSE(enabled("txtSkyAnalysisRoot"));
    EXPECT_EQ(w<QLineEdit>("txtAllskyExposure")->text(), QStringLiteral("0,5"));
    EXPECT_EQ(w<QLineEdit>("txtSkyAnalysisList")->text(), QStringLiteral("a.fits,b.fits"));
    EXPECT_EQ(status(), QStringLiteral("Idle"));
    EXPECT_TRUE(enabled("cmdAllSkyLaunchTimeLapse"));
    EXPECT_FALSE(enabled("cmdAllSkyStopTimeLapse"));
    EXPECT_TRUE(enabled("cmdAllSkyClearCache"));

    // A stored mode outside 0..3 gives "Take Picture"; the option clicks set the field states.
    window.reset();
    c->params.set(IntKey::Tarv_skyanalysis_mode, 7);
    open();
    EXPECT_TRUE(w<QRadioButton>("optSkyAnalysisMode(0)")->isChecked());
    const struct {
        const char *option;
        bool root, exposure, list, combine, cached, summary, number;
    } modes[] = {
        {"optSkyAnalysisMode(1)", true, false, false, false, true, false, false},
        {"optSkyAnalysisMode(2)", false, false, true, true, true, true, false},
        {"optSkyAnalysisMode(3)", false, true, false, false, false, true, true},
        {"optSkyAnalysisMode(0)", false, true, false, false, false, false, false},
    };
    for (const auto &m : modes) {
        QTest::mouseClick(w(m.option), Qt::LeftButton, {}, QPoint(6, w(m.option)->height() / 2));
        EXPECT_EQ(enabled("txtSkyAnalysisRoot"), m.root) << m.option;
        EXPECT_EQ(enabled("txtSkyAnalysisExposure"), m.exposure) << m.option;
        EXPECT_EQ(enabled("txtSkyAnalysisGain"), m.exposure) << m.option;
        EXPECT_EQ(enabled("txtSkyAnalysisList"), m.list) << m.option;
        EXPECT_EQ(enabled("chkSkyAnalysisCombineResults"), m.combine) << m.option;
        EXPECT_EQ(enabled("chkSkyAnalysisCachedSolve"), m.cached) << m.option;
        EXPECT_EQ(enabled("chkSkyAnalysisSendSummaryEmail"), m.summary) << m.option;
        EXPECT_EQ(enabled("txtSkyAnalysisNumber"), m.number) << m.option;
        EXPECT_EQ(enabled("txtSkyAnalysisDelay"), m.number) << m.option;
        EXPECT_TRUE(enabled("chkSkyAnalysisSendUnitEmail")) << m.option;
        EXPECT_TRUE(enabled("chkSkyAnalysisAddFitsToEmail")) << m.option;
    }
}

TEST_F(AllSkyWindowTest, TimeLapseWithADecimalCommaThenItsStop)
{
    open();
    type("txtAllskyExposure", QStringLiteral("0,5"));
    type("txtAllskyGain", QStringLiteral("15"));
    type("txtAllskyNbExposures", QStringLiteral("100"));
    click("cmdAllSkyLaunchTimeLapse");
    EXPECT_EQ(commands(), QStringList{QStringLiteral("tarv_cmd_allsky_loop;0.5;15;0;tarv_as;100;0;jpg;$")});
    EXPECT_FLOAT_EQ(c->params.get(SngKey::Tarv_allsky_exposure), 0.5f);
    EXPECT_EQ(c->params.get(LngKey::Tarv_allsky_nbexposures), 100);
    EXPECT_EQ(status(), QStringLiteral("Ready   file=tarv_as.jpg   ID=1   msg=loop   single=0   loop=1"));
    // A loop runs: only its stop is offered.
    EXPECT_FALSE(enabled("cmdAllSkyLaunchTimeLapse"));
    EXPECT_TRUE(enabled("cmdAllSkyStopTimeLapse"));
    EXPECT_FALSE(enabled("cmdAllSkyClearCache"));
    click("cmdAllSkyStopTimeLapse");
    EXPECT_EQ(status(), QStringLiteral("Acquisition loop has been stopped"));
    EXPECT_EQ(commands(), QStringList{QStringLiteral("tarv_cmd_allsky_stop;$")});
    // A second stop: no loop runs.
    click("cmdAllSkyStopTimeLapse");
    EXPECT_EQ(status(), QStringLiteral("Acquisition loop stop has failed"));
    EXPECT_EQ(c->asker.messages, QStringList{c->texts.text(8643)});
}

TEST_F(AllSkyWindowTest, InputChecksStopTheCommandWithTheirMessage)
{
    open();
    struct Row {
        const char *box, *text, *button;
        int message; // 0: accepted
    } rows[] = {
        {"txtAllskyExposure", "31", "cmdAllSkyLaunchTimeLapse", 8639},
        {"txtAllskyExposure", "0", "cmdAllSkyLaunchTimeLapse", 8639},
        {"txtAllskyExposure", "abc", "cmdAllSkyLaunchTimeLapse", 8128},
        {"txtAllskyExposure", "", "cmdAllSkyLaunchTimeLapse", 8128},
        {"txtAllskyExposure", "0.5", "cmdAllSkyLaunchTimeLapse", 8128}, // a point is not the French separator
        {"txtAllskyNbExposures", "100000", "cmdAllSkyLaunchTimeLapse", 8640},
        {"txtAllskyNbExposures", "-1", "cmdAllSkyLaunchTimeLapse", 8640},
        {"txtAllskyNbExposures", "1,5", "cmdAllSkyLaunchTimeLapse", 8077},
        {"txtAllskyGain", "0", "cmdAllSkyLaunchTimeLapse", 8641},
        {"txtAllskyGain", "99999999999999999999", "cmdAllSkyLaunchTimeLapse", 8641},
        {"txtAllskyGain", "x", "cmdAllSkyLaunchTimeLapse", 8642},
        {"txtAcquisitionExposure", "30,5", "cmdAcqusition", 8639},
        {"txtAcquisitionGain", "31", "cmdAcqusition", 8641},
        // "Take Picture" does not use the delay, yet it is checked.
        {"txtSkyAnalysisDelay", "5", "cmdSkyAnalysisStart", 8682},
        {"txtSkyAnalysisDelay", "a", "cmdSkyAnalysisStart", 8681},
        {"txtSkyAnalysisNumber", "201", "cmdSkyAnalysisStart", 8680},
        {"txtSkyAnalysisNumber", "", "cmdSkyAnalysisStart", 8679},
    };
    for (const Row &r : rows) {
        window.reset();
        c->asker.messages.clear();
        open();
        (void)commands();
        type(r.box, QString::fromUtf8(r.text));
        click(r.button);
        EXPECT_EQ(c->asker.messages, QStringList{c->texts.text(r.message)}) << r.box << " " << r.text;
        EXPECT_TRUE(commands().isEmpty()) << r.box << " " << r.text;
    }
    EXPECT_FLOAT_EQ(c->params.get(SngKey::Tarv_allsky_exposure), 30.0f) << "nothing saved";
}

TEST_F(AllSkyWindowTest, AcquisitionAndSkyAnalysisTextsReportedOnceSent)
{
    open();
    // Whatever the all-sky status reads (a loop just stopped here), the commands are reported by
    // their own texts, and no status request follows them.
    c->sim->command(QStringLiteral("ser status stopped"));
    (void)c->platformRequests();
    type("txtAcquisitionExposure", QStringLiteral("0,00001"));
    type("txtAcquisitionGain", QStringLiteral("30"));
    type("txtAcquisitionFileRoot", QStringLiteral("m42"));
    click("cmdAcqusition");
    EXPECT_EQ(c->platformRequests(), QStringList{QStringLiteral("tarv_cmd_sky_analysis_start;6;0;m42;0;0;0;1;0;1E-05;30;$")});
    EXPECT_EQ(status(), QStringLiteral("FITS exposure launched"));
    EXPECT_EQ(c->params.get(StrKey::Tarv_acquisition_file_root), QStringLiteral("m42"));
    EXPECT_FALSE(c->platform->connected()) << "the link is closed after the command";

    // A series of pictures: code 5, solve again, no text.
    QTest::mouseClick(w("optSkyAnalysisMode(3)"), Qt::LeftButton, {}, QPoint(6, 8));
    type("txtSkyAnalysisNumber", QStringLiteral("12"));
    type("txtSkyAnalysisDelay", QStringLiteral("20"));
    type("txtSkyAnalysisExposure", QStringLiteral("2,5"));
    type("txtSkyAnalysisGain", QStringLiteral("7"));
    click("cmdSkyAnalysisStart");
    EXPECT_EQ(c->platformRequests(), QStringList{QStringLiteral("tarv_cmd_sky_analysis_start;5;1;;1;1;0;12;20;2.5;7;$")});
    EXPECT_EQ(status(), QStringLiteral("Sky Analysis launched"));
    EXPECT_EQ(c->params.get(IntKey::Tarv_skyanalysis_mode), 3);
    EXPECT_EQ(c->params.get(IntKey::Tarv_skyanalysis_delay), 20);

    // The list of cached files, combined and with the cached solve.
    QTest::mouseClick(w("optSkyAnalysisMode(2)"), Qt::LeftButton, {}, QPoint(6, 8));
    type("txtSkyAnalysisList", QStringLiteral("a.fits,b.fits"));
    QTest::mouseClick(w("chkSkyAnalysisCombineResults"), Qt::LeftButton, {}, QPoint(6, 8));
    QTest::mouseClick(w("chkSkyAnalysisCachedSolve"), Qt::LeftButton, {}, QPoint(6, 8));
    click("cmdSkyAnalysisStart");
    EXPECT_EQ(c->platformRequests(), QStringList{QStringLiteral("tarv_cmd_sky_analysis_start;4;0;a.fits,b.fits;1;1;0;12;20;2.5;7;$")});
    EXPECT_EQ(status(), QStringLiteral("Sky Analysis launched"));
    window->grab().save(QStringLiteral("/tmp/qor-allsky-window-launched.png"));

    // An exposure under way on the platform changes nothing for the stop's report.
    c->sim->command(QStringLiteral("ser status started"));
    click("cmdSkyAnalysisStop");
    EXPECT_EQ(c->platformRequests(), QStringList{QStringLiteral("tarv_cmd_sky_analysis_stop;$")});
    EXPECT_EQ(status(), QStringLiteral("Sky Analysis stopped"));
    // The buttons of the time-lapse keep the states of the last status refresh (the load's).
    EXPECT_TRUE(enabled("cmdAllSkyLaunchTimeLapse"));
    EXPECT_FALSE(enabled("cmdAllSkyStopTimeLapse"));

    // A root that would break the frame is refused before anything is saved or sent.
    type("txtAcquisitionFileRoot", QStringLiteral("a;b"));
    click("cmdAcqusition");
    EXPECT_EQ(c->asker.messages, QStringList{c->texts.text(10452)});
    EXPECT_TRUE(c->platformRequests().isEmpty());
    EXPECT_EQ(c->params.get(StrKey::Tarv_acquisition_file_root), QStringLiteral("m42"));
    window->grab().save(QStringLiteral("/tmp/qor-allsky-window-reports.png"));
}

TEST_F(AllSkyWindowTest, CacheClearingAsksFirst)
{
    open();
    click("cmdAllSkyClearCache");
    EXPECT_EQ(c->asker.questions, QStringList{c->texts.text(8624) + u'|' + c->texts.text(8623)});
    EXPECT_TRUE(commands().isEmpty()) << "No sends nothing";
    c->asker.answers.push_back(Answer::Yes);
    click("cmdAllSkyClearCache");
    EXPECT_EQ(commands(), QStringList{QStringLiteral("tarv_cmd_allsky_clear;$")});
    EXPECT_EQ(status(), QStringLiteral("Cache has been cleared"));
}

TEST_F(AllSkyWindowTest, DisabledOrUnreachablePlatform)
{
    c->params.set(IntKey::Tarv_controllerser_enabled, 0);
    open();
    EXPECT_EQ(status(), QStringLiteral("Access to Service Controller is not enabled"));
    click("cmdAllSkyStopTimeLapse");
    EXPECT_EQ(status(), QStringLiteral("access to Service Controller is not enabled"));
    click("cmdAllSkyLaunchTimeLapse");
    EXPECT_EQ(status(), QStringLiteral("Access to Service Controller is not enabled"));
    click("cmdAcqusition");
    EXPECT_EQ(status(), QStringLiteral("Unable to open connection to the All-Sky platform"));
    EXPECT_TRUE(c->platformRequests().isEmpty());

    // Enabled but nobody listens: the status is unknown and the three buttons are off.
    window.reset();
    c->params.set(IntKey::Tarv_controllerser_enabled, 1);
    c->params.set(LngKey::Tarv_port_ser, 1);
    open();
    EXPECT_EQ(status(), QStringLiteral("Unknown state"));
    EXPECT_FALSE(enabled("cmdAllSkyLaunchTimeLapse"));
    EXPECT_FALSE(enabled("cmdAllSkyStopTimeLapse"));
    EXPECT_FALSE(enabled("cmdAllSkyClearCache"));
}

TEST_F(AllSkyWindowTest, EscapeHidesAndKeepsThePositionTheFrameUnloads)
{
    c->params.set(SngKey::Tarv_allsky_left, -50);
    open();
    EXPECT_EQ(window->x(), 0) << "a position off the screen comes back to 0";
    window->move(120, 80);
    QTest::qWait(50);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    const double twips = c->params.environment().twipsPerPixel;
    EXPECT_NEAR(c->params.get(SngKey::Tarv_allsky_left), window->x() * twips, 1);
    EXPECT_NEAR(c->params.get(SngKey::Tarv_allsky_top), window->y() * twips, 1);
    EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose) == false);

    // The focus on a time-lapse box selects its text.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::setActiveWindow(window.get());
    w<QLineEdit>("txtAllskyExposure")->setFocus();
    QTest::keyClick(w("txtAllskyExposure"), Qt::Key_Tab);
    EXPECT_TRUE(w("txtAllskyGain")->hasFocus());
    EXPECT_TRUE(QTest::qWaitFor([&] { return w<QLineEdit>("txtAllskyGain")->selectedText() == u"15"; }, 2000));

    // Screenshot of the window as the user sees it.
    window->grab().save(QStringLiteral("/tmp/qor-allsky-window.png"));
    // Closed from its frame it unloads.
    QPointer<AllSkyWindow> p(window.release());
    p->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.isNull(); }, 5000));
}

// "Update Status" against every status the platform can report: the status text and which of
// Launch, Stop and Clear can be pressed (a loop that runs can only be stopped).
TEST_F(AllSkyWindowTest, UpdateStatusShowsEachStatusOfThePlatform)
{
    open();
    struct Row {
        const char *status; // the platform's status fields
        const char *text;
        bool launch, stop, clear;
    } rows[] = {
        {"idle", "Idle", true, false, true},
        {"started", "An acquisition process has started", false, false, false},
        {"ready;f.jpg;12;done;0;1", "Ready   file=f.jpg   ID=12   msg=done   single=0   loop=1", false, true, false},
        {"ready;f.jpg;13;done;1;1", "Ready   file=f.jpg   ID=13   msg=done   single=1   loop=1", true, false, true},
        {"ready;f.jpg;14;done;0", "Error 8", true, false, true}, // one field short
        {"busy", "Busy", false, false, false},
        {"stopped", "Acquisition process has been stopped", true, false, true},
        {"cleared", "Buffer has been cleared", true, false, true},
        {"transfer", "Transfer under way", false, false, false},
        {"failure;5", "Failure 5", true, false, true},
        {"failure", "Error 8", true, false, true},
        {"error;3", "Error 3", true, false, true},
        {"sleeping", "Unknown state", false, false, false},
    };
    for (const Row &r : rows) {
        c->sim->command(QStringLiteral("ser status ") + QString::fromLatin1(r.status));
        click("cmdAllskyRefresh");
        EXPECT_EQ(status(), QString::fromLatin1(r.text)) << r.status;
        EXPECT_EQ(enabled("cmdAllSkyLaunchTimeLapse"), r.launch) << r.status;
        EXPECT_EQ(enabled("cmdAllSkyStopTimeLapse"), r.stop) << r.status;
        EXPECT_EQ(enabled("cmdAllSkyClearCache"), r.clear) << r.status;
    }
    window->grab().save(QStringLiteral("/tmp/qor-allsky-window-status.png"));
}

// The platform leaves the all-sky timer's exposure unanswered and the window's loop stop is
// pressed while the exposure still waits; then it leaves the window's status query unanswered
// and the timer's exposure comes while the query still waits: each reads its own reply (or
// none), never the other's.
TEST_F(AllSkyWindowTest, AnUnansweredRequestLeavesTheOtherItsOwnReply)
{
    open();
    type("txtAllskyExposure", QStringLiteral("0,5"));
    type("txtAllskyGain", QStringLiteral("15"));
    type("txtAllskyNbExposures", QStringLiteral("100"));
    click("cmdAllSkyLaunchTimeLapse");
    ASSERT_TRUE(enabled("cmdAllSkyStopTimeLapse")) << status().toStdString();
    const QString exposureFrame = QStringLiteral("tarv_cmd_allsky_exposure;0.5;15;tarv_as;jpg;1;$");
    // The exposure on a connection of its own hold, as the all-sky timer sends it.
    auto expose = [&](std::optional<int> &state) {
        c->platform->Open([&](bool ok) {
            ASSERT_TRUE(ok);
            c->platform->SendForStatus(exposureFrame, 300, 3000, [&](const AllSkyCameraStatus &s) {
                c->platform->Close();
                state = s.State;
            });
        });
    };
    auto sent = [&](const QString &frame) {
        return QTest::qWaitFor([&] { return c->sim->frames().contains(QStringLiteral("S<") + frame); }, kWait);
    };

    c->sim->command(QStringLiteral("ser drop tarv_cmd_allsky_exposure"));
    std::optional<int> exposure;
    expose(exposure);
    ASSERT_TRUE(sent(exposureFrame));
    click("cmdAllSkyStopTimeLapse");
    EXPECT_EQ(status(), QStringLiteral("Acquisition loop has been stopped"));
    EXPECT_TRUE(c->asker.messages.isEmpty()) << c->asker.messages.join(u'|').toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return exposure.has_value(); }, kWait));
    EXPECT_EQ(*exposure, 0) << "the exposure had no reply";

    // Idle again; the status query unanswered, the exposure sent while it waits.
    c->sim->command(QStringLiteral("ser status idle"));
    c->sim->command(QStringLiteral("ser drop tarv_cmd_allsky_status"));
    const qsizetype queries = c->sim->frames().count(QStringLiteral("S<tarv_cmd_allsky_status;$"));
    QTest::mouseClick(w("cmdAllskyRefresh"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return c->sim->frames().count(QStringLiteral("S<tarv_cmd_allsky_status;$")) > queries; }, kWait));
    exposure.reset();
    expose(exposure);
    ASSERT_TRUE(QTest::qWaitFor([&] { return exposure.has_value(); }, kWait));
    EXPECT_EQ(*exposure, 2) << "the exposure reads its own \"started\"";
    idle();
    EXPECT_EQ(status(), QStringLiteral("Unknown state"));
}
