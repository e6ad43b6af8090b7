// Every reader a user can point at a file, in the running program offscreen and through its
// own command, as a user would: the window's button, then the file dialog answered with a
// FIFO, a link to /dev/zero or a folder under the name the reader asks for. Each reader must
// come back within its deadline (a reader that blocks the window thread ends this program,
// naming itself, instead of hanging the test), say in French what the Part has it say of a
// file it cannot read, and leave the program answering.
//
// The start argument "qor x.fits" runs the program again in a child process (this test program
// under a filter), which must reach the end of its start-up and close.
#include "support/runningprogram.h"
#include "support/childsteps.h"
#include "support/specialfiles.h"

#include "images/wiring/pictureservice.h"
#include "logbook/wiring/logbookservice.h"
#include "observatory/wiring/observatoryservice.h"
#include "obslist/wiring/observationlistservice.h"
#include "planner/wiring/plannerservice.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

using namespace qor;
using qor::test::RunningProgram;

namespace {

using test::Special;
using test::makeSpecial;

const char *kindName(Special kind) { return test::specialName(kind); }

// Ends the program when a step outlasts its deadline: a reader frozen on the window thread
// never returns, and the run must name it rather than hang until the suite's time-out.
class Watchdog {
public:
    Watchdog() : m_thread([this] { run(); }) {}
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    void arm(const std::string &what, std::chrono::seconds limit)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_what = what;
            m_deadline = std::chrono::steady_clock::now() + limit;
            m_armed = true;
        }
        m_wake.notify_all();
    }
    void disarm()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_armed = false;
        }
        m_wake.notify_all();
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            if (!m_armed) {
                m_wake.wait(lock);
                continue;
            }
            const auto deadline = m_deadline;
            if (m_wake.wait_until(lock, deadline, [&] { return m_stop || !m_armed || m_deadline != deadline; }))
                continue;
            std::fprintf(stderr, "FROZEN: %s did not come back within its deadline\n", m_what.c_str());
            std::fflush(stderr);
            std::_Exit(3);
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false, m_armed = false;
    std::string m_what;
    std::chrono::steady_clock::time_point m_deadline;
    std::thread m_thread;
};

// Plays the user at the modal windows: every file dialog that opens is answered with `path`,
// as a user who typed it and pressed Ouvrir (the dialog's own check, which would walk into a
// folder, is passed by); a modal window named in `steps` gets its step (a click) when it
// is the active one, each step once, in order.
class ModalUser {
public:
    ModalUser()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { act(); });
        m_timer.start();
    }
    struct Step {
        const char *window;
        std::function<void(QWidget *)> act;
    };
    void play(std::vector<Step> next)
    {
        steps = std::move(next);
        m_next = 0;
        log.clear();
    }
    void act()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto *d = qobject_cast<QFileDialog *>(modal)) {
            if (path.isEmpty())
                return;
            // Typed into the file name box, as a user does (selectFile leaves the box alone
            // while it has the focus); again at the next tick until the dialog holds it.
            const QString wanted = QFileInfo(path).absoluteFilePath();
            if (auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(wanted);
            else
                d->selectFile(wanted);
            if (d->selectedFiles().value(0) != wanted) {
                log << QStringLiteral("file dialog holds ") + d->selectedFiles().join(u' ');
                return;
            }
            ++answered;
            log << QStringLiteral("file dialog: ") + wanted;
            d->QDialog::accept();
            return;
        }
        log << QStringLiteral("modal ") + modal->objectName();
        if (m_next < steps.size() && modal->objectName() == QLatin1String(steps[m_next].window)) {
            const Step &step = steps[m_next++];
            step.act(modal);
        }
    }
    QString path;
    int answered = 0;
    std::vector<Step> steps;
    QStringList log;

private:
    std::size_t m_next = 0;
    QTimer m_timer;
};

// Brings the tab page that holds `w` to the front, as a user turning to it.
void reveal(QWidget *w)
{
    for (QWidget *page = w; page; page = page->parentWidget()) {
        QWidget *stack = page->parentWidget();
        if (auto *tabs = qobject_cast<QTabWidget *>(stack ? stack->parentWidget() : nullptr)) {
            const int index = tabs->indexOf(page);
            if (index >= 0)
                tabs->setCurrentIndex(index);
        }
    }
}

