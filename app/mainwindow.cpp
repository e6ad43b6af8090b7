/*
 * Builds the main window from tables of captions and shortcuts, then passes its clicks, size
 * changes and closing on to the commands object and to the application's hooks. Menu entries,
 * buttons and legend widgets go into maps keyed by control name, and the later caption, state and
 * colour methods find them there. Menus and tool bars share one path for a click: the commands
 * object first, then a hook. Chart refits begin after setChartReady(true) and stop while
 * SuppressResize is -1; m_fittedSize holds the picture size last fitted, so that one size change
 * is not computed twice.
 */
#include "app/mainwindow.h"

#include "app/application.h"
#include "app/captions.h"
#include "chart/windows/chartpicture.h"
#include "app/commands/help.h"
#include "app/commands/maincommands.h"
#include "app/toolbars/toolbarlayout.h"
#include "app/toolbars/toolbars.h"
#include "app/interfaceinit.h"
#include "options/windows/nightvision.h"
#include "app/timers.h"
#include "core/unsavededits.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPainter>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

namespace qor::app {

namespace {
QColor toQColor(Colour c)
{
    return QColor(redOf(c), greenOf(c), blueOf(c));
}

// Separators of the designed menus: a separator stands before each of these entries.
constexpr const char *kSeparatorBefore[] = {
    "RestorePointMenuItem", "UserCatalogueListMenuItem", "ExportObjectsMenuItem", "PageSetupMenuItem",
    "ExitMenuItem", "ZoomInMenuItem", "GotoLandmarkMenuItem", "FieldMenuItem", "LabelsMenuItem",
    "StarDatabaseMenuItem", "DisplayFieldViewMenuItem", "FullScreenMenuItem", "EphemerisMenuItem",
    "LogbookMenuItem", "OptionsMenuItem", "ImageProcessingMenuItem", "TelescopeTrackingMenuItem",
    "ObservationPlannerMenuItem", "PolarClockMenuItem", "tarvMenuItem", "TelescopeOptionsMenuItem",
    "ProductUpgradesMenuItem", "AboutMenuItem", "PopupCenterMenuItem", "ZoomInContextMenuItem",
    "AddPlannerContextMenuItem", "PopupAstrometryMenu", "PopupTelescopeMenu", "PopupPresetPositions",
    "PopupTelescopeCopyMenuItem", "PopupConnectMenuItem(0)", "PopupLogbookkMenu", "dbDSMenuItem(0)",
    "dbSolsysMenuItem", "dbScMenuItem(0)", "PopupPresetCmd(10)", "GCVSMenuItem"};

// Names given to a few separators: start-up shows or hides them with their entries.
QString separatorName(const char *before)
{
    if (std::strcmp(before, "tarvMenuItem") == 0)
        return QStringLiteral("SeparatorTelescope4");
    if (std::strcmp(before, "PopupTelescopeMenu") == 0)
        return QStringLiteral("SeparatorMapContextMenu3");
    if (std::strcmp(before, "PopupConnectMenuItem(0)") == 0)
        return QStringLiteral("separatorTelescopeContextMenu1");
    // With an empty name the separator is still drawn but is not entered in m_entries, so it
    // cannot be shown or hidden by name.
    return {};
}

// The text is compared, not the pointers, because the names come from two separate tables. The
// match must be exact, index in brackets included: "dbScMenuItem(0)" matches but "dbScMenuItem(1)"
// does not.
bool separatorBefore(const char *control)
{
    for (const char *s : kSeparatorBefore)
        if (std::strcmp(s, control) == 0)
            return true;
    return false;
}

// The order matters: setClockLabels and reserveClockLabels pair the first three names with their
// date, Julian day and sidereal time arguments by index.
constexpr const char *kClockLabels[] = {"lblDate", "lblJD", "lblST", "lblLoc"};

// The width in pixels a box needs to show the widest cursor read-out whole.
int readoutWidth(const QLineEdit &box)
{
    // Measured with the box's own font, so a box whose font changes later needs measuring again.
    const QFontMetrics m(box.font());
    int text = 0;
    // An hour-based and a degree-based sample are both measured, as which one is wider depends on
    // the font.
    for (const QString &sample : {QStringLiteral("00h00m00s  -00\u00B000'00\""),
                                  QStringLiteral("000\u00B000'00\"  -00\u00B000'00\"")})
        text = std::max(text, m.horizontalAdvance(sample));
    QStyleOptionFrame option;
    option.initFrom(&box);
    option.lineWidth = box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &box);
    // The frame, the box's own text margins and one character to spare.
    const QSize hint(text + m.horizontalAdvance(QLatin1Char('0')) + 2 * option.lineWidth + 4, m.height());
    // The style adds its own frame and padding to the content size, so the result follows the
    // style in use; the height is dropped.
    return box.style()->sizeFromContents(QStyle::CT_LineEdit, &option, hint, &box).width();
}

} // namespace

