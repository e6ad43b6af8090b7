/*
 * Shows the monthly planet-positions chart with its controls, and keeps the choices in the shared
 * settings. A control's handler writes its setting and then asks for a redraw; the view's paint
 * event calls draw(), which reads the settings back, computes the month and paints it into a
 * cached image. Changes that affect the window's size go through LayoutPlanetPositionsWindow()
 * instead, which hides the window, so the caller has to show it again. m_suppressed holds back
 * redraws while the controls are being set from the settings, from construction until the first
 * activate() ends.
 */
#include "planning/windows/planetpositionswindow.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "core/windowplacement.h"
#include "planning/windows/planetpositionsoptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <algorithm>

namespace qor::planning {

using core::IntKey;
using core::SngKey;

namespace {
// The designed places, in twips; the window shows them at 15 twips a pixel.
constexpr int kTwips = 15;
// The integer division drops the fraction: a height of 255 twips gives 17 pixels exactly, and the
// picture's 7375 give 491.
QRect px(int left, int top, int width, int height) { return QRect(left / kTwips, top / kTwips, width / kTwips, height / kTwips); }
constexpr int kDesignedWidth = 7485, kDesignedHeight = 4965;
constexpr int kPictureWidth = 7375, kPictureHeight = 3775;
} // namespace

// picPpos: the chart's persistent picture, drawn again only when a redraw was asked for.
class PlanetPositionsView : public QWidget {
public:
    PlanetPositionsView(PlanetPositionsWindow *owner, QWidget *parent) : QWidget(parent), m_owner(owner) {}
    // Starts false, yet the first paint still draws, because the empty image does not match the
    // widget's size.
    bool redrawNeeded = false;
    QImage image;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Computing a month is kept out of ordinary repaints: when the window is merely uncovered,
        // the stored image is copied to the screen.
        if (redrawNeeded || image.size() != size()) {
            image = QImage(size(), QImage::Format_RGB32);
            image.fill(palette().window().color());
            m_owner->draw(image);
            // Cleared only after drawing, so a request made earlier is met by this one picture.
            redrawNeeded = false;
        }
        QPainter(this).drawImage(0, 0, image);
    }
    // Only marks the picture as out of date; the paint that follows a resize does the drawing.
    void resizeEvent(QResizeEvent *) override { redrawNeeded = true; }

private:
    PlanetPositionsWindow *m_owner;
};