void clickIn(QWidget *in, const char *button)
{
    auto *b = in ? in->findChild<QAbstractButton *>(QLatin1String(button)) : nullptr;
    if (!b || !b->isEnabled()) {
        ADD_FAILURE() << (b ? "disabled button " : "no button ") << button << " in "
                      << (in ? in->objectName().toStdString() : "nothing");
        return;
    }
    reveal(b);
    // An option or a tick box takes the click on its indicator, not beyond its text.
    const bool indicator = qobject_cast<QRadioButton *>(b) || qobject_cast<QCheckBox *>(b);
    QTest::mouseClick(b, Qt::LeftButton, {}, indicator ? QPoint(8, b->height() / 2) : b->rect().center());
}

// A modal step that clicks a button, then another, and so on. The clicks run from an event of
// their own: a click that opens a file dialog waits in it, and the player's timer must be free
// to answer that dialog meanwhile.
std::function<void(QWidget *)> clicks(std::vector<const char *> buttons)
{
    return [buttons](QWidget *w) {
        QTimer::singleShot(0, w, [buttons, target = QPointer<QWidget>(w)] {
            for (const char *b : buttons)
                if (target)
                    clickIn(target, b);
        });
    };
}

// A reader of the program: the name the dialog is given, how the user reaches it, the modal
// windows it goes through, and the UI text it shows for a file it cannot read (0: the Part
// has it end without a message).
struct Reader {
    const char *name;
    const char *file;
    std::function<void()> open;
    std::vector<ModalUser::Step> steps;
    int message;
};