// The order of construction counts. The commands object is made before the menus and buttons that
// call it, and a status text can be set only once m_txtLegend exists, near the end, because
// setStatusText uses that pointer without a test.
MainWindow::MainWindow(Application &app, QWidget *parent)
    : QMainWindow(parent), m_app(app), m_status(app.texts(), *this)
{
    setObjectName(QStringLiteral("fmMainWindow"));
    setWindowTitle(QStringLiteral("fmMainWindow"));
    // The context holds callbacks rather than values, so parameters and folders are read at the
    // moment a command asks for them. They refer to the application and to this window, which must
    // both outlive the commands object.
    CommandContext context;
    context.params = [&app]() -> core::ParamStore & { return app.params(); };
    context.messages = &app.messages();
    context.texts = &app.texts();
    context.entry = [this](const QString &name) { return entry(name); };
    context.button = [this](const QString &key) { return button(key); };
    context.workFolder = [&app] { return app.state().WorkFolder; };
    context.programFolder = [&app] { return app.state().ProgramFolder; };
    context.status = [this](int code) { m_status.SetStatusText(code); };
    // The text is stored before code 0 is set, so that the status object already holds it when
    // that call runs.
    context.statusFreeText = [this](const QString &text) {
        m_status.CustomStatusText = text;
        m_status.SetStatusText(0);
    };
    m_commands = std::make_unique<MainCommands>(std::move(context));
    // F1 on any window of the program opens that window's help page.
    SetHelpContext(this, 2);
    // Installed on the application object, the filter sees the key events of every window, not
    // just this one. Its parent is this window, which deletes it, and Qt then drops it from the
    // application.
    qApp->installEventFilter(new HelpKeyFilter(
        [this](int helpContext) {
            m_commands->OpenHelpContext(helpContext);
        },
        this));
    buildMenus();
    buildToolBars();

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_picMap = new chart::ChartPicture(app.state().ChartRedrawPending, central);
    m_picMap->setFocusPolicy(Qt::StrongFocus);
    // The integrated side panel, when installed, sits left of the chart.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_sidePanelHost = new QWidget(central);
    m_sidePanelHost->setObjectName(QStringLiteral("sidePanelHost"));
    m_sidePanelHost->hide();
    row->addWidget(m_sidePanelHost);
    // The stretch factor gives the chart the width that the side panel leaves; while the panel is
    // hidden the chart has the whole row.
    row->addWidget(m_picMap, 1);
    layout->addLayout(row, 1);
    setCentralWidget(central);
    m_picMap->messageQueue = &m_app.messageQueue();
    // Qt stacks override cursors, so each run of this callback must be followed by one run of
    // afterDrawing, or the wait cursor stays on.
    m_picMap->beforeDrawing = [this] {
        m_status.SetStatusText(2);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (m_app.hooks.resetMarkers)
            m_app.hooks.resetMarkers();
    };
    // Without a drawing hook the picture is cleared, so no earlier chart is left standing in the
    // buffer.
    m_picMap->drawChart = [this](QImage &image) {
        if (m_app.hooks.drawChart)
            m_app.hooks.drawChart(image);
        else
            m_picMap->clearBuffer();
    };
    // The hooks run before the cursor and the status text go back, so their work still counts as
    // part of the drawing.
    m_picMap->afterDrawing = [this] {
        if (m_app.hooks.repaintMagnitudeFilters)
            m_app.hooks.repaintMagnitudeFilters();
        if (m_app.hooks.chartDrawn)
            m_app.hooks.chartDrawn();
        QApplication::restoreOverrideCursor();
        m_status.SetStatusText(1);
    };
    // The picture reports its own size changes here. They are ignored until the chart is ready,
    // and while SuppressResize is -1, when the window is being resized from the code.
    m_picMap->resized = [this] {
        if (m_chartReady && SuppressResize != -1)
            fitChartToPicture();
    };
    // This must come before the next line, which takes the finished row out of the map under
    // "#legendRow".
    buildLegend();
    layout->addWidget(m_legendWidgets.value(QStringLiteral("#legendRow")));

    m_txtLegend = new QLabel(this);
    m_txtLegend->setObjectName(QStringLiteral("txtLegend"));
    // A long status text is cut at the window's edge rather than widening the window.
    m_txtLegend->setMinimumWidth(1);
    statusBar()->addWidget(m_txtLegend, 1);

    // Intervals are in milliseconds. Of the four timers just the minute timer is started in this
    // constructor; scheduleFastPlanet starts the fast-planet one.
    m_tmrSecond.setInterval(1000);
    m_tmrMinute.setInterval(60000);
    m_tmrBlink.setInterval(200);
    m_tmrFastPlanet.setInterval(30000);
    connect(&m_tmrSecond, &QTimer::timeout, this, [this] { m_app.SecondTick(); });
    connect(&m_tmrMinute, &QTimer::timeout, this, [this] { m_app.MinuteTick(); });
    connect(&m_tmrBlink, &QTimer::timeout, this, [this] { m_app.BlinkTick(); });
    connect(&m_tmrFastPlanet, &QTimer::timeout, this, [this] { m_app.FastPlanetTick(); });
    // The minute timer runs from the moment the window is loaded.
    m_tmrMinute.start();
    resize(1024, 700);
}