PlanetPositionsWindow::PlanetPositionsWindow(core::ParamStore &params, const core::UiTexts &texts,
                                             core::Messages &messages, PlanetPositionColourTable &colours,
                                             PlanetPositionsHooks hooks, QWidget *parent)
    : QDialog(parent, Qt::Tool), m_params(params), m_texts(texts), m_messages(messages), m_colours(colours),
      m_hooks(std::move(hooks))
{
    // The first activate() lifts this. Until then the handlers connected below may store settings,
    // but they do not repaint.
    m_suppressed = true;
    setObjectName(QStringLiteral("fmPpos"));
    setWindowTitle(texts(5132));
    m_view = new PlanetPositionsView(this, this);
    m_view->setObjectName(QStringLiteral("picPpos"));

    m_night = new QGroupBox(texts(5139), this);
    m_night->setObjectName(QStringLiteral("fraNight"));
    for (int i = 0; i < 3; ++i) {
        auto *o = new QRadioButton(texts(5136 + i), m_night);
        o->setObjectName(QStringLiteral("optNight%1").arg(i));
        o->setGeometry(px(120, 240 + 240 * i, 855, 255));
        // Changing the choice toggles two buttons, the one left and the one taken. Ignoring the
        // first gives one store and one redraw per change.
        connect(o, &QRadioButton::toggled, this, [this, i](bool on) {
            if (!on)
                return;
            m_params.set(IntKey::Ppos_night_val, std::int16_t(i));
            RequestPlanetPositionsRedraw();
        });
        m_optNight[std::size_t(i)] = o;
    }
    m_marks = new QGroupBox(texts(5167), this);
    m_marks->setObjectName(QStringLiteral("fraMarks"));
    // The settings key is captured by value, so one handler body serves all three boxes.
    auto markBox = [this](int caption, const char *name, int top, int width, IntKey key) {
        auto *c = new QCheckBox(m_texts(caption), m_marks);
        c->setObjectName(QString::fromLatin1(name));
        c->setGeometry(px(120, top, width, 255));
        c->setMinimumWidth(0);
        connect(c, &QCheckBox::toggled, this, [this, key](bool on) {
            m_params.set(key, std::int16_t(on ? 1 : 0));
            RequestPlanetPositionsRedraw();
        });
        return c;
    };
    m_mainAlt = markBox(5168, "chkPposDisplayMainAlt", 240, 1935, IntKey::Ppos_alt_main);
    m_secondaryAlt = markBox(5169, "chkPposDisplaySecondaryAlt", 480, 1935, IntKey::Ppos_alt_secondary);
    m_azimut = markBox(5170, "chkPposDisplayAzimut", 720, 1935, IntKey::Ppos_azimut_labels);

    m_cmbMonth = new QComboBox(this);
    m_cmbMonth->setObjectName(QStringLiteral("cmbMonth"));
    for (int m = 0; m < 12; ++m)
        m_cmbMonth->addItem(texts(5083 + m));
    m_cmbYear = new QComboBox(this);
    m_cmbYear->setObjectName(QStringLiteral("cmbYear"));
    // Both lists are filled before their handlers are connected. A combo box selects its first
    // entry when that is added, and a connected handler would then overwrite the stored month or
    // year.
    for (int y = m_hooks.firstYear; y <= m_hooks.lastYear; ++y)
        m_cmbYear->addItem(QString::number(y));
    m_curMonth = new QPushButton(QStringLiteral("!"), this);
    m_curMonth->setObjectName(QStringLiteral("cmdCurMonth"));
    m_expand = new QCheckBox(texts(5134), this);
    m_expand->setObjectName(QStringLiteral("chkPposExpand"));
    m_colorsButton = new QPushButton(texts(5177), this);
    m_colorsButton->setObjectName(QStringLiteral("cmdColors"));
    m_optionsButton = new QPushButton(QStringLiteral("Options..."), this);
    m_optionsButton->setObjectName(QStringLiteral("cmdOptions"));
    m_close = new QPushButton(texts(5133), this);
    m_close->setObjectName(QStringLiteral("cmdPposClose"));
    for (QPushButton *b : {m_curMonth, m_colorsButton, m_optionsButton, m_close})
        b->setAutoDefault(false);

    // An index of -1 means no selection. When the setting already holds the month nothing is done,
    // which lets code store the setting first and then move the box without a redraw.
    connect(m_cmbMonth, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0 || m_params.get(IntKey::Ppos_month) == index + 1)
            return;
        m_params.set(IntKey::Ppos_month, std::int16_t(index + 1));
        RequestPlanetPositionsRedraw();
    });
    connect(m_cmbYear, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        // The year is read from the entry's text, so the handler does not depend on where the list
        // starts.
        const int year = m_cmbYear->itemText(index).toInt();
        if (year == m_params.get(IntKey::Ppos_year))
            return;
        m_params.set(IntKey::Ppos_year, std::int16_t(year));
        RequestPlanetPositionsRedraw();
    });
    connect(m_curMonth, &QPushButton::clicked, this, &PlanetPositionsWindow::cmdCurMonth_Click);
    // Expanding changes the window's size, so this goes through a new layout, which also marks the
    // picture for drawing.
    connect(m_expand, &QCheckBox::toggled, this, [this](bool on) {
        m_params.set(IntKey::Ppos_expand, std::int16_t(on ? 1 : 0));
        hide();
        LayoutPlanetPositionsWindow();
        show();
    });
    connect(m_colorsButton, &QPushButton::clicked, this, &PlanetPositionsWindow::cmdColors_Click);
    connect(m_optionsButton, &QPushButton::clicked, this, &PlanetPositionsWindow::cmdOptions_Click);
    connect(m_close, &QPushButton::clicked, this, &PlanetPositionsWindow::cmdPposClose_Click);

    // Place from the settings; a left or top that is negative or beyond 95 % of the screen
    // becomes 0.
    core::RestoreWindowPlace(*this, m_params, SngKey::Ppos_left, SngKey::Ppos_top, kTwips);

    // Month: the chart's when the stored one is not 1..12. Year: the stored one when the
    // theory has it, else the chart's, else the first of the list.
    const vur::DateRecord chart = m_hooks.chartDate ? m_hooks.chartDate() : vur::DateRecord{};
    // The setting is corrected before the box is moved, so the box's handler finds the two equal
    // and does nothing. The year below is treated in the same order.
    if (m_params.get(IntKey::Ppos_month) < 1 || m_params.get(IntKey::Ppos_month) > 12)
        m_params.set(IntKey::Ppos_month, chart.Month);
    m_cmbMonth->setCurrentIndex(m_params.get(IntKey::Ppos_month) - 1);
    int index = m_cmbYear->findText(QString::number(m_params.get(IntKey::Ppos_year)));
    if (index < 0)
        index = m_cmbYear->findText(QString::number(chart.Year));
    if (index < 0)
        index = 0;
    m_params.set(IntKey::Ppos_year, std::int16_t(m_cmbYear->itemText(index).toInt()));
    m_cmbYear->setCurrentIndex(index);
    LayoutPlanetPositionsWindow();
}

