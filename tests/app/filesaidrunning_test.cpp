// Files the running program reads by name, as a user meets them: whatever stands in a file's
// place is said once with the file and the system's reason, and what the failed reading
// leaves behind is only what was there. The user's horizon under the keys that move the
// chart, the default configuration's element file under Ctrl+Home and its image list under
// Ctrl+Home and Ctrl+End, the logbook from its menu entry, the sky survey's archive address
// from its window.
#include "support/ordinaryrights.h"
#include "support/runningprogram.h"
#include "support/specialfiles.h"

#include "app/services.h"
#include "astrometry/pinpointprocess.h"
#include "backimages/wiring/backimagesservice.h"
#include "core/settings/paramkeys.h"
#include "elements/wiring/elementdatabase.h"
#include "images/imagefixtures.h"
#include "images/wiring/pictureservice.h"
#include "images/windows/picturewindow.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cstring>
#include <functional>
#include <vector>

using namespace qor;
using core::IntKey;
using core::StrKey;

namespace {

// The shapes a running program is shown: all but the file without access, which needs the
// rights of an ordinary user for the whole program.
std::vector<test::FileShape> unreadableShapes()
{
    std::vector<test::FileShape> shapes;
    for (const test::FileShape &shape : test::unreadableFileShapes())
        if (!shape.ordinary)
            shapes.push_back(shape);
    return shapes;
}

// The horizon view looking south, low: the ground and the user's skyline fill the lower part.
class HorizonProgram : public test::RunningProgram {
protected:
    QString extraSettings() const override
    {
        return QStringLiteral("Map_field=0\r\nAz=3.14159265358979\r\nAlt=0.3\r\nDisplay_horizon=1\r\n"
                              "Field_x_d=90\r\nField_x_m=0\r\nField_x_s=0\r\nField_y_d=90\r\n"
                              "Field_y_m=0\r\nField_y_s=0\r\n");
    }
    QImage chart()
    {
        drawn();
        return picture().grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // The keys that move the chart east three steps and back: each one computes it again.
    void keysAcross()
    {
        picture().setFocus();
        for (Qt::Key k : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left}) {
            QTest::keyClick(&picture(), k);
            drawn();
        }
    }
    QStringList said() const
    {
        QStringList out;
        for (const auto &b : sink.boxes())
            out << b.text;
        return out;
    }
};

} // namespace

// The horizon ticked with a profile that cannot be read: one box while the keys compute the
// chart six times, naming the file and why, and the chart drawn as without a profile; a good
// profile draws its skyline without a word.
TEST_F(HorizonProgram, AnUnreadableHorizonIsSaidOnceAndTheChartDrawnWithoutIt)
{
    const QString good = dir.filePath(QStringLiteral("skyline.txt"));
    test::writeFile(good, "0 25\n90 25\n180 25\n270 25\n");
    app->params().set(IntKey::User_horizon, 1);
    app->params().set(StrKey::User_horizon_path, good);
    sink.clear();
    keysAcross();
    EXPECT_TRUE(said().isEmpty()) << said().join(QStringLiteral(" | ")).toStdString();
    const QImage skyline = chart();
    app->params().set(IntKey::User_horizon, 0);
    engine().RefreshChart(-1, 0);
    EXPECT_NE(skyline, chart()) << "the skyline is not drawn";
    app->params().set(IntKey::User_horizon, 1);

    int round = 0;
    for (const test::FileShape &shape : unreadableShapes()) {
        SCOPED_TRACE(shape.name);
        const QString path = dir.filePath(QStringLiteral("horizon-%1.txt").arg(++round));
        shape.make(path);
        app->params().set(StrKey::User_horizon_path, path);
        sink.clear();
        {
            const test::FifoWatchdog watchdog(path, 5000);
            keysAcross();
            EXPECT_FALSE(watchdog.released()) << "waited on the FIFO";
        }
        ASSERT_EQ(said().size(), 1) << said().join(QStringLiteral(" | ")).toStdString();
        const QString box = said()[0];
        EXPECT_TRUE(box.startsWith(app->texts().text(6556))) << box.toStdString();
        EXPECT_TRUE(box.contains(QDir::toNativeSeparators(path))) << box.toStdString();
        EXPECT_TRUE(box.contains(app->texts().text(shape.reason))) << box.toStdString();
        // The same chart with the horizon unticked.
        const QImage drawn = chart();
        app->params().set(IntKey::User_horizon, 0);
        engine().RefreshChart(-1, 0);
        const QImage unticked = chart();
        app->params().set(IntKey::User_horizon, 1);
        if (drawn != unticked) {
            drawn.save(dir.filePath(QStringLiteral("drawn.png")));
            unticked.save(dir.filePath(QStringLiteral("unticked.png")));
        }
        EXPECT_EQ(drawn, unticked) << "the ground is not drawn as without a profile";
    }
}

