// Every window the program's entries open, clicked as a user finds them on a screen of
// 1600 × 1000 or 1280 × 800 pixels (QOR_TEST_SCREEN; CTest runs both): the window lies wholly
// inside the screen, every button it shows lies inside the window, every caption (label, button,
// check box, option button, frame title) gets the room its text needs in its own font, and it is
// owned by the main window. An entry a user sees disabled at the first start is listed below with the reason
// and the way a user enables it; the test enables it that way and checks its window too.
// Twice: with the default settings (information, Find and field in the side panel) and with
// those three as windows of their own; once more with every window's stored place near the
// screen's edges, and with the help tool tips switched off (no control shows one then).
#include "support/runningprogram.h"
#include "support/screenconfig.h"
#include "support/textfit.h"

#include "images/wiring/pictureservice.h"
#include "chart/interaction/chartinteraction.h"
#include "chart/interaction/picking.h"
#include "chart/painter/labellimits.h"
#include "core/settings/paramkeys.h"
#include "images/windows/picturewindow.h"
#include "support/mountsimulatorprocess.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QMenuBar>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QToolBar>
#include <cstring>
#include <map>

using namespace qor;
using qor::test::ModalCloser;
using qor::test::RunningProgram;

namespace {

const bool kScreenChosen = qor::test::ChooseTestScreen();

struct Variant {
    const char *name;
    const char *settings;
};

void PrintTo(const Variant &v, std::ostream *os) { *os << v.name; }

const char *const kSeparate = "Info_integrate=0\r\nFind_integrate=0\r\nField_integrate=0\r\n";

const Variant kVariants[] = {
    {"DefaultSettings", ""},
    {"SeparateWindows", kSeparate},
    // Every window's stored place near the screen's right and bottom edges (as a larger
    // screen left them): within the 95 % the windows accept, their size past the edges.
    {"StoredPlacesNearTheEdges", kSeparate},
    // The help tool tips switched off: no window shows one.
    {"HelpToolTipsOff", "Display_tooltips_help=0\r\n"},
};

// The stored places of that variant: every "…_left" and "…_top" setting (twips) at 1220 and
// 875 pixels of a 1600 × 1000 screen, in proportion on another.
QString placesNearTheEdges()
{
    const QSize screen = qor::test::TestScreenSize();
    QString lines = QStringLiteral("Info_auto_place=0\r\n");
    for (int i = 0; i < qor::core::kSngKeyCount; ++i) {
        const QString key = QString::fromLatin1(qor::core::paramKey(qor::core::SngKey(i)));
        if (key.endsWith(QLatin1String("_left")))
            lines += QStringLiteral("%1=%2\r\n").arg(key).arg(screen.width() * 1220 / 1600 * 15);
        else if (key.endsWith(QLatin1String("_top")))
            lines += QStringLiteral("%1=%2\r\n").arg(key).arg(screen.height() * 875 / 1000 * 15);
    }
    return lines;
}

class ScreenFit : public RunningProgram, public ::testing::WithParamInterface<Variant> {
public:
    QString extraSettings() const override
    {
        // Two preset telescope positions; the survey entries send their request to a closed
        // port of this computer.
        return QStringLiteral("Thc_scope_predef_pos=1;Parc;180;10;-1000;-1000#1;Est;90;45;-1000;-1000\r\n"
                              "Dss_eso_url=http://127.0.0.1:9/dss/dss/image\r\n"
                              "Dss_stsci_url=http://127.0.0.1:9/cgi-bin/dss_search\r\n")
               + QString::fromLatin1(GetParam().settings)
               + (std::strcmp(GetParam().name, "StoredPlacesNearTheEdges") == 0 ? placesNearTheEdges() : QString());
    }
    // The main window keeps the size and place the program gives it on this screen.
    QSize mainWindowSize() const override { return {}; }

    QRect screenArea() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

