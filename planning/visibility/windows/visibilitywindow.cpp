/*
 * Builds the altitude graph's tool window, keeps its controls in step with the stored settings and
 * draws the graph into the picture's image. Control handlers write their setting first, and a draw
 * reads its options back from the settings, not from the controls. RefreshVisibilityWindow() and
 * showEvent() mark a redraw as pending and paintIfPending() carries it out at once.
 * m_controlsUpdating is true from construction to the end of the first activate(), and again
 * during each later one, so boxes ticked by code start no redraw. The export uses the same input()
 * and draw(), but with an image of its own for each day.
 */
#include "planning/visibility/windows/visibilitywindow.h"

#include "core/fileio.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "core/windowplacement.h"
#include "planning/visibility/graphexport.h"
#include "planning/visibility/windows/graphpicture.h"
#include "planning/visibility/windows/windowplace.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qor::planning {

using core::IntKey;
using core::SngKey;
using core::StrKey;

namespace {

// Designed picture size (twips) and what the enlarged size adds.
constexpr int kPictureWidth = 7200, kPictureHeight = 3600;
// At 15 twips to a pixel the designed 7200 by 3600 is 480 by 240 pixels; enlarged, the picture is
// 10600 by 5300 twips.
constexpr int kExpandWidth = 3400, kExpandHeight = 1700;

// A tick box tied to one on/off setting, stored as 1 or 0. caption and tip are text numbers.
struct Box {
    const char *name;
    IntKey key;
    int caption, tip;
    int frame; // 0 fraDisplay, 1 fraMarks
};
// The order of the rows matters: the constructor picks rows 1, 2, 3, 5, 6 and 7 by position for
// the boxes that applyGraphType() shows and hides. A row put in before them shifts those picks; a
// row added at the end does not.
const Box kBoxes[] = {
    {"chkVisiLabels", IntKey::Visibility_solsys_label, 8054, 2333, 0},
    {"chkVisiMoonDisturbance", IntKey::Visibility_moon_disturbance, 7424, 2239, 0},
    {"chkVisiColoredMoon", IntKey::Visibility_colored_moon, 7300, 2224, 0},
    {"chkVisiLocalTime", IntKey::Visibility_local_time, 898, 1398, 0},
    {"chkVisiCurve", IntKey::Visibility_curve, 904, 1397, 0},
    {"chkVisi5DayLines", IntKey::Visibility_5daylines, 7323, 2230, 1},
    {"chkVisiSunMarks", IntKey::Visibility_sun_marks, 909, 1396, 1},
    {"chkVisiMapTime", IntKey::Visibility_map_time, 908, 1395, 1},
    {"chkVisiDisplaySecondaryAlt", IntKey::Visibility_secondary_alt, 901, 1394, 1},
    {"chkVisiDisplayMainAlt", IntKey::Visibility_main_alt, 900, 1393, 1},
    {"chkVisiDisplayTime", IntKey::Visibility_display_time, 899, 1392, 1},
};

} // namespace

