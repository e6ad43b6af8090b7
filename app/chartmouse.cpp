/*
 * Turns mouse, wheel, key and focus events into calls on the chart interaction object, and hands
 * that object the hooks through which it reads the program's data and shows menus, tips and
 * messages. Events enter at eventFilter, are converted from pixels to twips and go to
 * m_interaction; its answers come back through the functions set in wireHooks. A chosen menu entry
 * takes its own way, from menuCommand to ExecuteChartAction with the last click stored by the drag
 * state. The interaction object must exist before the hooks are wired, and the event filter and
 * overlays are added only when a main window is there at construction.
 */
#include "app/chartmouse.h"
#include "core/unwired.h"

#include "app/application.h"
#include "chart/interaction/keycodes.h"
#include "chart/wiring/artificialsatellitesservice.h"
#include "chart/wiring/chartcommands.h"
#include "chart/wiring/chartdrawing.h"
#include "chart/windows/chartpicture.h"
#include "app/mainwindow.h"
#include "chart/wiring/solarsystemservice.h"
#include "chart/interaction/deepskyfilter.h"
#include "chart/layers/designation.h"
#include "chart/painter/chartpainter.h"
#include "chart/painter/labellimits.h"
#include "chart/interaction/tiptext.h"
#include "core/numbertext.h"
#include "core/textcodec.h"
#include "vur/objectinfo.h"
#include <cstring>
#include "vur/computeobjects.h"
#include "core/settings/paramstore.h"

#include <QApplication>
#include <QInputDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>

