// The reference points of the running program: "$" on the chart or the Telescope menu's
// entry reads the reference-star list into the chart's layer and turns the chart to the
// list's view; unticking the entry empties the list.
#include "app/application.h"
#include "chart/wiring/chartdrawing.h"
#include "chart/windows/chartpicture.h"
#include "app/mainwindow.h"
#include "app/services.h"
#include "core/settings/paramstore.h"
#include "support/testsupport.h"
#include "telescope/mount/referencestars.h"
#include "vur/vur.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace qor::app;
using qor::core::IntKey;
using qor::core::SngKey;

namespace {

// One arcsecond: the view is stored in whole seconds of arc (and of time for the centre).
constexpr double kArcsec = M_PI / 180.0 / 3600.0;

// Fixture that runs the whole application on a temporary folder. The application is launched by
// start() rather than by SetUp(), so that a test can first write files into m_dir and then choose
// its own settings.
class ReferencePoints : public ::testing::Test {
protected:
    // `settings` is appended after the base lines and so falls in the same [qor] section; it must
    // be complete key=value lines ending in \r\n. The base lines leave out Map_field, which each
    // test supplies.
    void start(const QString &settings)
    {
        const QString data = qor::test::dataDir();
        // A skip returns from start() only, not from the test that called it. m_app is still null
        // at this point, which is why each test checks it before going on.
        if (!QFileInfo::exists(data + QStringLiteral("/vur.b98")))
            GTEST_SKIP() << "no catalogue data";
        AppEnvironment env;
        env.programFolder = m_dir.path();
        env.workFolder = m_dir.path();
        env.documentsFolder = m_dir.path();
        env.interactive = false;
        QFile ini(QDir(m_dir.path()).filePath(QStringLiteral("qor.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The 60-degree field and the centre at 5h35, +2 degrees differ from the views the tests
        // expect (10 and 200 degrees wide), so those checks can pass only if loading the list
        // really turned the chart.
        ini.write(QStringLiteral("[qor]\r\nVersion_product=2115\r\nDisplay_welcome_window=0\r\nCatalog_path=%1\r\n"
                                 "Date_PC_time=0\r\nDate_day=15\r\nDate_month=1\r\nDate_year=2024\r\n"
                                 "Date_hours=21\r\nDate_minutes=0\r\nDate_seconds=0\r\n"
                                 "Ra_h=5\r\nRa_m=35\r\nDe_d=2\r\nField_x_d=60\r\nField_y_d=60\r\n")
                      .arg(data)
                      .toUtf8()
                  + settings.toUtf8());
        // Closing flushes the buffered text to disk; the application created next would otherwise
        // risk finding an incomplete file.
        ini.close();
        m_app = std::make_unique<Application>(QStringList{QStringLiteral("qor")}, &m_sink, env);
        ASSERT_TRUE(m_app->start());
        m_app->mainWindow()->resize(900, 700);
        m_app->mainWindow()->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // m_app is null when start() skipped, so there may be no window to close.
        if (m_app && m_app->mainWindow())
            m_app->mainWindow()->close();
    }
    QAction *entry() { return m_app->mainWindow()->entry(QStringLiteral("RefPointsMenuItem")); }
    // Returns the live vector, not a copy: each call after a key or a trigger sees the current
    // contents.
    std::vector<qor::chart::ReferencePoint> &layer() { return m_app->services()->drawing().layers().referenceStars; }
    const qor::chart::ChartView &view() { return m_app->services()->engine().view(); }
    qor::core::ParamStore &params() { return m_app->params(); }

    // Members are destroyed in reverse order: the application goes first, then the sink it was
    // given a pointer to, then the folder it ran in.
    QTemporaryDir m_dir;
    qor::core::RecordingMessageSink m_sink;
    std::unique_ptr<Application> m_app;
};

} // namespace

TEST_F(ReferencePoints, DollarKeyLoadsThePolarListAndTurnsTheChartIntoAPolarFinder)
{
    start(QStringLiteral("Map_field=0\r\nThc_ref_star_type=1\r\nThc_polar_align_h=1\r\nThc_polar_align_v=0\r\n"));
    if (!m_app)
        return;
    ASSERT_NE(entry(), nullptr);
    ASSERT_FALSE(entry()->isChecked());
    ASSERT_TRUE(layer().empty());

    QWidget *chart = m_app->mainWindow()->picMap();
    m_app->mainWindow()->activateWindow();
    // The key goes to the chart as to a focused widget, so the window must be active before the
    // focus is set.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_app->mainWindow()));
    chart->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    QTest::keyClick(chart, '$');
    QCoreApplication::processEvents();

    EXPECT_TRUE(entry()->isChecked());
    EXPECT_EQ(params().get(IntKey::Ref_points), 1);
    // The shipped list: Polaris, SAO 1168 and 2937, then the four stars of Octans.
    ASSERT_EQ(layer().size(), 7u);
    EXPECT_EQ(m_app->state().ReferenceStarCount, int(layer().size()));
    EXPECT_EQ(layer().front().name, QStringLiteral("Polaris"));
    for (const auto &b : m_sink.boxes())
        ADD_FAILURE() << "unexpected message: " << b.text.toStdString();

    EXPECT_EQ(params().get(IntKey::Map_field), 1);
    // Thc_polar_align_h=1 and Thc_polar_align_v=0 come back here as the two symmetries; as the
    // values differ, a swap of the axes would show.
    EXPECT_EQ(params().get(IntKey::Map_symmetry_H), 1);
    EXPECT_EQ(params().get(IntKey::Map_symmetry_V), 0);
    EXPECT_NEAR(params().get(SngKey::Map_field_rotation), vur::R2D(m_app->instant().SiderealTime), 1e-3);
    EXPECT_EQ(m_app->services()->engine().viewController().HorizonDirection, -1);
    // This is pi/2 - 0.0001 radian, about 20.6" short of the pole. Rounding to whole arcseconds
    // moves it by 0.5" at most, within the 1.5" allowed.
    EXPECT_NEAR(view().CentreDE, 1.570696326795, 1.5 * kArcsec);
    EXPECT_NEAR(view().FieldWidth, vur::D2R(10.0), kArcsec);
    EXPECT_NEAR(view().FieldHeight, vur::D2R(10.0), kArcsec);

    // "$" again while ticked changes nothing; the entry unticks and empties the list.
    QTest::keyClick(chart, '$');
    EXPECT_TRUE(entry()->isChecked());
    entry()->trigger();
    EXPECT_FALSE(entry()->isChecked());
    EXPECT_TRUE(layer().empty());
    EXPECT_EQ(m_app->state().ReferenceStarCount, 0);
    EXPECT_EQ(params().get(IntKey::Ref_points), 0);
}

TEST_F(ReferencePoints, MenuEntryLoadsTheUsersAllSkyListIntoAHorizonView)
{
    // The documents folder's list wins over the data folder's; an unknown name is reported
    // and left out without a gap.
    qor::test::writeFile(QDir(m_dir.path()).filePath(QStringLiteral("vur.vrs")),
                         "# our list\r\nalpha Lyr\r\nno such star\r\n61 Cyg\r\n");
    start(QStringLiteral("Map_field=1\r\nThc_ref_star_type=0\r\n"));
    if (!m_app)
        return;
    entry()->trigger();
    QCoreApplication::processEvents();

    ASSERT_EQ(layer().size(), 2u);
    EXPECT_EQ(layer()[0].name, QStringLiteral("alpha Lyr"));
    EXPECT_EQ(layer()[1].name, QStringLiteral("61 Cyg"));
    // One box for four lines: the "#" line is passed over silently, and only the unknown name is
    // reported.
    ASSERT_EQ(m_sink.boxes().size(), 1u);
    EXPECT_TRUE(m_sink.boxes()[0].text.contains(QStringLiteral("no such star")));
    EXPECT_TRUE(m_sink.boxes()[0].text.contains(m_app->texts().text(5674)));

    EXPECT_EQ(params().get(IntKey::Map_field), 0);
    EXPECT_EQ(m_app->services()->engine().viewController().HorizonDirection, 0);
    EXPECT_NEAR(view().FieldWidth, vur::D2R(200.0), kArcsec);
    const qor::telescope::ReferenceStarView expected =
        qor::telescope::ReferenceStarViewFor(false, false, false, false, m_app->instant(), m_app->site());
    EXPECT_NEAR(view().CentreDE, expected.de, 1.5 * kArcsec);
    // Right ascension is kept in whole seconds of time, each 15", hence a wider tolerance than for
    // the declination.
    EXPECT_NEAR(view().CentreRA, expected.ra, 15 * kArcsec);
}