// Defined here, where maincommands.h is included, so that the owned MainCommands is a complete
// type when it is deleted.
MainWindow::~MainWindow() = default;

// Works through the caption table once, from top to bottom. A row whose parent menu is not yet in
// m_menus is skipped, so a menu's row has to stand before the rows of its entries.
void MainWindow::buildMenus()
{
    // The context menus are made before the table is read, so that rows naming them as parent find
    // them. They go into m_menus but not into m_entries, a difference applyCaptions relies on.
    const char *heads[] = {kMapContextMenu, kDatabaseContextMenu, kTimeIncrementContextMenu};
    for (const char *head : heads) {
        auto *m = new QMenu(this);
        m->setObjectName(QString::fromLatin1(head));
        m_menus.insert(m->objectName(), m);
    }
    for (const CaptionRow &row : captionRows()) {
        const QString name = QString::fromLatin1(row.control);
        if (row.parent[0] == '\0')
            continue; // a label of the legend
        if (std::strcmp(row.parent, kMenuBar) == 0) {
            QMenu *m = menuBar()->addMenu(name);
            m->setObjectName(name);
            // A menu's own action carries the menu's name and is entered in m_entries, so a whole
            // menu can be shown, hidden or enabled by name just like a single entry.
            m->menuAction()->setObjectName(name);
            m_menus.insert(name, m);
            m_entries.insert(name, m->menuAction());
            continue;
        }
        QMenu *parentMenu = m_menus.value(QString::fromLatin1(row.parent));
        if (!parentMenu)
            continue;
        // The test for existing actions keeps a separator from standing at the very top of a menu.
        if (separatorBefore(row.control) && !parentMenu->actions().isEmpty()) {
            QAction *sep = parentMenu->addSeparator();
            const QString sepName = separatorName(row.control);
            if (!sepName.isEmpty()) {
                sep->setObjectName(sepName);
                m_entries.insert(sepName, sep);
            }
        }
        // An entry with children becomes a submenu. It opens on a click and gets no command
        // connection, unlike the plain entries below.
        if (hasChildren(row.control)) {
            QMenu *sub = parentMenu->addMenu(name);
            sub->setObjectName(name);
            sub->menuAction()->setObjectName(name);
            m_menus.insert(name, sub);
            m_entries.insert(name, sub->menuAction());
        } else {
            // The control name serves as the text until applyCaptions puts the caption in its
            // place.
            QAction *a = parentMenu->addAction(name);
            a->setObjectName(name);
            m_entries.insert(name, a);
            connect(a, &QAction::triggered, this, [this, a, name] {
                // A ticked entry's command reads the tick as it was before the click and
                // sets it itself: Qt's own toggle is taken back first.
                if (a->isCheckable()) {
                    // Example: an entry is off and gets clicked. Qt has already turned it on, this
                    // turns it off again, and the command then reads "off" and switches it on. The
                    // blocker keeps the step back from sending signals to listeners of the action.
                    const QSignalBlocker block(a);
                    a->setChecked(!a->isChecked());
                }
                onEntry(name);
            });
        }
    }
    if (QMenu *view = m_menus.value(QStringLiteral("ViewMenu")))
        connect(view, &QMenu::aboutToShow, this, [this] { m_commands->ViewMenuAboutToShow(); });
    // The menus' keys work while the main window has the focus, menus closed.
    for (const EntryShortcut &sc : entryShortcuts()) {
        if (QAction *a = m_entries.value(QString::fromLatin1(sc.entry))) {
            a->setShortcut(QKeySequence(sc.keys));
            // Qt fires a shortcut through the widgets an action belongs to. Adding the action to
            // the window makes the key work for entries that otherwise sit in a popup menu alone.
            addAction(a);
        }
    }
    // Checkable from the start, so the first click already goes through the step back in the click
    // handler. Other ticked entries become checkable when applyInterfaceState first sets their
    // tick.
    if (QAction *night = m_entries.value(QStringLiteral("NightVisionMenuItem")))
        night->setCheckable(true);
}

// Makes two fixed bars, the second on a row of its own because of the tool bar break. The buttons
// report their key to onEntry, the same way in as the menu entries.
void MainWindow::buildToolBars()
{
    m_tbMain = addToolBar(QStringLiteral("tbMain"));
    m_tbMain->setObjectName(QStringLiteral("tbMain"));
    m_tbMain->setMovable(false);
    m_tbMain->setIconSize(QSize(16, 16));
    addToolBarBreak();
    m_tbSecondary = addToolBar(QStringLiteral("tbSecondary"));
    m_tbSecondary->setObjectName(QStringLiteral("tbSecondary"));
    m_tbSecondary->setMovable(false);
    m_tbSecondary->setIconSize(QSize(16, 16));
    BuiltToolBars built = BuildToolBarButtons(m_tbMain, m_tbSecondary, [this](const QString &key) { onEntry(key); });
    m_buttons = built.buttons;
    m_txtFieldVal = built.txtFieldVal;
    m_txtRot = built.txtRot;
    m_txtTimeIncr = new QLineEdit(m_tbSecondary);
    m_txtTimeIncr->setObjectName(QStringLiteral("txtTimeIncr"));
    m_txtTimeIncr->setMaximumWidth(60);
    m_tbSecondary->addWidget(m_txtTimeIncr);
    m_cmbTimeIncrType = new QComboBox(m_tbSecondary);
    m_cmbTimeIncrType->setObjectName(QStringLiteral("cmbTimeIncrType"));
    m_tbSecondary->addWidget(m_cmbTimeIncrType);
    // The boxes keep their editing keys (Ctrl+A selects the text): the menu entries sharing
    // them act from the chart and the other windows.
}

