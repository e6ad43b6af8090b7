/*
 * Shows the planets' visibility chart as a tool window and exports it as one image per day. Every
 * drawing, on screen or for export, takes its data from input(), which joins the running program's
 * chart input with the stored settings, and then passes it to draw(). On screen, paintIfPending()
 * does this only while a redraw is pending, and keeps the result, whose row and date boxes later
 * tell the mouse handlers what was hit. Tick boxes write their setting first and then ask for a
 * refresh. Refreshes are ignored until activate() has run once, which happens when the window is
 * first shown.
 */
#include "planning/visibility/windows/planetvisibilitywindow.h"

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
#include <QVBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>

namespace qor::planning {

using core::IntKey;
using core::SngKey;
using core::StrKey;

namespace {

// caption and tip are numbers of texts in UiTexts. left and top are in twips and serve only to
// choose the box's grid cell.
struct TickBox {
    const char *name;
    IntKey key;
    int caption, tip;
    int frame; // 0 fraMarks, 1 fraDisplay
    int left, top, width;
};
// The index in this table is also the index in m_boxes. The constructor, the toggled handler and
// activate() all rely on that, so a new row needs the array size and the loops' 9 changed with it.
const TickBox kBoxes[9] = {
    {"chkVisiDisplayTime", IntKey::Planet_visibility_display_time, 899, 1392, 0, 120, 240, 1575},
    {"chkVisiMapTime", IntKey::Planet_visibility_map_time, 908, 1395, 0, 120, 540, 1575},
    {"chkVisiSunMarks", IntKey::Planet_visibility_sun_marks, 909, 1396, 0, 1740, 240, 1635},
    {"chkVisiThickLines", IntKey::Planet_visibility_thick, 7080, 2149, 0, 1740, 540, 1575},
    {"chkVisiLocalTime", IntKey::Planet_visibility_local_time, 898, 1398, 1, 120, 240, 1215},
    {"chkVisiNames", IntKey::Planet_visibility_names, 7062, 2143, 1, 120, 540, 1215},
    {"chkVisiDate", IntKey::Planet_visibility_date, 7064, 2145, 1, 1440, 240, 915},
    {"chkVisiMoonPhase", IntKey::Planet_visibility_moon_phase, 7063, 2144, 1, 1440, 540, 1215},
    {"chkVisiGradation", IntKey::Planet_visibility_gradation, 7067, 2146, 1, 2700, 240, 1035},
};

QRect twips(int left, int top, int width, int height)
{
    // Dividing as double and then converting to int cuts the fraction off, so a position or size
    // that falls between two pixels is rounded toward zero.
    const double k = kTwipsPerPixel;
    return QRect(int(left / k), int(top / k), int(width / k), int(height / k));
}

} // namespace

PlanetVisibilityWindow::PlanetVisibilityWindow(core::ParamStore &params, const core::UiTexts &texts,
                                               std::array<std::int32_t, 8> &colours, PlanetVisibilityHooks hooks,
                                               QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint), m_params(params), m_texts(texts),
      m_colours(colours), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("fmPlanetVisibility"));
    setWindowTitle(texts(7060));

    m_picture = new GraphPicture(8595, 3675, this);
    m_picture->setObjectName(QStringLiteral("picPlanetVisibility"));
    // Only y is passed on, because a double click chooses a body by its row.
    m_picture->doubleClicked = [this](float, float y) { chartDoubleClicked(y); };
    m_picture->mouseReleased = [this](float x, float y) { chartMouseUp(x, y); };
    // The Moon's box over the chart's label band (window 4230, 3390), a child of the picture.
    m_moon = new QLabel(m_picture);
    m_moon->setObjectName(QStringLiteral("picPlanetMoonPhase"));
    // Taking 60 off both coordinates turns the place in the window into a place in the picture,
    // which is the label's parent.
    m_moon->setGeometry(twips(4230 - 60, 3390 - 60, 255, 285));
    m_moon->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_moon->setStyleSheet(QStringLiteral("background: rgb(32,32,32)"));
    m_moon->hide();
    // The label has no click handler of its own, so its mouse events are caught in eventFilter().
    m_moon->installEventFilter(this);

    QGroupBox *frames[2] = {new QGroupBox(texts(7065), this), new QGroupBox(texts(7066), this)};
    frames[0]->setObjectName(QStringLiteral("fraMarks"));

    frames[1]->setObjectName(QStringLiteral("fraDisplay"));

    // The designed places give each box's row and column in its frame.
    QGridLayout *grids[2] = {new QGridLayout(frames[0]), new QGridLayout(frames[1])};
    for (int i = 0; i < 9; ++i) {
        const TickBox &b = kBoxes[i];
        m_boxes[std::size_t(i)] = new QCheckBox(texts(b.caption), frames[b.frame]);
        QCheckBox *box = m_boxes[std::size_t(i)];
        box->setObjectName(QString::fromLatin1(b.name));
        // A top above 300 means the second row, and the whole-number division by 1300 gives the
        // column: left 120 gives 0, 1440 and 1740 give 1, 2700 gives 2.
        grids[b.frame]->addWidget(box, b.top > 300 ? 1 : 0, b.left / 1300);
        // The setting must be stored before the refresh, since input() reads the settings and not
        // the boxes. The signal also comes when activate() ticks a box; the value is then written
        // back, but m_controlsUpdating stops the redraw.
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) {
            m_params.set(kBoxes[i].key, on ? 1 : 0);
            RefreshPlanetVisibilityWindow();
        });
    }
    m_export = new QPushButton(QStringLiteral("E"), this);
    m_export->setObjectName(QStringLiteral("cmdExport"));
    m_export->setFixedWidth(28);
    m_colourButton = new QPushButton(texts(7078), this);
    m_colourButton->setObjectName(QStringLiteral("cmdPlanetVisibilityColors"));

    m_close = new QPushButton(texts(7079), this);
    m_close->setObjectName(QStringLiteral("cmdPlanetVisibilityClose"));

    for (QPushButton *b : {m_export, m_colourButton, m_close})
        b->setAutoDefault(false);
    connect(m_export, &QPushButton::clicked, this, &PlanetVisibilityWindow::cmdExport_Click);
    connect(m_colourButton, &QPushButton::clicked, this, &PlanetVisibilityWindow::cmdPlanetVisibilityColors_Click);
    connect(m_close, &QPushButton::clicked, this, &PlanetVisibilityWindow::cmdPlanetVisibilityClose_Click);

    // fgRTS: row 0 the bodies, column 0 the events; the chart fills the rest.
    m_table = new QTableWidget(4, 10, this);
    m_table->setObjectName(QStringLiteral("fgRTS"));
    QFont small = m_table->font();
    small.setPointSizeF(8);
    m_table->setFont(small);
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The first entry is a filler: column 0 has no header text, and its top cell is filled from
    // the drawing's result.
    const int headers[10] = {0, 385, 394, 386, 387, 388, 389, 390, 391, 392};
    // As wide as the window under the chart, so that every time reads whole.
    const int tableWidth = std::max(m_picture->width(), 730);
    // The frame takes its width on both sides, so only the rest can be shared among the columns.
    const int innerWidth = tableWidth - 2 * m_table->frameWidth();
    for (int c = 0; c < 10; ++c) {
        for (int r = 0; r < 4; ++r) {
            auto *item = new QTableWidgetItem(r == 0 && c > 0 ? texts(headers[c]) : QString());
            item->setTextAlignment(Qt::AlignCenter);
            m_table->setItem(r, c, item);
        }
        // Nine columns of 0.098 and a last one of 0.11 add up to 0.992 of the inner width. With
        // 728 pixels inside, that is 9 x 71 + 80 = 719, so the last column is not cut off, which
        // matters as the scroll bars are off.
        m_table->setColumnWidth(c, int(innerWidth * (c == 9 ? 0.11 : 0.098)));
    }
    QFont bold = m_table->font();
    bold.setBold(true);
    m_table->item(0, 0)->setFont(bold);
    m_table->item(0, 0)->setForeground(QColor(192, 0, 0));
    for (int r = 1; r <= 3; ++r) {
        // Rows 1 to 3 take the texts 5923 to 5925. They are set once here, and paintIfPending()
        // leaves them alone.
        m_table->item(r, 0)->setText(texts(5922 + r));
        m_table->item(r, 0)->setFont(bold);
        m_table->item(r, 0)->setForeground(QColor(48, 48, 48));
    }
    const int rowHeight = QFontMetrics(small).height() + 4;
    for (int r = 0; r < 4; ++r)
        m_table->setRowHeight(r, rowHeight);
    // The height is exactly four rows and the two frame edges, as no scroll bar could bring a
    // hidden row into view.
    m_table->setFixedSize(tableWidth, 4 * rowHeight + 2 * m_table->frameWidth());

    auto *buttons = new QGridLayout;
    buttons->addWidget(m_export, 0, 0);
    buttons->addWidget(m_colourButton, 0, 1);
    buttons->addWidget(m_close, 1, 1);
    auto *controls = new QHBoxLayout;
    controls->addWidget(frames[0]);
    controls->addWidget(frames[1]);
    controls->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_picture, 0, Qt::AlignHCenter);
    layout->addLayout(controls);
    layout->addWidget(m_table);
    // The window keeps to the size its layout asks for, so the user cannot resize it and the
    // picture keeps its scale.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The same two settings are written by storePosition(); both sides must use the same keys and
    // the same twips scale.
    core::RestoreWindowPlace(*this, params, SngKey::Planet_visibility_left, SngKey::Planet_visibility_top, kTwipsPerPixel);
}

