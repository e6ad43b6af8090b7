/*
 * Shows a guiding log as position curves over time, with panning, zooming, regression lines,
 * pointer readouts and a separate spectrum window. LoadGuidingLog reads a file into m_series,
 * redraw turns that series into m_model and fills the chart from it, and navigation changes the
 * view kept inside m_series before drawing again. The option boxes write to the parameter store
 * and redraw reads them back from there, so a setting has to be stored before redraw runs. The FFT
 * button computes a spectrum from the same series and hands it to SpectrumWindow, which bins it,
 * draws it and sets labels over its peaks.
 */
#include "observing/windows/driftwindow.h"
#include "core/fileio.h"
#include "core/folders.h"

#include "core/messages.h"
#include "core/texthelpers.h"
#include "core/uitexts.h"
#include "core/windowplacement.h"
#include "observing/axisticks.h"

#include <QCloseEvent>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFontMetrics>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

namespace qor::observing {

using core::IntKey;
using core::SngKey;
using core::StrKey;

namespace {

// A twip is 1/1440 inch, so a 96 dpi screen has 1440 / 96 = 15 of them per pixel. Both windows
// store and restore their place with this factor, so changing it would shift places already saved.
constexpr float kTwipsPerPixel = 15.0f;
// "Le fichier spécifié ne peut pas être ouvert".
constexpr int kTextCannotOpen = 5639;
// The spectrum chart's least width, pixels.
constexpr int kSpectrumMinimumWidth = 520;

// Hands the same pointer back, so a widget can be created, named and assigned in one expression.
// The names are not decoration: field, activateTips, redraw and the spectrum's Escape key find
// widgets by them.
template <typename T>
T *named(T *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// First character of the locale's decimal point, handed to BuildDriftPlot for the texts it makes.
QChar decimalPoint() { return QLocale().decimalPoint().at(0); }

// Seven significant digits, about what a float setting holds, in the user's notation: 0.5 reads
// "0,5" under a French locale. validateBox parses with the same default locale, so a text written
// here can be read back.
QString numberText(double v)
{
    return QLocale().toString(v, 'g', 7);
}

// A saved position in twips, 0 when negative or beyond 95 % of the screen.
} // namespace

// Builds the widgets first, then connects them, then fills them from the settings with m_loading
// set, and leaves reading the remembered file to the event loop. The order matters, because
// filling the boxes fires the handlers connected before.
DriftWindow::DriftWindow(DriftWindowContext context, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_ctx(std::move(context))
{
    const core::UiTexts &t = m_ctx.texts;
    core::ParamStore &p = m_ctx.params;
    setObjectName(QStringLiteral("fmTrackingTest"));
    setWindowTitle(t.text(5652));
    auto *outer = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    outer->addLayout(left, 1);

    // The chart view created below takes ownership of the chart, and the chart owns the axes added
    // to it, so none of them is deleted by hand here.
    m_chart = new QChart;
    m_chart->legend()->hide();
    // The values in the user's decimal notation.
    m_chart->setLocalizeNumbers(true);
    m_chart->setBackgroundBrush(QColor(235, 222, 160));
    m_chart->setMargins(QMargins(4, 4, 4, 4));
    m_axisX = new QValueAxis;
    // The time axis stays bare on screen because the row of labels under the plot carries the
    // times. copyToClipboard switches its labels and grid on for the picture only.
    m_axisX->setLabelsVisible(false);
    m_axisX->setGridLineVisible(false);
    m_axisY = new QValueAxis;
    m_axisY->setLabelFormat(QStringLiteral("%.2f"));
    m_chart->addAxis(m_axisX, Qt::AlignBottom);
    m_chart->addAxis(m_axisY, Qt::AlignLeft);
    m_view = named(new QChartView(m_chart), "mscPlot");
    m_view->setMinimumSize(560, 320);
    m_view->setRenderHint(QPainter::Antialiasing, false);
    // Without mouse tracking, moves would arrive only while a button is held and the readouts
    // would not follow the pointer. The viewport, not the view, receives the mouse events, so the
    // event filter is installed there.
    m_view->setMouseTracking(true);
    m_view->viewport()->setMouseTracking(true);
    m_view->viewport()->installEventFilter(this);
    left->addWidget(m_view, 1);
    // The time labels under the plot: each as wide as its text at least, so that the window
    // never gets narrower than its labels (a box scrolled to its end showed "0m10s" for
    // "10m10s").
    auto *labels = new QHBoxLayout;
    labels->setSpacing(2);
    // The count of 15 must agree with the loop in redraw, which fills the same labels from
    // m_model.timeLabels.
    for (int k = 0; k < 15; ++k) {
        auto *l = new QLabel;
        l->setObjectName(QStringLiteral("txtLbl(%1)").arg(k));
        l->setAlignment(Qt::AlignCenter);
        labels->addWidget(l, 1);
        m_labels[std::size_t(k)] = l;
    }
    left->addLayout(labels);

    auto *nav = new QHBoxLayout;
    // Buttons begin as children of the window. Adding one to a group box's layout moves it into
    // that box, and findChild still reaches it there because it searches all levels.
    auto button = [this](const QString &text, const char *name) {
        auto *b = named(new QPushButton(text, this), name);
        b->setAutoDefault(false);
        return b;
    };
    auto *leftB = button(QStringLiteral("<"), "cmdLeft");
    auto *rightB = button(QStringLiteral(">"), "cmdRight");
    auto *global = button(QStringLiteral("G"), "cmdGlobal");
    auto *zoomIn = button(QStringLiteral("+"), "cmdZoomIn");
    auto *zoomOut = button(QStringLiteral("-"), "cmdZoomOut");
    for (QPushButton *b : {leftB, rightB, global, zoomIn, zoomOut}) {
        b->setMaximumWidth(32);
        nav->addWidget(b);
    }
    m_range = named(new QLineEdit(this), "txtRange");
    m_time = named(new QLineEdit(this), "txtTimevalue");
    m_value = named(new QLineEdit(this), "txtPosvalue");
    for (QLineEdit *e : {m_range, m_time, m_value})
        e->setReadOnly(true), nav->addWidget(e);
    left->addLayout(nav);
    auto *readouts = new QHBoxLayout;
    m_sigma = named(new QLineEdit(this), "txtStandardDeviation");
    m_sigma->setReadOnly(true);
    m_sigma->setMinimumWidth(190);
    m_amplitude = named(new QLabel(this), "lblRange");
    readouts->addWidget(m_sigma);
    readouts->addWidget(m_amplitude, 1);
    left->addLayout(readouts);
    auto *fileBox = named(new QGroupBox(t.text(5658), this), "fraFile");
    auto *fileLayout = new QHBoxLayout(fileBox);
    auto *load = button(t.text(5659), "cmdFileSelect");
    m_path = named(new QLineEdit(fileBox), "txtFilePath");
    m_path->setReadOnly(true);
    fileLayout->addWidget(load);
    fileLayout->addWidget(m_path, 1);
    left->addWidget(fileBox);
    m_source = named(new QLabel(this), "lblDataType");
    left->addWidget(m_source);

    auto *right = new QVBoxLayout;
    outer->addLayout(right);
    auto *axisBox = named(new QGroupBox(t.text(5654), this), "fraXY");
    auto *axisLayout = new QVBoxLayout(axisBox);
    // The position in this array is the axis number kept in the settings: 0 for X, 1 for Y, 2 for
    // the third choice. Reordering the texts would change what a stored number selects.
    const int axisTexts[3] = {5655, 5656, 5657};
    for (int i = 0; i < 3; ++i) {
        m_axis[std::size_t(i)] = new QRadioButton(t.text(axisTexts[i]), axisBox);
        m_axis[std::size_t(i)]->setObjectName(QStringLiteral("optAxis(%1)").arg(i));
        axisLayout->addWidget(m_axis[std::size_t(i)]);
        // Uses clicked rather than toggled, because clicked is not sent by setChecked. selectAxis
        // checks the button itself and would otherwise be called again from its own work.
        connect(m_axis[std::size_t(i)], &QRadioButton::clicked, this, [this, i] { selectAxis(i); });
    }
    right->addWidget(axisBox);
    auto *scaleBox = named(new QGroupBox(t.text(5671), this), "fraScale");
    auto *scale = new QGridLayout(scaleBox);
    m_auto = named(new QCheckBox(QStringLiteral("Auto"), scaleBox), "chkAuto");
    m_max = named(new QLineEdit(scaleBox), "txtMaximum");
    m_min = named(new QLineEdit(scaleBox), "txtMinimum");
    scale->addWidget(m_auto, 0, 0, 1, 2);
    scale->addWidget(new QLabel(QStringLiteral("Maximum :")), 1, 0);
    scale->addWidget(m_max, 1, 1);
    scale->addWidget(new QLabel(QStringLiteral("Minimum :")), 2, 0);
    scale->addWidget(m_min, 2, 1);
    right->addWidget(scaleBox);
    m_regression = named(new QCheckBox(t.text(5661), this), "chkDisplayRegression");
    m_normalize = named(new QCheckBox(t.text(5669), this), "chkNormalizeRegression");
    m_center = named(new QCheckBox(t.text(6287), this), "chkCenterOnVerticalAxis");
    m_switch = named(new QCheckBox(t.text(6423), this), "chkSwitchXandY");
    for (QCheckBox *c : {m_regression, m_normalize, m_center, m_switch})
        right->addWidget(c);
    auto *conv = named(new QGroupBox(t.text(5670), this), "fraConv");
    auto *convLayout = new QHBoxLayout(conv);
    convLayout->addWidget(named(new QLabel(t.text(5660), conv), "lblResolution"));
    m_resolution = named(new QLineEdit(conv), "txtResolution");
    convLayout->addWidget(m_resolution);
    right->addWidget(conv);
    auto *delta = named(new QGroupBox(t.text(6589), this), "fraDelta");
    auto *deltaLayout = new QHBoxLayout(delta);
    deltaLayout->addWidget(named(new QLabel(t.text(6590), delta), "lblDelta"));
    m_delta = named(new QLineEdit(delta), "txtDelta");
    deltaLayout->addWidget(m_delta);
    right->addWidget(delta);
    auto *fft = named(new QGroupBox(QStringLiteral("FFT"), this), "fraFFT");
    auto *fftLayout = new QVBoxLayout(fft);
    auto *fftButton = button(t.text(6591), "cmdFFT");
    m_fftMs = named(new QCheckBox(t.text(6592), fft), "chkFFTms");
    m_fftLabels = named(new QCheckBox(t.text(6593), fft), "chkFFTlabels");
    fftLayout->addWidget(fftButton);
    fftLayout->addWidget(m_fftMs);
    fftLayout->addWidget(m_fftLabels);
    right->addWidget(fft);
    right->addStretch();
    auto *bottom = new QHBoxLayout;
    auto *copy = button(t.text(5653), "cmdCopy");
    m_close = button(t.text(5662), "cmdClose");
    bottom->addWidget(copy);
    bottom->addWidget(m_close);
    right->addLayout(bottom);

    // These four boxes are the ones a user types into. The filter sends their text to validateBox
    // on Enter and when the focus leaves.
    for (QLineEdit *e : {m_min, m_max, m_resolution, m_delta})
        e->installEventFilter(this);

    connect(leftB, &QPushButton::clicked, this, [this] { navigate(PanLeft); });
    connect(rightB, &QPushButton::clicked, this, [this] { navigate(PanRight); });
    connect(global, &QPushButton::clicked, this, [this] { navigate(GlobalView); });
    connect(zoomIn, &QPushButton::clicked, this, [this] { navigate(ZoomIn); });
    connect(zoomOut, &QPushButton::clicked, this, [this] { navigate(ZoomOut); });
    connect(load, &QPushButton::clicked, this, [this] { LoadGuidingLog(QString()); });
    connect(copy, &QPushButton::clicked, this, &DriftWindow::copyToClipboard);
    connect(m_close, &QPushButton::clicked, this, &DriftWindow::closeWindow);
    connect(fftButton, &QPushButton::clicked, this, [this] { showSpectrum(); });
    // The typed bounds are editable only while automatic scaling is off. The setting is stored
    // before redraw, which reads it from the store.
    connect(m_auto, &QCheckBox::toggled, this, [this](bool on) {
        m_ctx.params.set(IntKey::Tracking_test_scale_auto, on ? 1 : 0);
        m_min->setEnabled(!on);
        m_max->setEnabled(!on);
        if (!m_loading)
            redraw();
    });
    // Ties a check box to its 0 or 1 setting. The two FFT options pass false for draws, since they
    // do not affect this chart: SpectrumWindow reads them from the store when it draws.
    auto option = [this](QCheckBox *c, IntKey key, bool draws) {
        connect(c, &QCheckBox::toggled, this, [this, key, draws](bool on) {
            m_ctx.params.set(key, on ? 1 : 0);
            if (draws && !m_loading)
                redraw();
        });
    };
    option(m_regression, IntKey::Tracking_test_regression, true);
    option(m_normalize, IntKey::Tracking_test_norm_regression, true);
    option(m_center, IntKey::Tracking_test_center_vertical, true);
    option(m_fftMs, IntKey::Tracking_test_fft_ms, false);
    option(m_fftLabels, IntKey::Tracking_test_fft_labels, false);
    // The exchange is the way the file is read: it is stored with the series read again, and a
    // re-read that fails (the file refused, deleted or unreadable, the dialog cancelled) puts
    // the box back, the window keeping its series and the setting.
    connect(m_switch, &QCheckBox::toggled, this, [this](bool on) {
        // While the settings are being loaded, the box only takes its stored state. Going on would
        // start a file read, or open the file dialog when no file is remembered.
        if (m_loading)
            return;
        if (!LoadGuidingLog(m_ctx.params.get(StrKey::Tracking_test_file), on)) {
            // The blocker keeps this setChecked from sending toggled again, which would start
            // another read of the file just refused.
            const QSignalBlocker quiet(m_switch);
            m_switch->setChecked(m_ctx.params.get(IntKey::Tracking_test_switch_xy) == 1);
        }
    });

    // Loading: position, boxes and options from the settings, then the remembered file.
    core::RestoreWindowPlace(*this, p, SngKey::Tracking_test_left, SngKey::Tracking_test_top, kTwipsPerPixel);
    // From here to the reset below, setChecked still sends toggled and the handlers store the
    // value they are given, but they neither redraw nor read the file.
    m_loading = true;
    m_resolution->setText(numberText(p.get(SngKey::Tracking_test_resolution)));
    const float d = p.get(SngKey::Tracking_test_delta);
    // Same open range as in validateBox: 89.5 is shown as it is, while 90 or -90 shows "0".
    m_delta->setText(d > -90 && d < 90 ? numberText(d) : QStringLiteral("0"));
    // A bound counts only when its own flag is 1. Otherwise the box stays empty, so a stored 0 is
    // not mistaken for a bound the user typed.
    m_min->setText(p.get(IntKey::Tracking_test_scale_min_ok) == 1 ? numberText(p.get(SngKey::Tracking_test_scale_min))
                                                                   : QString());
    m_max->setText(p.get(IntKey::Tracking_test_scale_max_ok) == 1 ? numberText(p.get(SngKey::Tracking_test_scale_max))
                                                                   : QString());
    m_auto->setChecked(p.get(IntKey::Tracking_test_scale_auto) == 1);
    // Set by hand because toggled is sent only on a change: an unchecked box told to stay
    // unchecked sends nothing, and the handler would not set these states.
    m_min->setEnabled(!m_auto->isChecked());
    m_max->setEnabled(!m_auto->isChecked());
    const int axis = p.get(IntKey::Tracking_test_axis);
    // Any stored number other than 0 or 1 selects the third button, so a stray value such as 7
    // cannot index past the array. redraw and LoadGuidingLog map it the same way.
    m_axis[std::size_t(axis == 0 ? 0 : axis == 1 ? 1 : 2)]->setChecked(true);
    m_regression->setChecked(p.get(IntKey::Tracking_test_regression) == 1);
    m_normalize->setChecked(p.get(IntKey::Tracking_test_norm_regression) == 1);
    m_center->setChecked(p.get(IntKey::Tracking_test_center_vertical) == 1);
    m_switch->setChecked(p.get(IntKey::Tracking_test_switch_xy) == 1);
    m_fftMs->setChecked(p.get(IntKey::Tracking_test_fft_ms) == 1);
    m_fftLabels->setChecked(p.get(IntKey::Tracking_test_fft_labels) == 1);
    m_path->setText(p.get(StrKey::Tracking_test_file));
    m_loading = false;
    // Put off until the event loop runs, so the constructor returns before a message or dialog can
    // appear. With the window as context, the call is dropped if the window is destroyed first.
    // When only the exchange setting is on, the empty path makes LoadGuidingLog ask for a file.
    if (!p.get(StrKey::Tracking_test_file).isEmpty() || p.get(IntKey::Tracking_test_switch_xy) == 1)
        QTimer::singleShot(0, this, [this] { LoadGuidingLog(m_ctx.params.get(StrKey::Tracking_test_file)); });
}

DriftWindow::~DriftWindow() = default;

// Finds a line edit by its object name, such as "txtRange", also inside the group boxes. Returns
// null when no line edit has that name.
QLineEdit *DriftWindow::field(const char *name) const { return findChild<QLineEdit *>(QLatin1String(name)); }

// An empty path opens the file dialog. A value in switchXY overrides the stored exchange for this
// read and is stored only once the read has succeeded. Returns false when the dialog is cancelled,
// the file cannot be opened or its content is refused; in those cases the series, the path shown
// and the stored file stay untouched. The dialog's filter and folder, though, are remembered
// before the file is read.
bool DriftWindow::LoadGuidingLog(const QString &given, std::optional<bool> switchXY)
{
    core::ParamStore &p = m_ctx.params;
    QString path = given;
    if (path.isEmpty()) {
        const core::UiTexts &t = m_ctx.texts;
        const QString filter = QStringLiteral("Dat (*.dat)|*.dat|") + t.text(5909) + QLatin1Char('|') + t.text(6096) +
                               QLatin1Char('|') + t.text(949);
        // Filter numbers start at 1, and an out-of-range stored number falls back to the first
        // filter.
        int index = p.get(IntKey::Tracking_test_ext_index);
        if (index < 1 || index > 4)
            index = 1;
        const QString folder = p.get(StrKey::Tracking_test_path);
        // A remembered folder that no longer exists gives an empty start rather than a dead path.
        const QString start = !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
        const int before = index;
        if (m_ctx.chooseFile) {
            path = m_ctx.chooseFile(t.text(5651), start, filter, index);
        } else {
            // "Name (*.x)|*.x|..." pairs to Qt's filter list.
            const QStringList parts = filter.split(QLatin1Char('|'));
            QStringList filters;
            // Takes the name of each pair and skips its pattern, since Qt reads the pattern from
            // the brackets in the name: "Dat (*.dat)|*.dat" yields "Dat (*.dat)". A last part
            // without a partner is left out.
            for (int i = 0; i + 1 < parts.size(); i += 2)
                filters << parts[i];
            // value gives an empty string when the list is shorter than the index, where
            // operator[] would read past the end.
            QString selected = filters.value(index - 1);
            path = QFileDialog::getOpenFileName(this, t.text(5651), core::FileDialogStart(start), filters.join(QStringLiteral(";;")),
                                                &selected);
            // indexOf returns -1 for an unknown filter, which becomes 0 here and is turned away by
            // the range check below, so the stored number survives.
            index = int(filters.indexOf(selected)) + 1;
        }
        if (index != before && index >= 1 && index <= 4)
            p.set(IntKey::Tracking_test_ext_index, std::int16_t(index));
        if (path.isEmpty())
            return false;
        if (QFileInfo(path).isFile())
            p.set(StrKey::Tracking_test_path, QFileInfo(path).absolutePath());
    }
    // Kept for the next session: the whole path, whatever folder the program runs in then.
    path = QFileInfo(path).absoluteFilePath();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The caller's choice comes first, the stored setting second. The X/Y box relies on this: its
    // new state is tried before it is saved.
    const bool exchange = switchXY.value_or(p.get(IntKey::Tracking_test_switch_xy) == 1);
    GuidingLogLoad load = LoadGuidingLogFile(path, exchange);
    QApplication::restoreOverrideCursor();
    // Two failures are kept apart: a file that could not be opened is reported here with its
    // status, while a file that was read but refused has its reasons in load.messages.
    if (!load.opened) {
        // Said, with the reason: a log deleted or made unreadable since it was read would
        // otherwise leave the user wondering why nothing happened.
        m_ctx.messages.MsgText(m_ctx.texts.text(kTextCannotOpen) + core::kCrLf + QDir::toNativeSeparators(load.unread) +
                                   core::kCrLf + core::FileReadStatusText(m_ctx.texts, load.status, load.error),
                               -1);
        return false;
    }
    // Shown before the check on the series, so a file that is accepted can bring messages too.
    for (const LogMessage &m : load.messages) {
        if (m.withPath)
            m_ctx.messages.MsgResText(m.number, path, -1);
        else
            m_ctx.messages.MsgRes(m.number, -1);
    }
    // A refused file leaves the window as it was: the series shown, its file's name and
    // source, and the file read again by the X/Y switch and at the next opening.
    if (!load.series)
        return false;
    m_source->setText(m_ctx.texts.text(LogLayoutLabel(load.layout)));
    m_path->setText(path);
    p.set(StrKey::Tracking_test_file, path);
    if (switchXY) {
        p.set(IntKey::Tracking_test_switch_xy, *switchXY ? 1 : 0);
        // Blocked so that setting the box does not fire its handler and read the file a second
        // time. When the call came from the box itself, it already shows this state.
        const QSignalBlocker quiet(m_switch);
        m_switch->setChecked(*switchXY);
    }
    // Only now is the old series replaced. The range text and the chart follow, selectAxis ending
    // in the redraw.
    m_series = std::move(*load.series);
    writeRange();
    const int axis = p.get(IntKey::Tracking_test_axis);
    selectAxis(axis == 0 ? 0 : axis == 1 ? 1 : 2);
    return true;
}

// The axis must be 0, 1 or 2, since it indexes the buttons directly; callers with a stored number
// map it first. The number is stored before redraw because redraw takes it from the store.
void DriftWindow::selectAxis(int axis)
{
    m_axis[std::size_t(axis)]->setChecked(true);
    m_ctx.params.set(IntKey::Tracking_test_axis, std::int16_t(axis));
    redraw();
}

// Rebuilds the whole chart from m_series and the stored settings; nothing of the former drawing is
// reused except the two axes. With no samples it returns at once, leaving the window as it is. It
// does not refresh the range box, so code that changes the view also calls writeRange.
void DriftWindow::redraw()
{
    if (m_series.SampleCount < 1)
        return;
    const int stored = m_ctx.params.get(IntKey::Tracking_test_axis);
    const int axis = stored == 0 ? 0 : stored == 1 ? 1 : 2;
    const core::UiTexts &t = m_ctx.texts;
    const DriftPlotSettings s = DriftPlotSettings::fromStore(m_ctx.params);
    // The view's width sets how finely the model is built, with a floor for a very narrow view:
    // 150 pixels still give 200, while 560 give 560.
    const int columns = std::max(200, m_view->width());
    m_model = BuildDriftPlot(m_series, s, axis, {t.text(6288), t.text(6289), t.text(6290)}, decimalPoint(), columns);
    // The model decides whether the pixel settings apply. The boxes are switched here and their
    // frames just below, so the labels inside are greyed as well.
    for (QWidget *w : {static_cast<QWidget *>(m_resolution), static_cast<QWidget *>(m_delta)})
        w->setEnabled(m_model.pixelControlsEnabled);
    for (const char *name : {"fraConv", "fraDelta"})
        if (auto *box = findChild<QWidget *>(QLatin1String(name)))
            box->setEnabled(m_model.pixelControlsEnabled);

    // This also deletes the old series. The new ones must be added to the chart before attachAxis,
    // which works only for a series and an axis of the same chart.
    m_chart->removeAllSeries();
    double lo = 0, hi = 0;
    bool any = false;
    for (const DriftPlotColumn &c : m_model.columns) {
        auto *line = new QLineSeries;
        QList<QPointF> pts(c.points.begin(), c.points.end());
        line->replace(pts);
        line->setPen(QPen(c.isX ? QColor(255, 0, 0) : QColor(0, 0, 255), 1));
        m_chart->addSeries(line);
        line->attachAxis(m_axisX);
        line->attachAxis(m_axisY);
        for (const QPointF &q : c.points) {
            // The first point sets both limits, so the starting zeros do not enter the range:
            // values from 5 to 7 give 5 to 7, not 0 to 7.
            lo = any ? std::min(lo, q.y()) : q.y();
            hi = any ? std::max(hi, q.y()) : q.y();
            any = true;
        }
        if (m_model.regression && !c.points.empty()) {
            auto *fit = new QLineSeries;
            // A straight line needs only its two ends, at the first and last time of the column.
            // With a = 2 and b = 0.5, times 10 and 30 give the values 7 and 17. These ends do not
            // widen lo and hi.
            const double t0 = c.points.front().x(), t1 = c.points.back().x();
            fit->append(t0, c.a + c.b * t0);
            fit->append(t1, c.a + c.b * t1);
            fit->setPen(QPen(c.isX ? QColor(128, 0, 0) : QColor(0, 0, 128), 1, Qt::DashLine));
            m_chart->addSeries(fit);
            fit->attachAxis(m_axisX);
            fit->attachAxis(m_axisY);
        }
    }
    const float t0 = m_series.Times[std::size_t(m_model.first)], t1 = m_series.Times[std::size_t(m_model.last)];
    // A view whose two ends share one time is made 1 wide, since an axis needs a span above zero.
    m_axisX->setRange(t0, t1 > t0 ? t1 : t0 + 1);
    // Two decimals, more when the step between labels needs them to differ.
    if (m_model.fixedScale) {
        m_axisY->setTickType(QValueAxis::TicksFixed);
        m_axisY->setRange(m_model.axisMin, m_model.axisMax);
        // Ticks include both ends, hence one more than the divisions: from -2 to 2 in 8 divisions
        // makes 9 ticks, 0.5 apart. The max below keeps zero divisions from dividing by zero.
        m_axisY->setTickCount(m_model.divisions + 1);
        const double step = double(m_model.axisMax - m_model.axisMin) / std::max(1, m_model.divisions);
        m_axisY->setLabelFormat(QStringLiteral("%.%1f").arg(StepDecimals(step, 2)));
    } else {
        // Equal values would give the axis no height, so 5 to 5 becomes 4 to 6. With no points at
        // all the zeros become -1 to 1.
        if (!(hi > lo))
            lo -= 1, hi += 1;
        // Round steps, the range widened to the ticks round the values.
        const QRectF plot = m_chart->plotArea();
        // Before the chart has been laid out its plot area can be empty, so 70 % of the view's
        // height stands in for it.
        const double height = plot.height() > 1 ? plot.height() : 0.7 * m_view->height();
        // Counts how many labels fit, allowing two text heights for each in 80 % of the plot. A
        // height of 320 and a font of 16 give 256 / 32 = 8. Six are then asked for, as the
        // widening below can add a tick at either end.
        const int room = std::clamp(int(0.8 * height / (2 * QFontMetrics(m_axisY->labelsFont()).height())), 3, 12);
        const AxisTicks t = RoundAxisTicks(lo, hi, room - 2, 1e-4, 2);
        // Rounds outwards to whole steps: 0.3 to 1.7 with a step of 0.5 becomes 0 to 2. The 1e-9
        // absorbs rounding errors, as 0.6 / 0.2 comes out just below 3 and a bare floor would add
        // an empty step underneath.
        const double first = std::floor(lo / t.step + 1e-9) * t.step, last = std::ceil(hi / t.step - 1e-9) * t.step;
        m_axisY->setRange(first, last > first ? last : first + t.step);
        m_axisY->setTickType(QValueAxis::TicksDynamic);
        // Dynamic ticks are counted from the anchor, so anchoring at the lower end puts a tick
        // exactly there.
        m_axisY->setTickAnchor(first);
        m_axisY->setTickInterval(t.step);
        // Only %1 is replaced, which leaves a printf format: 3 decimals give "%.3f".
        m_axisY->setLabelFormat(QStringLiteral("%.%1f").arg(t.decimals));
    }
    // Each time label at least as wide as its text in its own font, and the window never
    // narrower than the labels together need: it widens now if it has to.
    for (int k = 0; k < 15; ++k) {
        QLabel *l = m_labels[std::size_t(k)];
        l->setText(m_model.timeLabels[std::size_t(k)]);
        l->setMinimumWidth(l->fontMetrics().horizontalAdvance(l->text()) + 2 * l->margin() + 2);
    }
    m_sigma->setText(m_model.sigmaText);
    m_amplitude->setText(m_model.amplitudeText);
    if (QLayout *l = layout()) {
        // The new label widths reach the layout only when it is worked out again. Doing it now
        // lets totalMinimumSize include them, where waiting for the event loop would give the old
        // width.
        l->invalidate();
        l->activate();
        setMinimumWidth(l->totalMinimumSize().width());
    }
}

// Takes one of the view operations, such as PanLeft or ZoomIn, and applies it to m_series. A false
// result means there is nothing to draw again, and the chart and range text stay.
void DriftWindow::navigate(bool (*op)(DriftSeries &))
{
    if (!op(m_series))
        return;
    redraw();
    writeRange();
}

void DriftWindow::writeRange() { m_range->setText(DurationText(m_ctx.texts.text(5663), m_series.ViewWidth)); }

// Dresses the chart for a picture that must be read without the window: black background, time
// labels, grid and axis titles. grab paints at once into its own pixmap, so everything can be
// undone straight afterwards and the screen keeps its plain look.
void DriftWindow::copyToClipboard()
{
    const int axis = m_ctx.params.get(IntKey::Tracking_test_axis);
    m_chart->setPlotAreaBackgroundBrush(QColor(0, 0, 0));
    m_chart->setPlotAreaBackgroundVisible(true);
    m_axisX->setLabelsVisible(true);
    m_axisX->setGridLineVisible(true);
    m_axisX->setGridLinePen(QPen(QColor(128, 128, 128)));
    m_axisX->setTitleText(m_ctx.texts.text(5664));
    m_axisY->setTitleText(axis == 0 ? QStringLiteral("X") : axis == 1 ? QStringLiteral("Y") : m_ctx.texts.text(5665));
    m_axisX->setTitleVisible(true);
    m_axisY->setTitleVisible(true);
    const QPixmap picture = m_view->grab();
    if (QClipboard *c = QGuiApplication::clipboard()) {
        c->clear();
        c->setPixmap(picture);
    }
    m_chart->setPlotAreaBackgroundVisible(false);
    m_axisX->setLabelsVisible(false);
    m_axisX->setGridLineVisible(false);
    m_axisX->setTitleVisible(false);
    m_axisY->setTitleVisible(false);
}

// Needs at least two samples and returns false otherwise. The spectrum window is made on first use
// as a child of this one, which therefore deletes it, and is used again on later calls.
bool DriftWindow::showSpectrum()
{
    if (m_series.SampleCount < 2)
        return false;
    DriftSpectrum s = ComputeDriftSpectrum(m_series, m_ctx.params.get(IntKey::Tracking_test_axis));
    if (!m_spectrum)
        m_spectrum = new SpectrumWindow(m_ctx.params, m_ctx.texts, this);
    // Set before show, because a hidden window rebuilds itself in its show event and would
    // otherwise draw the former spectrum.
    m_spectrum->setSpectrum(std::move(s));
    m_spectrum->show();
    m_spectrum->raise();
    // A window that is already open gets no show event, so it has to be told to draw the new data.
    m_spectrum->rebuild();
    return true;
}

// A press inside the plot zooms at that place, and one beside it, at the same height, pans to that
// side. Presses above or below the plot leave the view alone.
void DriftWindow::plotPressed(QPointF pos, Qt::MouseButton button)
{
    if (m_series.SampleCount < 1)
        return;
    const QRectF area = m_chart->plotArea();
    // The pointer arrives in viewport pixels while the plot area is in chart coordinates, so the
    // position goes through the scene before the two are compared.
    const QPointF c = m_chart->mapFromScene(m_view->mapToScene(pos.toPoint()));
    const bool insideY = c.y() >= area.top() && c.y() <= area.bottom();
    if (insideY && c.x() >= area.left() && c.x() <= area.right()) {
        // ZoomAt gets the place as a fraction of the plot's width: with the area from 100 to 600,
        // a press at 225 gives 0.25. The left button passes true, any other button false.
        ZoomAt(m_series, float((c.x() - area.left()) / area.width()), button == Qt::LeftButton);
        redraw();
    } else if (insideY && c.x() < area.left()) {
        PanLeft(m_series);
        redraw();
    } else if (insideY && c.x() > area.right()) {
        PanRight(m_series);
        redraw();
    }
    writeRange();
}

// Shows the time and value under the pointer, and empties both boxes outside the plot.
void DriftWindow::plotMoved(QPointF pos)
{
    if (m_series.SampleCount < 1)
        return;
    const QRectF area = m_chart->plotArea();
    const QPointF c = m_chart->mapFromScene(m_view->mapToScene(pos.toPoint()));
    if (!area.contains(c)) {
        m_time->clear();
        m_value->clear();
        return;
    }
    const float t = TimeAt(m_series, float((c.x() - area.left()) / area.width()));
    int m = 0, s = 0;
    MinutesSeconds(t, m, s);
    // With m = 2 and s = 10 the time ends in "2m10s".
    m_time->setText(m_ctx.texts.text(5666) + QString::number(m) + QLatin1Char('m') + QString::number(s) +
                    QLatin1Char('s'));
    // Read from the value axis at the pointer's height, so it is the pointer's place on the scale
    // and not the nearest sample.
    const double v = m_chart->mapToValue(c).y();
    m_value->setText(m_ctx.texts.text(5667) + QLocale().toString(v, 'f', 2));
    m_time->show();
    m_value->show();
}

// The tips are set at every show, so a changed tooltip setting takes effect when the window is
// next opened. The two readouts stay hidden until plotMoved has something to put in them.
void DriftWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    activateTips();
    m_time->hide();
    m_value->hide();
}

// Pairs object names with text numbers. A name without a widget is passed over silently, so
// renaming a widget in the constructor drops its tip unless the table follows. The spectrum
// window, a child of this one, has a "cmdClose" too; findChild prefers the most direct child,
// which is this window's own button.
void DriftWindow::activateTips()
{
    const bool tips = m_ctx.params.get(IntKey::Display_tooltips_help) == 1;
    const std::pair<const char *, int> table[] = {
        {"cmdZoomOut", 1760},          {"cmdZoomIn", 1761},          {"cmdGlobal", 1762},
        {"cmdCopy", 1763},             {"txtTimevalue", 1764},       {"txtPosvalue", 1765},
        {"txtRange", 1766},            {"cmdLeft", 1767},            {"cmdRight", 1768},
        {"optAxis(0)", 1769},          {"optAxis(1)", 1770},         {"optAxis(2)", 1771},
        {"cmdFileSelect", 1772},       {"txtResolution", 1773},      {"txtDelta", 2024},
        {"chkDisplayRegression", 1774}, {"chkNormalizeRegression", 1776}, {"chkCenterOnVerticalAxis", 1961},
        {"chkSwitchXandY", 1989},      {"cmdClose", 1775},           {"txtStandardDeviation", 1777},
        {"chkAuto", 1778},             {"txtMinimum", 1779},         {"txtMaximum", 1780},
        {"cmdFFT", 2025},              {"chkFFTms", 2026},           {"chkFFTlabels", 2027},
    };
    for (const auto &[name, text] : table)
        if (auto *w = findChild<QWidget *>(QLatin1String(name)))
            w->setToolTip(tips ? m_ctx.texts.text(text) : QString());
}

// Stores the content of one of the four typed boxes, and a number it accepts is followed by a
// redraw. The text is read in the user's locale, so "-2,5" is -2.5 under a French one. Text that
// is no number falls back per box: 1 for the resolution, 0 for the delta, and no bound for the
// scale.
void DriftWindow::validateBox(QLineEdit *box)
{
    core::ParamStore &p = m_ctx.params;
    const QString text = box->text();
    const bool number = core::IsDouble(text);
    const float v = number ? float(QLocale().toDouble(text)) : 0.0f;
    if (box == m_resolution) {
        p.set(SngKey::Tracking_test_resolution, number ? v : 1.0f);
        if (number)
            redraw();
    } else if (box == m_delta) {
        // Both ends are excluded: 89.9 is kept, while 90 is replaced by 0 in the setting and in
        // the box.
        if (number && v > -90 && v < 90) {
            p.set(SngKey::Tracking_test_delta, v);
            redraw();
        } else {
            p.set(SngKey::Tracking_test_delta, 0);
            m_delta->setText(QStringLiteral("0"));
        }
    } else if (box == m_min || box == m_max) {
        const bool isMin = box == m_min;
        // The flag tells an absent bound from a bound of 0, since the value alone is 0 in both
        // cases. The constructor reads the same pair.
        p.set(isMin ? IntKey::Tracking_test_scale_min_ok : IntKey::Tracking_test_scale_max_ok, number ? 1 : 0);
        p.set(isMin ? SngKey::Tracking_test_scale_min : SngKey::Tracking_test_scale_max, number ? v : 0.0f);
        if (number)
            redraw();
        else
            box->clear();
    }
}

// Only hides the window after saving its place. The object, its series and its view live on and
// are there when it is shown again.
void DriftWindow::closeWindow()
{
    core::StoreWindowPlace(*this, m_ctx.params, SngKey::Tracking_test_left, SngKey::Tracking_test_top, kTwipsPerPixel);
    hide();
}

void DriftWindow::closeEvent(QCloseEvent *event)
{
    // A window already hidden through the button or Escape has saved its place, so it is not saved
    // a second time.
    if (isVisible())
        closeWindow();
    QWidget::closeEvent(event);
}

// Qt passes a key up to the window only when the focused child leaves it unused.
void DriftWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        closeWindow();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        copyToClipboard();
        return;
    }
    // The window's keys act while no text box has the focus.
    if (!qobject_cast<QLineEdit *>(focusWidget()) || !qobject_cast<QLineEdit *>(focusWidget())->isEnabled()) {
        switch (event->key()) {
        case Qt::Key_G:
        case Qt::Key_Equal:
            navigate(GlobalView);
            return;
        case Qt::Key_Plus:
            navigate(ZoomIn);
            return;
        case Qt::Key_Minus:
            navigate(ZoomOut);
            return;
        default:
            break;
        }
    }
    QWidget::keyPressEvent(event);
}

