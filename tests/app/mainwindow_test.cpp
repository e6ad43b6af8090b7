#include "app/application.h"
#include "chart/windows/chartpicture.h"
#include "app/mainwindow.h"
#include "images/windows/picturewindow.h"
#include "voz/voz.h"
#include "app/services.h"
#include "app/smallwindows.h"
#include "chart/layers/backgroundimages.h"
#include "core/settings/configfile.h"
#include "core/settings/inifile.h"
#include "support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace qor::app;
using qor::core::IntKey;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        env.programFolder = dir.path();
        env.workFolder = dir.path();
        env.documentsFolder = dir.path();
        env.interactive = false;
    }
    std::unique_ptr<Application> makeApp()
    {
        auto app = std::make_unique<Application>(QStringList{QStringLiteral("qor")} + arguments, &sink, env);
        app->hooks.trace = [this](const char *s) { steps << QString::fromLatin1(s); };
        if (!withCatalogues) {
            // No catalogue folder in these runs: the chart computation stays out of them.
            app->hooks.checkDataFolder = [] {};
            app->hooks.loadLocations = [] {};
            app->hooks.computeChart = [](std::int16_t, std::int16_t) {};
            app->hooks.initSolarSystem = [] {};
            app->hooks.refreshChart = [](std::int16_t, std::int16_t) {};
            app->hooks.loadExtendedObjects = [] {};
            app->hooks.loadExtendedObjectNames = [] {};
        }
        return app;
    }
    QString iniPath() const { return QDir(dir.path()).filePath(QStringLiteral("qor.ini")); }
    // The default data folder (<program>/catalog) holding the data; returns it.
    QString defaultDataFolderWithData() const
    {
        const QString folder = QDir(dir.path()).filePath(QStringLiteral("catalog"));
        QDir().mkpath(folder);
        QFile hip(QDir(folder).filePath(QStringLiteral("vur.hip")));
        hip.open(QIODevice::WriteOnly);
        return folder;
    }
    void writeIni(const QString &lines) const
    {
        QFile ini(iniPath());
        ini.open(QIODevice::WriteOnly);
        ini.write((QStringLiteral("[qor]\r\nVersion_product=2115\r\n") + lines).toUtf8());
    }

    QTemporaryDir dir;
    AppEnvironment env;
    qor::core::RecordingMessageSink sink;
    QStringList steps;
    QStringList arguments; // the command line after the program's name
    qor::core::UiTexts textsForFiles;
    qor::core::RecordingMessageSink sinkForFiles;
    qor::core::Messages messagesForFiles{textsForFiles, sinkForFiles};
    bool withCatalogues = false;
};

void waitFor(const std::function<bool()> &done, int ms = 2000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

} // namespace

