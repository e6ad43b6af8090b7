// The catalogue windows offscreen, driven with real key and mouse events: the user-catalogue
// list (OK, Cancel, Add, Edit with a stub editor, a list that cannot be written), the dynamic
// catalogues and the meteor-shower filter, and the remote USNO-B1.0 query against a loopback
// server that stands in for VizieR. Each window is also saved as a picture for a look.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "catalogues/usercataloguelist.h"
#include "catalogues/windows/dynamiccataloguesdialog.h"
#include "catalogues/windows/remotecatalogwindow.h"
#include "catalogues/windows/usercataloguedialog.h"
#include "cataloguepeers.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "elements/elementtransfer.h"
#include "support/sexagesimalcases.h"
#include "support/testsupport.h"
#include "vur/acczones.h"
#include "vur/chartrecords.h"
#include "vur/computeobjects.h"
#include "vur/publishedstars.h"
#include "vur/usercatalogues.h"

using namespace qor;
using namespace qor::catalogues;
using core::DblKey;
using core::IntKey;
using core::StrKey;

namespace {

const core::UiTexts &texts()
{
    static const core::UiTexts t;
    return t;
}

// Saves a window's picture beside the test program for a look (screenshots/<name>.png).
void snapshot(QWidget *w, const char *name)
{
    QDir().mkpath(QStringLiteral("screenshots"));
    w->grab().save(QStringLiteral("screenshots/%1.png").arg(QLatin1String(name)));
}

// A click on a check box or option button lands on its indicator (a click beyond its text
// does not toggle it).
void clickIndicator(QAbstractButton *b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
}

template <typename T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

class Windows : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(work.isValid()); }
    QString workFile(const QString &name) const { return work.path() + QLatin1Char('/') + name; }
    core::ParamStore params;
    core::RecordingMessageSink sink;
    core::Messages messages{texts(), sink};
    QTemporaryDir work;
};

