/*
 * Shows a picture's path, name, size and descriptive text in a reusable modal dialog, with either
 * a large or small text view or a clickable histogram. prepare() fills the boxes and picks the
 * layout: without an image the text fills the dialog, with one the histogram is computed and
 * drawn. The chart widget paints the counts and passes mouse events on in twips; the dialog feeds
 * them to the histogram functions together with m_view, the range state they share, and recomputes
 * when a press calls for it. Positions are kept in twips and turned into pixels at the last
 * moment.
 */
#include "images/windows/imageinfodialog.h"

#include "core/fonts.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>

namespace qor::images {

using core::IntKey;

namespace {

// Form sizes in twips.
constexpr double kMargin = 150;
constexpr double kRowHeight = 285;
// Header rows are 315 twips apart, a row of 285 plus a gap of 30; the text starts 45 below the
// last one (675 + 285 + 45 = 1005).
constexpr double kHeaderRows[] = {45, 360, 675};
constexpr double kTextTop = 1005;
constexpr double kChartTop = 1950;
constexpr double kChartHeight = 1635;
constexpr double kButtonWidth = 795;
constexpr double kButtonHeight = 375;
constexpr double kBoxHeight = 270;

constexpr int kTextHistogramFailed = 153;

} // namespace

// ---- HistogramChartWidget ------------------------------------------------------------------

HistogramChartWidget::HistogramChartWidget(double twipsPerPixel, QWidget *parent)
    : QWidget(parent), m_tpp(twipsPerPixel > 0 ? twipsPerPixel : 15)
{
    // Without tracking, Qt reports moves only while a button is held, and the cursor readout would
    // not follow a hovering mouse.
    setMouseTracking(true);
    // Qt no longer clears the background for this widget, so paintEvent must fill its whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void HistogramChartWidget::setData(const HistogramChartData &d)
{
    m_data = d;
    // A separate flag tells "nothing computed" from a histogram whose counts are all zero; without
    // it paintEvent stops after the empty frame.
    m_hasData = true;
    update();
}

void HistogramChartWidget::clearData()
{
    m_data = {};
    m_hasData = false;
    update();
}

QRect HistogramChartWidget::plotRect() const
{
    // The constructor replaces a scale of zero or less by 15, so this division is sound. At 15
    // twips per pixel, 1500 twips become pixel 100.
    const auto px = [this](double twips) { return int(std::lround(twips / m_tpp)); };
    return QRect(QPoint(px(kHistogramPlotLeft), px(kHistogramPlotTop)),
                 QPoint(px(kHistogramPlotRight), px(kHistogramPlotBottom)));
}

void HistogramChartWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), isEnabled() ? Qt::white : palette().color(QPalette::Window));
    const QRect plot = plotRect();
    p.setPen(QColor(200, 200, 200));
    for (int i = 1; i < 4; ++i) {
        // Three lines at a quarter, half and three quarters of the height: 25, 50 and 75 pixels
        // below the top of a plot 100 high.
        const int y = plot.top() + plot.height() * i / 4;
        p.drawLine(plot.left(), y, plot.right(), y);
    }
    p.setPen(Qt::black);
    p.drawRect(plot);
    if (!m_hasData)
        return;
    // The scale of the counts is the largest drawn count, at least 100 (the chart's second
    // series of 100s keeps an image of few pixels readable).
    int top = 100;
    for (int v : m_data.rows)
        top = std::max(top, v);
    // The outline is a staircase: it starts at the bottom left, runs flat across each row's width,
    // steps to the next count, then returns to the baseline to be filled as one shape.
    QPainterPath path;
    path.moveTo(plot.left(), plot.bottom());
    const double dx = double(plot.width()) / kHistogramRows;
    for (int i = 0; i < kHistogramRows; ++i) {
        // Pixel y grows downwards, so the bar's height is subtracted from the bottom. With a
        // largest count of 400, a row of 100 rises a quarter of the plot; with a largest count of
        // 20, top stays 100 and that row rises a fifth.
        const double y = plot.bottom() - double(plot.height()) * m_data.rows[size_t(i)] / top;
        path.lineTo(plot.left() + i * dx, y);
        path.lineTo(plot.left() + (i + 1) * dx, y);
    }
    path.lineTo(plot.right(), plot.bottom());
    path.closeSubpath();
    p.fillPath(path, QColor(40, 90, 180));
}