TEST_F(MainWindowTest, StartsTicksAndSavesOnClose)
{
    auto app = makeApp();
    ASSERT_TRUE(app->start());
    MainWindow *w = app->mainWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->objectName(), QStringLiteral("fmMainWindow"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Qor"));
    for (const auto &b : sink.boxes())
        ADD_FAILURE() << "unexpected message: " << b.text.toStdString();

    // The steps run in their fixed order.
    const QStringList order = {QStringLiteral("Folders"),          QStringLiteral("BuildParamTables"),
                               QStringLiteral("InitConstantsAndVariables"), QStringLiteral("Captions"),
                               QStringLiteral("PrepareLaunch"),    QStringLiteral("InitInterface"),
                               QStringLiteral("CheckDataFolder"),  QStringLiteral("UpdateChartInstant"),
                               QStringLiteral("LoadToolAC"),       QStringLiteral("ValidateView"),
                               QStringLiteral("RestoreGeometry"),  QStringLiteral("ComputeChart"),
                               QStringLiteral("StartMode"),        QStringLiteral("RequestChartRedraw"),
                               QStringLiteral("StartClock"),       QStringLiteral("ProcessStartArguments"),
                               QStringLiteral("OpenCommandSocket")};
    int last = -1;
    for (const QString &s : order) {
        const int at = steps.indexOf(s);
        ASSERT_GT(at, last) << s.toStdString();
        last = at;
    }

    // Captions, time step list and clock labels.
    ASSERT_NE(w->menu(QStringLiteral("FileMenu")), nullptr);
    EXPECT_EQ(w->menu(QStringLiteral("FileMenu"))->title(), QStringLiteral("&Fichier"));
    EXPECT_EQ(w->entry(QStringLiteral("ExitWoSavingMenuItem"))->text(),
              QStringLiteral("Quitter sans sauvegarder les paramètres"));
    EXPECT_EQ(w->entry(QStringLiteral("starDbMenuItem(9)"))->text(), QStringLiteral("UCAC&4"));
    EXPECT_EQ(w->entry(QStringLiteral("PopupConnectMenuItem(1)"))->text(), QStringLiteral("Se &déconnecter du télescope"));
    EXPECT_FALSE(w->entry(QStringLiteral("tarvMenuItem"))->isVisible());
    EXPECT_EQ(w->label(QStringLiteral("lblLgd(2)"))->text(), QStringLiteral("Val:"));
    EXPECT_EQ(w->timeIncrementList()->count(), 8);
    EXPECT_EQ(w->timeIncrementList()->itemText(4), QStringLiteral("Jour sidéral"));
    EXPECT_TRUE(w->label(QStringLiteral("lblJD"))->text().startsWith(QStringLiteral("JJ : ")));
    EXPECT_TRUE(w->label(QStringLiteral("lblST"))->text().startsWith(QStringLiteral("TS : ")));
    EXPECT_FALSE(w->label(QStringLiteral("lblDate"))->text().isEmpty());
    EXPECT_EQ(app->state().SecondsCounter, 1);

    // The timer ticks.
    w->tmrSecond().setInterval(10);
    const std::int32_t before = app->state().SecondsCounter;
    waitFor([&] { return app->state().SecondsCounter >= before + 2; });
    EXPECT_GE(app->state().SecondsCounter, before + 2);

    // Several redraw requests give one drawing, then "Prêt".
    QCoreApplication::processEvents();
    const int drawings = w->picMap()->drawingCount();
    app->RequestChartRedraw();
    app->RequestChartRedraw();
    w->picMap()->repaint();
    w->picMap()->repaint();
    EXPECT_EQ(w->picMap()->drawingCount(), drawings + 1);
    EXPECT_EQ(app->state().ChartRedrawPending, 0);
    EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("txtLegend"))->text(), QStringLiteral("Prêt"));

    // Closing saves the settings with this version.
    app->params().set(IntKey::Grid_type, 1);
    w->close();
    ASSERT_TRUE(QFile::exists(iniPath()));
    qor::core::ParamStore reread;
    ASSERT_TRUE(qor::core::ReadParams(reread, qor::core::kSettingsSection, iniPath()));
    EXPECT_EQ(reread.get(IntKey::Version_product), 2115);
    EXPECT_EQ(reread.get(IntKey::Grid_type), 1);
}

TEST_F(MainWindowTest, ExitWithoutSavingLeavesSettingsFileUntouched)
{
    {
        auto first = makeApp();
        ASSERT_TRUE(first->start());
        first->mainWindow()->close();
    }
    const QByteArray saved = readAll(iniPath());
    ASSERT_FALSE(saved.isEmpty());

    auto app = makeApp();
    ASSERT_TRUE(app->start());
    app->params().set(IntKey::Saveparam_msg, 1);
    app->params().set(IntKey::Grid_type, 7);
    app->ToggleNightVision();
    app->mainWindow()->entry(QStringLiteral("ExitWoSavingMenuItem"))->trigger();
    EXPECT_EQ(readAll(iniPath()), saved);
    EXPECT_FALSE(app->nightVision().isOn()) << "night vision is left even without saving";
    EXPECT_FALSE(app->messageWindow()->isVisible());
}