const QImage &PlanetPositionsWindow::chartImage() const { return m_view->image; }

// Computes every position from the designed one, in twips. `dw` and `dh` are the growth of the
// expanded view, `ew` that of the marks' frame. The window is left hidden and the picture marked
// as out of date.
void PlanetPositionsWindow::LayoutPlanetPositionsWindow()
{
    hide();
    const int size = m_params.get(IntKey::Ppos_view_size);
    int dw = 0, dh = 0;
    if (m_params.get(IntKey::Ppos_expand) == 1) {
        // The view size matters only when expanded. With size 1 the window is (7485 + 4000) / 15 =
        // 765 pixels wide and (4965 + 2000) / 15 = 464 high; unexpanded it is 499 by 331.
        dw = size == 0 ? 3000 : size == 1 ? 4000 : 6000;
        dh = size == 0 ? 1500 : size == 1 ? 2000 : 3000;
    }
    // The interface font may be wider than the designed one: the marks' frame grows to show
    // its captions whole, and the window and the controls right of it move by as much.
    int widest = 0;
    for (QCheckBox *c : {m_mainAlt, m_secondaryAlt, m_azimut})
        widest = std::max(widest, c->sizeHint().width());
    // The 16 pixels are added to the widest caption box before comparing with the designed 1935
    // twips. A widest box of 113 pixels needs no growth; one of 130 gives 146 * 15 - 1935 = 255
    // twips, or 17 pixels.
    m_extraWidth = std::max(0, (widest + 16) * kTwips - 1935);
    const int ew = m_extraWidth;
    for (QCheckBox *c : {m_mainAlt, m_secondaryAlt, m_azimut})
        c->resize((1935 + ew) / kTwips, c->height());
    setFixedSize((kDesignedWidth + dw + ew) / kTwips, (kDesignedHeight + dh) / kTwips);
    m_view->setGeometry(px(60, 0, kPictureWidth + dw + ew, kPictureHeight + dh));
    // Moves a control with the window's right and lower edges. The two frames pass their left
    // reduced by `ew`, which cancels the shift: they stay put while the marks' frame widens and
    // everything right of it moves.
    auto place = [dw, dh, ew](QWidget *w, int left, int top, int width, int height) {
        w->setGeometry(px(left + dw + ew, top + dh, width, height));
    };
    place(m_night, 120 - ew, 3820, 1095, 1095);
    place(m_marks, 1320 - ew, 3820, 2175 + ew, 1095);
    place(m_cmbMonth, 3600, 3880, 1335, 315);
    place(m_cmbYear, 4980, 3880, 855, 315);
    place(m_curMonth, 5880, 3880, 315, 315);
    place(m_expand, 6240, 3940, 1215, 255);
    // The command row keeps its right edge; a button whose caption needs more than the
    // designed width in the window's font is made wider towards the left.
    int right = 7455;
    // Runs from right to left, with 105 twips between buttons. At the designed width the left
    // edges are 6480, 5400 and 4320; a wider button pushes those after it further left.
    for (QPushButton *b : {m_close, m_optionsButton, m_colorsButton}) {
        const int width = std::max(975, b->sizeHint().width() * kTwips);
        right -= width;
        place(b, right, 4500, width, 375);
        right -= 105;
    }
    m_view->redrawNeeded = true;
}

void PlanetPositionsWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    activate();
}

// Brings the controls in line with the settings at each showing. Setting them runs their handlers,
// which store the values again, but m_suppressed keeps these from repainting.
void PlanetPositionsWindow::activate()
{
    const bool on = m_params.get(IntKey::Display_tooltips_help) == 1;
    auto tip = [this, on](QWidget *w, int n) { w->setToolTip(on ? m_texts(n) : QString()); };
    tip(m_view, 1493);
    for (int i = 0; i < 3; ++i)
        tip(m_optNight[std::size_t(i)], 1484 + i);
    tip(m_mainAlt, 1487);
    tip(m_secondaryAlt, 1488);
    tip(m_azimut, 1489);
    tip(m_cmbMonth, 1490);
    tip(m_cmbYear, 1491);
    tip(m_curMonth, 1518);
    tip(m_expand, 1492);
    tip(m_colorsButton, 1522);
    tip(m_optionsButton, 1483);
    tip(m_close, 1482);

    m_suppressed = true;
    const bool expand = m_params.get(IntKey::Ppos_expand) == 1;
    if (m_expand->isChecked() != expand) {
        // The box's own handler would hide, lay out and show the window, so it is blocked and the
        // layout is done here. The box must be set before show(): that call can enter activate()
        // again, which then finds the box in step and skips this branch.
        const QSignalBlocker block(m_expand);
        m_expand->setChecked(expand);
        LayoutPlanetPositionsWindow();
        show();
    }
    const int night = m_params.get(IntKey::Ppos_night_val);
    // A stored value outside 0 to 2 selects the first button.
    m_optNight[std::size_t(night >= 0 && night <= 2 ? night : 0)]->setChecked(true);
    m_mainAlt->setChecked(m_params.get(IntKey::Ppos_alt_main) > 0);
    m_secondaryAlt->setChecked(m_params.get(IntKey::Ppos_alt_secondary) > 0);
    m_azimut->setChecked(m_params.get(IntKey::Ppos_azimut_labels) > 0);
    m_suppressed = false;
}

// Called from the view's paint event with an image already filled with the background colour. The
// computed month stays in m_month after the picture is done.
void PlanetPositionsWindow::draw(QImage &image)
{
    PlanetPositionsInputs in;
    if (m_hooks.fillInputs)
        m_hooks.fillInputs(in);
    // Assigned after the hook has run, so the options always come from the current settings,
    // whatever the hook put there.
    in.options = PlanetPositionsOptionsFromSettings(m_params);
    m_month = ComputePlanetPositions(in);
    // The surface is given 15 twips per pixel in both directions, the same scale as the window's
    // layout.
    chart::DrawSurface surface(image, float(kTwips), float(kTwips));
    PlanetPositionsPicture picture;
    picture.pictures = m_hooks.pictures;
    // The same texts, 385 to 394, caption the body boxes in the options dialog, in the same order.
    for (int b = 0; b < 10; ++b)
        picture.names[std::size_t(b)] = m_texts(385 + b);
    picture.utText = m_texts(5166);
    DrawPlanetPositions(surface, m_month, in.options, m_colours, picture);
    ++m_drawings;
}