// Collects the window's state for PositionToolBars and carries out its answer. That function works
// in twips, so pixel heights are multiplied by the twips per pixel on the way in and divided on
// the way out.
void MainWindow::positionToolBars(bool changeMain, bool changeSecondary)
{
    const float ty = m_app.constants().ScreenTwipsPerPixelY;
    const core::ParamStore &p = m_app.params();
    ToolBarLayoutInput in;
    in.displayMain = p.get(core::IntKey::Toolbar_display_main);
    in.displaySecondary = p.get(core::IntKey::Toolbar_display_secondary);
    in.changeMain = changeMain;
    in.changeSecondary = changeSecondary;
    // Minimized is tested first because Qt can report a window as minimised and maximised at once.
    in.state = isMinimized()   ? WindowSizeState::Minimized
               : isMaximized() ? WindowSizeState::Maximized
                               : WindowSizeState::Normal;
    in.windowHeight = float(height()) * ty;
    in.pictureHeight = float(m_picMap->height()) * ty;
    in.controlPanel = 0; // the panel's layouts place its rows
    const ToolBarLayout out = PositionToolBars(in);
    setToolBarsVisible(out.mainVisible, out.secondaryVisible);
    if (out.windowResized) {
        // The chart keeps its size: the window follows the bars.
        const std::int16_t saved = SuppressResize;
        // At -1 both resizeEvent and the picture's resized callback leave the chart alone. The
        // former value is put back rather than 0, so a suppression begun by a caller stays in
        // force.
        SuppressResize = -1;
        // Rounded to the nearest pixel and kept at 1 or more. With 15 twips per pixel, 10890 twips
        // give 726 pixels.
        resize(width(), std::max(1, int(out.windowHeight / ty + 0.5f)));
        SuppressResize = saved;
    }
    // The side panel's rows are stacked by its own layouts under the bars; moving its
    // controls here as well would fight them (labels drawn over boxes after a rebuild).
    if (m_app.hooks.arrangeLegends)
        m_app.hooks.arrangeLegends();
}

// Does nothing while the box does not exist. The box can be edited in a field view only.
void MainWindow::setRotationBox(bool fieldView, float rotation)
{
    if (!m_txtRot)
        return;
    m_txtRot->setEnabled(fieldView);
    // A rotation of zero is shown as an empty box, as is any rotation outside a field view. In a
    // field view 12.5 appears with the decimal sign of the user's locale.
    m_txtRot->setText(fieldView && rotation != 0.0f ? QLocale().toString(double(rotation)) : QString());
    // Window background in a field view, the button face otherwise.
    QPalette pal = m_txtRot->palette();
    pal.setColor(QPalette::Base, QApplication::palette().color(fieldView ? QPalette::Base : QPalette::Button));
    m_txtRot->setPalette(pal);
}