namespace qor::app {

namespace {

// The lowest byte is red, then green, then blue, and the top byte is ignored: 0x004080FF gives red
// 255, green 128, blue 64. Swapping the order would exchange red and blue in the tips, the
// overlays and the cursor read-out.
QColor qcolour(std::uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// The map menu's entries of the chart actions, by code.
struct ActionEntry {
    // Compared whole and case-sensitively in menuCommand, so an index in brackets belongs to the
    // name.
    const char *name;
    // Handed unchanged to ExecuteChartAction; menuCommand itself gives special treatment to 12, 13
    // and 14.
    int code;
};
// The codes do not follow the menu indices: entry (2) of the tracking rates is 21 and entry (1) is
// 24. Keep each pair together when adding or moving a line.
constexpr ActionEntry kActionEntries[] = {
    {"PopupInfosMenuItem", 1},
    {"PopupImageMenuItem", 2},
    {"PopupCenterMenuItem", 3},
    {"PopupCalibrateOnObjectMenuItem", 4},
    {"PopupSlewToObjectMenuItem", 5},
    {"PopupVisibilityMenuItem", 6},
    {"PopupTelescopeCopyMenuItem", 7},
    {"PopupObservationMenuItem", 8},
    {"PopupLandmarkMenuItem", 9},
    {"AddPlannerContextMenuItem", 10},
    {"AddScheduleContextMenuItem", 11},
    {"PopupSlewToPositionMenuItem", 12},
    {"PopupAstrometricMenuItem(0)", 13},
    {"PopupCalibrateOnPositionMenuItem", 14},
    {"PopupAstrometricMenuItem(1)", 15},
    {"PopupLogbookMenuItem(0)", 16},
    {"PopupLogbookMenuItem(1)", 17},
    {"PopupMovementMenuItem(0)", 18},
    {"PopupMovementMenuItem(1)", 19},
    {"PopupSetTrackingRateMenuItem(0)", 20},
    {"PopupSetTrackingRateMenuItem(2)", 21},
    {"PopupSetTrackingRateMenuItem(1)", 24},
};

} // namespace

// The hooks made here keep references to app and to this object, so app must outlive it and it
// must not be moved. The interaction object comes first because wireHooks dereferences it at once.
ChartMouse::ChartMouse(Application &app, chart::ChartEngine &engine, chart::ChartDrawing &drawing, chart::SolarSystemService &solar,
                       chart::ChartCommands &commands, chart::ArtificialSatellitesService &satellites,
                       const core::ProgramWindows &windows)
    : m_app(app), m_engine(engine), m_drawing(drawing), m_solar(solar), m_commands(commands),
      m_satellites(satellites)
{
    m_interaction = std::make_unique<chart::ChartInteraction>(app.params(), engine, drawing.sky(), app.instant(),
                                                              app.site(), windows);
    // A replaceable function, so the menus can be run in another way. This default blocks until
    // the menu closes, while events go on being handled inside the call.
    execMenu = [](QMenu *menu, const QPoint &at) { menu->exec(at); };
    wireHooks();
    if (MainWindow *w = app.mainWindow()) {
        chart::ChartPicture *pic = w->picMap();
        // Without tracking, Qt sends moves only while a button is held, and MouseMove would not
        // hear of a pointer that just passes over the chart.
        pic->setMouseTracking(true);
        // One application-wide filter sees the picture's events and the keys: a second
        // filter on the picture itself would run every press twice (two context menus).
        qApp->installEventFilter(this);
        // The drag overlays join what is painted over the back buffer.
        auto hasOld = pic->hasOverlay;
        // The earlier hooks are copied and chained, not replaced: the picture has an overlay when
        // either side has one, and the older one is painted first so the drag outline lies on top
        // of it.
        auto paintOld = pic->paintOverlay;
        pic->hasOverlay = [this, hasOld] { return m_interaction->overlays.any() || (hasOld && hasOld()); };
        pic->paintOverlay = [this, hasOld, paintOld](QImage &screen) {
            if (hasOld && hasOld() && paintOld)
                paintOld(screen);
            paintOverlays(screen);
        };
    }
}

ChartMouse::~ChartMouse()
{
    // The application object may already be gone when this is destroyed at exit, so it is tested
    // first.
    if (qApp)
        qApp->removeEventFilter(this);
    // Both are top-level windows without a parent, so nothing else in Qt's ownership tree deletes
    // them. The label inside the flash box is its child and goes with it.
    delete m_popup;
    delete m_flash;
}

// Null until the first tip has been set, since the label is made on demand.
QLabel *ChartMouse::popup() const { return m_popup; }

// Does nothing unless the wheel setting is exactly 1 and the program is not run in the IDE. An
// unset isRunningInIde hook counts as not in the IDE.
void ChartMouse::hookWheel()
{
    const bool ide = m_app.hooks.isRunningInIde && m_app.hooks.isRunningInIde();
    if (ide || m_app.params().get(core::IntKey::Mouse_wheel) != 1)
        return;
    // The filter does not consult this flag for the chart's own wheel turns; it reads the setting
    // afresh. The switch below passes the state on to the orbit view when one is connected.
    m_wheelHooked = true;
    if (wheelSwitches.orbitView)
        wheelSwitches.orbitView(true);
}

// With force, the hook can be released even after the setting has been changed away from 1, when
// the plain test would return early. Running in the IDE still ends the call first, forced or not.
void ChartMouse::unhookWheel(bool force)
{
    const bool ide = m_app.hooks.isRunningInIde && m_app.hooks.isRunningInIde();
    if (ide || (m_app.params().get(core::IntKey::Mouse_wheel) != 1 && !force))
        return;
    m_wheelHooked = false;
    if (wheelSwitches.orbitView)
        wheelSwitches.orbitView(false);
}

// Fills the hooks with closures that look things up when they run, so windows and services
// connected later are still found. Most window hooks quietly do nothing when there is no main
// window.
void ChartMouse::wireHooks()
{
    chart::ChartInteraction &ci = *m_interaction;
    chart::ChartInteractionHooks &h = ci.hooks;
    Application &app = m_app;
    // The entry is used as an index without a range check, so callers must pass one that the
    // colour list holds.
    ci.colour = [&app](int entry) { return app.lists().ColourPreferences[std::size_t(entry)]; };
    // The interaction works in twips, so the pixel size is multiplied up: 800 pixels at 15 twips
    // per pixel give 12000. Without a main window the size returned is the invalid QSizeF.
    ci.pictureSize = [this] {
        const ProgramConstants &c = m_app.constants();
        MainWindow *w = m_app.mainWindow();
        if (!w)
            return QSizeF();
        return QSizeF(w->picMap()->width() * c.ScreenTwipsPerPixelX, w->picMap()->height() * c.ScreenTwipsPerPixelY);
    };
    h.text = [&app](int n) { return app.texts().text(n); };
    h.status = [&app](int code) {
        if (MainWindow *w = app.mainWindow())
            w->status().SetStatusText(code);
    };
    // The text is stored before SetStatusText(0) is called, so that it is already in place when
    // that call runs.
    h.statusFree = [&app](const QString &t) {
        if (MainWindow *w = app.mainWindow()) {
            w->status().CustomStatusText = t;
            w->status().SetStatusText(0);
        }
    };
    // Qt keeps override cursors on a stack: each call with true needs one with false, or the wait
    // cursor stays.
    h.busy = [](bool on) {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    // Every command of the chart is connected by the program's wiring: one found unconnected
    // is a fault of the program, said as one.
    h.notAvailable = [&app](const QString &caption) { core::MsgUnwired(app.messages(), core::PlainCaption(caption)); };
    h.information = [&app](const QString &t) { app.messages().MsgInfoText(t); };
    h.titledInformation = [&app](const QString &title, const QString &t) {
        app.messages().sink().show(core::MessageIcon::Information, title, t);
    };
    h.warning = [&app](int n) { app.messages().MsgRes(n, 0); };
    h.showPopup = [this](const QString &t, std::uint32_t c, float x, float y) { showPopup(t, c, x, y); };
    // Changes the text of an existing tip without creating, colouring or showing it. The position
    // is kept unless the new size would push the tip over the screen's edge.
    h.setPopupText = [this](const QString &t) {
        if (!m_popup)
            return;
        m_popup->setText(t);
        m_popup->adjustSize();
        // The same 4 by 2 pixel margin as in setPopup. The size must be final here, because the
        // edge tests below read the width and height.
        m_popup->resize(m_popup->sizeHint() + QSize(4, 2));
        // Kept on the screen: right edge on the screen's, bottom 32 pixels above its bottom.
        const QRect screen = m_popup->screen() ? m_popup->screen()->geometry() : QRect(0, 0, 1920, 1080);
        // QRect::right() and bottom() are the last pixel inside. On a 1920 by 1080 screen, a tip
        // of 200 by 20 at (1800, 1040) moves to x = 1919 - 200 = 1719 and, as 1060 is above 1047,
        // to y = 1079 - 20 - 32 = 1027.
        QPoint p = m_popup->pos();
        if (p.x() + m_popup->width() > screen.right())
            p.setX(screen.right() - m_popup->width());
        if (p.y() + m_popup->height() > screen.bottom() - 32)
            p.setY(screen.bottom() - m_popup->height() - 32);
        m_popup->move(p);
    };
    h.hidePopup = [this] {
        if (m_popup)
            m_popup->hide();
    };
    h.popupVisible = [this] { return m_popup && m_popup->isVisible(); };
    // update() only schedules a repaint, so several overlay changes in a row can be merged into
    // one; the outline itself is drawn later through paintOverlay.
    h.overlaysChanged = [&app] {
        if (MainWindow *w = app.mainWindow())
            w->picMap()->update();
    };
    h.flashLimitMessage = [this](int n) { flashLimitMessage(n); };
    h.tipText = [this](const vur::ChartObject &o) { return TipText(o); };
    // The member function is tested at each call, so it may be assigned after construction; while
    // it is empty the request is dropped.
    h.showObjectInformation = [this](const vur::ChartObject &o) {
        if (showObjectInformation)
            showObjectInformation(o);
    };
    h.drawTargetMarker = [this](float x, float y, std::int16_t p) { m_engine.markers().DrawTargetMarker(x, y, p); };
    // Takes the place in twips of the picture and turns it into a screen point. Later hooks hold
    // copies of this closure, so it may not capture locals of wireHooks by reference. An unknown
    // menu name shows nothing.
    auto showMenu = [this](const char *name, float x, float y) {
        MainWindow *w = m_app.mainWindow();
        QMenu *menu = w ? w->menu(QString::fromLatin1(name)) : nullptr;
        if (!menu)
            return;
        const ProgramConstants &c = m_app.constants();
        const QPoint at = w->picMap()->mapToGlobal(
            QPoint(int(x / c.ScreenTwipsPerPixelX), int(y / c.ScreenTwipsPerPixelY)));
        execMenu(menu, at);
    };
    h.mapMenu = [this, showMenu](float x, float y) {
        // The entries follow the object under the point and the telescope state.
        chart::MapMenuInputs in = mapMenuInputs();
        // The pick must come before PickedObject is read on the next line, since PickObjectAt
        // works on the picker that holds it; in the other order the menu could describe the
        // previous object.
        in.found = m_interaction->PickObjectAt(x, y);
        in.picked = m_interaction->picker.PickedObject;
        const chart::MapMenuPreparation prepared = chart::PrepareMapContextMenu(in);
        applyMenuChanges(prepared.changes);
        m_interaction->PickImageSource = prepared.PickImageSource;
        // A negative number means no constellation boundary applies: the value stored by an
        // earlier menu then stays and contextConstellation is not told.
        if (prepared.BoundaryConstellation >= 0) {
            m_interaction->drag.BoundaryConstellation = prepared.BoundaryConstellation;
            if (contextConstellation)
                contextConstellation(prepared.BoundaryConstellation);
        }
        // Shown last: executing the menu blocks, so entries changed after it would reach the user
        // only at the next opening.
        showMenu("MapContextMenu", x, y);
    };
    h.databaseMenu = [this, showMenu] {
        applyMenuChanges(chart::PrepareDatabaseContextMenu(m_app.params()));
        // This menu has no point of its own and opens at the cursor. The place goes from screen to
        // picture pixels and then to twips, because showMenu expects twips and converts them back.
        const QPoint p = m_app.mainWindow() ? m_app.mainWindow()->picMap()->mapFromGlobal(QCursor::pos()) : QPoint();
        const ProgramConstants &c = m_app.constants();
        showMenu("DatabaseContextMenu", p.x() * c.ScreenTwipsPerPixelX, p.y() * c.ScreenTwipsPerPixelY);
    };
    h.timeIncrementMenu = [this, showMenu] {
        applyMenuChanges(chart::PrepareTimeIncrementContextMenu(m_app.params()));
        const QPoint p = m_app.mainWindow() ? m_app.mainWindow()->picMap()->mapFromGlobal(QCursor::pos()) : QPoint();
        const ProgramConstants &c = m_app.constants();
        showMenu("TimeIncrementContextMenu", p.x() * c.ScreenTwipsPerPixelX, p.y() * c.ScreenTwipsPerPixelY);
    };
    // No success flag is passed to the dialog, so a cancelled dialog gives an empty string just as
    // a confirmed empty box does.
    h.askText = [&app](const QString &prompt, const QString &title, const QString &def) {
        return QInputDialog::getText(app.mainWindow(), title, prompt, QLineEdit::Normal, def);
    };
    h.updateToolBarToggles = [&app](int flag) {
        if (app.hooks.updateToolBarToggles)
            app.hooks.updateToolBarToggles(flag);
    };
    h.otherCharacter = [this](QChar c) { return m_commands.KeyCharacter(c); };
    h.cursorReadout = [&app](const QString &t, std::uint32_t colour) {
        QLineEdit *box = app.mainWindow() ? app.mainWindow()->legendBox(QStringLiteral("txtLgdPos")) : nullptr;
        if (!box)
            return;
        box->setText(t);
        const QColor c = qcolour(colour);
        QPalette pal = box->palette();
        // The palette is set only when the colour differs, which spares the box a palette change
        // and its repaint at each new position text of the same colour.
        if (pal.color(QPalette::Text) != c) {
            pal.setColor(QPalette::Text, c);
            box->setPalette(pal);
        }
    };
    h.cursorReadoutText = [&app] {
        QLineEdit *box = app.mainWindow() ? app.mainWindow()->legendBox(QStringLiteral("txtLgdPos")) : nullptr;
        return box ? box->text() : QString();
    };
    h.beep = [] { QApplication::beep(); };
    // Hands out pointers to the live tables, not copies, so a pick sees what is in them at that
    // moment. The structure is built anew at each call; the tables must stay alive while a caller
    // uses it.
    h.pickSources = [this] {
        chart::PickSources s;
        s.chartObjects = &m_engine.buffers().ChartObjects;
        s.bodies = &m_solar.solsys().positions();
        s.asteroidsComets = &asteroidsComets;
        s.asteroidCometTrack = &asteroidCometTrack;
        s.trajectoryPoints = &m_drawing.layers().trajectoryPoints;
        s.naturalSatellites = &m_solar.drawer().naturalSatellites();
        s.asterisms = &m_drawing.layers().asterisms;
        s.extendedObjects = &m_drawing.layers().extendedObjects;
        s.analemmaPoints = &m_drawing.layers().analemmaPoints;
        s.artificialSatellites = &m_satellites.satellites().table();
        return s;
    };
    // The passes function is read when the hook runs, not when it is wired, so it may be assigned
    // further down in this method or be replaced later.
    h.pickFilter = [this] {
        chart::PickFilter f;
        f.active = m_app.lists().DeepSkyFilterFlags.active;
        f.passes = m_drawing.services().PassesDeepSkyFilter;
        f.userCatalogues = m_drawing.userCataloguesShown();
        return f;
    };
    // The compass captions of the horizon where the last drawing put them (picture units).
    h.horizonCaption = [this](int i) {
        const chart::PainterState &st = m_drawing.painter().state();
        return QPointF(st.CardinalX[std::size_t(i)], st.CardinalY[std::size_t(i)]);
    };
    // Returns false, with the view untouched, when the right ascension is -1000 or less, the mark
    // of no current object. Otherwise only the centre moves; the width and height of the field are
    // kept.
    h.centreOnCurrentObject = [this] {
        const vur::ChartObject &o = m_interaction->picker.CurrentObject;
        if (o.RightAscension <= -1000.0)
            return false;
        const chart::ChartView &v = m_engine.view();
        // Set before SetView, so a drawing started by that call already finds the new value. The
        // clearing hook below keeps the same order with its redraw request.
        m_engine.IdentificationTargetShown = -1;
        m_engine.SetView(float(o.RightAscension), float(o.Declination), v.FieldWidth, v.FieldHeight);
        return true;
    };
    h.clearIdentificationTarget = [this] {
        m_engine.IdentificationTargetShown = 0;
        m_engine.RequestChartRedraw();
        return true;
    };
    // Sets the type and galaxy class flags to 1 and switches the filter off. It asks for no
    // redraw, so the caller has to see to that.
    h.resetDeepSkyFilter = [&app] {
        DeepSkyFilter &f = app.lists().DeepSkyFilterFlags;
        f.typeFlags.fill(1);
        f.galaxyClassFlags.fill(1);
        f.active = false;
    };
    // The filter the chart drawing, the labels' count and the identification apply.
    m_drawing.services().PassesDeepSkyFilter = [&app](const vur::ChartObject &o) {
        // The filter state is built from the settings for each object tested, so a changed flag
        // counts from the next object on. The active flag is not looked at here; pickFilter passes
        // it on separately.
        const DeepSkyFilter &f = app.lists().DeepSkyFilterFlags;
        return chart::PassesDeepSkyFilter(
            o, chart::DeepSkyFilterState::fromSettings(f.typeFlags, f.galaxyClassFlags, app.params()));
    };
}

// Creates the tip on first use, then sets text, colour and size. Placing and showing are left to
// the caller, who needs the finished size to keep the tip on the screen.
void ChartMouse::setPopup(const QString &text, std::uint32_t colour)
{
    if (!m_popup) {
        // fmPopup: a tip window shown without taking the focus, so a drag goes on.
        auto *label = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        label->setObjectName(QStringLiteral("fmPopup"));
        label->setAttribute(Qt::WA_ShowWithoutActivating);
        label->setAutoFillBackground(true);
        label->setBackgroundRole(QPalette::ToolTipBase);
        label->setForegroundRole(QPalette::ToolTipText);
        label->setContentsMargins(1, 0, 0, 0);
        m_popup = label;
    }
    m_popup->setText(text);
    // The value 0xFFFFFFFF means no colour of its own: the label keeps whatever palette it has,
    // including a colour given by an earlier tip.
    if (colour != 0xFFFFFFFFu) {
        QPalette pal = m_popup->palette();
        pal.setColor(QPalette::ToolTipText, qcolour(colour));
        pal.setColor(QPalette::WindowText, qcolour(colour));
        m_popup->setPalette(pal);
    }
    m_popup->resize(m_popup->sizeHint() + QSize(4, 2));
}

void ChartMouse::ShowPopupTip(const QString &text, const QWidget *control)
{
    // Over the control's top left corner, 4 pixels in, in the colour of the users' list
    // entry 18; the keyboard stays where it was.
    setPopup(text, m_app.lists().ColourPreferences[18]);
    // Without a control the tip is shown where it last stood.
    if (control)
        m_popup->move(control->mapToGlobal(QPoint(4, 0)));
    m_popup->raise();
    m_popup->show();
}

void ChartMouse::HidePopupTipAfterOneSecond()
{
    // A one-shot timer rather than a wait running the events: a further press shows the tip
    // again, and the tip goes when the first second ends.
    QPointer<QLabel> popup = m_popup;
    // Giving this as context drops the timer if the object is destroyed first, and the QPointer
    // covers a label deleted on its own.
    QTimer::singleShot(1000, this, [popup] {
        if (popup)
            popup->hide();
    });
}

// Collects the settings and look-ups that decide the state of the map menu's entries. The object
// under the pointer is not part of it: the mapMenu hook adds found and picked afterwards. The
// closures hold this object, so the result must not outlive it.
chart::MapMenuInputs ChartMouse::mapMenuInputs() const
{
    const core::ParamStore &p = m_app.params();
    chart::MapMenuInputs in;
    in.starDatabase = p.get(core::IntKey::Star_database);
    in.deepskyDatabase = p.get(core::IntKey::Deepsky_database);
    in.displayDeepsky = p.get(core::IntKey::Display_deepsky);
    in.fmType = p.get(core::IntKey::Fm_type);
    in.fmCcd0 = p.get(core::IntKey::Fm_ccd_0);
    in.fmCcd1 = p.get(core::IntKey::Fm_ccd_1);
    in.telescopeType = p.get(core::IntKey::Telescope_type);
    in.boundariesDisplayed = p.get(core::IntKey::Constellation_boundaries_displayed);
    in.boundaryNameIndex = p.get(core::IntKey::Constellation_boundaries_name_index);
    in.movementStartSet = m_interaction->MovementStartSet != 0;
    const auto &presets = m_app.lists().TelescopePresetPositions;
    // The loop runs over the program's list, so in.presets must have at least as many places as
    // that list.
    for (std::size_t k = 0; k < presets.size(); ++k)
        in.presets[k] = {presets[k].number, presets[k].name};
    in.text = [this](int n) { return m_app.texts().text(n); };
    in.isDeepSkyType = [](const vur::ChartObject &o) { return chart::IsDeepSkyKind(o); };
    // The user's files are kept under the object's filing designation (a catalogue's prefix
    // and the designation, or the name of a body or table entry), NGC and IC objects also under
    // their Messier number: the names the information window looks for too.
    in.fileNames = [this](const vur::ChartObject &o, QString &name, QString &alternative) {
        const chart::ObjectDesignation d = chart::FormatObjectDesignation(
            o.Catalogue, o.Designation, o.Attribute1, std::uint8_t(o.Flags), m_app.texts(), designationSources());
        name = d.designation;
        alternative = d.alias;
    };
    // Asked at each use: the user-file service fills the drawing's hook after this is made.
    in.userFileExists = [this](const QString &name, int which) {
        // An unfilled hook counts as no file, so the answer is false and not a call of an empty
        // function.
        const auto &find = m_drawing.services().FindUserImage;
        return find && find(name, which);
    };
    // InfoSao reports success with 0. Any other result gives -1, which cannot be mistaken for a
    // constellation number read from a record.
    in.saoConstellation = [](std::int32_t sao) {
        vur::SaoStarRecord record;
        char name[32] = {};
        std::int32_t hd = 0, error = 0;
        return vur::InfoSao(sao, record, name, hd, error) == 0 ? int(record.ConstellationNumber) : -1;
    };
    // Runs last so that the hook can add to or override what was filled in above.
    if (hooks.mapMenuState)
        hooks.mapMenuState(in);
    return in;
}

// Returns look-up functions and not names, so a designation is made from the tables as they are
// when it is asked for. They capture this object and may not outlive it.
chart::DesignationSources ChartMouse::designationSources() const
{
    chart::DesignationSources s;
    s.solarSystemName = [this](int index) {
        // Solar system bodies count from 0, unlike the tables below. There, index 1 reads entry 0,
        // while 0 or a number above the table's size gives an empty name.
        const auto &names = m_solar.solsys().positions().BodyName;
        return index >= 0 && index < int(names.size()) ? names[std::size_t(index)] : QString();
    };
    // The asterisms, extended objects and artificial satellites of the chart's tables (from 1).
    // An index the table no longer holds names nothing.
    s.asterismName = [this](int index) {
        const auto &table = m_drawing.layers().asterisms.entries;
        return index >= 1 && index <= int(table.size()) ? table[std::size_t(index - 1)].Name : QString();
    };
    s.extendedObjectName = [this](int index) {
        const auto &table = m_drawing.layers().extendedObjects.entries;
        return index >= 1 && index <= int(table.size()) ? table[std::size_t(index - 1)].DisplayName : QString();
    };
    s.artificialSatelliteName = [this](int index) {
        const auto &table = m_satellites.satellites().table().entries;
        return index >= 1 && index <= int(table.size()) ? table[std::size_t(index - 1)].Name : QString();
    };
    return s;
}

// Applies only the properties a change really carries: a negative number leaves that property as
// it is, 1 turns it on and 0 turns it off. Names the window does not know are passed over.
void ChartMouse::applyMenuChanges(const chart::MenuChanges &changes)
{
    MainWindow *w = m_app.mainWindow();
    if (!w)
        return;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        QAction *a = w->entry(it.key());
        if (!a)
            continue;
        const chart::MenuEntryChange &c = it.value();
        if (c.enabled >= 0)
            a->setEnabled(c.enabled == 1);
        if (c.visible >= 0)
            a->setVisible(c.visible == 1);
        if (c.checked >= 0) {
            // Qt ignores setChecked on an action that is not checkable, so this has to come first.
            a->setCheckable(true);
            // Blocks the action's signals while the tick is set, so that preparing a menu does not
            // run the handlers connected to a user's toggle.
            const QSignalBlocker block(a);
            a->setChecked(c.checked == 1);
        }
        // A separate flag tells whether there is a caption, so an empty one can be set on purpose.
        if (c.captionSet)
            a->setText(c.caption);
    }
}

// Places the tip 5 pixels right of and 30 below the given point, clear of the pointer. With 15
// twips per pixel, (1500, 3000) becomes pixel (105, 230) of the picture. The text is set first
// because the edge tests need the tip's size.
void ChartMouse::showPopup(const QString &text, std::uint32_t colour, float x, float y)
{
    MainWindow *w = m_app.mainWindow();
    if (!w)
        return;
    setPopup(text, colour);
    const ProgramConstants &c = m_app.constants();
    QPoint p = w->picMap()->mapToGlobal(QPoint(int(x / c.ScreenTwipsPerPixelX) + 5, int(y / c.ScreenTwipsPerPixelY) + 30));
    // The main window's screen sets the limits here, since the tip may still stand on another one
    // from its last use. The fixed rectangle serves when no screen is known.
    const QRect screen = w->screen() ? w->screen()->geometry() : QRect(0, 0, 1920, 1080);
    if (p.x() + m_popup->width() > screen.right())
        p.setX(screen.right() - m_popup->width());
    if (p.y() + m_popup->height() > screen.bottom() - 32)
        p.setY(screen.bottom() - m_popup->height() - 32);
    m_popup->move(p);
    m_popup->raise();
    m_popup->show();
}

void ChartMouse::flashLimitMessage(int uiText)
{
    MainWindow *w = m_app.mainWindow();
    if (!w)
        return;
    // Built once and then reused; the destructor deletes it. It is shown without activation, so
    // the keyboard stays with the chart.
    if (!m_flash) {
        auto *box = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        box->setObjectName(QStringLiteral("fmMessage"));
        box->setAttribute(Qt::WA_ShowWithoutActivating);
        box->setAutoFillBackground(true);
        m_flashLabel = new QLabel(box);
        m_flashLabel->setObjectName(QStringLiteral("lblMsg"));
        m_flashLabel->setMargin(12);
        m_flash = box;
    }
    QPalette pal = m_flash->palette();
    pal.setColor(QPalette::Window, QColor(128, 128, 255));
    pal.setColor(QPalette::WindowText, Qt::white);
    m_flash->setPalette(pal);
    m_flashLabel->setPalette(pal);
    m_flashLabel->setText(m_app.texts().text(uiText));
    // The label takes the size of its text first, then the box takes the label's, and only then
    // can it be centred: a window at left 100 and 1000 wide puts a 200 wide box at 100 + 500 - 100
    // = 500.
    m_flashLabel->adjustSize();
    m_flash->resize(m_flashLabel->size());
    const QRect g = w->frameGeometry();
    m_flash->move(g.left() + g.width() / 2 - m_flash->width() / 2, g.top() + g.height() / 2 - m_flash->height() / 2);
    m_flash->show();
    // Shown 700 ms while the window keeps running its events (no sleep on the window thread).
    QPointer<QWidget> flash = m_flash;
    QTimer::singleShot(700, this, [flash] {
        if (flash)
            flash->hide();
    });
}

// Called by the picture with the image about to be shown, so the outline never enters the back
// buffer and vanishes with the next repaint once the overlay is off.
void ChartMouse::paintOverlays(QImage &screen) const
{
    const chart::DragOverlays &o = m_interaction->overlays;
    if (!o.any())
        return;
    const ProgramConstants &c = m_app.constants();
    // Factors from twips to pixels: at 15 twips per pixel, 3000 becomes 200.
    const double sx = 1.0 / c.ScreenTwipsPerPixelX, sy = 1.0 / c.ScreenTwipsPerPixelY;
    QPainter p(&screen);
    p.setPen(QPen(qcolour(o.colour), 1));
    p.setBrush(Qt::NoBrush);
    // The zoom rectangle takes precedence. The line is reached only when some overlay is on, as
    // the test at the top has ruled out none.
    if (o.zoomVisible)
        p.drawRect(QRectF(o.rect.left() * sx, o.rect.top() * sy, o.rect.width() * sx, o.rect.height() * sy));
    else
        p.drawLine(QLineF(o.line.x1() * sx, o.line.y1() * sy, o.line.x2() * sx, o.line.y2() * sy));
}

// Returns the code to store in FocusOwner: 1 gives the keyboard to the chart, and 0 tells
// eventFilter to leave the present owner alone.
std::int16_t ChartMouse::focusOwner(QWidget *f) const
{
    // The inputs that hold the keyboard for themselves; anything else leaves it to the chart.
    // The tool-bar boxes set their own code (0 here): a box entered by a digit typed on the
    // chart keeps its caret after the digit.
    MainWindow *w = m_app.mainWindow();
    // No widget or no main window also means the chart.
    if (!f || !w)
        return 1;
    if (f == w->timeIncrementValue() || f == w->fieldValueBox() || f == w->rotationBox())
        return 0;
    const QString name = f->objectName();
    if (name == QLatin1String("txt_2I_search"))
        return 4;
    if (name.startsWith(QLatin1String("txt_2I_field")))
        return 5;
    return 1;
}

// Returns true when the name is one of the chart actions, even if nothing could be done, and false
// when the caller must look for the command elsewhere.
bool ChartMouse::menuCommand(const QString &entry)
{
    for (const ActionEntry &a : kActionEntries)
        if (entry == QLatin1String(a.name)) {
            chart::ChartDragState &d = m_interaction->drag;
            if (a.code == 12 || a.code == 13 || a.code == 14) {
                // The sky point under the click, stored before the call; nothing off the chart.
                const chart::ChartView &v = m_engine.view();
                // Works from the click that opened the menu, not from the pointer's present place,
                // which has moved on to the entry by now.
                const chart::PointerPlane p = chart::PlaneOfPointer(v, d.LastClickX, d.LastClickY);
                if (!p.onPlane())
                    return true;
                // The place of what is drawn there: the chart's refraction undone.
                const chart::PointerSky sky = chart::TrueSkyOfPlane(p, v, m_engine.drawnRefraction());
                // Both chains below must choose by the same codes, or the right ascension would go
                // to one target and the declination to another.
                chart::ChartActionTargets &t = m_interaction->targets;
                (a.code == 12   ? t.SlewPositionRA
                 : a.code == 13 ? t.AstrometricCentreRA
                                : t.CalibratePositionRA) = sky.ra;
                (a.code == 12   ? t.SlewPositionDE
                 : a.code == 13 ? t.AstrometricCentreDE
                                : t.CalibratePositionDE) = sky.de;
            }
            // The click is passed in twips, as the drag state stored it.
            m_interaction->ExecuteChartAction(a.code, d.LastClickX, d.LastClickY);
            return true;
        }
    return false;
}

// Chooses the tip's wording by catalogue number. The usual form is the designation with the
// magnitude in brackets; solar system bodies and several tables show a name or designation alone.
QString ChartMouse::TipText(const vur::ChartObject &o) const
{
    const QString designation = chart::DesignationText(o);
    // The catalogue's single as the catalogue gives it ("0,45", never the double it widens to).
    const QString magnitude = core::NumberText(o.Magnitude);
    const QString withMagnitude = designation + QStringLiteral(" (") + magnitude + QLatin1Char(')');
    const chart::SolarSystemPositions &bodies = m_solar.solsys().positions();
    // An index outside the body table gives an empty name, so a damaged or foreign object number
    // cannot read past its end.
    auto bodyName = [&bodies](int n) { return n >= 0 && n < chart::SolarBodyCount ? bodies.BodyName[n] : QString(); };
    switch (o.Catalogue) {
    case 1: {
        chart::SaoTipSources sources;
        sources.infoSao = [](std::int32_t sao, vur::SaoStarRecord &record, QString &proper) {
            char name[32] = {};
            std::int32_t hd = 0, error = 0;
            if (vur::InfoSao(sao, record, name, hd, error) != 0)
                return false;
            // strnlen stops at the buffer's end, so a name that fills all 32 bytes without a
            // closing zero is still read correctly.
            proper = core::decodeWindows1252(QByteArray(name, int(strnlen(name, sizeof name))));
            return true;
        };
        const std::int16_t english = m_app.state().EnglishInterface;
        sources.constellationForm = [english](int code) {
            // The call fills four buffers and all four must be supplied, though only the second
            // form is used here.
            char b[4][32] = {};
            vur::ConstellationName(std::int16_t(code), english, b[0], b[1], b[2], b[3]);
            return core::decodeWindows1252(QByteArray(b[1], int(strnlen(b[1], 32))));
        };
        sources.greekName = [](int letter) {
            char b[32] = {};
            vur::GreekId(std::int16_t(letter), b);
            return core::decodeWindows1252(QByteArray(b, int(strnlen(b, sizeof b))));
        };
        return chart::SaoTipName(designation, sources) + QStringLiteral(" (") + magnitude + QLatin1Char(')');
    }
    case 14: {
        std::optional<chart::UserCatalogueObject> found;
        // A negative number skips the look-up. The optional then stays empty, and
        // UserCatalogueTipText receives it so.
        if (hooks.userCatalogueObject && o.Number >= 0)
            found = hooks.userCatalogueObject(o.Attribute4, o.Number);
        return chart::UserCatalogueTipText(designation, found, m_app.texts().text(5227));
    }
    case 7:
        return bodyName(o.Attribute1);
    case 10:
        return m_app.texts().text(7388) + bodyName(o.Attribute1);
    case 8:
    case 9:
        // Finds the body by its record number and prefers number with name, as in "(1) Ceres",
        // then the name, then the number. With neither, or with no matching record, the
        // designation is returned after the loop.
        for (const chart::AsteroidCometPlace &a : asteroidsComets)
            if (a.Record == o.Number) {
                if (!a.Name.isEmpty() && a.Number >= 1)
                    return QStringLiteral("(%1) %2").arg(a.Number).arg(a.Name);
                if (!a.Name.isEmpty())
                    return a.Name;
                if (a.Number >= 1)
                    return QString::number(a.Number);
            }
        return designation;
    case 30:
        return designation + QStringLiteral(" (%1/%2)").arg(o.Attribute1).arg(o.Attribute2);
    case 13: case 26: case 29: case 35:
    case 5: case 6: case 11: case 21: case 24: case 25: case 34:
        return designation;
    case 3:  // USNO-A
    case 16: // USNO-B
    case 18: // NOMAD
        // The survey catalogues' designations are long numbers: the tip names the catalogue.
        return m_app.texts().text(o.Catalogue == 3 ? 330 : o.Catalogue == 16 ? 5995 : 6142) + QStringLiteral(" (") +
               magnitude + QLatin1Char(')');
    case 2:
        // Four leading blanks mark a designation without a usable number, so only the catalogue
        // and the magnitude are shown. Otherwise the first five characters are dropped and the
        // rest follows the catalogue's name.
        if (designation.startsWith(QStringLiteral("    ")))
            return QStringLiteral("GSC (") + magnitude + QLatin1Char(')');
        return QStringLiteral("GSC ") + designation.mid(5) + QStringLiteral(" (") + magnitude + QLatin1Char(')');
    default:
        return withMagnitude;
    }
}

// Sees the events of the whole application before their receivers do, so it must return quickly
// for what does not concern it. True swallows the event; false lets it go on to the widget.
bool ChartMouse::eventFilter(QObject *watched, QEvent *event)
{
    MainWindow *w = m_app.mainWindow();
    if (!w)
        return false;
    chart::ChartInteraction &ci = *m_interaction;
    const ProgramConstants &c = m_app.constants();
    chart::ChartPicture *pic = w->picMap();
    // FocusOwner follows the inputs the user puts the keyboard into; the chart picture's
    // own focus gives it back to the chart, whatever moved it there. A window that only
    // regains the activation does not move it.
    if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Only these reasons count as the user's choice; focus moved by the program or by a
        // window's activation is not taken as one. The picture below is exempt and is accepted for
        // any reason.
        const bool user = reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason ||
                          reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
        if (watched == pic) {
            ci.FocusOwner = 1;
        } else if (user && static_cast<QWidget *>(watched)->window() == w) {
            // A code of 0 is not stored, which lets a tool-bar box set its owner itself.
            if (const std::int16_t code = focusOwner(static_cast<QWidget *>(watched)))
                ci.FocusOwner = code;
        }
        return false;
    }
    // A double-click on the cursor read-out switches its system: the box names the new one in
    // its colour until the pointer moves over the chart again.
    if (event->type() == QEvent::MouseButtonDblClick && watched == w->legendBox(QStringLiteral("txtLgdPos"))) {
        auto *box = static_cast<QLineEdit *>(watched);
        core::ParamStore &params = m_app.params();
        // The new state is the opposite of the stored one: 0 becomes 1 with text 995 in dark
        // green, anything else becomes 0 with text 996 in dark red.
        const bool toEquatorial = params.get(core::IntKey::Legend_pos_RADE) == 0;
        params.set(core::IntKey::Legend_pos_RADE, std::int16_t(toEquatorial ? 1 : 0));
        box->setText(m_app.texts().text(toEquatorial ? 995 : 996));
        QPalette pal = box->palette();
        pal.setColor(QPalette::Text, toEquatorial ? QColor(0, 64, 0) : QColor(128, 0, 0));
        box->setPalette(pal);
        // The focus event this causes passes through the same filter and sets FocusOwner back to
        // 1. Returning true then keeps the box from selecting a word.
        pic->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (watched == pic) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: {
            auto *m = static_cast<QMouseEvent *>(event);
            const float x = float(m->position().x() * c.ScreenTwipsPerPixelX);
            const float y = float(m->position().y() * c.ScreenTwipsPerPixelY);
            if (event->type() == QEvent::MouseButtonPress) {
                // Button codes are single bits, so the middle one is 4 and not 3; a button other
                // than these three gives 0.
                const int button = m->button() == Qt::LeftButton    ? 1
                                   : m->button() == Qt::RightButton ? 2
                                   : m->button() == Qt::MiddleButton ? 4
                                                                     : 0;
                // Focus moves before the press is handled, so an input that loses it can finish
                // its edit first and the chart owns the keyboard when MouseDown runs.
                pic->setFocus();
                ci.MouseDown(button, chart::ShiftBits(m->modifiers()), x, y);
            } else if (event->type() == QEvent::MouseMove) {
                ci.MouseMove(x, y);
            } else {
                ci.MouseUp(x, y);
            }
            // The picture still receives the event after the interaction has dealt with it.
            return false;
        }
        case QEvent::MouseButtonDblClick: {
            auto *m = static_cast<QMouseEvent *>(event);
            // Qt sends this event in place of the second press, so MouseDown is not called for it,
            // though the release that follows still reaches MouseUp. Double-clicks of other
            // buttons are swallowed without effect.
            if (m->button() == Qt::LeftButton)
                ci.DoubleClick();
            return true;
        }
        case QEvent::Wheel: {
            // Mouse_wheel is read at each turn: the mouse options switch it while the
            // program runs, the hook of the start only says whether it was on then.
            const bool ide = m_app.hooks.isRunningInIde && m_app.hooks.isRunningInIde();
            if (ide || m_app.params().get(core::IntKey::Mouse_wheel) != 1)
                return false;
            auto *e = static_cast<QWheelEvent *>(event);
            // Windows key-state bits of the wheel message.
            int k = 0;
            // The bits add up: Shift with the left button held gives 4 + 1 = 5.
            if (e->modifiers() & Qt::ShiftModifier)
                k |= 4;
            if (e->modifiers() & Qt::ControlModifier)
                k |= 8;
            if (e->buttons() & Qt::LeftButton)
                k |= 1;
            if (e->buttons() & Qt::RightButton)
                k |= 2;
            if (e->buttons() & Qt::MiddleButton)
                k |= 16;
            // Fine wheels and touchpads send parts of a notch, so the turns are summed until 120
            // is reached. Three turns of 50 make 150: one notch is sent and 30 is kept. The
            // sideways turn is used only when there is no vertical one.
            m_wheelRemainder += e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
            const double px = e->position().x() * c.ScreenTwipsPerPixelX;
            const double py = e->position().y() * c.ScreenTwipsPerPixelY;
            while (std::abs(m_wheelRemainder) >= 120) {
                const int notch = m_wheelRemainder > 0 ? 120 : -120;
                // Taken off before the call, and with the sign of the turn, so the remainder
                // shrinks towards zero and the loop ends: -250 gives two notches of -120 and keeps
                // -10.
                m_wheelRemainder -= notch;
                ci.Wheel(k, notch, px, py);
            }
            e->accept();
            return true;
        }
        default:
            return false;
        }
    }
    // Key preview: the main window sees every key before its controls, and the key goes on.
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (!watched->isWidgetType())
            return false;
        auto *receiver = static_cast<QWidget *>(watched);
        // An unhandled key travels up to the parents, passing here again: only its first
        // receiver counts.
        if (!m_keys.isFirst(*k, receiver))
            return false;
        // The side panel's boxes take their keys without the chart's preview.
        if (receiver->window() != w || receiver->objectName().startsWith(QLatin1String("txt_2I")))
            return false;
        // The keypad flag is needed because Qt gives keypad and main digits the same key value. A
        // result of 0 means the key has no code, and Form_KeyDown is skipped.
        const int code = chart::WindowsKeyCode(k->key(), k->modifiers() & Qt::KeypadModifier);
        if (code)
            ci.Form_KeyDown(code, chart::ShiftBits(k->modifiers()));
        // The character follows the key code as a second, separate call, so one press can reach
        // both methods. Keys that yield no single printable character, such as Enter or the
        // arrows, stop at Form_KeyDown.
        const QString t = k->text();
        if (t.size() == 1 && (t.at(0).isPrint() || t.at(0) == QChar(0x00B2)))
            ci.Form_KeyPress(t.at(0));
    }
    // Keys are never swallowed here, so the control with the focus still gets them.
    return false;
}

} // namespace qor::app