// Collects everything one drawing needs. The hook supplies the base, or a default input stands in
// when there is none. The options, colours and captions set here then replace whatever the hook
// put in those fields.
PlanetChartInput PlanetVisibilityWindow::input(bool forExport)
{
    PlanetChartInput in = m_hooks.chartInput ? m_hooks.chartInput() : PlanetChartInput{};
    PlanetChartOptions &o = in.options;
    // Only the value 1 counts as on; any other stored number is off. activate() uses the same
    // test, so the ticks and the chart agree.
    auto on = [this](IntKey k) { return m_params.get(k) == 1; };
    o.date = on(IntKey::Planet_visibility_date);
    o.displayTime = on(IntKey::Planet_visibility_display_time);
    o.gradation = on(IntKey::Planet_visibility_gradation);
    o.localTime = on(IntKey::Planet_visibility_local_time);
    o.mapTime = on(IntKey::Planet_visibility_map_time);
    o.moonPhase = on(IntKey::Planet_visibility_moon_phase);
    o.names = on(IntKey::Planet_visibility_names);
    o.sunMarks = on(IntKey::Planet_visibility_sun_marks);
    o.thick = on(IntKey::Planet_visibility_thick);
    o.dateFormat = m_params.get(IntKey::Date_format);
    in.colours = m_colours;
    in.localCaption = m_texts(7068);
    in.utCaption = m_texts(7069);
    in.forExport = forExport;
    return in;
}