// Builds the strip under the chart and registers its widgets by name in m_legendWidgets, where
// label, legendBox and the colour methods look them up.
void MainWindow::buildLegend()
{
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("legendRow"));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(4, 0, 4, 0);
    h->setSpacing(4);
    // The row itself is kept in the same map; the leading # sets its key apart from the names of
    // the controls.
    m_legendWidgets.insert(QStringLiteral("#legendRow"), row);

    // Makes and registers a label without placing it. addLabel puts it straight into the row,
    // while block needs it unplaced for a column of its own.
    auto makeLabel = [&](const QString &name) {
        auto *l = new QLabel(name, row);
        l->setObjectName(name);
        m_legendWidgets.insert(name, l);
        return l;
    };
    auto addLabel = [&](const QString &name) {
        QLabel *l = makeLabel(name);
        h->addWidget(l);
        return l;
    };
    auto addBox = [&](const QString &name, int width) {
        auto *e = new QLineEdit(row);
        e->setObjectName(name);
        e->setReadOnly(true);
        // The width is an upper limit, so the box may still be squeezed narrower when the row is
        // short of room.
        e->setMaximumWidth(width);
        e->setAlignment(Qt::AlignCenter);
        h->addWidget(e);
        m_legendWidgets.insert(name, e);
        return e;
    };
    // Left to right as the legend strip lays them: the view-type labels, the centre and
    // field boxes, (the magnitude indicators), the date over the place, the Moon-phase
    // picture, (the sliders and magnitude buttons), the Julian day over the sidereal time,
    // and the cursor read-out at the right end. The legend's arrangement (the magnitude bar)
    // then places what stands right of the indicators at its own offsets and hides what
    // would reach the read-out, so the strip never holds the window wider than its boxes.
    addLabel(QStringLiteral("lblViewType(0)"));
    addLabel(QStringLiteral("lblViewType(1)"));
    addLabel(QStringLiteral("lblLgd(0)"));
    // The nine position boxes are numbered through in three groups: 0 to 2, 3 to 5, and 6 to 8.
    // applyLegendBoxes shows or hides the last group together with its label.
    for (int i = 0; i < 3; ++i)
        addBox(QStringLiteral("txtLgdEquaPos(%1)").arg(i), 38);
    addLabel(QStringLiteral("lblLgd(1)"));
    for (int i = 3; i < 6; ++i)
        addBox(QStringLiteral("txtLgdEquaPos(%1)").arg(i), 38);
    addBox(QStringLiteral("txtLgdField"), 120);
    addLabel(QStringLiteral("lblLgd(2)"));
    for (int i = 6; i < 9; ++i)
        addBox(QStringLiteral("txtLgdEquaPos(%1)").arg(i), 38);
    // Stacks two sunken labels, the first name above the second, as one column of the row.
    auto block = [&](const char *name, const char *upper, const char *lower) {
        auto *v = new QVBoxLayout;
        v->setObjectName(QString::fromLatin1(name));
        v->setSpacing(0);
        for (const char *labelName : {upper, lower}) {
            QLabel *l = makeLabel(QString::fromLatin1(labelName));
            // makeLabel has put the control's name in as text; it is cleared so that the name does
            // not show before a value arrives.
            l->clear();
            l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            l->setAutoFillBackground(true);
            l->setMargin(1);
            v->addWidget(l);
        }
        h->addLayout(v);
    };
    block("dateBlock", "lblDate", "lblLoc");
    // The Moon-phase picture: 16 x 16 pixels in a 20-pixel box.
    QLabel *moon = addLabel(QStringLiteral("picMoonPhase"));
    moon->clear();
    moon->setFixedSize(20, 20);
    block("clockBlock", "lblJD", "lblST");
    // The stretch takes up the spare width and so pushes the read-out to the right end.
    h->addStretch(1);
    // The cursor read-out as wide as its longest text (the horizontal read-out with a
    // three-digit azimuth and a negative altitude), so it never shows only its tail.
    QLineEdit *position = addBox(QStringLiteral("txtLgdPos"), QWIDGETSIZE_MAX);
    position->setFixedWidth(readoutWidth(*position));
    // Sets the daytime colours. It has to come last, because it finds its widgets through the map
    // filled above and passes over those it does not find.
    applyNightLabelColours(false, 1, 1);
}

QWidget *MainWindow::chartPicture() const
{
    return m_picMap;
}

QImage &MainWindow::chartBuffer()
{
    return m_picMap->buffer();
}

// Gives null for an unknown name and also for a name that belongs to another kind of widget, such
// as a box, so callers test the result.
QLabel *MainWindow::label(const QString &name) const
{
    return qobject_cast<QLabel *>(m_legendWidgets.value(name));
}

// The counterpart of label for the boxes: null when the name is unknown or belongs to a label.
QLineEdit *MainWindow::legendBox(const QString &name) const
{
    return qobject_cast<QLineEdit *>(m_legendWidgets.value(name));
}

// Looks up controls that already exist and creates none, so it can be run again when the texts
// change.
void MainWindow::applyCaptions()
{
    const core::UiTexts &texts = m_app.texts();
    setWindowTitle(texts.text(3));
    for (const CaptionRow &row : captionRows()) {
        const QString name = QString::fromLatin1(row.control);
        const QString caption = captionOf(row, texts);
        // A row without a parent is a legend label. A menu gets a new title only if its own action
        // is the one registered under that name, which leaves out the context menus; everything
        // else is treated as a plain entry.
        if (row.parent[0] == '\0') {
            if (QLabel *l = label(name))
                l->setText(caption);
        } else if (QMenu *m = m_menus.value(name); m && m->menuAction() == m_entries.value(name)) {
            m->setTitle(caption);
        } else if (QAction *a = m_entries.value(name)) {
            a->setText(caption);
        }
    }
    // The two grid buttons take their captions from text numbers of their own, not from the
    // caption table.
    if (QAction *a = m_buttons.value(QStringLiteral("gridTypeE")))
        a->setText(texts.text(kGridTypeEquatorialText));
    if (QAction *a = m_buttons.value(QStringLiteral("gridTypeA")))
        a->setText(texts.text(kGridTypeAzimuthalText));
}

void MainWindow::applyMenuVisibility()
{
    for (const char *hidden : {"tarvMenuItem", "SeparatorTelescope4", "PopupRestoreMenuItem"})
        if (QAction *a = m_entries.value(QString::fromLatin1(hidden)))
            a->setVisible(false);
    for (const char *shown :
         {"SeparatorMapContextMenu3", "PopupTelescopeMenu", "TelescopeMenu", "separatorTelescopeContextMenu1"})
        if (QAction *a = m_entries.value(QString::fromLatin1(shown)))
            a->setVisible(true);
}