    // A window as the user sees it; `how` names the entry that opened it.
    void checkWindow(QWidget *top, const QString &how)
    {
        if (top == w || !top->isVisible() || top->windowType() == Qt::Popup || top->windowType() == Qt::ToolTip)
            return;
        const QString name = QStringLiteral("%1 (%2, opened by %3)").arg(top->objectName(), top->windowTitle(), how);
        checked.insert(top->objectName());
        if (qEnvironmentVariableIsSet("QOR_TEST_VERBOSE"))
            qWarning().noquote() << name << top->frameGeometry();
        const QRect screen = screenArea();
        // The full-screen chart: a frameless view over the whole screen.
        const bool fullScreen = (top->windowState() & Qt::WindowFullScreen)
                                || ((top->windowFlags() & Qt::FramelessWindowHint)
                                    && top->geometry().contains(QGuiApplication::primaryScreen()->geometry()));
        if (!fullScreen) {
            const QRect f = top->frameGeometry();
            EXPECT_TRUE(screen.contains(f)) << name.toStdString() << " lies at " << f.x() << "," << f.y() << ", "
                                            << f.width() << " × " << f.height() << " on a screen of "
                                            << screen.width() << " × " << screen.height();
        }
        QWidget *owner = top->parentWidget();
        while (owner && owner != w)
            owner = owner->parentWidget();
        EXPECT_EQ(owner, w) << name.toStdString() << " is not owned by the main window";
        if (std::strcmp(GetParam().name, "HelpToolTipsOff") == 0)
            for (QWidget *c : top->findChildren<QWidget *>())
                if (helpTipKind(c) && !c->toolTip().isEmpty())
                    ADD_FAILURE() << name.toStdString() << ": " << c->metaObject()->className() << " "
                                  << c->objectName().toStdString() << " shows the tool tip \""
                                  << c->toolTip().toStdString() << "\" with Display_tooltips_help=0";
        for (QAbstractButton *b : top->findChildren<QAbstractButton *>()) {
            if (!b->isVisibleTo(top))
                continue;
            // A button inside a scrolled area is reached by scrolling; elsewhere every
            // ancestor must hold it whole.
            bool scrolled = false;
            QWidget *clipped = nullptr;
            for (QWidget *p = b->parentWidget(); p; p = p->parentWidget()) {
                if (qobject_cast<QAbstractScrollArea *>(p)) {
                    scrolled = true;
                    break;
                }
                const QRect r(b->mapTo(p, QPoint(0, 0)), b->size());
                if (!p->rect().contains(r)) {
                    clipped = p;
                    break;
                }
                if (p == top)
                    break;
            }
            if (scrolled)
                continue;
            EXPECT_FALSE(b->size().isEmpty()) << name.toStdString() << ": button " << b->objectName().toStdString()
                                              << " \"" << b->text().toStdString() << "\" has no size";
            EXPECT_EQ(clipped, nullptr) << name.toStdString() << ": button " << b->objectName().toStdString() << " \""
                                        << b->text().toStdString() << "\" is cut by "
                                        << (clipped ? clipped->objectName().toStdString() : std::string());
        }
        // Every caption whole at the window's own size, in its control's font.
        for (const QString &cut : qor::test::CaptionsCutShort(top))
            ADD_FAILURE() << name.toStdString() << ": " << cut.toStdString();
    }

    // The controls whose tool tip the help setting empties: check boxes, buttons, text
    // boxes, option buttons, lists, picture boxes and images, combo boxes.
    static bool helpTipKind(QWidget *c)
    {
        if (qobject_cast<QAbstractButton *>(c) || qobject_cast<QLineEdit *>(c) || qobject_cast<QComboBox *>(c)
            || qobject_cast<QAbstractItemView *>(c) || qobject_cast<QAbstractSpinBox *>(c)
            || qobject_cast<QPlainTextEdit *>(c) || qobject_cast<QTextEdit *>(c))
            return true;
        const auto *l = qobject_cast<QLabel *>(c);
        return l && !l->pixmap().isNull();
    }