// Paints into the given image and changes no member itself, so the screen and the export can share
// it. The surface gets the twips per pixel for both axes, which lets the chart be laid out in
// twips.
PlanetChartResult PlanetVisibilityWindow::draw(QImage &image, const PlanetChartInput &in)
{
    chart::DrawSurface surface(image, float(kTwipsPerPixel), float(kTwipsPerPixel));
    return DrawPlanetVisibilityChart(surface, in);
}

// Redraws chart, Moon box and table together, so that they belong to the same input. Without a
// pending request it returns at once, and nothing is computed twice.
void PlanetVisibilityWindow::paintIfPending()
{
    if (!m_redrawPending)
        return;
    const PlanetChartInput in = input(false);
    // The old boxes must be copied before the next line overwrites m_result.
    const QRectF morning = m_result.morningBox, evening = m_result.eveningBox;
    m_result = draw(m_picture->image(), in);
    if (!m_result.datesDrawn) {
        // The date boxes of the last drawing that showed them stay the mouse's targets.
        m_result.morningBox = morning;
        m_result.eveningBox = evening;
    }
    if (m_result.showMoonBox) {
        // The picture comes from the input, while the result only says whether the box is to be
        // shown.
        m_moon->setPixmap(QPixmap::fromImage(in.moonPicture));
        m_moon->show();
    } else {
        m_moon->hide();
    }
    // Skips the header texts in row 0 and the names in column 0, which the constructor has set.
    // The corner cell (0, 0) passes both tests and is rewritten each time, along with the 27
    // times.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 10; ++c)
            if (!(r == 0 && c > 0) && !(c == 0 && r > 0))
                m_table->item(r, c)->setText(m_result.table[r][c]);
    ++m_drawCount;
    m_redrawPending = false;
    // The image was changed behind the widget's back, so it has to be told to repaint.
    m_picture->update();
}