// Builds the widgets and their handlers without ticking anything; activate() fills in the settings
// when the window is shown. params, texts and target are kept as references, so they must outlive
// the window.
VisibilityWindow::VisibilityWindow(core::ParamStore &params, const core::UiTexts &texts, VisibilityTarget &target,
                                   VisibilityWindowHooks hooks, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_params(params), m_texts(texts), m_target(target), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("fmVisibility"));
    setWindowTitle(texts(897));
    m_picture = new GraphPicture(kPictureWidth, kPictureHeight, this);
    m_picture->setObjectName(QStringLiteral("picVisibility"));
    const char *zoneNames[4] = {"imgTwilightStart", "imgTwilightEnd", "imgDawnStart", "imgDawnEnd"};
    // Hover areas laid over the picture for the sun marks' tooltips. They start with no height, so
    // they catch nothing until paintIfPending() places them, and they must accept mouse events for
    // the tooltip to appear.
    for (int i = 0; i < 4; ++i) {
        m_zones[std::size_t(i)] = new QWidget(m_picture);
        m_zones[std::size_t(i)]->setObjectName(QString::fromLatin1(zoneNames[i]));
        m_zones[std::size_t(i)]->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        m_zones[std::size_t(i)]->setGeometry(0, 0, 13, 0);
    }

    auto *solar = new QGroupBox(texts(903), this);
    solar->setObjectName(QStringLiteral("fraSolarSystem"));
    auto *solarLayout = new QGridLayout(solar);
    for (int i = 0; i < 10; ++i) {
        m_bodies[std::size_t(i)] = new QCheckBox(texts(385 + i), solar);
        m_bodies[std::size_t(i)]->setObjectName(QStringLiteral("chkObject(%1)").arg(i));
        // Fills two columns of five from the top down: body 7 goes to row 2, column 1.
        solarLayout->addWidget(m_bodies[std::size_t(i)], i % 5, i / 5);
        // The ten ticks share one text setting, so a change to one box rewrites the setting from
        // all ten.
        connect(m_bodies[std::size_t(i)], &QCheckBox::toggled, this, [this] {
            std::array<bool, 10> b{};
            for (int k = 0; k < 10; ++k)
                b[std::size_t(k)] = m_bodies[std::size_t(k)]->isChecked();
            m_params.set(StrKey::Visibility_solar_system, BodiesToSetting(b));
            RefreshVisibilityWindow(0, 0);
        });
    }

    QGroupBox *frames[2] = {new QGroupBox(texts(906), this), new QGroupBox(texts(902), this)};
    frames[0]->setObjectName(QStringLiteral("fraDisplay"));
    frames[1]->setObjectName(QStringLiteral("fraMarks"));
    QVBoxLayout *frameLayouts[2] = {new QVBoxLayout(frames[0]), new QVBoxLayout(frames[1])};
    for (int i = 0; i < int(std::size(kBoxes)); ++i) {
        auto *box = new QCheckBox(texts(kBoxes[i].caption), frames[kBoxes[i].frame]);
        box->setObjectName(QString::fromLatin1(kBoxes[i].name));
        frameLayouts[kBoxes[i].frame]->addWidget(box);
        m_boxes.emplace_back(box, i);
        // Only the row number is captured; the key is looked up in the constant table when the box
        // changes.
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) {
            m_params.set(kBoxes[i].key, on ? 1 : 0);
            RefreshVisibilityWindow(0, 0);
        });
    }
    // These positions are row numbers of kBoxes, since m_boxes was filled in the same order.
    m_moonDisturbance = m_boxes[1].first;
    m_colouredMoon = m_boxes[2].first;
    m_localTime = m_boxes[3].first;
    m_fiveDays = m_boxes[5].first;
    m_sunMarks = m_boxes[6].first;
    m_mapTime = m_boxes[7].first;
    m_expand = new QCheckBox(texts(907), frames[0]);
    m_expand->setObjectName(QStringLiteral("chkVisiExpand"));
    frameLayouts[0]->addWidget(m_expand);
    // A change of size hides the window, resizes the picture and shows it again; showEvent() then
    // draws the graph, so no refresh is asked for here.
    connect(m_expand, &QCheckBox::toggled, this, [this](bool on) {
        m_params.set(IntKey::Visibility_expand, on ? 1 : 0);
        // While activate() is ticking the box, going on would hide and show the window from inside
        // the event handler that called activate().
        if (m_controlsUpdating)
            return;
        m_exportBlocked = !on;
        LayoutVisibilityWindow();
        show();
    });

    auto *typeBox = new QWidget(this);
    auto *typeLayout = new QVBoxLayout(typeBox);
    typeLayout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 2; ++i) {
        m_type[i] = new QRadioButton(texts(7294 + i), typeBox);
        m_type[i]->setObjectName(QStringLiteral("optVisibilityType(%1)").arg(i));
        typeLayout->addWidget(m_type[i]);
        // toggled fires for the button that goes off as well as the one that goes on, so only the
        // latter is acted on, or each choice would be handled twice.
        connect(m_type[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (!on)
                return;
            applyGraphType(i);
            // The two graphs share one image, so the old one is cleared to black before the other
            // kind is drawn.
            RefreshVisibilityWindow(0, -1);
        });
    }
    m_monthsFrame = new QGroupBox(this);
    m_monthsFrame->setObjectName(QStringLiteral("fraVisibilityMonths"));
    auto *monthsLayout = new QHBoxLayout(m_monthsFrame);
    const char *spans[3] = {"3", "6", "12"};
    for (int i = 0; i < 3; ++i) {
        m_months[i] = new QRadioButton(QString::fromLatin1(spans[i]), m_monthsFrame);
        m_months[i]->setObjectName(QStringLiteral("optVisibilityMonths(%1)").arg(i));
        monthsLayout->addWidget(m_months[i]);
        connect(m_months[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (!on)
                return;
            // The setting holds the button's index, not the number of months: 0, 1 and 2 stand for
            // 3, 6 and 12.
            m_params.set(IntKey::Visibility_months, std::int16_t(i));
            RefreshVisibilityWindow(0, 0);
        });
    }
    auto *monthsLabel = new QLabel(texts(7322), m_monthsFrame);
    monthsLabel->setObjectName(QStringLiteral("lblMonths"));
    monthsLayout->addWidget(monthsLabel);
    m_nightFrame = new QGroupBox(texts(7299), this);
    m_nightFrame->setObjectName(QStringLiteral("fraNight"));
    auto *nightLayout = new QHBoxLayout(m_nightFrame);
    for (int i = 0; i < 3; ++i) {
        m_night[i] = new QRadioButton(texts(7296 + i), m_nightFrame);
        m_night[i]->setObjectName(QStringLiteral("optVisibilityNight(%1)").arg(i));
        nightLayout->addWidget(m_night[i]);
        connect(m_night[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (!on)
                return;
            m_params.set(IntKey::Visibility_night, std::int16_t(i));
            RefreshVisibilityWindow(0, 0);
        });
    }
    typeLayout->addWidget(m_monthsFrame);
    typeLayout->addWidget(m_nightFrame);
    typeLayout->addStretch();

    m_moon = new QLabel(this);
    m_moon->setObjectName(QStringLiteral("picMoonPhase"));
    m_moon->setFixedSize(17, 19);
    m_moon->setStyleSheet(QStringLiteral("background: rgb(32,32,32)"));
    m_export = new QPushButton(QStringLiteral("E"), this);
    m_export->setObjectName(QStringLiteral("cmdVisibilityExport"));
    m_export->setFixedWidth(28);
    m_close = new QPushButton(texts(905), this);
    m_close->setObjectName(QStringLiteral("cmdVisibilityClose"));
    for (QPushButton *b : {m_export, m_close})
        b->setAutoDefault(false);
    connect(m_export, &QPushButton::clicked, this, &VisibilityWindow::cmdVisibilityExport_Click);
    connect(m_close, &QPushButton::clicked, this, &VisibilityWindow::cmdVisibilityClose_Click);

    auto *controls = new QHBoxLayout;
    controls->addWidget(solar, 0, Qt::AlignTop);
    controls->addWidget(frames[0], 0, Qt::AlignTop);
    controls->addWidget(frames[1], 0, Qt::AlignTop);
    controls->addWidget(typeBox, 0, Qt::AlignTop);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_close);
    buttons->addWidget(m_export, 0, Qt::AlignRight);
    buttons->addStretch();
    controls->addLayout(buttons);
    auto *moonRow = new QHBoxLayout;
    moonRow->addStretch();
    moonRow->addWidget(m_moon);
    moonRow->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_picture, 0, Qt::AlignHCenter);
    layout->addLayout(moonRow);
    layout->addLayout(controls);
    // Ties the window's size to its contents, so it follows when the picture is enlarged or
    // applyGraphType() hides a frame, and the user cannot resize it by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    core::RestoreWindowPlace(*this, params, SngKey::Visibility_left, SngKey::Visibility_top, kTwipsPerPixel);
    // Gives the picture its stored size before the first show; the window stays hidden.
    LayoutVisibilityWindow();
}

