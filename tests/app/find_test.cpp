// The Find window in the running program: the Find command shows it; the quick search,
// also run with the window hidden, centres the chart on the star, selects the drawn
// object and shows its information.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QThread>

#include <optional>

#include "app/application.h"
#include "app/chartmouse.h"
#include "elements/wiring/elementdatabase.h"
#include "find/windows/findwindow.h"
#include "find/wiring/findservice.h"
#include "app/mainwindow.h"
#include "info/wiring/objectinformation.h"
#include "app/services.h"
#include "chart/compute/chartengine.h"
#include "chart/interaction/chartinteraction.h"
#include "chart/windows/chartpicture.h"
#include "chart/windows/sidepanel.h"
#include "core/messages.h"
#include "support/testsupport.h"
#include "vur/catalogstore.h"
#include "../vur/starsearchfolders.h"

using namespace qor::app;

namespace {

void waitFor(const std::function<bool()> &done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

// The program's settings file in `folder`: the catalogue data, a fixed date and the chart on
// 12 h +20 deg, then `lines`.
bool writeSettings(const QString &folder, const QString &data, const QString &lines)
{
    QFile ini(QDir(folder).filePath(QStringLiteral("qor.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    const QString head = QStringLiteral("[qor]\r\nVersion_product=2115\r\nDisplay_welcome_window=0\r\n"
                                        "Catalog_path=%1\r\nDate_PC_time=0\r\nDate_day=15\r\nDate_month=1\r\nDate_year=2024\r\n"
                                        "Date_hours=21\r\nMap_field=1\r\nRa_h=12\r\nRa_m=0\r\nRa_s=0\r\nDe_d=20\r\n"
                                        "De_m=0\r\nDe_s=0\r\n")
                             .arg(data);
    return ini.write((head + lines).toUtf8()) > 0;
}

TEST(FindInTheProgram, QuickSearchCentresSelectsAndShowsTheStar)
{
    const QString data = qor::test::dataDir();
    if (!QFileInfo::exists(data + QStringLiteral("/vur.b98")))
        GTEST_SKIP() << "no catalogue data";
    QTemporaryDir dir;
    AppEnvironment env;
    env.programFolder = env.workFolder = env.documentsFolder = dir.path();
    env.interactive = false;
    ASSERT_TRUE(writeSettings(dir.path(), data,
                              QStringLiteral("Field_x_d=30\r\nField_y_d=30\r\nInfo_integrate=1\r\nControl_pannel=1\r\n"
                                             "Find_integrate=0\r\n")));
    qor::core::RecordingMessageSink sink;
    Application app(QStringList{QStringLiteral("qor")}, &sink, env);
    ASSERT_TRUE(app.start());
    app.RequestChartRedraw();
    waitFor([&] { return app.state().ChartRedrawPending == 0; });
    ProgramServices &services = *app.services();

    // The hidden window searches all the same.
    qor::find::FindService &find = services.find();
    EXPECT_FALSE(find.window().isVisible());
    find.QuickSearch(QStringLiteral("Betelgeuse"));
    app.RequestChartRedraw();
    waitFor([&] { return app.state().ChartRedrawPending == 0; });
    const auto &view = services.engine().view();
    EXPECT_NEAR(view.CentreRA * 12.0 / M_PI, 5.92, 0.3); // the chart moved to Orion
    ASSERT_NE(services.mouse(), nullptr);
    const vur::ChartObject &current = services.mouse()->interaction().picker.CurrentObject;
    EXPECT_EQ(std::string(current.Designation), "SAO 113271");
    EXPECT_TRUE(services.objectInformation().hasObject());
    const auto &info = services.objectInformation().current();
    const QString shown = info.txtInfoObject + info.txtInfoName + info.DetailText + info.OtherInfoText;
    EXPECT_TRUE(shown.contains(QStringLiteral("Bételgeuse"))) << shown.toStdString();

    // The Find command shows the window.
    QAction *a = app.mainWindow()->entry(QStringLiteral("FindMenuItem"));
    ASSERT_NE(a, nullptr);
    a->trigger();
    EXPECT_TRUE(find.window().isVisible());
    find.window().cmdFindClose_Click();
    EXPECT_FALSE(find.window().isVisible());
    app.mainWindow()->close();
}

// A comet of the element database, its position never computed, found by part of its name:
// the chart centres on the place computed now, the record shows, vur.ac is not written.
TEST(FindInTheProgram, QuickSearchFindsACometByPartOfItsName)
{
    const QString data = qor::test::dataDir();
    if (!QFileInfo::exists(data + QStringLiteral("/vur.b98")))
        GTEST_SKIP() << "no catalogue data";
    QTemporaryDir dir;
    AppEnvironment env;
    env.programFolder = env.workFolder = env.documentsFolder = dir.path();
    env.interactive = false;
    ASSERT_TRUE(writeSettings(dir.path(), data,
                              QStringLiteral("Field_x_d=30\r\nField_y_d=30\r\nSolsys_ac=1\r\nFind_integrate=0\r\n")));
    qor::core::RecordingMessageSink sink;
    Application app(QStringList{QStringLiteral("qor")}, &sink, env);
    ASSERT_TRUE(app.start());
    ProgramServices &services = *app.services();
    // 12P/Pons-Brooks (MPC elements, epoch 2024 Apr 23): near perihelion in 2024.
    const double elements[9] = {0, 0, 0.7807, 0.9546, 198.99, 255.86, 74.19, 2460423.6, 2460423.5};
    qor::elements::ACrepository &repo = services.elementDatabase().repository();
    repo.Add(false, QStringLiteral("12P/Pons-Brooks"), 0, elements, 5.0F, 4.0F, 1, 0, 0, 0, 0);
    const auto &record = repo.table().record(repo.ElementCount());
    ASSERT_EQ(record.ShowPosition, 0);
    services.find().QuickSearch(QStringLiteral("PONS"));
    EXPECT_EQ(record.ShowPosition, 1);
    ASSERT_GT(record.RA, -1000.0F);
    app.RequestChartRedraw();
    waitFor([&] { return app.state().ChartRedrawPending == 0; });
    const auto &view = services.engine().view();
    // The record's place is inside the recentred 30-degree field.
    const double cosDistance = std::sin(view.CentreDE) * std::sin(record.DE) +
                               std::cos(view.CentreDE) * std::cos(record.DE) * std::cos(view.CentreRA - record.RA);
    EXPECT_GT(cosDistance, std::cos(15.0 * M_PI / 180.0));
    EXPECT_FALSE(repo.HasChanged);
    EXPECT_FALSE(QFile::exists(repo.acPath()));
    app.mainWindow()->close();
}

// A user catalogue keeps the bytes of its names: the quick search finds a name typed with its
// accent in a catalogue saved in Windows-1252 and in one saved in UTF-8, and centres the chart
// on each.
TEST(FindInTheProgram, QuickSearchFindsAUserCatalogueNameSavedInEitherCode)
{
    const QString data = qor::test::dataDir();
    if (!QFileInfo::exists(data + QStringLiteral("/vur.b98")))
        GTEST_SKIP() << "no catalogue data";
    QTemporaryDir dir;
    AppEnvironment env;
    env.programFolder = env.workFolder = env.documentsFolder = dir.path();
    env.interactive = false;
    const QString ansi = dir.filePath(QStringLiteral("ansi.qor")), utf8 = dir.filePath(QStringLiteral("utf8.qor"));
    qor::test::writeFile(ansi, "nebuleuse diffuse, 05 35 00, -05 23 00, 4, 60, \"N\xe9" "buleuse5\"\r\n");
    qor::test::writeFile(utf8, "nebuleuse diffuse, 18 03 00, -24 23 00, 6, 60, \"N\xc3\xa9" "buleuse6\"\r\n");
    qor::test::writeFile(dir.filePath(QStringLiteral("vur.ucl")),
                         QByteArray("1 ") + QFile::encodeName(ansi) + "\r\n1 " + QFile::encodeName(utf8) + "\r\n");
    ASSERT_TRUE(writeSettings(dir.path(), data,
                              QStringLiteral("Field_x_d=30\r\nField_y_d=30\r\nDisplay_user_catalogues=1\r\n"
                                             "Find_integrate=0\r\n")));
    qor::core::RecordingMessageSink sink;
    Application app(QStringList{QStringLiteral("qor")}, &sink, env);
    ASSERT_TRUE(app.start());
    ProgramServices &services = *app.services();
    const struct {
        const char *name;
        double raHours, deDegrees;
    } rows[] = {{"Nébuleuse5", 5.5833, -5.3833}, {"Nébuleuse6", 18.05, -24.3833}};
    for (const auto &r : rows) {
        services.find().QuickSearch(QString::fromUtf8(r.name));
        app.RequestChartRedraw();
        waitFor([&] { return app.state().ChartRedrawPending == 0; });
        const auto &view = services.engine().view();
        EXPECT_NEAR(view.CentreRA * 12.0 / M_PI, r.raHours, 0.01) << r.name;
        EXPECT_NEAR(view.CentreDE * 180.0 / M_PI, r.deDegrees, 0.1) << r.name;
    }
    app.mainWindow()->close();
}

// Identifiers of the published catalogues typed in the running program: into the Find
// window's quick-search box with Enter (UCAC4, the chart's catalogue: the drawn star is
// selected; USNO-B1.0: the work folder's cache), then into its star group after picking the
// catalogue in the list (NOMAD, URAT1, UCAC3, none of them the chart's). Each time the chart
// is centred on the star as its proper motion has carried it to the chart's date.
TEST(FindInTheProgram, PublishedCatalogueIdentifiersCentreTheChart)
{
    const QString data = qor::test::dataDir();
    if (!QFileInfo::exists(data + QStringLiteral("/vur.b98")))
        GTEST_SKIP() << "no catalogue data";
    published_fixture::StarSearchFolders f;
    ASSERT_EQ(f.cacheResult, 0);
    const QString work = QString::fromStdString(f.work);
    AppEnvironment env;
    env.programFolder = env.workFolder = env.documentsFolder = work;
    env.interactive = false;
    const QString folders = QStringLiteral("Ucac4_path=%1\r\nUcac3_path=%2\r\nUrat1_path=%3\r\nNomad_path=%4\r\n")
                                .arg(QString::fromStdString(f.ucac4), QString::fromStdString(f.ucac3),
                                     QString::fromStdString(f.urat1), QString::fromStdString(f.nomad));
    ASSERT_TRUE(writeSettings(work, data,
                              QStringLiteral("Field_x_d=1\r\nField_y_d=1\r\nInfo_integrate=1\r\nControl_pannel=1\r\n"
                                             "Find_integrate=0\r\nFind_always_center=1\r\nStar_database=28\r\n") +
                                  folders));
    qor::core::RecordingMessageSink sink;
    Application app(QStringList{QStringLiteral("qor")}, &sink, env);
    ASSERT_TRUE(app.start());
    app.RequestChartRedraw();
    waitFor([&] { return app.state().ChartRedrawPending == 0; });
    ProgramServices &services = *app.services();
    qor::find::FindService &find = services.find();
    QAction *command = app.mainWindow()->entry(QStringLiteral("FindMenuItem"));
    ASSERT_NE(command, nullptr);
    command->trigger();
    qor::find::FindWindow &w = find.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto *quick = w.findChild<QLineEdit *>(QStringLiteral("txtQuickSearch"));
    auto *list = w.findChild<QListWidget *>();
    ASSERT_NE(quick, nullptr);
    ASSERT_NE(list, nullptr);
    QLineEdit *box = nullptr;
    for (QLineEdit *e : list->parentWidget()->findChildren<QLineEdit *>())
        if (!qobject_cast<QComboBox *>(e->parentWidget()))
            box = e;
    ASSERT_NE(box, nullptr);

    auto type = [](QLineEdit *into, const char *text) {
        into->setFocus();
        into->selectAll();
        QTest::keyClick(into, Qt::Key_Delete);
        QTest::keyClicks(into, QString::fromLatin1(text));
        QTest::keyClick(into, Qt::Key_Return);
    };
    // The chart centred on the star carried to the date of the last chart: the centre is kept
    // in the settings to the whole second of right ascension and of declination; the exact
    // place is the drawn star made current, or the found position the information offers to
    // centre on (singles: 25 mas at these right ascensions). It has moved by its proper
    // motion since the catalogue's epoch (more than an arcsecond for each of these stars).
    auto centredOn = [&](const published_fixture::SearchStar &star, const char *what) {
        double ra = 0, dec = 0, ra0 = 0, dec0 = 0;
        star.placeAt(vur::catalog::libraryStore().lastEpoch, ra, dec);
        star.placeAt(star.epoch, ra0, dec0);
        const auto &view = services.engine().view();
        constexpr double HalfSecondOfTime = M_PI / 12.0 / 3600.0 / 2.0, HalfArcsecond = M_PI / 180.0 / 3600.0 / 2.0;
        EXPECT_LE(std::fabs(std::remainder(view.CentreRA - ra, 2 * M_PI)), HalfSecondOfTime + 2e-7) << what;
        EXPECT_LE(std::fabs(view.CentreDE - dec), HalfArcsecond + 2e-7) << what;
        auto &information = services.objectInformation();
        const auto [foundRa, foundDec] =
            information.hasObject() ? std::pair<double, double>(information.currentObject().RightAscension,
                                                                information.currentObject().Declination)
                                    : information.foundPosition();
        const double mas = std::hypot(std::remainder(foundRa - ra, 2 * M_PI) * std::cos(dec), foundDec - dec) /
                           (M_PI / 180.0 / 3.6e6);
        EXPECT_LT(mas, star.carriedToleranceMas() + 25.0) << what;
        EXPECT_GT(std::hypot(std::remainder(foundRa - ra0, 2 * M_PI) * std::cos(dec0), foundDec - dec0), 5e-6)
            << what;
    };

    type(quick, "451-2");
    centredOn(f.star("UCAC4", 1), "UCAC4 451-2");
    const vur::ChartObject &current = services.mouse()->interaction().picker.CurrentObject;
    EXPECT_EQ(current.Catalogue, vur::CatalogueCode::Ucac4);
    EXPECT_EQ(std::string(current.Designation), "451-000002");

    struct Row {
        const char *entry, *typed;
        const published_fixture::SearchStar &star;
    } rows[] = {{"NOMAD", "900-2", f.star("NOMAD")}, {"URAT1", "451-1", f.star("URAT1")},
                {"UCAC3", "181-2", f.star("UCAC3", 1)}, {"UCAC3", "5", f.star("UCAC3")}};
    for (const Row &r : rows) {
        const QList<QListWidgetItem *> items = list->findItems(QString::fromLatin1(r.entry), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << r.entry;
        list->scrollToItem(items[0]);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items[0]).center());
        ASSERT_EQ(list->currentItem(), items[0]) << r.entry;
        type(box, r.typed);
        centredOn(r.star, r.entry);
    }

    app.params().set(qor::core::IntKey::Star_database, 16);
    type(quick, "900-7");
    centredOn(f.star("USNO-B"), "USNO-B 900-7");
    EXPECT_TRUE(sink.boxes().empty());
    app.mainWindow()->close();
}


// After a search that moves the chart, the target marker stands on the found star as the new
// chart draws it, and nothing is left where the previous marker stood. Searched from the side
// panel's box and from the Find window's quick search, both typed with Enter.
TEST(FindInTheProgram, TargetMarkerStandsOnTheFoundStarOfTheNewChart)
{
    const QString data = qor::test::dataDir();
    if (!QFileInfo::exists(data + QStringLiteral("/vur.b98")))
        GTEST_SKIP() << "no catalogue data";
    QTemporaryDir dir;
    AppEnvironment env;
    env.programFolder = env.workFolder = env.documentsFolder = dir.path();
    env.interactive = false;
    ASSERT_TRUE(writeSettings(dir.path(), data,
                              QStringLiteral("Field_x_d=1\r\nField_y_d=1\r\nInfo_integrate=1\r\nControl_pannel=1\r\n"
                                             "Find_integrate=0\r\nFind_always_center=1\r\nIdentification_target=1\r\n")));
    qor::core::RecordingMessageSink sink;
    Application app(QStringList{QStringLiteral("qor")}, &sink, env);
    ASSERT_TRUE(app.start());
    ProgramServices &services = *app.services();
    qor::chart::ChartPicture &picture = *app.mainWindow()->picMap();
    app.mainWindow()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.mainWindow()));
    app.RequestChartRedraw();
    waitFor([&] { return app.state().ChartRedrawPending == 0; });
    const qor::chart::ChartMarkers &markers = services.engine().markers();
    const ProgramConstants &c = app.constants();

    ASSERT_NE(services.sidePanel(), nullptr);
    QLineEdit *panelBox = services.sidePanel()->searchBox();
    qor::find::FindService &find = services.find();
    app.mainWindow()->entry(QStringLiteral("FindMenuItem"))->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&find.window()));
    auto *findBox = find.window().findChild<QLineEdit *>(QStringLiteral("txtQuickSearch"));
    ASSERT_NE(findBox, nullptr);

    // Each search moves the chart (Find_always_center): far away (Orion, then the Big Dipper),
    // then to Alcor, 12' from Mizar, so that Mizar stays on the new chart.
    const struct {
        QLineEdit *box;
        const char *typed, *designation;
    } rows[] = {{panelBox, "Betelgeuse", "SAO 113271"}, {findBox, "Rigel", "SAO 131907"},
                {panelBox, "Mizar", "SAO 28737"}, {findBox, "Alcor", "SAO 28751"}};
    std::string previous; // the star found before
    // The pixel of a star as the chart draws it, when the chart holds it.
    auto pixelOf = [&](const std::string &designation) -> std::optional<QPointF> {
        const auto &objects = services.engine().buffers().ChartObjects;
        const qor::chart::ChartView &v = services.engine().view();
        for (std::int32_t i = 0; i < objects.count; ++i) {
            const vur::ChartObject &o = objects.records[std::size_t(i)];
            if (designation == o.Designation)
                return QPointF(v.pictureX(o.X) / c.ScreenTwipsPerPixelX, v.pictureY(o.Y) / c.ScreenTwipsPerPixelY);
        }
        return std::nullopt;
    };
    for (const auto &r : rows) {
        const int before = picture.drawingCount();
        r.box->setFocus();
        r.box->selectAll();
        QTest::keyClick(r.box, Qt::Key_Delete);
        QTest::keyClicks(r.box, QString::fromLatin1(r.typed));
        QTest::keyClick(r.box, Qt::Key_Return);
        waitFor([&] { return picture.drawingCount() > before && app.state().ChartRedrawPending == 0; });
        const vur::ChartObject &current = services.mouse()->interaction().picker.CurrentObject;
        ASSERT_EQ(std::string(current.Designation), r.designation) << r.typed;
        // The found star's pixel as the new chart draws it.
        const std::optional<QPointF> found = pixelOf(r.designation);
        ASSERT_TRUE(found) << r.typed;
        const QPointF star = *found;
        EXPECT_EQ(markers.TargetMarkerPicture, 0) << r.typed << ": the found object's blinking picture";
        EXPECT_NEAR(markers.TargetMarkerX / c.ScreenTwipsPerPixelX, star.x(), 1.5) << r.typed;
        EXPECT_NEAR(markers.TargetMarkerY / c.ScreenTwipsPerPixelY, star.y(), 1.5) << r.typed;

        // Nothing is left where the previous star stands on the new chart: around it the picture
        // is the one a plain redraw gives (which marks the current object, far from there).
        const QImage searched = picture.buffer().copy();
        const int redrawn = picture.drawingCount();
        app.RequestChartRedraw();
        waitFor([&] { return picture.drawingCount() > redrawn && app.state().ChartRedrawPending == 0; });
        if (const std::optional<QPointF> at = pixelOf(previous)) {
            const QPoint old = at->toPoint();
            const QRect around = QRect(old - QPoint(16, 16), QSize(33, 33)).intersected(searched.rect());
            if (!around.isEmpty()) {
                EXPECT_TRUE(searched.copy(around) == picture.buffer().copy(around))
                    << r.typed << ": a marker is left at the previous star " << old.x() << "," << old.y();
            }
        }
        previous = r.designation;
    }
    app.mainWindow()->close();
}

} // namespace