namespace {

// The program started with the horizon ticked and its profile missing.
class HorizonMissingAtStart : public HorizonProgram {
protected:
    QString extraSettings() const override
    {
        return HorizonProgram::extraSettings() + QStringLiteral("User_horizon=1\r\nUser_horizon_path=")
               + dir.filePath(QStringLiteral("gone/skyline.txt")) + QStringLiteral("\r\n");
    }
};

} // namespace

// At start, the missing profile is said once, and not again while the keys move the chart.
TEST_F(HorizonMissingAtStart, TheMissingProfileIsSaidOnceFromTheStart)
{
    keysAcross();
    ASSERT_EQ(said().size(), 1) << said().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(said()[0].startsWith(app->texts().text(6556))) << said()[0].toStdString();
    EXPECT_TRUE(said()[0].contains(dir.filePath(QStringLiteral("gone/skyline.txt")))) << said()[0].toStdString();
}

namespace {

class FilesProgram : public test::RunningProgram {
protected:
    void key(Qt::Key k, Qt::KeyboardModifiers m)
    {
        picture().setFocus();
        QTest::keyClick(&picture(), k, m);
        drawn();
    }
    QString work(const char *name) const { return dir.filePath(QLatin1String(name)); }
    // Ctrl with `k` while `shape` stands at `name` in the work folder (with an ordinary user's
    // rights for a file without access), never waiting on a FIFO there; false, nothing
    // pressed, when those rights cannot be taken.
    bool ctrlKeyOver(const test::FileShape &shape, const char *name, Qt::Key k)
    {
        return test::runWithRights(shape.ordinary, dir.path(), [&] {
            const test::FifoWatchdog watchdog(work(name), 5000);
            key(k, Qt::ControlModifier);
            EXPECT_FALSE(watchdog.released()) << "waited on the FIFO";
        });
    }
};

} // namespace

// Ctrl+Home with the default configuration's element file in the place of shapes that cannot
// be read: box 11120 with the file and the reason, the user's database and its table as they
// were; without the element file, nothing is said and the configuration is loaded.
TEST_F(FilesProgram, CtrlHomeSaysAnElementFileItCannotRead)
{
    elements::ElementDatabaseService &elements = app->services()->elementDatabase();
    const double ceres[9] = {10.5, 2.7674, 0, 0.0785, 73.6, 80.3, 10.59, 0, 2460000.5};
    elements.repository().Add(true, QStringLiteral("Ceres"), 1, ceres, 3.34F, 0.12F, 0, 0, 0, 0, 3);
    ASSERT_TRUE(elements.repository().Save(work("vur.ac")));
    sink.presetAnswer(core::Yes);
    key(Qt::Key_End, Qt::ControlModifier);
    ASSERT_TRUE(QFileInfo(work("qor_default.ccf")).isFile());
    const QByteArray database = test::readFile(work("vur.ac"));

    for (const test::FileShape &shape : unreadableShapes()) {
        SCOPED_TRACE(shape.name);
        QFile::remove(work("qor_default.acf"));
        QDir(work("qor_default.acf")).removeRecursively();
        shape.make(work("qor_default.acf"));
        sink.clear();
        {
            const test::FifoWatchdog watchdog(work("qor_default.acf"), 5000);
            key(Qt::Key_Home, Qt::ControlModifier);
            EXPECT_FALSE(watchdog.released()) << "waited on the FIFO";
        }
        EXPECT_EQ(test::readFile(work("vur.ac")), database);
        EXPECT_EQ(elements.repository().ElementCount(), 1);
        EXPECT_FALSE(QFileInfo::exists(work("vur.ac.bak")));
        if (QByteArray(shape.name) == "missing") {
            EXPECT_TRUE(sink.boxes().empty()) << sink.boxes()[0].text.toStdString();
            continue;
        }
        ASSERT_EQ(sink.boxes().size(), 1u);
        const QString box = sink.boxes()[0].text;
        EXPECT_TRUE(box.startsWith(app->texts().text(11120))) << box.toStdString();
        EXPECT_TRUE(box.contains(QDir::toNativeSeparators(work("qor_default.acf")))) << box.toStdString();
        EXPECT_TRUE(box.contains(app->texts().text(shape.reason))) << box.toStdString();
    }
}

