#include "observing/windows/focuswindow.h"

#include "core/imagefiletypes.h"
#include "core/messages.h"
#include "core/numbertext.h"
#include "core/uitexts.h"
#include "core/windowplacement.h"
#include "observing/axisticks.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTextOption>
#include <QTimer>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

namespace qor::observing {

using core::IntKey;
using core::SngKey;

namespace {

constexpr float kTwipsPerPixel = 15.0f;
constexpr int kThumb = 56;

template <typename T>
T *named(T *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// "0.00" in the user's notation, as the picture window writes its numbers.
QString figureText(double v) { return core::FormatNumber(v, QStringLiteral("0.00")); }

} // namespace

FocusWindow::FocusWindow(core::ParamStore &params, core::Messages &messages, const core::UiTexts &t,
                         FocusPictureInterface picture, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_params(params), m_messages(messages), m_texts(t), m_picture(std::move(picture))
{
    setObjectName(QStringLiteral("fmFocus"));
    setWindowTitle(t.text(5894));
    auto *layout = new QVBoxLayout(this);
    auto *info = new QGridLayout;
    auto field = [this, info](int row, int text, const char *name) {
        info->addWidget(new QLabel(m_texts.text(text)), row, 0);
        auto *e = named(new QLineEdit(this), name);
        e->setReadOnly(true);
        info->addWidget(e, row, 1);
        return e;
    };
    m_folder = field(0, 5901, "txtCurrentDirectory");
    m_current = field(1, 5902, "txtCurrentImage");
    m_expected = field(2, 5903, "txtExpectedImage");
    m_window = field(3, 5900, "txtWindow");
    m_lampWidget = named(new QLabel(this), "shpAcquisition");
    m_lampWidget->setFixedSize(18, 18);
    info->addWidget(m_lampWidget, 0, 2);
    layout->addLayout(info);
    auto *buttons = new QHBoxLayout;
    m_acquire = named(new QPushButton(t.text(5907), this), "cmdAcquisition");
    m_stop = named(new QPushButton(t.text(5905), this), "cmdStop");
    m_clear = named(new QPushButton(t.text(5904), this), "cmdClear");
    m_close = named(new QPushButton(t.text(5906), this), "cmdClose");
    for (QPushButton *b : {m_acquire, m_stop, m_clear, m_close})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    auto *plot = named(new QGroupBox(t.text(5899), this), "fraPlot");
    auto *plotLayout = new QHBoxLayout(plot);
    m_chart = new QChart;
    m_chart->legend()->hide();
    // The figures in the user's notation (decimal separator), the image numbers without a
    // group separator.
    QLocale numbers;
    numbers.setNumberOptions(QLocale::OmitGroupSeparator);
    m_chart->setLocale(numbers);
    m_chart->setLocalizeNumbers(true);
    m_axisX = new QValueAxis;
    m_axisY = new QValueAxis;
    for (QValueAxis *a : {m_axisX, m_axisY}) {
        a->setTickType(QValueAxis::TicksDynamic);
        a->setMinorTickCount(0);
    }
    m_chart->addAxis(m_axisX, Qt::AlignBottom);
    m_chart->addAxis(m_axisY, Qt::AlignLeft);
    m_line = new QLineSeries;
    m_marks = new QScatterSeries;
    m_marks->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    m_marks->setMarkerSize(8);
    m_marks->setColor(QColor(255, 255, 0));
    m_marks->setBorderColor(QColor(128, 128, 0));
    for (QXYSeries *s : {static_cast<QXYSeries *>(m_line), static_cast<QXYSeries *>(m_marks)}) {
        m_chart->addSeries(s);
        s->attachAxis(m_axisX);
        s->attachAxis(m_axisY);
    }
    // The labels follow the room the plot has.
    connect(m_chart, &QChart::plotAreaChanged, this, &FocusWindow::placeAxisLabels);
    m_view = named(new QChartView(m_chart, plot), "MSCfocus");
    m_view->setMinimumSize(420, 200);
    plotLayout->addWidget(m_view, 1);
    auto *limits = new QVBoxLayout;
    m_max = named(new QLineEdit(plot), "txtMax");
    m_min = named(new QLineEdit(plot), "txtMin");
    auto *autoButton = named(new QPushButton(QStringLiteral("Auto"), plot), "cmdAuto");
    for (QLineEdit *e : {m_max, m_min}) {
        e->setMaximumWidth(60);
        e->installEventFilter(this);
    }
    limits->addWidget(m_max);
    limits->addStretch();
    limits->addWidget(autoButton);
    limits->addStretch();
    limits->addWidget(m_min);
    plotLayout->addLayout(limits);
    layout->addWidget(plot, 1);

    auto *strip = named(new QGroupBox(t.text(5908), this), "fraImages");
    auto *stripLayout = new QGridLayout(strip);
    stripLayout->setSpacing(2);
    for (int i = 0; i < FocusSession::kSlots; ++i) {
        auto *thumb = new QLabel(strip);
        thumb->setObjectName(QStringLiteral("picFocus(%1)").arg(i));
        thumb->setFixedSize(kThumb, kThumb);
        thumb->setAlignment(Qt::AlignCenter);
        thumb->setStyleSheet(QStringLiteral("background: black;"));
        auto *figure = new QLabel(QStringLiteral("---"), strip);
        figure->setObjectName(QStringLiteral("lblFWHM(%1)").arg(i));
        figure->setAlignment(Qt::AlignCenter);
        stripLayout->addWidget(thumb, 0, i);
        stripLayout->addWidget(figure, 1, i);
        m_thumbs[std::size_t(i)] = thumb;
        m_figures[std::size_t(i)] = figure;
    }
    layout->addWidget(strip);

    m_watcher = new QFileSystemWatcher(this);
    m_poll = new QTimer(this);
    m_poll->setInterval(250);
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    m_settle->setInterval(500);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &FocusWindow::check);
    connect(m_poll, &QTimer::timeout, this, &FocusWindow::check);
    connect(m_settle, &QTimer::timeout, this, &FocusWindow::settled);
    connect(m_acquire, &QPushButton::clicked, this, &FocusWindow::WatchFocusImages);
    connect(m_stop, &QPushButton::clicked, this, &FocusWindow::StopFocusSession);
    connect(m_clear, &QPushButton::clicked, this, &FocusWindow::ClearFocusData);
    connect(m_close, &QPushButton::clicked, this, &FocusWindow::closeWindow);
    connect(autoButton, &QPushButton::clicked, this, [this] {
        m_min->clear();
        m_max->clear();
        PlotFocusCurve();
    });

    core::RestoreWindowPlace(*this, params, SngKey::Focus_left, SngKey::Focus_top, kTwipsPerPixel);
    setLamp(QStringLiteral("grey"));
}

void FocusWindow::setLamp(const QString &colour)
{
    m_lamp = colour;
    const QString css = colour == QLatin1String("green") ? QStringLiteral("#00c000")
                        : colour == QLatin1String("red") ? QStringLiteral("#e00000")
                                                         : QStringLiteral("#a0a0a0");
    m_lampWidget->setStyleSheet(QStringLiteral("background: %1; border-radius: 9px;").arg(css));
}

int FocusWindow::StartFocusTool(const QString &imagePath, const StarWindow &w, double figure, int low, int high)
{
    const QFileInfo info(imagePath);
    const int status = m_session.start(info.absolutePath(), info.fileName(), w, figure, low, high);
    m_folder->setText(QDir::toNativeSeparators(info.absolutePath()));
    m_current->setText(info.fileName());
    m_window->setText(QStringLiteral("(%1, %2)  (%3, %4)").arg(w.x1).arg(w.y1).arg(w.x2).arg(w.y2));
    m_stop->setEnabled(false);
    m_clear->setEnabled(false);
    m_acquire->setEnabled(true);
    setLamp(QStringLiteral("grey"));
    if (status != 0)
        return status;
    m_expected->setText(m_session.expectedName());
    ClearFocusData();
    MeasureFocusImage(false);
    m_session.SessionActive = 0;
    show();
    raise();
    return 0;
}

void FocusWindow::WatchFocusImages()
{
    m_acquire->setEnabled(false);
    m_clear->setEnabled(false);
    m_stop->setEnabled(true);
    setLamp(QStringLiteral("green"));
    m_session.SessionActive = -1;
    if (!m_watcher->directories().contains(m_session.folder))
        m_watcher->addPath(m_session.folder);
    m_poll->start();
    check();
}

void FocusWindow::check()
{
    if (m_session.SessionActive != -1 || m_settle->isActive() || m_handling)
        return;
    if (!QFileInfo(m_session.expectedPath()).isFile())
        return;
    m_poll->stop();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setLamp(QStringLiteral("red"));
    // The camera program may still be writing: wait before reading.
    m_settle->start();
}

void FocusWindow::settled()
{
    QApplication::restoreOverrideCursor();
    if (m_session.SessionActive != -1) {
        m_attempt = 0;
        return;
    }
    const QString path = m_session.expectedPath();
    const int type = core::ImageTypeOfFile(path);
    if (type < 0) {
        m_attempt = 0;
        m_messages.MsgResText(5079, path, -1);
        StopFocusSession();
        return;
    }
    m_handling = true;
    std::vector<core::RecordingMessageSink::Box> failure;
    const bool loaded = m_picture.loadImage && m_picture.loadImage(type, path, failure);
    if (!loaded && ++m_attempt < m_readAttempts) {
        // The camera program may not have finished writing it: read it again a little later.
        m_handling = false;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_settle->start();
        return;
    }
    m_attempt = 0;
    if (loaded) {
        // The picture window came up with the new frame; the tool keeps the keyboard.
        raise();
        activateWindow();
        MeasureFocusImage(true);
    } else {
        // A file that never read whole has no figure: the picture window still shows the
        // previous image, whose figure it is not. Why it failed is said, and the series goes
        // on with the next file.
        for (const core::RecordingMessageSink::Box &b : failure)
            m_messages.sink().show(b.icon, b.title, b.text);
        m_session.advance();
        m_expected->setText(m_session.expectedName());
    }
    m_handling = false;
    if (m_session.SessionActive != -1)
        return;
    setLamp(QStringLiteral("green"));
    m_poll->start();
    // The next file may be there already.
    QTimer::singleShot(0, this, &FocusWindow::check);
}

void FocusWindow::StopFocusSession()
{
    m_acquire->setEnabled(true);
    m_clear->setEnabled(true);
    m_stop->setEnabled(false);
    m_session.SessionActive = 0;
    m_poll->stop();
    if (m_settle->isActive()) {
        m_settle->stop();
        QApplication::restoreOverrideCursor();
    }
    m_attempt = 0;
    m_watcher->removePaths(m_watcher->directories());
    setLamp(QStringLiteral("grey"));
}

void FocusWindow::ClearFocusData()
{
    m_session.clear();
    for (int i = 0; i < FocusSession::kSlots; ++i) {
        m_stored[std::size_t(i)] = QImage();
        m_thumbs[std::size_t(i)]->setPixmap(QPixmap());
        m_figures[std::size_t(i)]->setText(QString());
    }
    PlotFocusCurve();
}

void FocusWindow::MeasureFocusImage(bool measure)
{
    // A frame without a measurable star in the window (a blank frame, a star gone out of it)
    // has no figure: the strip says so, and nothing is stored or plotted for it.
    bool measured = true;
    if (measure) {
        m_current->setText(m_session.expectedName());
        m_expected->setText(m_session.nameAfterExpected());
        double fx = 0, fy = 0;
        if (m_picture.measure && m_picture.measure(m_session.window, fx, fy))
            m_session.CurrentFwhm = FocusFigure(fx, fy);
        else
            measured = false;
    }
    const auto [slot, moved] = m_session.nextSlot();
    if (moved) {
        for (int g = 0; g < FocusSession::kSlots - 1; ++g) {
            m_stored[std::size_t(g)] = m_stored[std::size_t(g + 1)];
            m_thumbs[std::size_t(g)]->setPixmap(QPixmap::fromImage(m_stored[std::size_t(g)]));
            m_thumbs[std::size_t(g)]->setToolTip(m_thumbs[std::size_t(g + 1)]->toolTip());
            m_figures[std::size_t(g)]->setText(m_figures[std::size_t(g + 1)]->text());
        }
    }
    QImage thumb;
    if (!measured)
        thumb = noStarPicture();
    else if (m_picture.renderWindow)
        thumb = m_picture.renderWindow(m_session.window, m_session.lowThreshold, m_session.highThreshold);
    m_stored[std::size_t(slot)] = thumb;
    // Centred at its own size in the box (the label centres it).
    m_thumbs[std::size_t(slot)]->setPixmap(QPixmap::fromImage(thumb));
    m_thumbs[std::size_t(slot)]->setToolTip(measured ? QString() : m_texts.text(8196));
    m_figures[std::size_t(slot)]->setText(measured ? figureText(m_session.CurrentFwhm) : QString());
    // A frame without a figure still takes its place along the curve's image axis.
    if (!measured || m_session.addFigure(m_session.CurrentFwhm))
        PlotFocusCurve();
    if (measure) {
        m_session.advance();
        m_expected->setText(m_session.expectedName());
    }
}

QImage FocusWindow::noStarPicture() const
{
    // The slot's box says it in words, broken wherever the narrow box needs.
    // Within what is seen of the box: on a screen narrower than the strip the boxes overlap,
    // each covering the right of the one before, and the picture is centred in its box.
    const int box = m_thumbs[0]->width();
    const int pitch = m_thumbs[1]->x() - m_thumbs[0]->x();
    const int seen = pitch > 0 && pitch < box ? pitch - 2 : box;
    const int width = std::clamp(2 * seen - box, 24, kThumb);
    QImage im(width, kThumb, QImage::Format_RGB32);
    im.fill(Qt::black);
    QPainter p(&im);
    p.setPen(QColor(255, 210, 0));
    QTextOption o(Qt::AlignCenter);
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const QRectF room(1, 1, width - 2, kThumb - 2);
    // The words whole within the box: the font steps down until the wrapped text fits and
    // its longest word stands on one line.
    const QString text = m_texts.text(8196);
    QString longest;
    for (const QString &w : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (w.size() > longest.size())
            longest = w;
    QFont f = font();
    for (double size = std::max(6.0, 0.7 * f.pointSizeF());; size -= 0.5) {
        f.setPointSizeF(size);
        p.setFont(f);
        const QRectF need = p.boundingRect(room, text, o);
        const bool wordsWhole = QFontMetricsF(f).horizontalAdvance(longest) <= room.width();
        if (size <= 4.0 || (wordsWhole && need.height() <= room.height() && need.width() <= room.width()))
            break;
    }
    p.drawText(room, text, o);
    return im;
}

void FocusWindow::PlotFocusCurve()
{
    const FocusAxis a = FocusCurveRange(m_session.FwhmValues, m_min->text(), m_max->text());
    const int n = int(m_session.FwhmValues.size());
    // The images in the order of the series; past the last figure kept, no further room.
    const int last = n >= FocusSession::kMaxFigures ? m_session.FwhmImages.back() : m_session.ImageCount;
    m_axisX->setRange(1, std::max({2, n, last}));
    // A range without width (one figure, equal figures) is widened by half a unit each way.
    m_axisY->setRange(a.max > a.min ? a.min : a.min - 0.5, a.max > a.min ? a.max : a.min + 0.5);
    placeAxisLabels();
    QList<QPointF> points;
    for (int i = 0; i < n; ++i)
        points.append(QPointF(m_session.FwhmImages[std::size_t(i)], m_session.FwhmValues[std::size_t(i)]));
    m_line->replace(points);
    m_marks->replace(points);
}

void FocusWindow::placeAxisLabels()
{
    // Round steps, as many labels as fit with room to spare: the image numbers side by side
    // under the plot, the figures one above the other beside it.
    const QRectF plot = m_chart->plotArea();
    const double width = plot.width() > 1 ? plot.width() : 0.8 * m_view->width();
    const double height = plot.height() > 1 ? plot.height() : 0.6 * m_view->height();
    const QFontMetrics fx(m_axisX->labelsFont()), fy(m_axisY->labelsFont());
    const int labelWidth = fx.horizontalAdvance(m_chart->locale().toString(qint64(m_axisX->max()))) +
                           2 * fx.horizontalAdvance(QLatin1Char(' '));
    const AxisTicks x = RoundAxisTicks(m_axisX->min(), m_axisX->max(),
                                       std::clamp(int(0.8 * width / std::max(1, labelWidth)), 2, 12), 1.0, 0);
    const AxisTicks y = RoundAxisTicks(m_axisY->min(), m_axisY->max(),
                                       std::clamp(int(0.8 * height / std::max(1, 2 * fy.height())), 2, 10), 0.001, 1);
    const auto apply = [](QValueAxis *a, const AxisTicks &t) {
        // "%d" would write nothing in the chart's localised notation.
        const QString format = QStringLiteral("%.%1f").arg(t.decimals);
        if (a->tickAnchor() != t.first)
            a->setTickAnchor(t.first);
        if (a->tickInterval() != t.step)
            a->setTickInterval(t.step);
        if (a->labelFormat() != format)
            a->setLabelFormat(format);
    };
    apply(m_axisX, x);
    apply(m_axisY, y);
}

void FocusWindow::closeWindow()
{
    if (m_session.SessionActive == -1) {
        const core::MessageButton a =
            m_messages.sink().ask(core::MessageIcon::Warning, m_texts.text(5898), m_texts.text(5897),
                                  core::Yes | core::No, core::No);
        if (a != core::Yes)
            return;
        StopFocusSession();
    }
    // Its place is kept like every other window's.
    core::StoreWindowPlace(*this, m_params, SngKey::Focus_left, SngKey::Focus_top, kTwipsPerPixel);
    hide();
}

void FocusWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const bool tips = m_params.get(IntKey::Display_tooltips_help) == 1;
    const std::pair<QWidget *, int> table[] = {
        {m_window, 1885}, {m_folder, 1886}, {m_current, 1887}, {m_expected, 1888}, {m_acquire, 1889},
        {m_stop, 1890},   {m_clear, 1891},  {m_close, 1892},   {m_max, 1893},      {m_min, 1894},
    };
    for (const auto &[w, text] : table)
        w->setToolTip(tips ? m_texts.text(text) : QString());
    if (auto *b = findChild<QPushButton *>(QStringLiteral("cmdAuto")))
        b->setToolTip(tips ? m_texts.text(1895) : QString());
}

bool FocusWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (auto *e = qobject_cast<QLineEdit *>(watched)) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                PlotFocusCurve();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            PlotFocusCurve();
        } else if (event->type() == QEvent::FocusIn) {
            QTimer::singleShot(0, e, &QLineEdit::selectAll);
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qor::observing