// Applies the states in list order, so a later state for the same control and property wins. Names
// without a control are passed over. Setting a tick from here does not emit triggered, so no
// command runs.
void MainWindow::applyInterfaceState(const InterfaceState &state)
{
    for (const ControlState &c : state.controls) {
        switch (c.kind) {
        case ControlState::MenuCheck:
            if (QAction *a = m_entries.value(c.name)) {
                // The action must be checkable first, since one that is not shows no tick.
                a->setCheckable(true);
                a->setChecked(c.on);
            }
            break;
        case ControlState::MenuEnable:
            if (QAction *a = m_entries.value(c.name))
                a->setEnabled(c.on);
            break;
        case ControlState::ButtonPress:
            if (QAction *a = m_buttons.value(c.name)) {
                // A button is shown as pressed through the same check state, so it too has to be
                // checkable first.
                a->setCheckable(true);
                a->setChecked(c.on);
            }
            break;
        case ControlState::ButtonEnable:
            if (QAction *a = m_buttons.value(c.name))
                a->setEnabled(c.on);
            break;
        }
    }
}

// The list is emptied before it is filled, so repeated calls do not pile up entries. It takes
// eight consecutive texts; selection counts from 0, so 3 picks the text numbered
// kTimeIncrementFirstText + 3.
void MainWindow::fillTimeIncrement(int value, int selection)
{
    m_txtTimeIncr->setText(QString::number(value));
    m_cmbTimeIncrType->clear();
    for (int i = 0; i < 8; ++i)
        m_cmbTimeIncrType->addItem(m_app.texts().text(kTimeIncrementFirstText + i));
    m_cmbTimeIncrType->setCurrentIndex(selection);
}

// The single field box and the group of label and three boxes take turns: showing one hides the
// other.
void MainWindow::applyLegendBoxes(bool fieldSquare)
{
    if (QWidget *w = m_legendWidgets.value(QStringLiteral("txtLgdField")))
        w->setVisible(!fieldSquare);
    for (const QString &name : {QStringLiteral("lblLgd(2)"), QStringLiteral("txtLgdEquaPos(6)"),
                                QStringLiteral("txtLgdEquaPos(7)"), QStringLiteral("txtLgdEquaPos(8)")})
        if (QWidget *w = m_legendWidgets.value(name))
            w->setVisible(fieldSquare);
}

void MainWindow::setToolBarsVisible(bool main, bool secondary)
{
    m_tbMain->setVisible(main);
    m_tbSecondary->setVisible(secondary);
}

void MainWindow::setClockLabels(const QString &date, const QString &jd, const QString &st)
{
    const QString values[] = {date, jd, st};
    for (int i = 0; i < 3; ++i) {
        QLabel *l = label(QString::fromLatin1(kClockLabels[i]));
        // Labels whose text is unchanged are left alone, so a call that alters the sidereal time
        // does not touch the date.
        if (l && l->text() != values[i])
            l->setText(values[i]);
    }
}

// Fixes a minimum width for the clock labels, so that the strip does not shift as their digits
// change. The arguments are sample texts, as wide as the labels are expected to need.
void MainWindow::reserveClockLabels(const QString &date, const QString &jd, const QString &st)
{
    const QString widest[] = {date, jd, st};
    for (int i = 0; i < 3; ++i) {
        QLabel *l = label(QString::fromLatin1(kClockLabels[i]));
        if (!l)
            continue;
        // The sample is put in just long enough to ask for the size hint, which takes in font,
        // frame and margin, and the shown text is then put back. The event loop does not run in
        // between, so the sample is not painted.
        const QString shown = l->text();
        l->setText(widest[i]);
        l->setMinimumWidth(l->sizeHint().width());
        l->setText(shown);
    }
}

void MainWindow::setDateLabelColours(Colour background, Colour text, bool buttonFace)
{
    QLabel *l = label(QStringLiteral("lblDate"));
    if (!l)
        return;
    QPalette p = l->palette();
    // With buttonFace set, the background argument is ignored in favour of the application's
    // button colour.
    p.setColor(QPalette::Window, buttonFace ? QApplication::palette().color(QPalette::Button) : toQColor(background));
    p.setColor(QPalette::WindowText, toQColor(text));
    // The palette is set only when it differs, which spares the label a palette change and repaint
    // on repeated calls.
    if (p != l->palette())
        l->setPalette(p);
}