namespace {

// Removes whatever stands at `path`: a file, a link or a folder.
void clearPlace(const QString &path)
{
    if (!QFile::remove(path))
        QDir(path).removeRecursively();
}

} // namespace

// Ctrl+Home with the default configuration's image list (qor_default.bil) in the place of shapes
// that cannot be read: box 11160 with the file and the reason; the work folder's list stays as
// it was, none is set aside as vur.bil.old, and the configuration's settings are loaded all the
// same. Without that list nothing is said and the work folder's list stays; a good one replaces
// it, the old one kept as vur.bil.old.
TEST_F(FilesProgram, CtrlHomeSaysAnImageListItCannotRead)
{
    ASSERT_EQ(core::configurationFlag(IntKey::Display_horizon), 1);
    app->params().set(IntKey::Display_horizon, 1);
    sink.presetAnswer(core::Yes);
    key(Qt::Key_End, Qt::ControlModifier);
    ASSERT_TRUE(QFileInfo(work("qor_default.ccf")).isFile());
    const QByteArray ours("# la liste de l'utilisateur\r\n");
    const QByteArray saved("# la liste de la configuration\r\n");
    const QString cannotRead = app->texts().text(11160);

    for (const test::FileShape &shape : test::unreadableFileShapes(saved)) {
        SCOPED_TRACE(shape.name);
        clearPlace(work("qor_default.bil"));
        clearPlace(work("vur.bil.old"));
        test::writeFile(work("vur.bil"), ours);
        shape.make(work("qor_default.bil"));
        app->params().set(IntKey::Display_horizon, 0);
        sink.clear();
        if (!ctrlKeyOver(shape, "qor_default.bil", Qt::Key_Home))
            continue;
        EXPECT_EQ(app->params().get(IntKey::Display_horizon), 1) << "the settings were not loaded";
        EXPECT_EQ(test::readFile(work("vur.bil")), ours);
        EXPECT_FALSE(QFileInfo::exists(work("vur.bil.old")));
        if (QByteArray(shape.name) == "missing") {
            EXPECT_TRUE(sink.boxes().empty()) << sink.boxes()[0].text.toStdString();
            continue;
        }
        EXPECT_EQ(sink.boxes().size(), 1u);
        if (!sink.boxes().empty()) {
            EXPECT_TRUE(test::saysWhy(sink.boxes()[0].text, cannotRead, work("qor_default.bil"),
                                      app->texts().text(shape.reason)));
        }
    }

    clearPlace(work("qor_default.bil"));
    clearPlace(work("vur.bil.old"));
    test::writeFile(work("vur.bil"), ours);
    test::writeFile(work("qor_default.bil"), saved);
    app->params().set(IntKey::Display_horizon, 0);
    sink.clear();
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_TRUE(sink.boxes().empty()) << sink.boxes()[0].text.toStdString();
    EXPECT_EQ(app->params().get(IntKey::Display_horizon), 1);
    EXPECT_EQ(test::readFile(work("vur.bil")), saved);
    EXPECT_EQ(test::readFile(work("vur.bil.old")), ours);
}