// Watches two kinds of objects: the plot's viewport for the mouse, and the typed boxes for Enter
// and focus changes. Returning true keeps an event from its target.
bool DriftWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *e = static_cast<QMouseEvent *>(event);
            plotPressed(e->position(), e->button());
            // The press is used up here, so the chart view does not act on it as well. Moves are
            // passed on.
            return true;
        }
        if (event->type() == QEvent::MouseMove) {
            plotMoved(static_cast<QMouseEvent *>(event)->position());
            return false;
        }
        return false;
    }
    if (auto *box = qobject_cast<QLineEdit *>(watched)) {
        if (event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                validateBox(box);
                // Enter stores the value at once and selects the text, so the next number typed
                // replaces it.
                box->selectAll();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            validateBox(box);
        } else if (event->type() == QEvent::FocusIn) {
            // When a click gives the focus, the press is handled after this event and would clear
            // the selection. Waiting for the event loop selects the text once the press is done.
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- spectrum

SpectrumWindow::SpectrumWindow(core::ParamStore &params, const core::UiTexts &texts, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_params(params)
{
    setObjectName(QStringLiteral("fmTrackingTestFFT"));
    setWindowTitle(QStringLiteral("FFT"));
    auto *layout = new QVBoxLayout(this);
    m_chart = new QChart;
    m_chart->legend()->hide();
    m_chart->setLocalizeNumbers(true);
    m_view = named(new QChartView(m_chart), "mscFFT");
    m_view->setMinimumSize(kSpectrumMinimumWidth, 300);
    layout->addWidget(m_view, 1);
    for (int i = 0; i < 4; ++i) {
        // Peak labels are children of the view but in no layout, so they float above the chart and
        // placeLabels can move them freely. They stay hidden until a peak needs them.
        auto *l = new QLabel(m_view);
        l->setObjectName(QStringLiteral("txtPeak(%1)").arg(i));
        l->setAlignment(Qt::AlignCenter);
        l->setStyleSheet(QStringLiteral("background: white; border: 1px solid gray;"));
        l->hide();
        m_peakLabels[std::size_t(i)] = l;
    }
    auto *close = named(new QPushButton(texts.text(6594), this), "cmdClose");
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(close);
    layout->addLayout(row);
    // The one path that saves the place and hides the window; Escape clicks this button to take it
    // too.
    connect(close, &QPushButton::clicked, this, [this] {
        core::StoreWindowPlace(*this, m_params, SngKey::Tracking_test_fft_left, SngKey::Tracking_test_fft_top,
                               kTwipsPerPixel);
        hide();
    });
    core::RestoreWindowPlace(*this, params, SngKey::Tracking_test_fft_left, SngKey::Tracking_test_fft_top, kTwipsPerPixel);
}

// Only keeps the data. Nothing changes on screen until rebuild runs.
void SpectrumWindow::setSpectrum(DriftSpectrum spectrum) { m_spectrum = std::move(spectrum); }

void SpectrumWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    rebuild();
}

// Bins the stored spectrum and makes the curve and both axes anew, since the labels depend on the
// data and on the period setting. The peak labels are hidden first and placed last, once the new
// axes can map their positions.
void SpectrumWindow::rebuild()
{
    for (QLabel *l : m_peakLabels)
        l->hide();
    m_peaks = BinSpectrum(m_spectrum);
    m_chart->removeAllSeries();
    // removeAxis gives ownership back to the caller, so each axis has to be deleted here or it
    // would leak.
    for (QAbstractAxis *a : m_chart->axes())
        m_chart->removeAxis(a), delete a;
    auto *line = new QLineSeries;
    QList<QPointF> pts;
    pts.reserve(qsizetype(m_peaks.SecondBins.size()));
    for (std::size_t j = 0; j < m_peaks.SecondBins.size(); ++j)
        pts.append(QPointF(double(j), m_peaks.SecondBins[j]));
    line->replace(pts);
    line->setPen(QPen(QColor(0, 192, 0), 1));
    m_chart->addSeries(line);
    const bool ms = m_params.get(IntKey::Tracking_test_fft_ms) == 1;
    auto *x = new QCategoryAxis;
    // Puts each text at its own value; the default would centre it in the interval between two
    // values.
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // At least 1, because a spacing of 0 would keep the label loop from ever ending.
    const int spacing = std::max(1, m_peaks.LabelSpacing);
    int widest = 0;
    const QFontMetrics labelMetrics(x->labelsFont());
    for (int s = 0; s <= m_peaks.H; s += spacing) {
        x->append(PeriodLabel(s, ms), s);
        widest = std::max(widest, labelMetrics.horizontalAdvance(PeriodLabel(s, ms)));
    }
    x->setRange(0, std::max(1, m_peaks.H));
    // Every period label whole ("20m00s", not "20..."): the plot gives each interval between
    // two labels the widest label and a gap, the window growing as far as that needs; the
    // value axis, its labels and the chart's margins take about 110 pixels beside the plot.
    x->setTruncateLabels(false);
    // With H at 1200 and a spacing of 120 there are 10 intervals. If the widest label takes 50
    // pixels, the view needs 10 * 62 + 110 = 730, which exceeds the usual least width of 520.
    const int intervals = std::max(1, m_peaks.H / spacing);
    m_view->setMinimumWidth(std::max(kSpectrumMinimumWidth, intervals * (widest + 12) + 110));
    // The normalised power, labelled every 0.2 (each label reads its tick).
    auto *y = new QValueAxis;
    const AxisTicks power = RoundAxisTicks(0, 1.05, 6, 0.1, 1);
    // The little room above 1 keeps a peak of full height clear of the plot's upper edge.
    y->setRange(0, 1.05);
    y->setTickType(QValueAxis::TicksDynamic);
    y->setTickAnchor(power.first);
    y->setTickInterval(power.step);
    y->setLabelFormat(QStringLiteral("%.%1f").arg(power.decimals));
    m_chart->addAxis(x, Qt::AlignBottom);
    m_chart->addAxis(y, Qt::AlignLeft);
    // Possible only now that both the series and the axes belong to the chart.
    line->attachAxis(x);
    line->attachAxis(y);
    placeLabels();
}

// Shows up to four peak labels above the curve. When the option is off it returns without hiding
// anything, so its callers hide the labels beforehand.
void SpectrumWindow::placeLabels()
{
    if (m_params.get(IntKey::Tracking_test_fft_labels) != 1 || m_chart->series().isEmpty())
        return;
    const bool ms = m_params.get(IntKey::Tracking_test_fft_ms) == 1;
    auto *series = m_chart->series().front();
    for (int i = 0; i < 4; ++i) {
        const double v = m_peaks.PeakValues[std::size_t(i)];
        const int period = m_peaks.PeakPeriods[std::size_t(i)];
        QLabel *l = m_peakLabels[std::size_t(i)];
        // Peaks of 0.01 or less, and those without a period, get no label. Written as a negated
        // test, it also turns away a value that is not a number.
        if (!(v > 0.01 && period > 0)) {
            l->hide();
            continue;
        }
        l->setText(PeriodLabel(period, ms));
        // A fifth more than the text plus 4 pixels, for the border and some air: a text of 50
        // gives 64. Around a peak at x = 200 the label then starts at 168.
        const int w = int(1.2 * l->fontMetrics().horizontalAdvance(l->text())) + 4;
        l->resize(w, l->fontMetrics().height() + 2);
        // From data values to chart, then scene, then view coordinates, which are the ones the
        // labels are moved in as children of the view.
        const QPointF scene = m_chart->mapToScene(m_chart->mapToPosition(QPointF(period, v), series));
        const QPoint at = m_view->mapFromScene(scene);
        // Centred on the peak, with its lower edge 2 pixels above it.
        l->move(at.x() - w / 2, at.y() - l->height() - 2);
        l->show();
        l->raise();
    }
}

void SpectrumWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Put off until the event loop runs, so that the chart can take its new size before the peaks
    // are mapped. The labels are hidden first because placeLabels may return early.
    QTimer::singleShot(0, this, [this] {
        for (QLabel *l : m_peakLabels)
            l->hide();
        placeLabels();
    });
}

void SpectrumWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        if (auto *b = findChild<QPushButton *>(QStringLiteral("cmdClose")))
            b->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace qor::observing