void HistogramChartWidget::mousePressEvent(QMouseEvent *e)
{
    // Positions leave the widget in twips, the unit of the kHistogramPlot limits, so the dialog
    // can compare them without knowing the screen's scale.
    emit pressed(e->position().x() * m_tpp, e->position().y() * m_tpp, e->button() == Qt::LeftButton);
}

void HistogramChartWidget::mouseMoveEvent(QMouseEvent *e)
{
    emit moved(e->position().x() * m_tpp, e->position().y() * m_tpp);
}

// ---- ImageInfoDialog -----------------------------------------------------------------------

ImageInfoDialog::ImageInfoDialog(const core::UiTexts &texts, core::ParamStore &params, core::Messages &messages,
                                 double twipsPerPixel, QWidget *parent)
    : QDialog(parent), m_texts(texts), m_params(params), m_messages(messages),
      m_tpp(twipsPerPixel > 0 ? twipsPerPixel : 15)
{
    setObjectName(QStringLiteral("fmIminfo"));
    setWindowTitle(m_texts.text(134));
    setModal(true);
    const auto label = [this](int text) {
        auto *l = new QLabel(m_texts.text(text), this);
        return l;
    };
    const auto box = [this](const char *name) {
        auto *b = new QLineEdit(this);
        b->setObjectName(QLatin1String(name));
        b->setReadOnly(true);
        return b;
    };
    m_lblPath = label(131);
    m_lblName = label(5860);
    m_lblWidth = label(132);
    m_lblHeight = label(133);
    m_path = box("txtIminfoPath");
    m_name = box("txtIminfoName");
    m_width = box("txtIminfoWidth");
    m_height = box("txtIminfoHeight");
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("txtIminfo"));
    m_text->setReadOnly(true);
    // The chart must be created before its four boxes: later siblings are stacked on top, and the
    // boxes overlap the chart's upper strip.
    m_chart = new HistogramChartWidget(m_tpp, this);
    m_chart->setObjectName(QStringLiteral("MSCHisto"));
    m_min = box("txtHistoMin");
    m_max = box("txtHistoMax");
    m_maxValue = box("txtHistoMaxValue");
    m_cursor = box("txtHistoCursor");
    m_max->setAlignment(Qt::AlignRight);
    m_large = new QCheckBox(m_texts.text(6138), this);
    m_large->setObjectName(QStringLiteral("chkImInfoLargeDisplay"));
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdIminfoOk"));
    m_ok->setDefault(true);

    place(m_lblPath, kMargin, kHeaderRows[0], 870, kRowHeight);
    place(m_path, 1050, kHeaderRows[0], 3675, kRowHeight);
    place(m_lblName, kMargin, kHeaderRows[1], 870, kRowHeight);
    place(m_name, 1050, kHeaderRows[1], 3675, kRowHeight);
    place(m_lblWidth, kMargin, kHeaderRows[2], 870, kRowHeight);
    place(m_width, 1050, kHeaderRows[2], 1050, kRowHeight);
    place(m_lblHeight, 2460, kHeaderRows[2], 870, kRowHeight);
    place(m_height, 3390, kHeaderRows[2], 1335, kRowHeight);
    place(m_chart, kMargin, kChartTop, 4575, kChartHeight);
    // The four boxes of the histogram lie in the chart's strip above the plot, outside its
    // mouse rules.
    place(m_min, kMargin, kChartTop, 1000, kBoxHeight);
    // The boxes share the chart's 4575 twips with gaps of about 60; the last one ends at 3575 +
    // 1000, flush with the chart's right edge.
    place(m_maxValue, kMargin + 1060, kChartTop, 1270, kBoxHeight);
    place(m_cursor, kMargin + 2390, kChartTop, 1120, kBoxHeight);
    place(m_max, kMargin + 3575, kChartTop, 1000, kBoxHeight);

    // The dialog is hidden, not destroyed, so prepare() has to reset whatever the previous picture
    // left behind.
    connect(m_ok, &QPushButton::clicked, this, &QDialog::hide);
    connect(m_large, &QCheckBox::clicked, this, [this](bool on) {
        m_params.set(IntKey::Image_info_large, on ? 1 : 0);
        applyLayout(on ? Layout::TextLarge : Layout::Text);
    });
    connect(m_chart, &HistogramChartWidget::pressed, this, &ImageInfoDialog::chartPressed);
    connect(m_chart, &HistogramChartWidget::moved, this, &ImageInfoDialog::chartMoved);
    applyLayout(Layout::Text);
}