// Sets the picture's size from the stored setting. It leaves the window hidden, so a caller that
// wants it on screen must call show() afterwards, and that show also brings the redraw.
void VisibilityWindow::LayoutVisibilityWindow()
{
    const bool big = m_params.get(IntKey::Visibility_expand) == 1;
    hide();
    m_picture->setSizeTwips(kPictureWidth + (big ? kExpandWidth : 0), kPictureHeight + (big ? kExpandHeight : 0));
}

// Stores the graph type and shows just the controls that apply to it: type 1, the months graph,
// has the night and months choices, coloured Moon and 5-day lines; type 0 has map time, sun marks,
// local time and Moon disturbance.
void VisibilityWindow::applyGraphType(int type)
{
    m_params.set(IntKey::Visibility_type, std::int16_t(type));
    const bool months = type == 1;
    m_nightFrame->setVisible(months);
    m_monthsFrame->setVisible(months);
    m_colouredMoon->setVisible(months);
    m_fiveDays->setVisible(months);
    m_mapTime->setVisible(!months);
    m_sunMarks->setVisible(!months);
    m_localTime->setVisible(!months);
    m_moonDisturbance->setVisible(!months);
    // The Moon box belongs to the night graph. It is only hidden here; going back to type 0 leaves
    // it to paintIfPending() to show it if the result asks for it.
    if (months)
        m_moon->setVisible(false);
}