    void checkOpenWindows(const QString &how)
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top != w && top->isVisible()) {
                checkWindow(top, how);
                top->hide();
            }
    }

    // Runs an entry as a user clicks it and checks the windows it opened.
    void click(const QString &name, ModalCloser &closer, const QSet<QString> &contextEntries, bool deepSky = false)
    {
        if (contextEntries.contains(name))
            openContextMenu(closer, deepSky);
        QAction *a = action(name);
        ASSERT_TRUE(a);
        sink.clear();
        current = name;
        if (name.startsWith(QLatin1String("PopupPresetCmd(")) && name != QLatin1String("PopupPresetCmd(10)")) {
            // Keep the chart's own date, then confirm the slew or the calibration.
            sink.presetAnswer(qor::core::No);
            sink.presetAnswer(qor::core::Yes);
        }
        a->trigger();
        QCoreApplication::processEvents();
        checkOpenWindows(name);
        ASSERT_TRUE(w->isVisible()) << name.toStdString();
    }

    QAction *actionOf(const char *name)
    {
        QAction *a = action(QString::fromLatin1(name));
        EXPECT_TRUE(a) << name;
        return a;
    }
    // Runs an entry whose modal window `act` fills and closes as a user does.
    void throughModal(const QString &entry, const std::function<void(QWidget *)> &act)
    {
        actOnModal = act;
        QAction *a = action(entry);
        ASSERT_TRUE(a && a->isEnabled()) << entry.toStdString();
        a->trigger();
        QCoreApplication::processEvents();
        actOnModal = nullptr;
    }
    template <typename T>
    static T *child(QWidget *window, const char *name)
    {
        T *c = window->findChild<T *>(QString::fromLatin1(name));
        EXPECT_TRUE(c) << window->objectName().toStdString() << " has no " << name;
        return c;
    }
    static void type(QWidget *window, const char *box, const QString &text)
    {
        if (auto *e = child<QLineEdit>(window, box)) {
            e->setText(text);
            emit e->editingFinished();
        }
    }

    QSet<QString> checked;
    std::function<void(QWidget *)> actOnModal;
    std::unique_ptr<test::MountSimulatorProcess> mountSimulator;
    // The entry being clicked (the modal windows it opens are its own).
    QString current = QStringLiteral("the start");
};

// An entry disabled at the first start, why, and what a user does to enable it; a context
// entry is then clicked on the chart's brightest star, or deep-sky object when told.
struct DisabledEntry {
    const char *entry;
    const char *reason;
    std::function<void(ScreenFit &, ModalCloser &)> enable;
    bool onDeepSky = false;
};

using F = ScreenFit;
using M = ModalCloser;

void addLandmark(F &f, M &closer)
{
    f.openContextMenu(closer);
    f.actionOf("PopupLandmarkMenuItem")->trigger();
}

void zoomInThenBack(F &f, M &)
{
    f.actionOf("ZoomInMenuItem")->trigger();
    f.actionOf("PreviousFieldMenuItem")->trigger();
    QCoreApplication::processEvents();
}

// Repères de champs: a CCD camera on a telescope of 1 m focal length with its chip of 20 × 15 mm, and the
// two fixed rectangles A (30' × 20') and B (1° × 40').
void defineFieldMarkers(F &f, M &)
{
    f.throughModal(QStringLiteral("FieldBordersMenuItem"), [](QWidget *d) {
        F::child<QAbstractButton>(d, "optFieldMarkers2")->click();
        F::child<QAbstractButton>(d, "chkCCD_0")->setChecked(true);
        F::type(d, "txtCCD0", QStringLiteral("1"));
        F::type(d, "txtCCD2", QStringLiteral("20"));
        F::type(d, "txtCCD3", QStringLiteral("15"));
        F::child<QAbstractButton>(d, "chkCCD_1")->setChecked(true);
        const char *dms[2][6] = {{"0", "30", "0", "0", "20", "0"}, {"1", "0", "0", "0", "40", "0"}};
        for (int side = 0; side < 2; ++side) {
            F::child<QAbstractButton>(d, side == 0 ? "optCCDA" : "optCCDB")->click();
            for (int i = 0; i < 6; ++i)
                F::type(d, QStringLiteral("txtCCD%1").arg(22 + i).toLatin1().constData(), QString::fromLatin1(dms[side][i]));
        }
        F::child<QAbstractButton>(d, "cmdOK")->click();
    });
    f.drawn();
}