TEST_F(MainWindowTest, NightVisionIsSavedWithDayColours)
{
    auto app = makeApp();
    ASSERT_TRUE(app->start());
    const QPalette day = QApplication::palette();
    const auto dayColours = app->lists().ColourPreferences;
    app->ToggleNightVision();
    EXPECT_TRUE(app->mainWindow()->entry(QStringLiteral("NightVisionMenuItem"))->isChecked());
    EXPECT_EQ(app->params().get(IntKey::Colored_SAO_stars), 0);
    EXPECT_NE(QApplication::palette(), day);
    app->mainWindow()->close();
    EXPECT_EQ(QApplication::palette(), day);
    qor::core::ParamStore reread;
    ASSERT_TRUE(qor::core::ReadParams(reread, qor::core::kSettingsSection, iniPath()));
    EXPECT_EQ(reread.get(IntKey::Colored_SAO_stars), 1);
    EXPECT_EQ(app->lists().ColourPreferences, dayColours);
}

TEST_F(MainWindowTest, UnrepairableViewOffersTheDefaults)
{
    struct Row {
        const char *name;
        qor::core::MessageButton answer;
        bool starts;
    } rows[] = {{"accepted", qor::core::Yes, true}, {"refused", qor::core::No, false}};
    for (const Row &r : rows) {
        sink.clear();
        QFile::remove(iniPath());
        auto app = makeApp();
        int validations = 0;
        // The stored view is bad, and so is the reset one; the defaults are fine.
        app->hooks.validateView = [&] { return ++validations >= 3; };
        sink.presetAnswer(r.answer);
        EXPECT_EQ(app->start(), r.starts) << r.name;
        ASSERT_EQ(sink.boxes().size(), 1u) << r.name;
        EXPECT_TRUE(sink.boxes()[0].text.startsWith(QStringLiteral("Erreur interne"))) << r.name;
        if (!r.starts) {
            EXPECT_FALSE(QFile::exists(iniPath())) << "no settings written";
        } else {
            app->mainWindow()->close();
        }
    }
}

TEST_F(MainWindowTest, StartsSilentlyOnTheRealCatalogues)
{
    const QString data = qor::test::dataDir();
    if (data.isEmpty() || !QFile::exists(QDir(data).filePath(QStringLiteral("vur.hip"))))
        GTEST_SKIP() << "no catalogue data built";
    withCatalogues = true;
    QFile ini(iniPath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[qor]\r\nVersion_product=2115\r\nCatalog_path=%1\r\n").arg(data).toUtf8());
    ini.close();
    auto app = makeApp();
    ASSERT_TRUE(app->start());
    for (const auto &b : sink.boxes())
        ADD_FAILURE() << "unexpected message: " << b.text.toStdString();
    EXPECT_FALSE(app->mainWindow()->legendBox(QStringLiteral("txtLgdEquaPos(0)"))->text().isEmpty());
    app->mainWindow()->close();
}

// An argument for a window the program does not have yet (the console) must not leave a run
// without any window: the main window shows, the argument is named as not available, and
// closing saves the settings as usual.
TEST_F(MainWindowTest, ConsoleArgumentOpensTheObservatoryConsoleAlone)
{
    QFile::remove(iniPath());
    arguments = QStringList{QStringLiteral("/tarv")};
    auto app = makeApp();
    ASSERT_TRUE(app->start());
    EXPECT_EQ(app->state().StartMode, 2);
    EXPECT_FALSE(app->mainWindow()->isVisible());
    QWidget *console = app->toolWindows().window(QStringLiteral("fmTarv"));
    ASSERT_NE(console, nullptr);
    EXPECT_TRUE(console->isVisible());
    EXPECT_TRUE(sink.boxes().empty());
    // Closing the console alone ends the run with the settings saved.
    console->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(iniPath()); }, 20000));
}