// Brings tooltips and controls into line with the settings, which may have changed elsewhere. It
// runs at each show and each time the window becomes active, and does not draw. The toggled
// handlers still run and write their settings, but their redraw requests are dropped.
void VisibilityWindow::activate()
{
    const bool tips = m_params.get(IntKey::Display_tooltips_help) == 1;
    for (int i = 0; i < 10; ++i)
        m_bodies[std::size_t(i)]->setToolTip(tips ? m_texts(1382 + i) : QString());
    for (const auto &[box, index] : m_boxes)
        box->setToolTip(tips ? m_texts(kBoxes[index].tip) : QString());
    m_expand->setToolTip(tips ? m_texts(1399) : QString());
    for (int i = 0; i < 2; ++i)
        m_type[i]->setToolTip(tips ? m_texts(2216 + i) : QString());
    for (int i = 0; i < 3; ++i) {
        m_night[i]->setToolTip(tips ? m_texts(2218 + i) : QString());
        m_months[i]->setToolTip(tips ? m_texts(2221 + i) : QString());
    }
    m_export->setToolTip(tips ? m_texts(2292) : QString());
    m_close->setToolTip(tips ? m_texts(1400) : QString());

    m_controlsUpdating = true;
    for (const auto &[box, index] : m_boxes)
        box->setChecked(m_params.get(kBoxes[index].key) == 1);
    m_expand->setChecked(m_params.get(IntKey::Visibility_expand) == 1);
    // Read into a local array before the loop because each box that changes rewrites the whole
    // setting from boxes that are only partly updated. With bodies 0 and 3 stored and all boxes
    // empty, ticking 0 stores body 0 alone; the array still knows about 3, and ticking it makes
    // the setting complete again.
    const std::array<bool, 10> bodies = BodiesFromSetting(m_params.get(StrKey::Visibility_solar_system));
    for (int i = 0; i < 10; ++i)
        m_bodies[std::size_t(i)]->setChecked(bodies[std::size_t(i)]);
    const int type = m_params.get(IntKey::Visibility_type) != 0 ? 1 : 0;
    m_type[type]->setChecked(true);
    // Called directly as well, because a button that was already checked sends no signal. It also
    // turns another nonzero stored type into 1.
    applyGraphType(type);
    const int night = m_params.get(IntKey::Visibility_night), months = m_params.get(IntKey::Visibility_months);
    // A stored value outside 0 to 2 falls back to the first button, which keeps the array index in
    // range; a stored 5 selects button 0.
    m_night[night >= 0 && night <= 2 ? night : 0]->setChecked(true);
    m_months[months >= 0 && months <= 2 ? months : 0]->setChecked(true);
    // From here on a change made by the user redraws the graph.
    m_controlsUpdating = false;
}