void ImageInfoDialog::place(QWidget *w, double left, double top, double width, double height)
{
    const auto px = [this](double t) { return int(std::lround(t / m_tpp)); };
    w->setGeometry(px(left), px(top), px(width), px(height));
}

QLineEdit *ImageInfoDialog::field(const char *name) const
{
    // Finds a box by the object name given in the constructor; null when no line edit has that
    // name.
    return findChild<QLineEdit *>(QLatin1String(name));
}

void ImageInfoDialog::applyLayout(Layout l)
{
    const bool histogram = l == Layout::Histogram;
    const bool large = l == Layout::TextLarge;
    const double width = large ? 8875 : 4875;
    const double height = histogram ? 4455 : 6455;
    const double buttonTop = histogram ? 3600 : 5600;
    // In the text layouts the height is 5600 - 45 - 1005 = 4550, below the cap of 4775. The
    // histogram's 915 ends the text at 1920, just above the chart at 1950.
    const double textHeight = histogram ? 915 : std::min(4775.0, buttonTop - 45 - kTextTop);
    place(m_text, kMargin, kTextTop, large ? 8575 : 4575, textHeight);
    QFont f = font();
    if (histogram) {
        f.setPointSize(8);
        f.setBold(false);
    } else if (large) {
        f = core::ProgramFont(QStringLiteral("Tahoma"));
        f.setPointSize(10);
    } else {
        f = core::ProgramFont(QStringLiteral("MS Sans Serif"));
        f.setPointSize(8);
    }
    m_text->setFont(f);
    place(m_ok, large ? 4040 : 2040, buttonTop, kButtonWidth, kButtonHeight);
    place(m_large, kMargin, buttonTop, 1800, kButtonHeight);
    m_large->setVisible(!histogram);
    {
        // Setting the check mark here reflects the layout and must not pass for a user's choice.
        // The preference is written by the clicked handler, which setChecked does not trigger.
        const QSignalBlocker b(m_large);
        m_large->setChecked(large);
    }
    for (QWidget *w : {static_cast<QWidget *>(m_chart), static_cast<QWidget *>(m_min),
                       static_cast<QWidget *>(m_max), static_cast<QWidget *>(m_maxValue),
                       static_cast<QWidget *>(m_cursor)})
        w->setVisible(histogram);
    m_chart->setEnabled(histogram);
    const auto px = [this](double t) { return int(std::lround(t / m_tpp)); };
    // Children are placed by absolute coordinates with no Qt layout to move them, so the window is
    // fixed to the size they were computed for.
    setFixedSize(px(width), px(height));
    applyTips();
}