class SpecialFilesRunning : public RunningProgram {
protected:
    // The user catalogues and the artificial satellites shown: their files are read by the
    // chart that follows the dialog's OK.
    QString extraSettings() const override
    {
        return QStringLiteral("Display_user_catalogues=1\r\nDisplay_artificial_satellites=1\r\n");
    }
    // The top-level window of that object name, once shown.
    QWidget *window(const char *objectName)
    {
        QWidget *found = nullptr;
        test::waitFor([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String(objectName) && w->isVisible())
                    found = w;
            return found != nullptr;
        });
        EXPECT_NE(found, nullptr) << objectName;
        return found;
    }
    void menu(const char *entry)
    {
        QAction *a = action(QLatin1String(entry));
        ASSERT_NE(a, nullptr) << entry;
        a->trigger();
    }
    void fromMenu(const char *entry, const char *windowName, const char *button)
    {
        menu(entry);
        clickIn(window(windowName), button);
    }

    std::vector<Reader> readers()
    {
        auto picture = [this] { fromMenu("ImageProcessingMenuItem", "fmPicture", "cmdPictureLoad"); };
        return {
            {"picture window, FITS", "x.fits", picture, {}, 93},
            {"picture window, PIC", "x.pic", picture, {}, 93},
            {"picture window, JPEG", "x.jpg", picture, {}, 93},
            {"picture window, GIF", "x.gif", picture, {}, 93},
            {"picture window, PGM", "x.pgm", picture, {}, 93},
            {"configuration", "x.ccf",
             [this] {
                 w->commands().targets.openFileDialog = [this](const app::FileDialogRequest &) {
                     ++user.answered;
                     return user.path;
                 };
                 menu("OpenConfigMenuItem");
             },
             {}, 950},
            // Import is offered beside an entry: a new one first.
            {"logbook import", "x.lgb",
             [this] {
                 menu("LogbookMenuItem");
                 QWidget *logbook = window("fmLogbookTool");
                 clickIn(logbook, "cmdAdd");
                 clickIn(logbook, "cmdImport");
             },
             {}, 7639},
            {"guiding log", "x.txt", [this] { fromMenu("TrackingDriftAnalysisMenuItem", "fmTrackingTest", "cmdFileSelect"); },
             {}, 0},
            {"planner list", "x.qor", [this] { fromMenu("ObservationPlannerMenuItem", "fmPlanner", "cmdPlnrLoad"); }, {},
             5638},
            {"observation list", "x.cos", [this] { fromMenu("ObservationSchedulerMenuItem", "fmScheduler", "cmdSchedulerLoad"); }, {},
             0},
            {"observation program", "x.tarv",
             [this] {
                 app->services()->observatory().ShowProgramEditor();
                 clickIn(window("fmTarvObservationProgram"), "cmdLoad");
             },
             {}, 8451},
            {"element import", "x.txt", [this] { fromMenu("ToolACMenuItem", "fmToolAC", "cmdACimport"); },
             {{"fmToolACimport",
               [](QWidget *d) {
                   QTimer::singleShot(0, d, [d = QPointer<QWidget>(d)] {
                       clickIn(d, "optImportSource0");
                       auto *file = d ? d->findChild<QRadioButton *>(QStringLiteral("optImportSource0")) : nullptr;
                       // Never the network: without the file source chosen, the dialog is left.
                       if (!file || !file->isChecked()) {
                           ADD_FAILURE() << "the file source is not chosen";
                           if (d)
                               clickIn(d, "cmdCancel");
                           return;
                       }
                       clickIn(d, "cmdFile");
                       clickIn(d, "cmdOk");
                   });
               }}},
             555},
            // The chart reads the catalogue; its error switches the user catalogues off, and a
            // catalogue's error is said once a run: each run starts from an empty list, shown.
            {"user catalogue", "x.qor",
             [this] {
                 test::writeFile(dir.filePath(QStringLiteral("vur.ucl")), QByteArray());
                 app->params().set(core::IntKey::Display_user_catalogues, 1);
                 menu("UserCatalogueListMenuItem");
             },
             {{"fmUserCatalogue", clicks({"cmdAdd", "cmdOK"})}}, 5223},
            // The field markers' file is read by the dialog's Charger; Annuler leaves it.
            {"field markers", "x.cfm", [this] { menu("FieldBordersMenuItem"); },
             {{"fmFieldMarkers", clicks({"cmdLoadFiledMarker", "cmdCancel"})}}, 6121},
            {"satellite elements", "x.tle", [this] { menu("ArtificialSatellitesMenuItem"); },
             {{"fmArtificialSatellites", clicks({"cmdAdd", "cmdOK"})}}, 9316},
            // The chart reads the horizon the options name, once they are applied, and says
            // what stands in its place.
            {"user horizon", "x.txt", [this] { menu("OptionsMenuItem"); },
             {{"fmOptions",
               [](QWidget *d) {
                   QTimer::singleShot(0, d, [d = QPointer<QWidget>(d)] {
                       for (const char *box : {"chkOptionsDisplayHorizon", "chkOptionsUserHorizon"}) {
                           auto *tick = d ? d->findChild<QCheckBox *>(QLatin1String(box)) : nullptr;
                           if (tick && !tick->isChecked())
                               clickIn(d, box);
                       }
                       clickIn(d, "cmdOptionsDirUserHorizon");
                       clickIn(d, "cmdOptionsOk");
                   });
               }}},
             6556},
            {"image analysis", "x.fits",
             [this] {
                 menu("ImageAnalysisMenuItem");
                 QWidget *analysis = window("fmImageAnalysis");
                 clickIn(analysis, "cmdLoadImages");
                 clickIn(analysis, "cmdAnalyzeImages");
             },
             {}, 7484},
        };
    }

    ModalUser user;
    Watchdog watchdog;
};

} // namespace