void MainWindow::applyNightLabelColours(bool nightOn, int datePcTime, int timeDisplayLocalTime)
{
    const options::NightLabelColours c = options::nightLabelColours(nightOn);
    const QColor windowText = QApplication::palette().color(QPalette::Text);
    auto setText = [&](const QString &name, const QColor &colour) {
        if (QWidget *w = m_legendWidgets.value(name)) {
            QPalette p = w->palette();
            // Both roles are set because the map mixes widget kinds: a line edit draws with Text,
            // a label with WindowText.
            p.setColor(QPalette::Text, colour);
            p.setColor(QPalette::WindowText, colour);
            w->setPalette(p);
        }
    };
    for (int i = 0; i < 9; ++i)
        setText(QStringLiteral("txtLgdEquaPos(%1)").arg(i), c.textIsWindowText ? windowText : toQColor(c.equaPosText));
    setText(QStringLiteral("txtLgdPos"), c.textIsWindowText ? windowText : toQColor(c.posText));
    setText(QStringLiteral("lblLoc"), c.textIsWindowText ? windowText : toQColor(c.locText));
    for (const char *name : {"lblJD", "lblST"}) {
        if (QLabel *l = label(QString::fromLatin1(name))) {
            QPalette p = l->palette();
            p.setColor(QPalette::Window, toQColor(c.jdStBackground));
            p.setColor(QPalette::WindowText, toQColor(c.jdStText));
            l->setPalette(p);
        }
    }
    // The date label has its own rule, which also depends on the clock source and local time
    // arguments, not on night vision alone.
    const DateLabelColours d = dateLabelColours(datePcTime, nightOn, timeDisplayLocalTime);
    setDateLabelColours(d.background, d.text, d.backgroundIsButtonFace);
}

// Repeated calls with the same interval leave a running timer undisturbed, so they do not keep
// putting off its tick. A new interval starts the count afresh: going from 30000 to 5000 brings
// the next tick 5000 ms after the call.
void MainWindow::scheduleFastPlanet(int intervalMs)
{
    if (m_tmrFastPlanet.interval() != intervalMs) {
        m_tmrFastPlanet.stop();
        m_tmrFastPlanet.setInterval(intervalMs);
    }
    if (!m_tmrFastPlanet.isActive())
        m_tmrFastPlanet.start();
}

void MainWindow::cancelFastPlanet()
{
    m_tmrFastPlanet.stop();
}

void MainWindow::setStatusText(const QString &text)
{
    m_txtLegend->setText(text);
}

void MainWindow::setStatusColour(std::uint32_t colour)
{
    // The colour is written as #rrggbb: red 255 with green and blue 0 gives "color: #ff0000".
    m_txtLegend->setStyleSheet(QStringLiteral("color: %1").arg(toQColor(colour).name()));
}

void MainWindow::beep()
{
    QApplication::beep();
}

void MainWindow::repaintStatus()
{
    // repaint draws at once instead of waiting for the event loop, so a new text shows even during
    // long work that does not return to the loop.
    m_txtLegend->repaint();
}

void MainWindow::onEntry(const QString &name)
{
    // The time-step buttons act as keys typed on the chart.
    if (name.startsWith(QLatin1String("incr")))
        m_picMap->setFocus();
    // The hook gets the name only if run returns false; with no hook set, such a name has no
    // effect.
    if (!m_commands->run(name) && m_app.hooks.menuCommand)
        m_app.hooks.menuCommand(name);
}

void MainWindow::exitProgram(bool withoutSaving)
{
    if (m_closing)
        return;
    // The flag must be set before close, because closeEvent carries out the whole exit before
    // close returns. The test above keeps a second request from changing the flag while an exit is
    // under way.
    m_app.state().ExitWithoutSaving = withoutSaving ? -1 : 0;
    close();
}

void MainWindow::closeOtherWindows()
{
    // The windows are listed first and held by QPointer, which turns null when its window is
    // deleted, since closing one may delete another in the list.
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != this)
            windows << w;
    for (const QPointer<QWidget> &w : windows) {
        if (!w)
            continue; // deleted by the close of another
        // The cast gives null for a window that does not implement UnsavedEdits; such a window is
        // closed only if it is visible.
        auto *edits = dynamic_cast<core::UnsavedEdits *>(w.data());
        if (w->isVisible() || (edits && edits->hasUnsavedEdits()))
            w->close();
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!m_closing && m_app.DeferExit()) {
        // Asked from inside a wait (an import, a transfer, a dialog): the windows it runs in
        // stay until it has ended; the exit then comes back here from the program's own loop.
        event->ignore();
        return;
    }
    if (!m_closing) {
        // Every way out comes here: the File menu's exits, the close box, "quit;" on the
        // command socket, the session's end and SIGTERM. The other shown windows close first,
        // each through its own close handler (its place, its question about unsaved changes),
        // and so does a hidden one that still holds unsaved edits; the fixed unload order of
        // the tool windows follows in PrepareExit.
        m_closing = true;
        // The timers stop before any window closes, so no tick runs in the middle of the exit.
        // m_closing is already set by then, so a close event arriving during these steps does not
        // start them again.
        m_tmrSecond.stop();
        m_tmrMinute.stop();
        m_tmrBlink.stop();
        m_tmrFastPlanet.stop();
        // Questions stay diverted through both steps that can raise them, the closing of the
        // windows and PrepareExit, and the diversion is lifted afterwards.
        m_app.divertExitQuestions(true);
        closeOtherWindows();
        m_app.PrepareExit();
        m_app.divertExitQuestions(false);
    }
    // onUnload comes last, after the exit has been prepared; the callback set in main quits the
    // event loop.
    event->accept();
    if (m_app.onUnload)
        m_app.onUnload();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    // The message queue is held for the whole of this handler, through to its early returns, and
    // released when the object goes out of scope.
    core::MessageQueue::Hold hold(&m_app.messageQueue());
    QMainWindow::resizeEvent(event);
    // Returning here leaves the saved size as it was, so the next ordinary resize is compared with
    // the size last laid out. A window restored from minimised to its old size is therefore not
    // laid out again.
    if (SuppressResize == -1 || isMinimized())
        return;
    const float tx = m_app.constants().ScreenTwipsPerPixelX;
    const float ty = m_app.constants().ScreenTwipsPerPixelY;
    const float w = static_cast<float>(width()) * tx;
    const float h = static_cast<float>(height()) * ty;
    // Comparing floats exactly works here because the same pixel count times the same factor gives
    // the same value.
    if (w == SavedWindowWidth && h == SavedWindowHeight)
        return;
    layoutAfterResize();
    SavedWindowWidth = w;
    SavedWindowHeight = h;
}