// Only the day of the chart's instant is replaced; month, year and the rest stay. The result of
// draw() is dropped on purpose: the mouse boxes in m_result must go on matching the chart on
// screen.
QImage PlanetVisibilityWindow::drawForExport(int day)
{
    PlanetChartInput in = input(true);
    in.instant.Day = std::int16_t(day);
    QImage image(m_picture->image().size(), QImage::Format_RGB32);
    // The chart paints up to 75 twips from the right edge: the strip beyond stays black.
    image.fill(Qt::black);
    draw(image, in);
    return image;
}

void PlanetVisibilityWindow::ShowPlanetVisibilityWindow()
{
    // A visible window gets no new show event, so it is refreshed directly. A hidden one is drawn
    // by showEvent(), which show() triggers.
    if (isVisible()) {
        RefreshPlanetVisibilityWindow();
    } else {
        m_redrawPending = true;
        show();
    }
    raise();
    activateWindow();
}

// Draws at once and does not wait for a paint event. The guard is true from construction until the
// end of the first activate(), so calls before the first showing draw nothing.
void PlanetVisibilityWindow::RefreshPlanetVisibilityWindow()
{
    if (m_controlsUpdating)
        return;
    m_redrawPending = true;
    paintIfPending();
}

// Brings the tool tips and ticks in line with the settings, which may have changed while another
// window was in use. It does not draw the chart itself.
void PlanetVisibilityWindow::activate()
{
    const bool tips = m_params.get(IntKey::Display_tooltips_help) == 1;
    for (int i = 0; i < 9; ++i)
        m_boxes[std::size_t(i)]->setToolTip(tips ? m_texts(kBoxes[i].tip) : QString());
    m_colourButton->setToolTip(tips ? m_texts(2148) : QString());
    m_close->setToolTip(tips ? m_texts(2147) : QString());
    m_export->setToolTip(tips ? m_texts(2290) : QString());
    // setChecked() emits toggled for each box whose state changes. Without the guard, each of
    // these would redraw the chart, up to nine times in a row.
    m_controlsUpdating = true;
    for (int i = 0; i < 9; ++i)
        m_boxes[std::size_t(i)]->setChecked(m_params.get(kBoxes[i].key) == 1);
    m_controlsUpdating = false;
}

void PlanetVisibilityWindow::showEvent(QShowEvent *event)
{
    activate();
    // Showing the window is its resize: the chart is drawn once.
    m_redrawPending = true;
    paintIfPending();
    QWidget::showEvent(event);
}

void PlanetVisibilityWindow::changeEvent(QEvent *event)
{
    // The event also comes when the window loses the focus; only gaining it needs fresh ticks and
    // tips.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        activate();
    QWidget::changeEvent(event);
}

void PlanetVisibilityWindow::cmdPlanetVisibilityColors_Click()
{
    // The editor works on a copy, and comparing it afterwards shows whether a redraw is needed.
    // m_colours is a reference, so the assignment changes the program's own array.
    std::array<std::int32_t, 8> edit = m_colours;
    if (m_hooks.editColours)
        m_hooks.editColours(edit);
    if (edit != m_colours) {
        m_colours = edit;
        RefreshPlanetVisibilityWindow();
    }
}

void PlanetVisibilityWindow::cmdExport_Click()
{
    if (!m_hooks.chooseFolder)
        return;
    const QString folder = m_hooks.chooseFolder(m_params.get(StrKey::Planetvisi_thumb_dir));
    if (folder.isEmpty())
        return;
    // The folder is remembered before the export starts, so the next picker opens there even if
    // writing fails.
    m_params.set(StrKey::Planetvisi_thumb_dir, folder);
    // Taken once before the export, so year, month and day all come from the same instant.
    const PlanetChartInput now = input(false);
    GraphExportRequest request;
    request.folder = folder;
    request.prefix = m_texts(7644);
    request.dayFirst = false;
    request.year = now.instant.Year;
    request.month = now.instant.Month;
    request.format = m_params.get(IntKey::Exportimages_format);
    request.jpegQuality = m_params.get(IntKey::Exportimages_jpeg_quality);
    // Each call builds its input afresh through drawForExport(), so the images follow the current
    // ticks and colours.
    request.drawDay = [this](int day) { return drawForExport(day); };
    const GraphExportResult result = ExportGraphImages(request);
    m_params.set(IntKey::Date_day, now.instant.Day);
    // The warning lists the failed entries one per line, and adds the file error's text only when
    // there is an error code.
    if (!result.failed.isEmpty() && m_hooks.warning)
        m_hooks.warning(m_texts(9700) + u'\n' + result.failed.join(u'\n')
                        + (result.error != 0 ? u'\n' + core::FileErrorText(m_texts, result.error) : QString()));
    else if (m_hooks.information)
        m_hooks.information(m_texts(7645));
}