// An image given at start, or "/image_processing", opens the picture window alone (start
// mode 1, main window hidden); closing the picture window ends the run with the settings saved.
TEST_F(MainWindowTest, ImageArgumentOpensThePictureWindowAloneAndItsCloseEndsTheRun)
{
    const QString pic = QDir(dir.path()).filePath(QStringLiteral("m42.pic"));
    std::vector<std::int16_t> pixels(40 * 30);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = std::int16_t(i % 700);
    voz::PixelImageInfo info;
    info.FileName = QFile::encodeName(pic).toStdString();
    info.Width = 40;
    info.Height = 30;
    info.LowThreshold = 10;
    info.HighThreshold = 600;
    ASSERT_EQ(voz::writepic(info, pixels.data(), voz::Durability::Scratch), 0);
    struct Row {
        QString argument;
        QString title;
        int width;
    } rows[] = {{pic, QStringLiteral("m42.pic  [100%]"), 40},
                {QStringLiteral("/image_processing"), QStringLiteral("Traitement image"), 0}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.argument.toStdString());
        sink.clear();
        QFile::remove(iniPath());
        arguments = QStringList{r.argument};
        auto app = makeApp();
        ASSERT_TRUE(app->start());
        EXPECT_EQ(app->state().StartMode, 1);
        EXPECT_FALSE(app->mainWindow()->isVisible());
        for (const auto &b : sink.boxes())
            ADD_FAILURE() << "unexpected message: " << b.text.toStdString();
        QWidget *picture = app->toolWindows().window(QStringLiteral("fmPicture"));
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(picture->isVisible());
        EXPECT_EQ(picture->windowTitle(), r.title);
        auto *window = static_cast<qor::images::PictureWindow *>(picture);
        EXPECT_EQ(window->model().image().Width, r.width);
        picture->close();
        for (int i = 0; i < 5 && app->mainWindow() && !QFile::exists(iniPath()); ++i)
            QCoreApplication::processEvents();
        EXPECT_TRUE(QFile::exists(iniPath()));
        EXPECT_FALSE(app->mainWindow()->isVisible());
    }
}

// The first chart is computed once, for the picture's size on the screen.
TEST_F(MainWindowTest, FirstChartIsComputedOnceAtItsRealSize)
{
    auto app = makeApp();
    std::vector<QSize> computed;
    app->hooks.computeChart = [&](std::int16_t, std::int16_t) {
        computed.push_back(app->mainWindow()->picMap()->size());
    };
    ASSERT_TRUE(app->start());
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(computed.size(), 1u);
    const QSize shown = app->mainWindow()->picMap()->size();
    EXPECT_EQ(computed[0], shown);
    EXPECT_GT(shown.width(), 200);
    EXPECT_GT(shown.height(), 100);

    // A real resize still fits the chart again.
    app->mainWindow()->resize(app->mainWindow()->size() + QSize(80, 60));
    QCoreApplication::processEvents();
    ASSERT_GE(computed.size(), 2u);
    EXPECT_EQ(computed.back(), app->mainWindow()->picMap()->size());
    app->mainWindow()->close();
}

// A stored data folder without the data: the run reads the default data folder, and the
// user's path stays in qor.ini (unless the user changed the setting meanwhile).
TEST_F(MainWindowTest, CatalogPathWithoutDataKeepsTheUsersPathInTheSettingsFile)
{
    const QString dataFolder = defaultDataFolderWithData();
    const QString userPath = QDir(dir.path()).filePath(QStringLiteral("disque externe/qor"));
    const QString changed = QDir(dir.path()).filePath(QStringLiteral("ailleurs"));
    struct Row {
        const char *name;
        QString changeTo; // empty: the user leaves the setting alone
        QString saved;
    } rows[] = {{"left_alone", QString(), userPath}, {"changed_by_the_user", changed, changed}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        writeIni(QStringLiteral("Catalog_path=%1\r\n").arg(userPath));
        auto app = makeApp();
        ASSERT_TRUE(app->start());
        EXPECT_EQ(app->params().get(qor::core::StrKey::Catalog_path), dataFolder);
        if (!r.changeTo.isEmpty())
            app->params().set(qor::core::StrKey::Catalog_path, r.changeTo);
        app->mainWindow()->close();
        qor::core::ParamStore reread;
        ASSERT_TRUE(qor::core::ReadParams(reread, qor::core::kSettingsSection, iniPath()));
        EXPECT_EQ(reread.get(qor::core::StrKey::Catalog_path), r.saved);
    }
}