// Collects what a graph needs: the hook supplies the chart's data, then the options, target and
// title are laid over it. Without the hook it starts from a default input. Since it is built anew
// for each draw, a changed setting or target takes effect at the next one.
VisibilityGraphInput VisibilityWindow::input(bool forExport)
{
    VisibilityGraphInput in = m_hooks.graphInput ? m_hooks.graphInput() : VisibilityGraphInput{};
    auto on = [this](IntKey k) { return m_params.get(k) == 1; };
    VisibilityGraphOptions &o = in.options;
    o.curve = on(IntKey::Visibility_curve);
    o.displayTime = on(IntKey::Visibility_display_time);
    o.localTime = on(IntKey::Visibility_local_time);
    o.mainAlt = on(IntKey::Visibility_main_alt);
    o.secondaryAlt = on(IntKey::Visibility_secondary_alt);
    o.mapTime = on(IntKey::Visibility_map_time);
    o.moonDisturbance = on(IntKey::Visibility_moon_disturbance);
    o.solsysLabel = on(IntKey::Visibility_solsys_label);
    o.sunMarks = on(IntKey::Visibility_sun_marks);
    o.expand = on(IntKey::Visibility_expand);
    o.fiveDayLines = on(IntKey::Visibility_5daylines);
    o.colouredMoon = on(IntKey::Visibility_colored_moon);
    o.night = m_params.get(IntKey::Visibility_night);
    o.months = m_params.get(IntKey::Visibility_months);
    o.grsLongitude = m_params.get(core::DblKey::Solsys_grs_longitude);
    o.dateFormat = m_params.get(IntKey::Date_format);
    in.solarSystem = m_params.get(StrKey::Visibility_solar_system);
    in.target = m_target;
    in.title = m_hooks.title ? m_hooks.title(m_target) : m_target.Name;
    in.forExport = forExport;
    // In a file the Moon stands where the window shows its box, under the graph's middle.
    in.moonBoxTopLeft = QPointF(m_picture->width() * kTwipsPerPixel / 2 - 8 * kTwipsPerPixel,
                                m_picture->height() * kTwipsPerPixel - 300);
    return in;
}

// Draws into the given image with a surface scaled to twips, so the graph code works in the same
// units as the picture's designed size. The type setting picks the graph, for the window and the
// export alike.
VisibilityGraphResult VisibilityWindow::draw(QImage &image, const VisibilityGraphInput &in)
{
    chart::DrawSurface surface(image, float(kTwipsPerPixel), float(kTwipsPerPixel));
    return m_params.get(IntKey::Visibility_type) != 0 ? DrawMonthsVisibilityGraph(surface, in)
                                                      : DrawNightAltitudeGraph(surface, in);
}

// Does the pending redraw, or returns when there is none. The image is kept by the picture, and
// the final update() only puts it on screen.
void VisibilityWindow::paintIfPending()
{
    if (!m_redrawPending)
        return;
    // Must come before input(), which reads m_target: a place refreshed later would miss this
    // draw.
    if (m_reloadBodies && m_hooks.reloadTarget)
        m_hooks.reloadTarget(m_target);
    if (m_clearFirst)
        m_picture->image().fill(Qt::black);
    const VisibilityGraphInput in = input(false);
    m_result = draw(m_picture->image(), in);
    // The Moon box and the hover areas belong to the night graph; with the months graph they are
    // left as they were.
    if (m_params.get(IntKey::Visibility_type) == 0) {
        if (m_result.showMoonBox) {
            m_moon->setPixmap(QPixmap::fromImage(in.moonPicture));
            m_moon->show();
        } else {
            m_moon->hide();
        }
        for (int i = 0; i < 4; ++i) {
            const SunMarkZone &z = m_result.zones[std::size_t(i)];
            QWidget *w = m_zones[std::size_t(i)];
            // A mark that was not placed leaves its area where the last placed one put it.
            if (!z.placed)
                continue;
            // The graph reports twips and widgets take pixels, so each measure is divided by 15
            // and cut to a whole number; the width stays 13 pixels.
            w->setGeometry(int(z.left / kTwipsPerPixel), int(z.top / kTwipsPerPixel), 13,
                           int(z.height / kTwipsPerPixel));
            w->setToolTip(z.toolTip);
        }
    }
    m_painted = true;
    ++m_drawCount;
    m_redrawPending = false;
    m_picture->update();
}