void PlanetVisibilityWindow::storePosition()
{
    core::StoreWindowPlace(*this, m_params, SngKey::Planet_visibility_left, SngKey::Planet_visibility_top,
                           kTwipsPerPixel);
}

// hide() sends no close event, so the position has to be stored here as well as in closeEvent().
// Escape takes this way too.
void PlanetVisibilityWindow::cmdPlanetVisibilityClose_Click()
{
    storePosition();
    hide();
}

void PlanetVisibilityWindow::chartDoubleClicked(float y)
{
    // The list leaves out 0 and 8, so a double click never switches those entries on. Both row
    // edges count as inside, and the first row that matches ends the search.
    for (int body : {1, 2, 3, 4, 5, 6, 7, 9}) {
        if (m_result.rowTop[std::size_t(body)] <= y && y <= m_result.rowBottom[std::size_t(body)]) {
            QStringList parts = m_params.get(StrKey::Visibility_solar_system).split(u',');
            // The setting is a list of ten flags parted by commas, indexed by body. A list of
            // another length is replaced by ten zeros, so that parts[body] exists. Body 5 then
            // gives 0,0,0,0,0,1,0,0,0,0; in a valid list the other flags are kept.
            if (parts.size() != 10)
                parts = QStringList(10, QStringLiteral("0"));
            parts[body] = QStringLiteral("1");
            m_params.set(StrKey::Visibility_solar_system, parts.join(u','));
            if (m_hooks.showVisibilityWindow)
                m_hooks.showVisibilityWindow();
            return;
        }
    }
}

void PlanetVisibilityWindow::chartMouseUp(float x, float y)
{
    // The edges do not count as inside, so an empty box, as before any dates were drawn, can never
    // be hit.
    auto inside = [x, y](const QRectF &r) { return x > r.left() && x < r.right() && y > r.top() && y < r.bottom(); };
    if (inside(m_result.morningBox)) {
        // The morning box steps forward like "+", the evening box back like "-".
        if (m_hooks.stepChartDate)
            m_hooks.stepChartDate(true);
    } else if (inside(m_result.eveningBox)) {
        if (m_hooks.stepChartDate)
            m_hooks.stepChartDate(false);
    }
}

void PlanetVisibilityWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        cmdPlanetVisibilityClose_Click();
        event->accept();
        return;
    }
    // Comparing the typed text instead of the key code makes the signs work on the number pad and
    // on any keyboard layout. If the hook is not set, the key goes on to the base class.
    const QString text = event->text();
    if (text == QStringLiteral("+") && m_hooks.stepChartDate) {
        m_hooks.stepChartDate(true);
    } else if (text == QStringLiteral("-") && m_hooks.stepChartDate) {
        m_hooks.stepChartDate(false);
    } else if (text == QStringLiteral("=") && m_hooks.usePcClockDate) {
        m_hooks.usePcClockDate();
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

bool PlanetVisibilityWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A click on the Moon's picture returns the chart to the PC clock.
    if (watched == m_moon && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
                              || event->type() == QEvent::MouseButtonDblClick)) {
        // Only the release acts. Press and double click are swallowed too, so the label receives
        // none of the three.
        if (event->type() == QEvent::MouseButtonRelease && m_hooks.usePcClockDate)
            m_hooks.usePcClockDate();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Reached when the window is really closed, for example from its title bar, and not by hide().
void PlanetVisibilityWindow::closeEvent(QCloseEvent *event)
{
    storePosition();
    QWidget::closeEvent(event);
}

} // namespace qor::planning