// "qor night.ccf": the configuration's settings are applied, written to qor.ini (the user's
// data folder kept) and the main window is loaded again from them.
TEST_F(MainWindowTest, ConfigurationFileOnTheCommandLineIsApplied)
{
    defaultDataFolderWithData();
    const QString userPath = QStringLiteral("/media/absent/qor");
    writeIni(QStringLiteral("Catalog_path=%1\r\nGrid_type=0\r\n").arg(userPath));

    const QString ccf = QDir(dir.path()).filePath(QStringLiteral("night.ccf"));
    {
        qor::core::SettingsEnvironment senv;
        senv.programFolder = dir.path();
        qor::core::ParamStore night(senv);
        night.set(IntKey::Grid_type, 1);
        night.set(IntKey::Map_field, 1); // a field chart: the centre stays where the file puts it
        night.set(IntKey::Ra_h, 5);
        night.set(IntKey::De_d, -5);
        qor::core::ConfigurationContext ctx{night, messagesForFiles, dir.path(), QString(), {}};
        ASSERT_TRUE(qor::core::SaveConfiguration(ctx, ccf));
    }

    arguments = QStringList{ccf};
    auto app = makeApp();
    ASSERT_TRUE(app->start());
    for (const auto &b : sink.boxes())
        ADD_FAILURE() << "unexpected message: " << b.text.toStdString();
    EXPECT_EQ(app->params().get(IntKey::Grid_type), 1);
    EXPECT_EQ(app->params().get(IntKey::Ra_h), 5);
    EXPECT_EQ(app->params().get(IntKey::De_d), -5);
    EXPECT_EQ(steps.count(QStringLiteral("PrepareLaunch")), 2) << "the window load runs again";
    EXPECT_EQ(steps.count(QStringLiteral("ProcessStartArguments")), 1);
    EXPECT_TRUE(app->mainWindow()->isVisible());
    EXPECT_EQ(app->mainWindow()->legendBox(QStringLiteral("txtLgdEquaPos(0)"))->text(), QStringLiteral("05"));

    qor::core::ParamStore written;
    ASSERT_TRUE(qor::core::ReadParams(written, qor::core::kSettingsSection, iniPath()));
    EXPECT_EQ(written.get(IntKey::Grid_type), 1);
    EXPECT_EQ(written.get(qor::core::StrKey::Catalog_path), userPath);
    app->mainWindow()->close();
}

// The chart's hooks reach the program: the computation library missing ends the program
// without saving (also during the start-up), user catalogues switched off after an error
// release their button and menu entry, and a view the validation refuses opens the field
// window.
TEST_F(MainWindowTest, ChartHooksReachTheProgram)
{
    {
        auto app = makeApp();
        app->hooks.computeChart = [&](std::int16_t, std::int16_t) {
            app->services()->engine().hooks.libraryUnavailable();
        };
        EXPECT_FALSE(app->start()) << "the program ends during the start-up";
        EXPECT_FALSE(app->mainWindow()->isVisible());
        EXPECT_FALSE(QFile::exists(iniPath()));
    }
    {
        auto app = makeApp();
        int unloads = 0;
        app->onUnload = [&] { ++unloads; };
        ASSERT_TRUE(app->start());
        app->services()->engine().hooks.libraryUnavailable();
        EXPECT_EQ(unloads, 1);
        EXPECT_FALSE(app->mainWindow()->isVisible());
        EXPECT_FALSE(QFile::exists(iniPath())) << "no settings written";
    }
    {
        auto app = makeApp();
        int fieldWindows = 0;
        app->hooks.openField = [&] { ++fieldWindows; };
        ASSERT_TRUE(app->start());
        QAction *button = app->mainWindow()->button(QStringLiteral("usercat"));
        QAction *entry = app->mainWindow()->entry(QStringLiteral("UserCataloguesMenuItem"));
        ASSERT_NE(button, nullptr);
        ASSERT_NE(entry, nullptr);
        button->setChecked(true);
        entry->setChecked(true);
        app->services()->engine().hooks.userCataloguesSwitchedOff();
        EXPECT_FALSE(button->isChecked());
        EXPECT_FALSE(entry->isChecked());

        sink.clear();
        app->services()->engine().SetView(1.0f, 0.2f, 0.0f, 0.0f);
        EXPECT_EQ(fieldWindows, 1);
        EXPECT_EQ(sink.boxes().size(), 1u) << "the validation's message";
        app->mainWindow()->close();
    }
}