TEST_F(Windows, UserCataloguesOkCancelAddAndEdit)
{
    const QString a = workFile(QStringLiteral("deep sky.qor"));
    test::writeFile(a, "# Mes objets\r\ngalaxie, 00 42 44, +41 16 09, 3.4, 190 60 35, \"M 31\"\r\n");
    std::vector<vur::UserCatalogueRecord> recs(2);
    const QString compiled = workFile(QStringLiteral("c.ccc"));
    test::writeFile(compiled, QByteArray::fromStdString(vur::CompiledCatalogueBytes("Compilé", recs)));
    ASSERT_TRUE(WriteUserCatalogueList(work.path(), {{a, false}}));
    const QByteArray before = test::readFile(UserCatalogueListPath(work.path()));

    // The stub editor writes its arguments, one a line, beside the catalogues.
    const QString editor = workFile(QStringLiteral("stub-editor.sh"));
    test::writeFile(editor, QByteArray("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"") + workFile("argv").toUtf8()
                                + "\"\n");
    QFile::setPermissions(editor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    params.set(StrKey::Text_editor, editor);

    int refreshes = 0, displayOn = 0;
    QStringList filterSeen;
    UserCatalogueDialogHooks h;
    h.openFile = [&](const QString &filter, int &index, const QString &) {
        filterSeen = filter.split(QStringLiteral(";;"));
        index = 2;
        return compiled;
    };
    h.startDetached = [](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    };
    h.refreshChart = [&] { ++refreshes; };
    h.displaySwitchedOn = [&] { ++displayOn; };
    UserCatalogueDialog d(params, messages, work.path(), h);
    d.activate();
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    auto *list = child<QListWidget>(&d, "lstFiles");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);

    // Add, then Cancel: the file is as it was, and the next activation shows it again.
    QTest::mouseClick(child<QPushButton>(&d, "cmdAdd"), Qt::LeftButton);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(filterSeen.size(), 4);
    EXPECT_EQ(params.get(IntKey::User_cata_filter), 2);
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(test::readFile(UserCatalogueListPath(work.path())), before);
    d.activate();
    d.show();
    ASSERT_EQ(list->count(), 1);

    // The description follows the highlighted entry; Edit opens the text catalogue.
    list->setCurrentRow(0);
    EXPECT_EQ(child<QLineEdit>(&d, "txtCatalogue")->text(), QStringLiteral("Mes objets"));
    QTest::mouseClick(child<QPushButton>(&d, "cmdEdit"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(workFile(QStringLiteral("argv"))), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(test::readFile(workFile(QStringLiteral("argv"))), a.toUtf8() + "\n", 5000);

    // Add the compiled one and Edit it: the information box with its count.
    QTest::mouseClick(child<QPushButton>(&d, "cmdAdd"), Qt::LeftButton);
    list->setCurrentRow(1);
    QTest::mouseClick(child<QPushButton>(&d, "cmdEdit"), Qt::LeftButton);
    ASSERT_FALSE(sink.boxes().empty());
    EXPECT_EQ(sink.boxes().back().title, texts().text(5387));
    EXPECT_TRUE(sink.boxes().back().text.endsWith(texts().text(5388) + QStringLiteral(": 2")));
    snapshot(&d, "fmUserCatalogue");

    // OK with a ticked entry while the display is off asks, and Yes switches it on.
    sink.presetAnswer(core::Yes);
    QTest::mouseClick(child<QPushButton>(&d, "cmdOK"), Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(test::readFile(UserCatalogueListPath(work.path())),
              QByteArray("0 ") + a.toUtf8() + "\r\n1 " + compiled.toUtf8() + "\r\n");
    EXPECT_EQ(params.get(IntKey::Display_user_catalogues), 1);
    EXPECT_EQ(displayOn, 1);
    EXPECT_EQ(refreshes, 1);

    // A path that no longer exists: UI text 5389.
    QFile::remove(compiled);
    d.activate();
    d.show();
    list->setCurrentRow(1);
    QTest::mouseClick(child<QPushButton>(&d, "cmdEdit"), Qt::LeftButton);
    EXPECT_TRUE(sink.boxes().back().text.contains(texts().text(5389)));
}

TEST_F(Windows, UserCatalogueListWriteFailureIsReported)
{
    // The list's place is taken by a folder: the rename fails, the dialog stays open.
    QDir().mkpath(UserCatalogueListPath(work.path()) + QStringLiteral("/x"));
    UserCatalogueDialogHooks h;
    int refreshes = 0;
    h.refreshChart = [&] { ++refreshes; };
    UserCatalogueDialog d(params, messages, work.path(), h);
    d.activate();
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    QTest::mouseClick(child<QPushButton>(&d, "cmdOK"), Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    ASSERT_FALSE(sink.boxes().empty());
    EXPECT_TRUE(sink.boxes().back().text.contains(texts().text(9902)));
    EXPECT_EQ(refreshes, 0);
}

// "Tous les objets au programme" on a catalogue whose names were written by two editors, one
// in Windows-1252 and one in UTF-8: the objects the library computes for the chart reach the
// observation list with their accents, as the chart reads them.
TEST_F(Windows, UserCatalogueObjectsKeepTheirAccentsInTheObservationList)
{
    const QString catalogue = workFile(QStringLiteral("nebuleuses.qor"));
    test::writeFile(catalogue, "# Deux \xe9" "diteurs\r\n"
                               "nebuleuse diffuse, 05 35 00, -05 23 00, 4, 60, \"N\xe9" "buleuse5\"\r\n"
                               "nebuleuse diffuse, 05 36 00, -05 24 00, 5, 60, \"N\xc3\xa9" "buleuse6\"\r\n");
    ASSERT_TRUE(WriteUserCatalogueList(work.path(), {{catalogue, true}}));
    params.set(IntKey::Display_user_catalogues, 1);
    UserCatalogueDialogHooks h;
    h.chartObjects = [this](std::int16_t, std::int16_t, bool) {
        constexpr double Deg = M_PI / 180.0;
        vur::ChartRequest r;
        std::vector<vur::ChartObject> objects(200);
        std::vector<double> grid(30000), lines(30000), horizon(30000), milkyWay(30000);
        r.GridCapacity = r.ConstellationLineCapacity = r.HorizonCapacity = r.MilkyWayCapacity = 30000;
        r.CentreRA = float(83.9 * Deg);
        r.CentreDE = float(-5.4 * Deg);
        r.Field = float(2.0 * Deg);
        r.StarMagnitudeLimit = 10.0f;
        r.ObjectCapacity = std::int32_t(objects.size());
        r.UserCataloguesDisplayed = 1;
        r.UserCatalogueListPath = QFile::encodeName(UserCatalogueListPath(work.path())).toStdString();
        vur::ObserverSite site;
        site.Latitude = 48.0 * Deg;
        vur::ComputeObjectsPositions(r, 1.0, 2000.0, site, objects.data(), grid.data(), lines.data(), horizon.data(),
                                     milkyWay.data());
        objects.resize(std::size_t(std::max(0, r.ObjectCount)));
        return objects;
    };
    QStringList added;
    int batches = 0;
    h.addToObservationList = [&](const std::vector<ObservationListObject> &objects) {
        ++batches;
        for (const ObservationListObject &o : objects)
            added << o.name;
        return int(objects.size());
    };
    UserCatalogueDialog d(params, messages, work.path(), h);
    d.activate();
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    child<QListWidget>(&d, "lstFiles")->setCurrentRow(0);
    sink.presetAnswer(core::Yes);
    QTest::mouseClick(child<QPushButton>(&d, "cmdScheduler2"), Qt::LeftButton);
    added.sort();
    EXPECT_EQ(added.join(QLatin1Char('|')).toStdString(), "Nébuleuse5|Nébuleuse6");
    EXPECT_EQ(batches, 1) << "the catalogue's objects go to the list at once";
    EXPECT_EQ(child<QLineEdit>(&d, "txtCatalogue")->text().toStdString(), "Deux éditeurs")
        << "the description reads the same way";
}

TEST_F(Windows, DynamicCataloguesDialogAndFilter)
{
    params.set(StrKey::Dc_display, QStringLiteral("1,0,1"));
    params.set(StrKey::Dc_autoupdate, QStringLiteral("24,0,168"));
    params.set(IntKey::Dc_catalogue, 2);
    params.set(IntKey::Display_dynamic_catalogues, 0);
    DynamicCataloguesWindowHooks h;
    std::vector<DynamicCatalogueTable> seen;
    int switched = 0, refreshes = 0;
    h.tableChanged = [&](const DynamicCatalogueTable &t) { seen.push_back(t); };
    h.switchDisplayOn = [&] { ++switched; };
    h.refreshChart = [&] { ++refreshes; };
    // The chart in 2024 (15 February 0 h UT).
    h.chartJulianDay = [] { return 2460355.5; };
    h.now = [] { return QDateTime(QDate(2024, 1, 1), QTime(12, 0)); };
    DynamicCataloguesDialog d(params, messages, work.path(), DynamicCatalogueHosts{}, {}, h);
    d.load();
    EXPECT_TRUE(d.timer()->isActive());
    EXPECT_EQ(d.timer()->interval(), 60000);
    EXPECT_EQ(d.table()[2].AutoUpdateHours, 0) << "168 reads as no interval";
    d.activate();
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_TRUE(child<QPushButton>(&d, "cmdFilter")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(&d, "chkDCIgnoreMagFilter")->isEnabled());

    // The exoplanet option: tick its display, type 100 hours.
    clickIndicator(child<QRadioButton>(&d, "optDynamicCatalogue1"));
    clickIndicator(child<QCheckBox>(&d, "chkDCDisplay"));
    EXPECT_EQ(d.table()[1].Displayed, -1);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back()[1].Displayed, -1) << "the chart's copy follows at once";
    auto *interval = child<QLineEdit>(&d, "txtDCAutoUpdate");
    interval->setFocus();
    interval->selectAll();
    QTest::keyClicks(interval, QStringLiteral("100"));
    QTest::keyClick(interval, Qt::Key_Return);
    EXPECT_EQ(d.table()[1].AutoUpdateHours, 100);
    interval->selectAll();
    QTest::keyClicks(interval, QStringLiteral("101"));
    QTest::keyClick(interval, Qt::Key_Return);
    EXPECT_TRUE(sink.boxes().back().text.contains(texts().text(6883)));
    EXPECT_EQ(interval->text(), QStringLiteral("0"));
    EXPECT_EQ(d.table()[1].AutoUpdateHours, 100) << "the catalogue keeps its interval";
    snapshot(&d, "fmDynamicCatalogues");

    // The filter: month button 2 gives 1 to 29 February 2024; an end before the start is swapped.
    clickIndicator(child<QRadioButton>(&d, "optDynamicCatalogue2"));
    QTimer::singleShot(0, [&] {
        auto *f = d.findChild<QDialog *>(QStringLiteral("fmDCFilter"));
        ASSERT_NE(f, nullptr);
        clickIndicator(f->findChild<QRadioButton *>(QStringLiteral("optMSDate1")));
        EXPECT_EQ(params.get(IntKey::Dc_filter_ms_date), 1);
        QTest::mouseClick(f->findChild<QPushButton *>(QStringLiteral("cmdMSmonth2")), Qt::LeftButton);
        EXPECT_DOUBLE_EQ(params.get(DblKey::Dc_filter_ms_start), 2460341.5);
        EXPECT_DOUBLE_EQ(params.get(DblKey::Dc_filter_ms_end), 2460369.5);
        EXPECT_EQ(f->findChild<QLineEdit *>(QStringLiteral("txtMSDate1"))->text(), QStringLiteral("29 ") + texts().text(5084));
        snapshot(f, "fmDCFilter");
        params.set(DblKey::Dc_filter_ms_start, 2460380.5);
        QTest::keyClick(f, Qt::Key_Escape);
    });
    QTest::mouseClick(child<QPushButton>(&d, "cmdFilter"), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(params.get(DblKey::Dc_filter_ms_start), 2460369.5);
    EXPECT_DOUBLE_EQ(params.get(DblKey::Dc_filter_ms_end), 2460380.5);

    // Close: the settings, the display question (Yes), the chart.
    sink.presetAnswer(core::Yes);
    QTest::mouseClick(child<QPushButton>(&d, "cmdDCClose"), Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(params.get(StrKey::Dc_display), QStringLiteral("1,1,1"));
    EXPECT_EQ(params.get(StrKey::Dc_autoupdate), QStringLiteral("24,100,0"));
    EXPECT_EQ(params.get(IntKey::Dc_catalogue), 2);
    EXPECT_EQ(switched, 1);
    EXPECT_EQ(refreshes, 1);
}

// The remote query against a loopback server standing in for VizieR.
class Remote : public Windows {
protected:
    void SetUp() override
    {
        Windows::SetUp();
        ASSERT_TRUE(served.isValid());
        QDir().mkpath(served.path() + QStringLiteral("/viz-bin"));
        peer = std::make_unique<test::CataloguePeer>(served.path());
        ASSERT_GT(peer->port, 0);
        hooks.server = [this] { return peer->url(); };
        hooks.transfer = [](const core::TransferRequest &r, std::atomic<bool> &cancel,
                            const std::function<void(std::int64_t)> &progress) {
            return elements::RunTransferWhileEventsRun(r, cancel, progress);
        };
        hooks.refreshChart = [this] { ++refreshes; };
        params.set(IntKey::RC_auto_update, 0);
        params.set(IntKey::Star_database, 16);
    }
    void reply(int n, const QByteArray &body, const char *suffix = "")
    {
        test::writeFile(served.path() + QStringLiteral("/viz-bin/VizieR.%1%2").arg(n).arg(QLatin1String(suffix)), body);
    }
    QTemporaryDir served;
    std::unique_ptr<test::CataloguePeer> peer;
    RemoteCatalogueHooks hooks;
    int refreshes = 0;
};

QByteArray page(int zone, int first, int count)
{
    QByteArray p = "#Title: USNO-B1.0\n\nUSNO-B1.0    RAJ2000    DEJ2000\n             deg        deg\n"
                   "------------ ---------- ----------\n";
    for (int i = 0; i < count; ++i)
        p += QStringLiteral("%1-%2 %3 %4\n")
                 .arg(zone, 4, 10, QLatin1Char('0'))
                 .arg(first + i, 7, 10, QLatin1Char('0'))
                 .arg(QString::number(10.0 + i * 0.001, 'f', 6).rightJustified(10, QLatin1Char('0')))
                 .arg(QString::number(zone / 10.0 - 90.0 + 0.05, 'f', 6))
                 .toLatin1();
    return p;
}

TEST_F(Remote, DefaultQueryIsOneBoxWithTheExactString)
{
    reply(1, page(900, 1, 3));
    RemoteCatalogWindow w(params, messages, work.path(), hooks);
    w.activate(false);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QStringList legends;
    QObject::connect(child<QLineEdit>(&w, "txtLegend"), &QLineEdit::textChanged,
                     [&](const QString &text) { legends << text; });
    QTest::mouseClick(child<QPushButton>(&w, "cmdRCSend"), Qt::LeftButton);
    // The connection, the data coming, then the data transferred.
    const qsizetype connecting = legends.indexOf(texts().text(5982));
    const qsizetype coming = legends.indexOf(texts().text(5978));
    ASSERT_GE(connecting, 0);
    EXPECT_GT(coming, connecting) << legends.join(QStringLiteral(" | ")).toStdString();
    EXPECT_GT(legends.indexOf(texts().text(5979)), coming);
    const QStringList requests = peer->requests();
    ASSERT_EQ(requests.size(), 1);
    // The query goes out byte for byte, "%2b" included.
    EXPECT_EQ(requests[0],
              QStringLiteral("/viz-bin/VizieR?-c=0.000000%2b0.000000&-c.geom=b&-c.bs=300x300&-c.eq=J2000&-c.u=arcsec"
                             "&-oc.form=dec&-sort=USNO-B1.0&-out.form=ascii&-out.max=u&-source=I/284/out&-out=USNO-B1.0"
                             "&-out=RAJ2000&-out=DEJ2000&-out=R1mag&-out=B1mag&-out=Epoch&-out=e_RAJ2000&-out=e_DEJ2000"
                             "&-out=pmRA&-out=pmDE&-out=e_pmRA&-out=e_pmDE&-out=Flags&-out=Tycho-2"));
    EXPECT_TRUE(QFile::exists(workFile(QStringLiteral("usnob/b0900.cat"))));
    EXPECT_EQ(w.legend(), QStringLiteral("3") + texts().text(6007) + QStringLiteral("3") + texts().text(6008));
    EXPECT_EQ(refreshes, 1);
    snapshot(&w, "fmRemoteCatalog");

    // Minus 0° 30′: the degrees box holds "-0".
    auto *deg = child<QLineEdit>(&w, "txtRCDEd");
    deg->setText(QStringLiteral("-0"));
    child<QLineEdit>(&w, "txtRCDEm")->setText(QStringLiteral("30"));
    QTest::mouseClick(child<QPushButton>(&w, "cmdRCSend"), Qt::LeftButton);
    ASSERT_EQ(peer->requests().size(), 2);
    EXPECT_TRUE(peer->requests()[1].startsWith(QStringLiteral("/viz-bin/VizieR?-c=0.000000-0.500000&")));
    EXPECT_EQ(params.get(IntKey::RC_de_negzero), 1);

    // A box that holds no number: nothing is sent and the box is marked.
    child<QLineEdit>(&w, "txtRCFieldValueXm")->setText(QStringLiteral("cinq"));
    QTest::mouseClick(child<QPushButton>(&w, "cmdRCSend"), Qt::LeftButton);
    EXPECT_EQ(peer->requests().size(), 2);
    EXPECT_EQ(w.legend(), texts().text(9903));
}

// The queried stars on the chart computed after each query (the library's chart of a
// one-degree field on them), each picked by its place and record as a double-click does.
struct ChartOfTheCache {
    int shown = 0, picked = 0, error = 0;
    std::string detail;
    QStringList designations;
};

ChartOfTheCache chartOfTheCache(const QString &cacheFolder)
{
    constexpr double Deg = M_PI / 180.0;
    vur::ChartRequest r;
    std::vector<vur::ChartObject> objects(2000);
    std::vector<double> grid(30000), lines(30000), horizon(30000), milkyWay(30000);
    r.GridCapacity = r.ConstellationLineCapacity = r.HorizonCapacity = r.MilkyWayCapacity = 30000;
    r.CentreRA = float(10.01 * Deg);
    r.CentreDE = float(0.05 * Deg);
    r.Field = float(1.0 * Deg);
    r.StarMagnitudeLimit = 21.0f;
    r.Staradv_usnoinms = 1; // the page gives no magnitudes
    r.ObjectCapacity = std::int32_t(objects.size());
    r.UsnobDisplayed = 1;
    r.UsnobPath = QFile::encodeName(cacheFolder).toStdString();
    vur::ObserverSite site;
    site.Latitude = 48.0 * Deg;
    vur::ComputeObjectsPositions(r, 1.0, 2000.0, site, objects.data(), grid.data(), lines.data(), horizon.data(),
                                 milkyWay.data());
    ChartOfTheCache c;
    c.error = r.ErrorNumber;
    c.detail = r.ErrorDetailText;
    for (std::int32_t i = 0; i < r.ObjectCount; ++i) {
        const vur::ChartObject &o = objects[std::size_t(i)];
        if (o.Catalogue != vur::CatalogueCode::UsnoB)
            continue;
        ++c.shown;
        c.designations << QString::fromLatin1(o.Designation);
        vur::catalog::UsnoBStar star;
        std::int32_t error = 0;
        if (vur::InfoUsnoB(float(o.RightAscension), float(o.Declination), o.Number, r.UsnobPath, star, error) == 0)
            ++c.picked;
    }
    c.designations.sort();
    return c;
}

// Two queries whose stars fall in the same zone of the cache: after each, the chart that the
// query's refresh computes shows and picks every star cached so far, and no box appears.
TEST_F(Remote, QueriedStarsShowAndPickAsSoonAsTheQueryEnds)
{
    reply(1, page(900, 1, 3));
    reply(2, page(900, 10, 3));
    params.set(IntKey::Display_stars, 1);
    std::vector<ChartOfTheCache> charts;
    const QString cache = workFile(QStringLiteral("usnob"));
    hooks.refreshChart = [&] { charts.push_back(chartOfTheCache(cache)); };
    RemoteCatalogWindow w(params, messages, work.path(), hooks);
    w.activate(false);
    w.send();
    w.send();
    ASSERT_EQ(charts.size(), 2u);
    // The chart's USNO-B1.0 errors (the other data files of the chart are not this test's).
    const auto usnoB = [](int e) {
        return e == vur::catalog::UsnoBError::CannotAccess || e == vur::catalog::UsnoBError::DataRead
               || e == vur::catalog::UsnoBError::Locate || e == vur::catalog::UsnoBError::NotFound;
    };
    EXPECT_FALSE(usnoB(charts[0].error)) << charts[0].error << " " << charts[0].detail;
    EXPECT_EQ(charts[0].shown, 3);
    EXPECT_EQ(charts[0].picked, 3);
    EXPECT_FALSE(usnoB(charts[1].error)) << charts[1].error << " " << charts[1].detail;
    EXPECT_EQ(charts[1].shown, 6);
    EXPECT_EQ(charts[1].picked, 6);
    EXPECT_EQ(charts[1].designations,
              (QStringList{"0900-0000001", "0900-0000002", "0900-0000003", "0900-0000010", "0900-0000011",
                           "0900-0000012"}));
    for (const auto &b : sink.boxes())
        ADD_FAILURE() << "box: " << b.text.toStdString();
}

TEST_F(Remote, StopInTheThirdBoxKeepsTheFirstTwo)
{
    // 30' × 30': a grid of 3 × 3 boxes of 900". Boxes 1 and 2 answer, box 3 trickles.
    params.set(IntKey::RC_fv_x_m, 30);
    params.set(IntKey::RC_fv_y_m, 30);
    reply(1, page(900, 1, 2));
    reply(2, page(900, 10, 2));
    reply(3, page(900, 20, 2), ".trickle");
    RemoteCatalogWindow w(params, messages, work.path(), hooks);
    w.activate(false);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto *timer = new QTimer(&w);
    QObject::connect(timer, &QTimer::timeout, &w, [&] {
        if (w.transferRunning() && peer->requests().size() == 3) {
            timer->stop();
            QTest::mouseClick(child<QPushButton>(&w, "cmdStopTransfer"), Qt::LeftButton);
        }
    });
    timer->start(20);
    QTest::mouseClick(child<QPushButton>(&w, "cmdRCSend"), Qt::LeftButton);
    EXPECT_EQ(peer->requests().size(), 3) << "the rest of the grid is not asked";
    for (const QString &r : peer->requests())
        EXPECT_TRUE(r.contains(QStringLiteral("&-c.bs=900x900&"))) << r.toStdString();
    EXPECT_EQ(w.legend(), texts().text(5974));
    QFile zone(workFile(QStringLiteral("usnob/b0900.cat")));
    EXPECT_EQ(zone.size(), 4 * 80) << "the stars of boxes 1 and 2 stay in the cache";
}

TEST_F(Remote, ServerErrorsEndTheGrid)
{
    struct Case {
        const char *name;
        QByteArray body;
        const char *suffix;
        int message;      // UI text the box holds
        const char *more; // and the HTTP code with its reason
    } cases[] = {
        {"html500", "<html><body>Internal error</body></html>", ".500", 5980, "500: Internal Server Error"},
        {"emptyResult", "#INFO\tWarning=No object found\n", "", 5990, ""},
        {"htmlPage", "<html>maintenance</html>", "", 5989, ""},
        {"cutPage", page(900, 1, 20), ".cut", 5980, ""},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        QDir(served.path() + QStringLiteral("/viz-bin")).removeRecursively();
        QDir().mkpath(served.path() + QStringLiteral("/viz-bin"));
        // The server counts requests of the path from 1 in each run: write the reply for this one.
        reply(n, c.body, c.suffix);
        RemoteCatalogWindow w(params, messages, work.path(), hooks);
        w.activate(false);
        sink.clear();
        w.send();
        ASSERT_FALSE(sink.boxes().empty());
        EXPECT_TRUE(sink.boxes().back().text.contains(texts().text(c.message))) << sink.boxes().back().text.toStdString();
        EXPECT_TRUE(sink.boxes().back().text.contains(QLatin1String(c.more))) << sink.boxes().back().text.toStdString();
    }
}

// "Champ courant" fills the boxes from the chart's view: centre and field sides rounded
// once to the second with their carries (23 h 59 min 59.51 s is 0 h), at every boundary.
TEST_F(Remote, CurrentFieldBoxesRoundOnceWithTheirCarries)
{
    const auto ras = test::HourCases();
    const auto decs = test::PolarAngleCases();
    std::size_t i = 0;
    // Field sides of 30' 59.51" and 1 deg 59' 59.51": under the 4 degrees that need asking.
    const std::int64_t sides[] = {test::SexagesimalMicro(1, 0, 30, 59'510'000), test::SexagesimalMicro(1, 1, 59, 59'510'000)};
    hooks.view = [&](double &ra, double &de, double &width, double &height) {
        ra = ras[i % ras.size()].hourRadians();
        de = decs[i % decs.size()].degreeRadians();
        width = double(sides[0]) / 3.6e9 * M_PI / 180.0;
        height = double(sides[1]) / 3.6e9 * M_PI / 180.0;
    };
    RemoteCatalogWindow w(params, messages, work.path(), hooks);
    w.activate(false);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto box = [&](const char *name) { return child<QLineEdit>(&w, name)->text().toStdString(); };
    for (; i < std::max(ras.size(), decs.size()); ++i) {
        QTest::mouseClick(child<QPushButton>(&w, "cmdRCSet"), Qt::LeftButton);
        const test::ExactSexagesimal a = test::RoundExactly(ras[i % ras.size()].micro, false, 0, 24);
        const test::ExactSexagesimal d = test::RoundExactly(decs[i % decs.size()].micro, false);
        EXPECT_EQ(box("txtRCRAh"), std::to_string(a.whole)) << i;
        EXPECT_EQ(box("txtRCRAm"), std::to_string(a.minutes)) << i;
        EXPECT_EQ(box("txtRCRAs"), std::to_string(a.seconds)) << i;
        EXPECT_EQ(box("txtRCDEd"), (d.negative ? "-" : "") + std::to_string(d.whole)) << i;
        EXPECT_EQ(box("txtRCDEm"), std::to_string(d.minutes)) << i;
        EXPECT_EQ(box("txtRCDEs"), std::to_string(d.seconds)) << i;
        EXPECT_EQ(box("txtRCFieldValueXd") + ' ' + box("txtRCFieldValueXm") + ' ' + box("txtRCFieldValueXs"), "0 31 0");
        EXPECT_EQ(box("txtRCFieldValueYd") + ' ' + box("txtRCFieldValueYm") + ' ' + box("txtRCFieldValueYs"), "2 0 0");
    }
}

} // namespace