void ImageInfoDialog::prepare(const ImageInfoContent &content, PixelImage *histogramImage)
{
    m_text->setPlainText(content.text);
    m_path->setText(content.path);
    m_name->setText(content.name);
    m_width->setText(QString::number(content.width));
    m_height->setText(QString::number(content.height));
    // The pointer is kept, not the pixels: refreshHistogram reads it again after a chart press, so
    // the image must stay alive while its histogram is in use.
    m_image = histogramImage;
    if (!histogramImage) {
        // Set before applyLayout, which ends in applyTips, and that reads m_layoutShown to choose
        // the text box's tip. The value -1 marks the histogram layout and also lets chartPressed
        // act.
        m_layoutShown = 0;
        applyLayout(m_params.get(IntKey::Image_info_large) == 1 ? Layout::TextLarge : Layout::Text);
        return;
    }
    m_layoutShown = -1;
    applyLayout(Layout::Histogram);
    m_view.reset();
    // Dropping the previous picture's data makes hasData() below tell whether this computation
    // succeeded; after a failure the cursor box stays empty.
    m_chart->clearData();
    m_min->setText(QStringLiteral("0"));
    m_max->setText(QString::number(kHistogramMaxValue));
    m_maxValue->clear();
    m_cursor->clear();
    refreshHistogram();
    if (m_chart->hasData())
        m_cursor->setText(QStringLiteral("X:"));
}

void ImageInfoDialog::refreshHistogram()
{
    m_min->setText(QString::number(m_view.low));
    m_max->setText(QString::number(m_view.high));
    if (status)
        status(11);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A null image counts as a failure and takes the message branch without calling
    // ComputeHistogram.
    const bool ok = m_image && ComputeHistogram(*m_image, m_view);
    // Restored before the result is handled, so a failure message does not appear under the wait
    // cursor.
    QApplication::restoreOverrideCursor();
    if (ok) {
        const HistogramChartData d = HistogramChart(m_view);
        m_chart->setData(d);
        m_maxValue->setText(QStringLiteral("Max: %1").arg(d.maxLabel));
    } else {
        m_messages.MsgRes(kTextHistogramFailed, -1);
    }
    if (status)
        status(1);
}

void ImageInfoDialog::chartPressed(double x, double y, bool left)
{
    if (m_layoutShown != -1)
        return;
    // HistogramMouseDown decides from the position, the button and m_view whether anything is to
    // be redrawn; other presses cost no recomputation.
    if (HistogramMouseDown(m_view, x, y, left))
        refreshHistogram();
}

void ImageInfoDialog::chartMoved(double x, double y)
{
    int value = 0;
    // Three cases: a position with a value shows a cross and, say, "X: 1200"; one level with the
    // plot but without a value shows the horizontal arrows; above or below it the normal cursor
    // returns.
    if (HistogramCursorValue(m_view, x, y, value)) {
        m_chart->setCursor(Qt::CrossCursor);
        m_cursor->setText(QStringLiteral("X: %1").arg(value));
        return;
    }
    if (y >= kHistogramPlotTop && y <= kHistogramPlotBottom)
        m_chart->setCursor(Qt::SizeHorCursor);
    else
        m_chart->unsetCursor();
    // Moves arrive in quick succession, so the box is rewritten only if it still shows a value.
    if (m_cursor->text() != QLatin1String("X:"))
        m_cursor->setText(QStringLiteral("X:"));
}

void ImageInfoDialog::applyTips()
{
    const bool tips = m_params.get(IntKey::Display_tooltips_help) != 0;
    // An empty string removes a tip, which covers both tips switched off and a text number of 0.
    const auto tip = [&](QWidget *w, int n) { w->setToolTip(tips && n ? m_texts.text(n) : QString()); };
    tip(m_path, 1072);
    tip(m_name, 1875);
    tip(m_width, 1073);
    tip(m_height, 1074);
    tip(m_text, m_layoutShown == -1 ? 1075 : 0);
    tip(m_ok, 1076);
    tip(m_large, 1911);
}

void ImageInfoDialog::showEvent(QShowEvent *e)
{
    // The tips preference may have changed while the dialog was hidden, so it is read again at
    // each showing.
    applyTips();
    QDialog::showEvent(e);
}

void ImageInfoDialog::keyPressEvent(QKeyEvent *e)
{
    // Escape hides the dialog just as the OK button does, instead of reaching QDialog's own
    // handling, which rejects it. Other keys go on to the base class, so Enter still presses the
    // default button.
    if (e->key() == Qt::Key_Escape) {
        hide();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace qor::images