TEST_F(MainWindowTest, SettingsFileFormsFromOtherEditorsAreReadAndAnUnreadFileIsKept)
{
    struct Row {
        const char *name;
        QByteArray ini;
        int gridType; // read at start
        bool kept;    // copied to qor.ini.bak, with one message naming it
    };
    const Row rows[] = {
        {"crOnly", "[qor]\rGrid_type=5\rVersion_product=2115\r", 5, false},
        {"utf16WithMark", QByteArray("\xFF\xFE[\0q\0o\0r\0]\0\r\0\n\0G\0r\0i\0d\0_\0t\0y\0p\0e\0=\0" "6\0", 46), 6,
         false},
        {"noSectionLine", "Grid_type=4\r\n", 4, false},
        {"nothingReadable", "[Qorw]\r\nGrid_type=3\r\n", 0, true},
    };
    for (const Row &row : rows) {
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        sink.clear();
        qor::test::writeFile(iniPath(), row.ini);
        // A temporary left by a write that was killed before its rename, and a user's copy
        // whose name only looks like one.
        const QString stale = QFileInfo(iniPath()).dir().filePath(QStringLiteral(".qor.ini.tmp-k9Ab3Z"));
        qor::test::writeFile(stale, "[qor]\r\n");
        {
            QFile f(stale);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
        }
        qor::test::writeFile(iniPath() + QStringLiteral(".k9Ab3Z"), "[qor]\r\n");
        auto app = makeApp();
        ASSERT_TRUE(app->start()) << row.name;
        EXPECT_EQ(app->params().get(IntKey::Grid_type), row.gridType) << row.name;
        EXPECT_FALSE(QFile::exists(stale)) << row.name;
        EXPECT_TRUE(QFile::exists(iniPath() + QStringLiteral(".k9Ab3Z"))) << row.name << ": the user's file stays";
        const QString backup = iniPath() + QStringLiteral(".bak");
        int backupBoxes = 0;
        for (const auto &b : sink.boxes())
            backupBoxes += b.text.contains(backup) ? 1 : 0;
        EXPECT_EQ(backupBoxes, row.kept ? 1 : 0) << row.name;
        EXPECT_EQ(QFile::exists(backup), row.kept) << row.name;
        app->mainWindow()->close();
        if (row.kept) {
            EXPECT_EQ(readAll(backup), row.ini) << row.name << ": the unread file survives the save at exit";
        }
        qor::core::ParamStore reread;
        qor::core::ReadParams(reread, qor::core::kSettingsSection, iniPath());
        EXPECT_EQ(reread.get(IntKey::Grid_type), row.gridType) << row.name;
    }
}