void MainWindow::layoutAfterResize()
{
    StartupHooks &hooks = m_app.hooks;
    if (hooks.resetMarkers)
        hooks.resetMarkers();
    m_picMap->clearBuffer();
    if (hooks.prepareSidePanel)
        hooks.prepareSidePanel();
    // The picture's own resize has already fitted the chart to this size: one computation.
    if (!m_chartReady || m_picMap->size() != m_fittedSize) {
        if (hooks.setProjectionScale)
            hooks.setProjectionScale(static_cast<float>(m_picMap->width()) * m_app.constants().ScreenTwipsPerPixelX,
                                     static_cast<float>(m_picMap->height()) * m_app.constants().ScreenTwipsPerPixelY);
        if (hooks.computeChart)
            hooks.computeChart(0, 1);
        // Recorded after the computation, so that fitChartIfResized finds nothing to do for this
        // size.
        m_fittedSize = m_picMap->size();
    }
    if (hooks.arrangeLegends)
        hooks.arrangeLegends();
    // The redraw is requested even when the computation was skipped, because the buffer was
    // cleared above.
    m_app.RequestChartRedraw();
}

// Takes the picture's present size as already fitted, so the chart has to be computed for that
// size before this is called with true.
void MainWindow::setChartReady(bool ready)
{
    m_chartReady = ready;
    m_fittedSize = m_picMap->size();
}

void MainWindow::settleLayout()
{
    // A window that was never shown has not been laid out: its picture still has the
    // default size of a new widget.
    ensurePolished();
    // The window's layout is activated first because it gives the central widget its size, which
    // the inner layout then shares out to the chart and the legend.
    if (QLayout *l = layout())
        l->activate();
    if (centralWidget() && centralWidget()->layout())
        centralWidget()->layout()->activate();
}

void MainWindow::fitChartIfResized()
{

    // Catches a size change that the resized callback passed over, for instance while
    // SuppressResize was -1. Fitted at 1024 x 600 and now 1024 x 574, the chart is computed again;
    // at an equal size nothing happens.
    if (m_chartReady && SuppressResize != -1 && m_picMap->size() != m_fittedSize)
        fitChartToPicture();
}

// Computes the chart for the picture's present size without comparing sizes, which is left to the
// callers. The projection scale has to be set before computeChart, as the chart is computed with
// it; it is given in twips, so 1000 pixels at 15 twips each are passed as 15000.
void MainWindow::fitChartToPicture()
{
    StartupHooks &hooks = m_app.hooks;
    if (hooks.resetMarkers)
        hooks.resetMarkers();
    if (hooks.setProjectionScale)
        hooks.setProjectionScale(static_cast<float>(m_picMap->width()) * m_app.constants().ScreenTwipsPerPixelX,
                                 static_cast<float>(m_picMap->height()) * m_app.constants().ScreenTwipsPerPixelY);
    if (hooks.computeChart)
        hooks.computeChart(0, 1);
    m_fittedSize = m_picMap->size();
    m_app.RequestChartRedraw();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // Free tool windows go away with a minimised main window and come back with it.
    static const char *kFree[] = {"fmFind", "fmInfo", "fmVisibility", "fmPpos", "fmField"};
    ToolWindowRegistry &reg = m_app.toolWindows();
    if (isMinimized()) {
        for (const char *name : kFree) {
            QWidget *w = reg.window(QString::fromLatin1(name));
            if (w && w->isVisible()) {
                // The mark tells windows hidden here from those that were already hidden, which
                // stay hidden when the main window comes back.
                w->setProperty("qorReshow", true);
                w->hide();
            }
        }
    } else {
        // This branch also runs when the window is maximised or returns to normal size; without a
        // mark on a tool window it changes nothing.
        for (const char *name : kFree) {
            QWidget *w = reg.window(QString::fromLatin1(name));
            if (w && w->property("qorReshow").toBool()) {
                // The mark is cleared at once, so a later change of state does not reopen a window
                // that has been closed in the meantime.
                w->setProperty("qorReshow", false);
                w->show();
            }
        }
    }
}

} // namespace qor::app