// Télescope › Se connecter, the mount's serial device chosen in the options beforehand (the
// pty of a mount simulator the test starts).
void connectTelescope(F &f, M &)
{
    if (f.app->services()->mount().connected())
        return;
    f.mountSimulator = std::make_unique<test::MountSimulatorProcess>(QStringList{QStringLiteral("--family"), QStringLiteral("lx200")});
    ASSERT_FALSE(f.mountSimulator->path().isEmpty());
    f.app->params().set(qor::core::StrKey::Lx200_com_device, f.mountSimulator->path());
    QAction *connect = f.actionOf("TelescopeConnectMenuItem(0)");
    ASSERT_TRUE(f.findable(connect) && connect->isEnabled());
    connect->trigger();
    ASSERT_TRUE(qor::test::waitFor([&f] { return f.app->services()->mount().connected(); }, 8000));
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top != f.w)
            top->hide();
}

// The user's image and observation of the star, named as the program files them.
void addUserFiles(F &f, M &)
{
    const vur::ChartObject *star = f.brightest(false);
    ASSERT_TRUE(star);
    const QString name = chart::DesignationText(*star);
    for (const char *folder : {"Images utilisateur", "Observations utilisateur"})
        qor::test::writeFile(f.dir.filePath(QStringLiteral("%1/%2_1.jpg").arg(QLatin1String(folder), name)), "JFIF");
}

// A FITS picture opened in the image-processing window.
void openFitsPicture(F &f, M &)
{
    QByteArray header;
    auto card = [&header](const QString &text) { header += text.leftJustified(80, QLatin1Char(' ')).toLatin1(); };
    card(QStringLiteral("SIMPLE  =                    T"));
    card(QStringLiteral("BITPIX  =                   16"));
    card(QStringLiteral("NAXIS   =                    2"));
    card(QStringLiteral("NAXIS1  =                   32"));
    card(QStringLiteral("NAXIS2  =                   32"));
    card(QStringLiteral("END"));
    QByteArray data(32 * 32 * 2, '\0');
    for (int i = 0; i < 32 * 32; ++i)
        data[2 * i + 1] = char(i % 200);
    const QString path = f.dir.filePath(QStringLiteral("picture.fits"));
    qor::test::writeFile(path, header.leftJustified(2880, ' ') + data.leftJustified(2880, '\0'));
    f.actionOf("ImageProcessingMenuItem")->trigger();
    ASSERT_TRUE(f.app->services()->picture().window().openFile(path));
    QCoreApplication::processEvents();
}

void chooseAzimuthalGrid(F &f, M &) { f.actionOf("gridTypeA")->trigger(); }

void startMovement(F &f, M &closer)
{
    f.openContextMenu(closer);
    f.actionOf("PopupMovementMenuItem(0)")->trigger();
}

void showBoundaries(F &f, M &closer)
{
    f.openContextMenu(closer);
    f.actionOf("PopupBoundariesMenuItem")->trigger();
}

// Télescope › Options, "Retournement" ticked.
void allowFlip(F &f, M &)
{
    f.throughModal(QStringLiteral("TelescopeOptionsMenuItem"), [](QWidget *d) {
        if (auto *swing = F::child<QAbstractButton>(d, "chkSwing"); swing && !swing->isChecked())
            swing->click();
        F::child<QAbstractButton>(d, "cmdOptionsOK")->click();
    });
}