// repaint() paints at once rather than at the next pass of the event loop. If the window is hidden
// nothing is painted, but the mark remains and the next showing draws the picture.
void PlanetPositionsWindow::RequestPlanetPositionsRedraw()
{
    if (m_suppressed)
        return;
    m_view->redrawNeeded = true;
    m_view->repaint();
}

void PlanetPositionsWindow::ShowPlanetPositionsWindow()
{
    if (isVisible()) {
        RequestPlanetPositionsRedraw();
    } else {
        // The layout marks the picture as out of date, so this path needs no separate request for
        // a redraw.
        LayoutPlanetPositionsWindow();
        show();
    }
    raise();
    activateWindow();
}

void PlanetPositionsWindow::cmdCurMonth_Click()
{
    const vur::DateRecord chart = m_hooks.chartDate ? m_hooks.chartDate() : vur::DateRecord{};
    {
        // With both boxes blocked, moving them costs a single redraw at the end instead of one for
        // each. Their handlers do not run, so the two settings are written here.
        const QSignalBlocker a(m_cmbMonth), b(m_cmbYear);
        m_params.set(IntKey::Ppos_month, chart.Month);
        m_cmbMonth->setCurrentIndex(chart.Month - 1);
        int index = m_cmbYear->findText(QString::number(chart.Year));
        // A chart year missing from the list gives its first year, and that year is also what is
        // stored.
        if (index < 0)
            index = 0;
        m_params.set(IntKey::Ppos_year, std::int16_t(m_cmbYear->itemText(index).toInt()));
        m_cmbYear->setCurrentIndex(index);
    }
    RequestPlanetPositionsRedraw();
}

void PlanetPositionsWindow::cmdColors_Click()
{
    // The hook edits a copy. Only a real difference is taken over and drawn, so leaving the
    // colours as they were costs no redraw.
    PlanetPositionColourTable edit = m_colours;
    if (m_hooks.editColours)
        m_hooks.editColours(edit);
    if (edit != m_colours) {
        m_colours = edit;
        RequestPlanetPositionsRedraw();
    }
}

void PlanetPositionsWindow::cmdOptions_Click()
{
    // The size is noted before the dialog runs, because closing the dialog stores the new one.
    const int size = m_params.get(IntKey::Ppos_view_size);
    // Created at first use and kept for later ones, with this window as its parent and therefore
    // its owner.
    if (!m_options)
        m_options = new PlanetPositionsOptionsDialog(m_params, m_texts, m_messages, this);
    if (runOptions)
        runOptions(*m_options);
    else
        m_options->exec();
    // The body selection may have been stored at any moment while the dialog was open, so the
    // chart is redrawn even when the size is the same. A different size needs a new layout.
    if (m_params.get(IntKey::Ppos_view_size) == size) {
        RequestPlanetPositionsRedraw();
    } else {
        hide();
        LayoutPlanetPositionsWindow();
        show();
    }
}

// The way out shared by the Close button, Escape and the close box. The window is hidden, not
// destroyed, so its controls and picture remain for the next showing.
void PlanetPositionsWindow::cmdPposClose_Click()
{
    core::StoreWindowPlace(*this, m_params, SngKey::Ppos_left, SngKey::Ppos_top, kTwips);
    hide();
}

void PlanetPositionsWindow::keyPressEvent(QKeyEvent *event)
{
    // Handled here because QDialog's own treatment of Escape would hide the window without storing
    // its place.
    if (event->key() == Qt::Key_Escape) {
        cmdPposClose_Click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void PlanetPositionsWindow::closeEvent(QCloseEvent *event)
{
    // By the time the base class handles the event the window is already hidden, so it accepts the
    // event without calling reject().
    cmdPposClose_Click();
    QDialog::closeEvent(event);
}

} // namespace qor::planning