TEST_F(MainWindowTest, AFailedSaveAtExitIsShownAndTheOldFileStays)
{
    {
        auto first = makeApp();
        ASSERT_TRUE(first->start());
        first->mainWindow()->close();
    }
    const QByteArray saved = readAll(iniPath());
    ASSERT_FALSE(saved.isEmpty());
    sink.clear();

    auto app = makeApp();
    ASSERT_TRUE(app->start());
    app->params().set(IntKey::Grid_type, 7);
    // A full disk: no file may grow beyond 4 KB. The user gives up after one retry.
    sink.presetAnswer(qor::core::Retry);
    sink.presetAnswer(qor::core::Cancel);
    {
        qor::test::ScopedFileSizeLimit fullDisk(4096);
        app->mainWindow()->close();
    }

    ASSERT_EQ(sink.boxes().size(), 2u);
    for (const auto &b : sink.boxes()) {
        EXPECT_EQ(b.buttons, qor::core::Retry | qor::core::Cancel);
        EXPECT_TRUE(b.text.contains(QDir::toNativeSeparators(dir.path()))) << b.text.toStdString();
    }
    EXPECT_EQ(readAll(iniPath()), saved);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("qor.ini.*")}, QDir::Files), QStringList())
        << "no temporary left";
}

TEST(MessageWindow, EscapeRequestsAbort)
{
    qor::core::UiTexts texts;
    std::int16_t abort = 0;
    MessageWindow m(texts, abort);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&m, &other);
    EXPECT_EQ(abort, 0);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
    QApplication::sendEvent(&m, &esc);
    EXPECT_EQ(abort, -1);
    EXPECT_TRUE(esc.isAccepted());
}