// A hidden window is drawn by showEvent(), so only a visible one needs the explicit refresh. In
// both cases it is then raised and made active.
void VisibilityWindow::ShowForTarget()
{
    if (isVisible()) {
        RefreshVisibilityWindow(0, 0);
    } else {
        LayoutVisibilityWindow();
        m_redrawPending = true;
        show();
    }
    raise();
    activateWindow();
}

// Only -1 counts as true, so a plain 1 means no. A request made while the controls are being set,
// or before the first show, is dropped and not kept for later.
void VisibilityWindow::RefreshVisibilityWindow(int reloadBodies, int clearFirst)
{
    if (m_controlsUpdating)
        return;
    m_redrawPending = true;
    m_reloadBodies = reloadBodies == -1;
    m_clearFirst = clearFirst == -1;
    paintIfPending();
}

// Changes the day only in its own copy of the input and draws into a separate image, so the
// window's picture, its last result and the chart's date stay as they are.
QImage VisibilityWindow::drawForExport(int day)
{
    VisibilityGraphInput in = input(true);
    in.instant.Day = std::int16_t(day);
    QImage image(m_picture->image().size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    draw(image, in);
    return image;
}

// Asks for a folder, then has ExportGraphImages() call drawForExport() for the days of the chart's
// month. An empty folder means the choice was cancelled, and nothing is stored or written.
void VisibilityWindow::cmdVisibilityExport_Click()
{
    if (m_exportBlocked) {
        if (m_hooks.information)
            m_hooks.information(m_texts(7655));
        return;
    }
    if (!m_hooks.chooseFolder)
        return;
    const QString folder = m_hooks.chooseFolder(m_params.get(StrKey::Objectvisi_thumb_dir));
    if (folder.isEmpty())
        return;
    m_params.set(StrKey::Objectvisi_thumb_dir, folder);
    // Read once before the export to fix the year and month, and the day that is written to
    // Date_day afterwards.
    const VisibilityGraphInput now = input(false);
    GraphExportRequest request;
    request.folder = folder;
    request.prefix = m_texts(7653);
    request.dayFirst = true;
    request.year = now.instant.Year;
    request.month = now.instant.Month;
    request.format = m_params.get(IntKey::Exportimages_format);
    request.jpegQuality = m_params.get(IntKey::Exportimages_jpeg_quality);
    request.drawDay = [this](int day) { return drawForExport(day); };
    const GraphExportResult result = ExportGraphImages(request);
    m_params.set(IntKey::Date_day, now.instant.Day);
    if (!result.failed.isEmpty() && m_hooks.warning)
        m_hooks.warning(m_texts(9700) + u'\n' + result.failed.join(u'\n')
                        + (result.error != 0 ? u'\n' + core::FileErrorText(m_texts, result.error) : QString()));
    else if (m_hooks.information)
        m_hooks.information(m_texts(7654));
}

// activate() comes first: it sets the controls for the stored type and ends the update state. The
// graph is then drawn before the base class handles the event.
void VisibilityWindow::showEvent(QShowEvent *event)
{
    activate();
    m_redrawPending = true;
    paintIfPending();
    QWidget::showEvent(event);
}

void VisibilityWindow::changeEvent(QEvent *event)
{
    // The same event comes when the window loses activation, hence the second test.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        activate();
    QWidget::changeEvent(event);
}

void VisibilityWindow::storePosition()
{
    core::StoreWindowPlace(*this, m_params, SngKey::Visibility_left, SngKey::Visibility_top, kTwipsPerPixel);
}

// Hides the window instead of closing it, so closeEvent() does not run and the place has to be
// stored here.
void VisibilityWindow::cmdVisibilityClose_Click()
{
    storePosition();
    hide();
}

void VisibilityWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        cmdVisibilityClose_Click();
        event->accept();
        return;
    }
    // Keys that produce text go to the chart. Those without, such as the arrows, take Qt's usual
    // path, so the hook can count on at least one character.
    if (m_hooks.forwardKey && !event->text().isEmpty()) {
        m_hooks.forwardKey(event);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Reached when the window is really closed, by its title bar or by close(); the Close button and
// Escape take the other path.
void VisibilityWindow::closeEvent(QCloseEvent *event)
{
    storePosition();
    QWidget::closeEvent(event);
}

} // namespace qor::planning