// Ctrl+End with a background image in use and the work folder's image list (vur.bil) in the
// place of shapes that cannot be read: box 5117 with the file and the reason, and the default
// configuration of the earlier save stays whole with its list. Without a list the configuration
// is saved without one, without a word; a good list is saved beside it.
TEST_F(FilesProgram, CtrlEndSaysAnImageListItCannotCopy)
{
    const QString picture = work("backimg/m31.png");
    QDir().mkpath(work("backimg"));
    test::writeFile(picture, "une image");
    chart::BackgroundImageEntry image;
    image.InUse = -1;
    image.Name = QStringLiteral("M31");
    image.CachedFile = picture;
    app->services()->backImages().table().entries().push_back(image);
    const QByteArray list("M31;" + picture.toUtf8() + ";null;0;0;0.1;0.1;0;0\r\n");
    test::writeFile(work("vur.bil"), list);
    sink.presetAnswer(core::Yes);
    key(Qt::Key_End, Qt::ControlModifier);
    const QString cannotCopy = app->texts().text(5117);
    // What the boxes said, without the question Ctrl+End asks first.
    const auto told = [this] {
        QStringList out;
        for (const core::RecordingMessageSink::Box &box : sink.boxes())
            if (box.buttons == core::Ok)
                out << box.text;
        return out;
    };
    ASSERT_TRUE(told().empty()) << told().join(QStringLiteral(" | ")).toStdString();
    ASSERT_EQ(test::readFile(work("qor_default.bil")), list);

    for (const test::FileShape &shape : test::unreadableFileShapes(list)) {
        SCOPED_TRACE(shape.name);
        clearPlace(work("vur.bil"));
        shape.make(work("vur.bil"));
        app->params().set(IntKey::Display_horizon, app->params().get(IntKey::Display_horizon) == 1 ? 0 : 1);
        const QByteArray configuration = test::readFile(work("qor_default.ccf"));
        sink.clear();
        sink.presetAnswer(core::Yes);
        if (!ctrlKeyOver(shape, "vur.bil", Qt::Key_End))
            continue;
        EXPECT_EQ(test::readFile(work("qor_default.bil")), list);
        if (QByteArray(shape.name) == "missing") {
            EXPECT_TRUE(told().empty()) << told().join(QStringLiteral(" | ")).toStdString();
            EXPECT_TRUE(test::readFile(work("qor_default.ccf")) != configuration) << "not saved";
            continue;
        }
        EXPECT_TRUE(test::readFile(work("qor_default.ccf")) == configuration) << "saved without its image list";
        EXPECT_EQ(told().size(), 1) << told().join(QStringLiteral(" | ")).toStdString();
        if (!told().empty()) {
            EXPECT_TRUE(test::saysWhy(told()[0], cannotCopy, work("vur.bil"), app->texts().text(shape.reason)));
        }
    }
}