namespace {

// An image fetched for another field (the sky-survey download leaves a status on it) is not
// laid under the chart: the button says why, as a warning, and adds nothing.
TEST_F(MainWindowTest, PictureForAnotherFieldSaysWhyItIsNotLaidUnderTheChart)
{
    const QString pic = QDir(dir.path()).filePath(QStringLiteral("dss.pic"));
    std::vector<std::int16_t> pixels(40 * 30, 200);
    voz::PixelImageInfo info;
    info.FileName = QFile::encodeName(pic).toStdString();
    info.Width = 40;
    info.Height = 30;
    info.LowThreshold = 10;
    info.HighThreshold = 600;
    ASSERT_EQ(voz::writepic(info, pixels.data(), voz::Durability::Scratch), 0);
    auto app = makeApp();
    ASSERT_TRUE(app->start());
    ProgramServices &services = *app->services();
    services.picture().OpenImage(pic);
    auto *window = static_cast<qor::images::PictureWindow *>(app->toolWindows().window(QStringLiteral("fmPicture")));
    ASSERT_NE(window, nullptr);
    QPushButton *back = window->button(QStringLiteral("cmdImageBack"));
    ASSERT_TRUE(back->isEnabled());
    app->params().set(IntKey::Map_field, 1);
    const auto &entries = services.drawing().layers().backgroundImages;
    struct Row {
        std::int16_t status;
        const char *starts;
    } rows[] = {
        {1, "L'image ne correspond pas exactement au champ"},
        {2, "Une vue de type Champ est requise pour"},
        {3, "Une image GIF ne peut pas être placée en fond d'écran d'un champ tourné"},
        {4, "Une image GIF ne peut pas être placée en fond d'écran d'un champ inversé"},
    };
    for (const Row &r : rows) {
        window->model().state().ChartMatchStatus = r.status;
        sink.clear();
        QTest::mouseClick(back, Qt::LeftButton);
        ASSERT_EQ(sink.boxes().size(), 1u) << r.status;
        EXPECT_EQ(sink.boxes()[0].icon, qor::core::MessageIcon::Warning) << r.status;
        EXPECT_TRUE(sink.boxes()[0].text.startsWith(QString::fromUtf8(r.starts))) << qPrintable(sink.boxes()[0].text);
        EXPECT_TRUE(entries.empty()) << r.status;
    }
    // Status 0: laid under the chart without a word.
    window->model().state().ChartMatchStatus = 0;
    sink.clear();
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_TRUE(sink.boxes().empty());
    EXPECT_EQ(entries.size(), 1u);
}

// The picture window hands its picture to the chart: laid under the field at the chart's
// centre with the image's own shape; the question about the field view can cancel it.
TEST_F(MainWindowTest, PictureLaidUnderTheChartInsideItsField)
{
    const QString pic = QDir(dir.path()).filePath(QStringLiteral("m31.pic"));
    std::vector<std::int16_t> pixels(40 * 30);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = std::int16_t(i % 700);
    voz::PixelImageInfo info;
    info.FileName = QFile::encodeName(pic).toStdString();
    info.Width = 40;
    info.Height = 30;
    info.LowThreshold = 10;
    info.HighThreshold = 600;
    ASSERT_EQ(voz::writepic(info, pixels.data(), voz::Durability::Scratch), 0);
    auto app = makeApp();
    ASSERT_TRUE(app->start());
    ProgramServices &services = *app->services();
    services.picture().OpenImage(pic);
    auto *window = static_cast<qor::images::PictureWindow *>(app->toolWindows().window(QStringLiteral("fmPicture")));
    ASSERT_NE(window, nullptr);
    QPushButton *back = window->button(QStringLiteral("cmdImageBack"));
    for (const auto &b : sink.boxes())
        ADD_FAILURE() << b.text.toStdString();
    ASSERT_EQ(window->model().state().CurrentImageType, qor::images::PicImage) << app->state().StartMode;
    ASSERT_TRUE(back->isEnabled());
    const float degree = float(M_PI / 180);
    services.engine().SetView(1.0f, 0.5f, 2 * degree, 1 * degree);
    const qor::chart::ChartView v = services.engine().view();
    auto &entries = services.drawing().layers().backgroundImages;

    app->params().set(IntKey::Map_field, 0);
    sink.clear();
    sink.presetAnswer(qor::core::Cancel);
    QTest::mouseClick(back, Qt::LeftButton);
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_TRUE(sink.boxes()[0].text.startsWith(QStringLiteral("Les images ne sont affichées que dans des vues")));
    EXPECT_TRUE(entries.empty());

    app->params().set(IntKey::Map_field, 1);
    sink.clear();
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_TRUE(sink.boxes().empty());
    ASSERT_EQ(entries.size(), 1u);
    const qor::chart::BackgroundImageEntry &e = entries[0];
    EXPECT_EQ(e.Visible, 1);
    EXPECT_FLOAT_EQ(e.CentreRA, v.CentreRA);
    EXPECT_FLOAT_EQ(e.CentreDE, v.CentreDE);
    // Inside the field with the image's shape (a = 4/3): the field's width when the field is
    // not wider than the image, else its height.
    ASSERT_GT(v.FieldWidth, 0.0f);
    if (v.FieldWidth / v.FieldHeight > 4.0f / 3.0f) {
        EXPECT_NEAR(e.FieldHeight, v.FieldHeight, 1e-7);
        EXPECT_NEAR(e.FieldWidth, v.FieldHeight * 4.0f / 3.0f, 1e-7);
    } else {
        EXPECT_NEAR(e.FieldWidth, v.FieldWidth, 1e-7);
        EXPECT_NEAR(e.FieldHeight, v.FieldWidth * 3.0f / 4.0f, 1e-7);
    }
    EXPECT_LE(e.FieldWidth, v.FieldWidth * 1.000001f);
    EXPECT_LE(e.FieldHeight, v.FieldHeight * 1.000001f);
    // The chart keeps its own copy of the picture, which later renderings leave alone.
    const QImage copy(e.CachedFile);
    EXPECT_EQ(copy.size(), QSize(40, 30));
    EXPECT_NE(e.CachedFile, app->params().get(qor::core::StrKey::Image_path));
    // The print command reaches the page set-up of the program.
    EXPECT_TRUE(static_cast<bool>(services.picture().showPageSetup));
    EXPECT_TRUE(static_cast<bool>(services.picture().openPrinter));
}

} // namespace