const std::vector<DisabledEntry> &disabledAtFirstStart()
{
    static const std::vector<DisabledEntry> table = {
        {"GotoLandmarkMenuItem", "no landmark set yet: the context menu's \"Poser le repère\" sets one", addLandmark},
        {"ClearLandmarkMenuItem", "no landmark set yet", addLandmark},
        {"NextFieldMenuItem", "no view to go forward to: a zoom, then \"Vue précédente\"", zoomInThenBack},
        {"next", "the tool-bar button of \"Vue suivante\"", zoomInThenBack},
        {"gridTypeE", "the grid is equatorial already: the azimuthal grid chosen first", chooseAzimuthalGrid},
        {"ExportFieldMarkerMenuItem", "no CCD field marker defined: Repères de champs", defineFieldMarkers},
        {"M1", "no first field marker defined", defineFieldMarkers},
        {"M2", "no fixed rectangle A defined", defineFieldMarkers},
        {"M3", "no fixed rectangle B defined", defineFieldMarkers},
        {"ManualSwingTelescopeMenuItem", "the flip is off in the telescope options", allowFlip},
        {"PopupConnectMenuItem(1)", "no telescope connected: Télescope › Se connecter", connectTelescope},
        {"PopupTelescopeCopyMenuItem", "no telescope connected", connectTelescope},
        {"PopupImageMenuItem", "no user image of the star in the user's image folder", addUserFiles},
        {"PopupObservationMenuItem", "no user observation of the star in the user's observation folder", addUserFiles},
        {"PopupMovementMenuItem(1)", "no movement measure started: \"Début de mesure\" first", startMovement},
        {"PopupClearBoundariesMenuItem", "no constellation outlined: its \"Limites\" entry first", showBoundaries},
        {"PopupAstrometricMenuItem(0)", "no FITS picture open in the image-processing window", openFitsPicture},
        {"PopupAstrometricMenuItem(1)", "also needs the CCD field marker (defined above)", openFitsPicture},
        {"AddPlannerContextMenuItem", "acts on a deep-sky object of the planner's catalogue, not on a star",
         [](F &, M &) {}, true},
    };
    return table;
}

} // namespace

TEST_P(ScreenFit, EveryWindowOfEveryEntryLiesOnTheScreenOwnedByTheMainWindow)
{
    ASSERT_EQ(QGuiApplication::primaryScreen()->size(), qor::test::TestScreenSize());
    ModalCloser closer;
    closer.beforeClose = [this](QWidget *m) {
        checkWindow(m, current);
        if (actOnModal)
            actOnModal(m);
    };
    EXPECT_TRUE(screenArea().contains(w->frameGeometry()))
        << "main window " << w->frameGeometry().width() << " × " << w->frameGeometry().height();
    checkOpenWindows(QStringLiteral("the start"));

    const QSet<QString> contextEntries = contextEntryNames();

    // The entries as the first start shows them.
    QStringList names = w->commands().names();
    names.sort();
    QStringList enabled;
    std::map<QString, bool> disabled;
    QStringList hidden;
    openContextMenu(closer);
    for (const QString &name : names) {
        if (name.startsWith(QLatin1String("Exit")))
            continue;
        QAction *a = action(name);
        if (!a)
            continue;
        if (!findable(a))
            hidden << name;
        else if (a->isEnabled())
            enabled << name;
        else
            disabled[name] = false;
    }
    std::map<QString, const DisabledEntry *> listed;
    for (const DisabledEntry &row : disabledAtFirstStart())
        listed[QString::fromLatin1(row.entry)] = &row;
    for (const auto &[name, seen] : disabled)
        if (!listed.count(name))
            ADD_FAILURE() << name.toStdString() << " is disabled at the first start, and not listed with its reason";
    for (const auto &[name, row] : listed)
        if (!disabled.count(name))
            ADD_FAILURE() << name.toStdString() << " is listed as disabled at the first start, but is not (" << row->reason << ")";

    for (const QString &name : enabled)
        click(name, closer, contextEntries);

    // The listed entries from a first start again: the clicks above switched displays and
    // tool bars off.
    TearDown();
    app.reset();
    SetUp();

    // Each listed entry, enabled as a user would.
    for (const DisabledEntry &row : disabledAtFirstStart()) {
        const QString name = QString::fromLatin1(row.entry);
        if (!disabled.count(name))
            continue;
        current = name;
        row.enable(*this, closer);
        if (HasFatalFailure())
            return;
        if (contextEntries.contains(name))
            openContextMenu(closer, row.onDeepSky);
        QAction *a = action(name);
        ASSERT_TRUE(findable(a)) << name.toStdString();
        EXPECT_TRUE(a->isEnabled()) << name.toStdString() << " stays disabled once enabled as listed (" << row.reason << ")";
        if (a->isEnabled())
            click(name, closer, contextEntries, row.onDeepSky);
    }
    if (qEnvironmentVariableIsSet("QOR_TEST_VERBOSE")) {
        qWarning() << "hidden" << hidden;
        qWarning() << "checked" << checked.values();
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, ScreenFit, ::testing::ValuesIn(kVariants),
                         [](const ::testing::TestParamInfo<Variant> &i) { return std::string(i.param.name); });