// An "/ow" command on the socket asks for an asteroid the element table lacks: the local Astorb
// file is read for it. While a socket request is served its boxes go to standard error (nobody
// may be there to close them). Whatever stands in that file's place and cannot be read is said
// once there, with the file and the system's reason; nothing is imported and the command goes on
// to its last steps. An empty path or a name that leads nowhere is no file and stays silent; a
// good file gives the asteroid without a word.
TEST_F(FilesProgram, AnOwCommandSaysALocalAstorbFileItCannotRead)
{
    elements::ACrepository &table = app->services()->elementDatabase().repository();
    ASSERT_EQ(table.ElementCount(), 0);
    const QByteArray ceres =
        "     1 Ceres              E. Bowell        3.34  0.12 0.72 848.4 G?      0   0   0   0   0   0 80335 7268 "
        "20200917 162.686465  73.730741  80.304212 10.594130 0.07671601   2.76787273 20200917\n";
    const QString cannotRead = app->texts().text(555);
    int round = 0;
    // The command, then what it said on standard error; its last step's page text shows that it
    // went on after the import.
    const auto owFor = [&](const QString &astorb) {
        app->params().set(StrKey::Solsys_astorb_path, astorb);
        app->params().set(StrKey::Page_setup_text0, QString());
        sink.clear();
        const QByteArray info = "Ceres " + QByteArray::number(++round);
        ::testing::internal::CaptureStderr();
        {
            const test::FifoWatchdog watchdog(astorb, 5000);
            sendOnly("/ow starName=HIP 1;astNum=1;loadAsteroid=true;eventInfo=" + info + ";");
            EXPECT_FALSE(watchdog.released()) << "waited on the FIFO";
        }
        const QString said = QString::fromUtf8(::testing::internal::GetCapturedStderr());
        EXPECT_TRUE(sink.boxes().empty()) << sink.boxes()[0].text.toStdString();
        EXPECT_EQ(app->params().get(StrKey::Page_setup_text0), QString::fromLatin1(info)) << "the command stopped";
        return said;
    };

    for (const test::FileShape &shape : test::unreadableFileShapes(ceres)) {
        SCOPED_TRACE(shape.name);
        const QString path = dir.filePath(QStringLiteral("astorb-%1.dat").arg(round));
        shape.make(path);
        QString said;
        if (!test::runWithRights(shape.ordinary, dir.path(), [&] { said = owFor(path); }))
            continue;
        EXPECT_EQ(table.ElementCount(), 0);
        if (QByteArray(shape.name) == "missing") {
            EXPECT_FALSE(said.contains(cannotRead)) << said.toStdString();
            continue;
        }
        EXPECT_EQ(said.count(cannotRead), 1) << said.toStdString();
        EXPECT_TRUE(test::saysWhy(said.mid(said.indexOf(cannotRead)), cannotRead, path, app->texts().text(shape.reason)));
    }

    // No file named at all: nothing to read, nothing said.
    EXPECT_FALSE(owFor(QString()).contains(cannotRead));
    EXPECT_EQ(table.ElementCount(), 0);

    const QString good = dir.filePath(QStringLiteral("astorb.dat"));
    test::writeFile(good, ceres);
    const QString said = owFor(good);
    EXPECT_FALSE(said.contains(cannotRead)) << said.toStdString();
    ASSERT_EQ(table.ElementCount(), 1);
    EXPECT_EQ(table.table().record(1).Number, 1);
}

// The logbook's menu entry on a logbook cut in half: box 7529 with the file and what it is (a
// damaged logbook), and its folder as it was.
TEST_F(FilesProgram, TheLogbookEntrySaysADamagedLogbookIsDamaged)
{
    const QString folder = work("journal");
    QDir().mkpath(folder);
    app->params().set(StrKey::Logbook_path, folder);
    QAction *logbook = action(QStringLiteral("LogbookMenuItem"));
    ASSERT_NE(logbook, nullptr);
    // A logbook of the program's own making, closed, then cut.
    logbook->trigger();
    drawn();
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QStringLiteral("fmLogbookTool") && top->isVisible())
            top->close();
    const QString path = QDir(folder).filePath(QStringLiteral("Logbook.sqlite"));
    ASSERT_TRUE(QFileInfo(path).isFile());
    const QByteArray whole = test::readFile(path);
    ASSERT_GT(whole.size(), 1024);
    QFile::remove(path);
    test::writeFile(path, whole.left(whole.size() / 2));
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    sink.clear();
    logbook->trigger();
    drawn();
    ASSERT_FALSE(sink.boxes().empty());
    const QString box = sink.boxes()[0].text;
    EXPECT_TRUE(box.startsWith(app->texts().text(7529).section(QLatin1Char('\n'), 0, 0))) << box.toStdString();
    EXPECT_TRUE(box.contains(QDir::toNativeSeparators(path))) << box.toStdString();
    EXPECT_TRUE(box.contains(app->texts().text(11127))) << box.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