TEST_F(SpecialFilesRunning, EveryReaderComesBackAndSaysSo)
{
    const std::vector<Reader> all = readers();
    int round = 0;
    for (Special kind : {Special::Fifo, Special::DevZero, Special::Folder}) {
        for (const Reader &reader : all) {
            const std::string what = std::string(reader.name) + " with a " + kindName(kind);
            SCOPED_TRACE(what);
            const QString folder = dir.filePath(QStringLiteral("special-%1").arg(++round));
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString path = QDir(folder).filePath(QString::fromLatin1(reader.file));
            ASSERT_TRUE(makeSpecial(kind, path));
            user.path = path;
            user.play(reader.steps);
            sink.clear();
            const int answeredBefore = user.answered;
            watchdog.arm(what, std::chrono::seconds(30));
            reader.open();
            const QString expected = reader.message ? app->texts()(reader.message).simplified() : QString();
            const auto saidIt = [&] {
                return std::any_of(sink.boxes().begin(), sink.boxes().end(),
                                   [&](const auto &b) { return b.text.simplified().contains(expected); });
            };
            // A window may read the file from an event of its own: its box is waited for.
            if (reader.message != 0)
                test::waitFor(saidIt, 10000);
            // The program goes on: its window events run and it draws the chart again.
            drawn();
            watchdog.disarm();
            // The reader was reached: its file dialog was answered with the special file.
            EXPECT_GT(user.answered, answeredBefore) << "no file dialog; the user: "
                                                     << user.log.join(QStringLiteral(" | ")).toStdString();
            QStringList said;
            for (const auto &b : sink.boxes()) {
                said << b.text.simplified();
                EXPECT_FALSE(b.text.trimmed().isEmpty());
            }
            if (reader.message != 0) {
                EXPECT_TRUE(saidIt()) << "expected " << expected.toStdString() << "; said: "
                                      << said.join(QStringLiteral(" | ")).toStdString() << "; the user: "
                                      << user.log.join(QStringLiteral(" | ")).toStdString();
            }
            // The picture window says what stands in the picture's place.
            if (QByteArray(reader.name).startsWith("picture window")) {
                EXPECT_TRUE(sink.boxes().size() > 0
                            && sink.boxes().back().text.simplified().contains(app->texts()(9340).simplified()))
                    << said.join(QStringLiteral(" | ")).toStdString();
            }
            std::printf("%s: %s\n", what.c_str(), said.join(QStringLiteral(" | ")).toUtf8().constData());
            // Every window the reader opened is closed again.
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top != w && top->isVisible())
                    top->close();
        }
    }
}

namespace {

const char *kStartChildVariable = "QOR_SPECIAL_START_ARGUMENT";

// The program started with a special file as its argument ("qor x.fits").
class SpecialStartArgument : public RunningProgram {
protected:
    QStringList arguments() const override
    {
        return {QStringLiteral("qor"), qEnvironmentVariable(kStartChildVariable)};
    }
};

} // namespace

// The child: the start-up with the argument, then the boxes it showed on standard output.
TEST_F(SpecialStartArgument, StartsWithTheArgumentAndSaysWhatItShowed)
{
    if (qEnvironmentVariable(kStartChildVariable).isEmpty())
        GTEST_SKIP() << "runs only as the child of SpecialFilesAsStartArgument";
    for (const auto &b : sink.boxes())
        std::printf("BOX:%s\n", b.text.simplified().toUtf8().constData());
    std::printf("STARTED\n");
    std::fflush(stdout);
}

// "qor x.fits" with a FIFO, /dev/zero or a folder as x.fits: the start-up ends, the picture
// window says it cannot convert the file, the program closes.
TEST(SpecialFilesAsStartArgument, TheStartUpEndsAndSaysSo)
{
    if (!QFileInfo::exists(test::dataDir() + QStringLiteral("/vur.b98")))
        GTEST_SKIP() << "no catalogue data";
    for (Special kind : {Special::Fifo, Special::DevZero, Special::Folder}) {
        SCOPED_TRACE(kindName(kind));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.fits"));
        ASSERT_TRUE(makeSpecial(kind, path));
        // A bound for a frozen start-up, not a measure of its speed.
        const test::ChildRun child = test::RunTestChild(
            QStringLiteral("SpecialStartArgument.StartsWithTheArgumentAndSaysWhatItShowed"), kStartChildVariable, path, 120000);
        const QString &output = child.output;
        ASSERT_TRUE(child.finished) << "the start-up froze:\n" << output.toStdString();
        EXPECT_EQ(child.status, QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(child.exitCode, 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("STARTED"))) << output.toStdString();
        // The box names the file and says that it is not a regular file.
        EXPECT_TRUE(output.contains(QStringLiteral("BOX:Impossible d'ouvrir le fichier image: ") + path)) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("Ce n'est pas un fichier ordinaire"))) << output.toStdString();
    }
}