namespace {

// The survey's archive addresses as a user may have typed them into qor.ini.
class SurveyAddressProgram : public FilesProgram {
protected:
    QString extraSettings() const override
    {
        return QStringLiteral("Dss_eso_url=archive.eso.org/dss/dss/image\r\nDss_stsci_url=htp://archive.stsci.edu/x\r\n");
    }
};

} // namespace

// The survey window's Envoyer with each archive: the box says the address is not valid and
// which setting holds it, never to check the Internet connection.
TEST_F(SurveyAddressProgram, TheSurveyWindowSaysAnAddressIsNone)
{
    QAction *survey = action(QStringLiteral("DSSMenuItem"));
    ASSERT_NE(survey, nullptr);
    survey->trigger();
    QWidget *window = nullptr;
    test::waitFor([&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == QStringLiteral("fmDSS") && top->isVisible())
                window = top;
        return window != nullptr;
    });
    ASSERT_NE(window, nullptr);
    const struct {
        const char *option, *setting, *address;
    } rows[] = {
        {"optSurvey(0)", "Dss_eso_url", "archive.eso.org/dss/dss/image"},
        {"optSurvey(1)", "Dss_stsci_url", "htp://archive.stsci.edu/x"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.setting);
        auto *option = window->findChild<QRadioButton *>(QLatin1String(row.option));
        ASSERT_NE(option, nullptr);
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
        ASSERT_TRUE(option->isChecked());
        sink.clear();
        auto *send = window->findChild<QAbstractButton *>(QStringLiteral("cmdODSSSend"));
        ASSERT_NE(send, nullptr);
        QTest::mouseClick(send, Qt::LeftButton);
        test::waitFor([&] { return !sink.boxes().empty(); }, 5000);
        ASSERT_EQ(sink.boxes().size(), 1u);
        const QString box = sink.boxes()[0].text;
        EXPECT_TRUE(box.contains(QLatin1String(row.setting))) << box.toStdString();
        EXPECT_TRUE(box.contains(QLatin1String(row.address))) << box.toStdString();
        EXPECT_FALSE(box.contains(QStringLiteral("connexion Internet"))) << box.toStdString();
    }
    window->close();
}

namespace {

// The window of the menu entry `entry`, modal, given to `act` once it is the active one; the
// window is closed with Escape afterwards.
void inModal(test::RunningProgram &program, const char *entry, const char *window, std::function<void(QWidget *)> act)
{
    bool ran = false;
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [&ran, timer, window, act] {
        QWidget *m = QApplication::activeModalWidget();
        if (!m || m->objectName() != QLatin1String(window))
            return;
        timer->stop();
        timer->deleteLater();
        act(m);
        ran = true;
        QTest::keyClick(m, Qt::Key_Escape);
    });
    timer->start();
    program.action(QLatin1String(entry))->trigger();
    EXPECT_TRUE(ran) << window;
}

} // namespace

// The Edit buttons of the user catalogues' and the satellites' windows on a listed file in
// every shape: only a name that leads nowhere is a file that does not exist (5389, 8740);
// anything else is said with the file and the reason (5223, 11129), never waited on, and no
// editor is started on it.
TEST_F(FilesProgram, TheEditButtonsSayWhyAListedFileCannotBeOpened)
{
    const struct {
        const char *entry, *window, *list;
        int missing, other;
    } windows[] = {
        {"UserCatalogueListMenuItem", "fmUserCatalogue", "vur.ucl", 5389, 5223},
        {"ArtificialSatellitesMenuItem", "fmArtificialSatellites", "vur.sat", 8740, 11129},
    };
    int n = 0;
    for (const auto &win : windows) {
        for (const test::FileShape &shape : unreadableShapes()) {
            SCOPED_TRACE(std::string(win.window) + ", " + shape.name);
            const QString path = work("listed") + QString::number(++n) + QStringLiteral(".txt");
            shape.make(path);
            // Listed, not shown on the chart.
            test::writeFile(work(win.list), ("0 " + path + "\r\n").toUtf8());
            sink.clear();
            opened.clear();
            const test::FifoWatchdog watchdog(path, 5000);
            inModal(*this, win.entry, win.window, [](QWidget *w) {
                auto *list = w->findChild<QListWidget *>();
                ASSERT_NE(list, nullptr);
                list->setCurrentRow(0);
                QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cmdEdit")), Qt::LeftButton);
            });
            EXPECT_FALSE(watchdog.released()) << "waited on the FIFO";
            ASSERT_EQ(sink.boxes().size(), 1u);
            const QString box = sink.boxes()[0].text;
            if (std::strcmp(shape.name, "missing") == 0) {
                EXPECT_EQ(box, app->texts().text(win.missing));
            } else {
                EXPECT_TRUE(test::saysWhy(box, app->texts().text(win.other), path, app->texts().text(shape.reason)));
            }
            EXPECT_TRUE(opened.isEmpty()) << opened.join(u' ').toStdString();
        }
    }
}

// The picture window's plate solving, asked for the image it shows when its file has been
// replaced by something that cannot be read: box 6104 with the file and the system's reason,
// without waiting on a FIFO and before the engine; the good image goes on past that to the
// engine's next check (here, no index file in the index folder: 10250).
TEST_F(FilesProgram, ThePlateSolvingSaysAnImageItCannotRead)
{
    const QString path = work("field.fit");
    ASSERT_TRUE(test::images::writeFits16(path, 64, 64, test::images::skyImage(64, 64, 1000, {{32.3, 31.7, 2.0, 20000}})));
    action(QStringLiteral("ImageProcessingMenuItem"))->trigger();
    images::PictureWindow *pw = &app->services()->picture().window();
    ASSERT_TRUE(test::waitFor([&] { return pw->isVisible(); }));
    ASSERT_TRUE(pw->openFile(path));
    ASSERT_TRUE(QDir().mkpath(work("index")));
    pw->pinPoint()->indexFolders = {work("index")};
    const std::pair<const char *, const char *> entry[] = {{"txtXscale", "10"}, {"txtYscale", "10"}, {"txtRaH", "5"},
                                                           {"txtRaM", "30"},    {"txtRaS", "0"},     {"txtDeD", "2"},
                                                           {"txtDeM", "0"},     {"txtDeS", "0"}};
    for (const auto &[box, value] : entry)
        pw->astrometryBox(box)->setText(QLatin1String(value));
    pw->findChild<QComboBox *>(QStringLiteral("cmbCatalog"))->setCurrentIndex(8);
    auto *solve = pw->findChild<QPushButton *>(QStringLiteral("cmdPinPointSolve"));
    ASSERT_TRUE(solve);

    const auto solveNow = [&] {
        sink.clear();
        const test::FifoWatchdog watchdog(path, 5000);
        QTest::mouseClick(solve, Qt::LeftButton);
        EXPECT_FALSE(watchdog.released()) << "waited on the FIFO";
        EXPECT_FALSE(pw->pinPoint()->running());
    };
    solveNow();
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_TRUE(sink.boxes()[0].text.startsWith(app->texts().text(10250))) << sink.boxes()[0].text.toStdString();

    const QByteArray image = test::readFile(path);
    for (const test::FileShape &shape : test::unreadableFileShapes(image)) {
        SCOPED_TRACE(shape.name);
        QFile::remove(path);
        QDir(path).removeRecursively();
        shape.make(path);
        if (!test::runWithRights(shape.ordinary, dir.path(), solveNow))
            continue;
        ASSERT_EQ(sink.boxes().size(), 1u);
        EXPECT_TRUE(test::saysWhy(sink.boxes()[0].text, app->texts().text(6104), path, app->texts().text(shape.reason)));
    }
}
