#include "observing/windows/acquisitionwindows.h"
#include "core/folders.h"

#include "core/messages.h"
#include "core/windowplacement.h"
#include "core/windows/windowcontrols.h"
#include "core/uitexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace qor::observing {

using core::IntKey;
using core::SngKey;
using core::StrKey;

namespace {

constexpr float kTwipsPerPixel = 15.0f;

template <typename T>
T *named(T *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

} // namespace

AcquisitionLogWindow::AcquisitionLogWindow(AcquisitionWindowContext context, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_ctx(std::move(context))
{
    const core::UiTexts &t = m_ctx.texts;
    core::ParamStore &p = m_ctx.params;
    setObjectName(QStringLiteral("fmAcqInfo"));
    setWindowTitle(QStringLiteral("Acquisition"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto *layout = new QVBoxLayout(this);
    m_box = named(new QPlainTextEdit(this), "txtAcqLog");
    m_box->setReadOnly(true);
    m_box->setMinimumSize(420, 160);
    layout->addWidget(m_box, 1);
    auto *row = new QHBoxLayout;
    m_clear = named(new QPushButton(t.text(6317), this), "cmdClearLog");
    m_logToFile = named(new QCheckBox(QStringLiteral("Log"), this), "chkLog");
    m_logFile = named(new QPushButton(QStringLiteral("..."), this), "cmdLogFile");
    m_logFile->setMaximumWidth(32);
    m_kingTimer = named(new QLabel(this), "lblAcqKingTimer");
    m_action1 = named(new QPushButton(this), "cmdAction1");
    m_action2 = named(new QPushButton(t.text(6312), this), "cmdAction2");
    row->addWidget(m_clear);
    row->addWidget(m_logToFile);
    row->addWidget(m_logFile);
    row->addWidget(m_kingTimer, 1);
    row->addWidget(m_action1);
    row->addWidget(m_action2);
    layout->addLayout(row);

    // Position from the settings: kept within 95 % of the screen; none stored yet, the window
    // is placed clear of the picture window when it first shows.
    core::RestoreWindowPlace(*this, p, SngKey::ACQ_info_left, SngKey::ACQ_info_top, kTwipsPerPixel);
    m_placed = pos() != QPoint(0, 0);
    m_logToFile->setChecked(p.get(IntKey::ACQ_log_in_file) == 1);
    m_logFile->setEnabled(m_logToFile->isChecked());
    m_ctx.log.reload();

    connect(&m_ctx.log, &AcquisitionLog::textChanged, this, [this](const QString &text) {
        m_box->setPlainText(text);
        m_box->moveCursor(QTextCursor::End);
        m_box->verticalScrollBar()->setValue(m_box->verticalScrollBar()->maximum());
    });
    connect(m_clear, &QPushButton::clicked, this, [this] { m_ctx.log.clear(); });
    connect(m_logToFile, &QCheckBox::toggled, this, [this](bool on) {
        m_ctx.params.set(IntKey::ACQ_log_in_file, on ? 1 : 0);
        m_logFile->setEnabled(on);
    });
    connect(m_logFile, &QPushButton::clicked, this, &AcquisitionLogWindow::chooseLogFile);
    connect(m_action1, &QPushButton::clicked, this, &AcquisitionLogWindow::pressAction1);
    connect(m_action2, &QPushButton::clicked, this, &AcquisitionLogWindow::pressAction2);
}

void AcquisitionLogWindow::showClearOf(const QWidget *owner)
{
    if (!m_placed && !isVisible()) {
        const QScreen *s = owner && owner->screen() ? owner->screen() : screen();
        if (!s)
            s = QGuiApplication::primaryScreen();
        const QRect area = s ? s->availableGeometry() : QRect(0, 0, 1920, 1080);
        // The program's windows on the screen, the one the log belongs to first.
        std::vector<QRect> windows, controls;
        std::vector<const QWidget *> shown;
        if (owner && owner->isVisible())
            shown.push_back(owner->window());
        for (const QWidget *w : QApplication::topLevelWidgets()) {
            if (w == this || w == owner || !w->isVisible() || w->windowType() == Qt::Popup ||
                w->windowType() == Qt::ToolTip || w->windowType() == Qt::SplashScreen)
                continue;
            shown.push_back(w);
        }
        // (Their title bars apart: where the screen is full, the log covers the end of a title bar
        // rather than the picture's read-out or the focus tool's thumbnails, the figures the user
        // watches while the log fills.)
        std::vector<QRect> titleBars;
        for (const QWidget *w : shown) {
            windows.push_back(core::FrameGeometry(*w));
            core::CollectControls(*w, controls, nullptr, &titleBars);
        }
        // The size it will show at: a window never shown nor resized takes its polished size
        // hint. Its frame is known once the window manager has drawn it; until then it is taken
        // to be that of the program's windows the same manager has framed.
        if (!testAttribute(Qt::WA_Resized)) {
            ensurePolished();
            adjustSize();
        }
        core::MoveFrameTo(*this, core::PlaceClearOfWindows(size().grownBy(core::ExpectedFrameMargins(windowHandle(), windowFlags())),
                                                           windows, controls, area));
        m_placed = true;
    }
    // Its place is chosen clear of the program's windows here, or is the user's own: the
    // program's placement of windows opened from another leaves it there.
    setProperty(core::kPlacesItselfProperty, true);
    show();
}

void AcquisitionLogWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QScreen *s = screen();
    if (!isVisible() || !s)
        return;
    const QRect area = s->availableGeometry(), frame = core::FrameGeometry(*this);
    QPoint p = frame.topLeft();
    p.rx() -= std::max(0, frame.right() - area.right());
    p.ry() -= std::max(0, frame.bottom() - area.bottom());
    p.setX(std::max(p.x(), area.left()));
    p.setY(std::max(p.y(), area.top()));
    if (p != frame.topLeft())
        core::MoveFrameTo(*this, p);
}

void AcquisitionLogWindow::setAction(int button, std::int16_t mode, const QString &caption)
{
    (button == 1 ? m_ctx.log.control.Action1Mode : m_ctx.log.control.Action2Mode) = mode;
    QPushButton *b = button == 1 ? m_action1 : m_action2;
    b->setText(caption);
    b->setMinimumWidth(b->fontMetrics().horizontalAdvance(caption) + 24);
}

void AcquisitionLogWindow::setKingTimer(const QString &text) { m_kingTimer->setText(text); }

void AcquisitionLogWindow::pressAction1()
{
    AcquisitionControl &c = m_ctx.log.control;
    const int mode = c.Action1Mode;
    switch (mode) {
    case 1:
        c.ExposureStopRequested = -1;
        c.SeriesStopRequested = -1;
        break;
    case 2:
        if (QClipboard *clip = QGuiApplication::clipboard()) {
            clip->clear();
            clip->setText(m_ctx.log.text());
        }
        break;
    case 3:
        c.KingContinueRequested = -1;
        break;
    case 4:
        c.KingCancelRequested = -1;
        break;
    default:
        break;
    }
    emit actionPressed(1, mode);
}

void AcquisitionLogWindow::pressAction2()
{
    AcquisitionControl &c = m_ctx.log.control;
    const int mode = c.Action2Mode;
    if (mode == 4) {
        c.KingCancelRequested = -1;
    } else if (mode == 5) {
        c.KingLiveStopRequested = -1;
    } else {
        core::StoreWindowPlace(*this, m_ctx.params, SngKey::ACQ_info_left, SngKey::ACQ_info_top, kTwipsPerPixel);
        hide();
    }
    emit actionPressed(2, mode);
}

void AcquisitionLogWindow::chooseLogFile()
{
    core::ParamStore &p = m_ctx.params;
    const QString current = p.get(StrKey::ACQ_log_file_path);
    const QFileInfo info(current);
    const QString folder = !current.isEmpty() && info.absoluteDir().exists() ? info.absolutePath() : QString();
    const QString name = !current.isEmpty() && info.isFile() ? info.fileName() : QString();
    const QString filter = m_ctx.texts.text(7287) + QLatin1Char('|') + m_ctx.texts.text(6038);
    QString chosen;
    if (m_ctx.chooseSaveFile) {
        chosen = m_ctx.chooseSaveFile(folder, name, filter);
    } else {
        const QStringList parts = filter.split(QLatin1Char('|'));
        QStringList filters;
        for (int i = 0; i + 1 < parts.size(); i += 2)
            filters << parts[i];
        chosen = QFileDialog::getSaveFileName(this, QString(), core::FileDialogStart(folder.isEmpty() ? name : folder + QLatin1Char('/') + name),
                                              filters.join(QStringLiteral(";;")), nullptr,
                                              QFileDialog::DontConfirmOverwrite);
    }
    if (chosen.isEmpty()) {
        p.set(StrKey::ACQ_log_file_path, QString());
        return;
    }
    p.set(StrKey::ACQ_log_file_path, chosen);
    if (!QFileInfo::exists(chosen))
        return;
    const core::MessageButton answer = m_ctx.messages.sink().ask(
        core::MessageIcon::Warning, m_ctx.texts.text(7289), chosen + m_ctx.texts.text(7288),
        core::Yes | core::No, core::No);
    if (answer == core::Yes && !QFile::remove(chosen))
        m_ctx.messages.MsgRes(7290, -1);
}

// ---------------------------------------------------------------- options

AcquisitionOptionsDialog::AcquisitionOptionsDialog(core::ParamStore &params, core::Messages &messages,
                                                   const core::UiTexts &t, std::function<void()> redrawPicture,
                                                   QWidget *parent)
    : QDialog(parent), m_params(params), m_messages(messages), m_redraw(std::move(redrawPicture))
{
    setObjectName(QStringLiteral("fmAcquisitionOptions"));
    setWindowTitle(t.text(6333));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto lineEdit = [this](const char *name, QWidget *parentWidget) {
        auto *e = named(new QLineEdit(parentWidget), name);
        e->setMaximumWidth(64);
        e->installEventFilter(this);
        m_boxes[QLatin1String(name)] = e;
        return e;
    };
    auto *top = new QGridLayout;
    top->addWidget(named(new QLabel(t.text(6341)), "lblAcquisitionInterface"), 0, 0);
    m_interface = named(new QComboBox(this), "cmbAcquisitionInterface");
    m_interface->addItem(t.text(9950));
    top->addWidget(m_interface, 0, 1);
    top->addWidget(named(new QLabel(t.text(6339)), "lblAcquisitionSampling"), 1, 0);
    top->addWidget(lineEdit("txtAcquisitionSampling", this), 1, 1);
    top->addWidget(named(new QLabel(t.text(8634)), "lblAcquisitionTimeout"), 2, 0);
    top->addWidget(lineEdit("txtAcquisitionTimeout", this), 2, 1);
    m_info = named(new QCheckBox(t.text(6967), this), "chkAcquisitionDisplayInfoWindow");
    top->addWidget(m_info, 3, 0, 1, 2);
    layout->addLayout(top);

    auto *cross = new QGroupBox(QStringLiteral("Crosshairs"), this);
    auto *cg = new QGridLayout(cross);
    m_circles = named(new QCheckBox(t.text(6969), cross), "chkAcquisitionDisplayCrosshairCircles");
    cg->addWidget(m_circles, 0, 0, 1, 2);
    cg->addWidget(named(new QLabel(t.text(6970)), "lblAcquisitionCrosshairCircle1"), 1, 0);
    cg->addWidget(lineEdit("txtAcquisitionCrosshairCircle1", cross), 1, 1);
    cg->addWidget(named(new QLabel(t.text(6971)), "lblAcquisitionCrosshairCircle2"), 2, 0);
    cg->addWidget(lineEdit("txtAcquisitionCrosshairCircle2", cross), 2, 1);
    cg->addWidget(named(new QLabel(t.text(8670)), "lblTargetWidth"), 3, 0);
    m_targetWidth = named(new QComboBox(cross), "cmbTargetWidth");
    for (int n : {8671, 8672, 8673, 8674})
        m_targetWidth->addItem(t.text(n));
    cg->addWidget(m_targetWidth, 3, 1);
    layout->addWidget(cross);

    auto *king = named(new QGroupBox(t.text(7282), this), "fraKing");
    auto *kg = new QGridLayout(king);
    kg->addWidget(named(new QLabel(t.text(7283)), "lblEdgeExtension"), 0, 0);
    auto *edges = new QHBoxLayout;
    const int edgeTexts[3] = {7284, 7285, 7286};
    for (int i = 0; i < 3; ++i) {
        m_edge[i] = new QRadioButton(t.text(edgeTexts[i]), king);
        m_edge[i]->setObjectName(QStringLiteral("optEdgeExtension(%1)").arg(i));
        edges->addWidget(m_edge[i]);
    }
    kg->addLayout(edges, 0, 1);
    kg->addWidget(named(new QLabel(t.text(8372)), "lblMaxShift"), 1, 0);
    kg->addWidget(lineEdit("txtMaxShift", king), 1, 1);
    auto *rotation = named(new QGroupBox(t.text(8699), king), "fraStarRotation");
    auto *rg = new QHBoxLayout(rotation);
    m_rotation[0] = named(new QRadioButton(t.text(8697), rotation), "optStarRotation(0)");
    m_rotation[1] = named(new QRadioButton(t.text(8698), rotation), "optStarRotation(1)");
    rg->addWidget(m_rotation[0]);
    rg->addWidget(m_rotation[1]);
    kg->addWidget(rotation, 2, 0, 1, 2);
    layout->addWidget(king);

    auto *temp = named(new QGroupBox(t.text(7345), this), "fraTempMgt");
    auto *tv = new QVBoxLayout(temp);
    auto *cool = named(new QGroupBox(t.text(7346), temp), "fraCoolDown");
    auto *tg = new QGridLayout(cool);
    auto text = [](const QString &s) { return new QLabel(s); };
    tg->addWidget(text(QStringLiteral("Phase 1")), 0, 0);
    tg->addWidget(text(t.text(7347)), 0, 1);
    tg->addWidget(lineEdit("txtTemp1(0)", cool), 0, 2);
    tg->addWidget(text(QStringLiteral("°C")), 0, 3);
    tg->addWidget(lineEdit("txtSlopeTemp1", cool), 0, 4);
    tg->addWidget(text(t.text(7348)), 0, 5);
    tg->addWidget(lineEdit("txtDelay1", cool), 0, 6);
    tg->addWidget(text(QStringLiteral("minute(s)")), 0, 7);
    tg->addWidget(text(QStringLiteral("Phase 2")), 1, 0);
    tg->addWidget(lineEdit("txtTemp1(1)", cool), 1, 1);
    tg->addWidget(text(t.text(7349)), 1, 2);
    tg->addWidget(lineEdit("txtTemp2(0)", cool), 1, 2 + 1);
    tg->addWidget(lineEdit("txtSlopeTemp2", cool), 1, 4);
    tg->addWidget(text(t.text(7348)), 1, 5);
    tg->addWidget(lineEdit("txtDelay2", cool), 1, 6);
    tg->addWidget(text(QStringLiteral("minute(s)")), 1, 7);
    tg->addWidget(text(QStringLiteral("Phase 3")), 2, 0);
    tg->addWidget(lineEdit("txtTemp2(1)", cool), 2, 1);
    tg->addWidget(text(t.text(7350)), 2, 2, 1, 2);
    tg->addWidget(lineEdit("txtSlopeTemp3", cool), 2, 4);
    tg->addWidget(text(t.text(7372)), 2, 5);
    box("txtTemp1(1)")->setReadOnly(true);
    box("txtTemp2(1)")->setReadOnly(true);
    tv->addWidget(cool);
    auto *warm = named(new QGroupBox(t.text(7351), temp), "fraWarmUp");
    auto *wg = new QHBoxLayout(warm);
    wg->addWidget(text(t.text(7352)));
    wg->addWidget(lineEdit("txtWuTime", warm));
    wg->addWidget(text(QStringLiteral("minutes")));
    wg->addStretch();
    tv->addWidget(warm);
    m_logTemp = named(new QCheckBox(t.text(7364), temp), "chkLogTempMgt");
    tv->addWidget(m_logTemp);
    layout->addWidget(temp);

    auto *buttons = new QHBoxLayout;
    auto *reset = named(new QPushButton(QStringLiteral("!"), this), "cmdResetTemeratureParameters");
    reset->setMaximumWidth(32);
    auto *ok = named(new QPushButton(QStringLiteral("OK"), this), "cmdOptionsOK");
    ok->setDefault(true);
    auto *cancel = named(new QPushButton(t.text(6334), this), "cmdOptionsCancel");
    buttons->addWidget(reset);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &AcquisitionOptionsDialog::ok);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(reset, &QPushButton::clicked, this, &AcquisitionOptionsDialog::resetTemperatures);
}

QLineEdit *AcquisitionOptionsDialog::box(const char *name) const
{
    const auto it = m_boxes.find(QLatin1String(name));
    return it == m_boxes.end() ? nullptr : it->second;
}

void AcquisitionOptionsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    activate();
}

void AcquisitionOptionsDialog::activate()
{
    const AcquisitionOptionsForm f = FillAcquisitionOptions(m_params);
    box("txtAcquisitionSampling")->setText(f.sampling);
    box("txtAcquisitionTimeout")->setText(f.timeout);
    box("txtAcquisitionCrosshairCircle1")->setText(f.circle1);
    box("txtAcquisitionCrosshairCircle2")->setText(f.circle2);
    box("txtMaxShift")->setText(f.maxShift);
    box("txtTemp1(0)")->setText(f.temp1);
    box("txtTemp1(1)")->setText(f.temp1);
    box("txtTemp2(0)")->setText(f.temp2);
    box("txtTemp2(1)")->setText(f.temp2);
    box("txtSlopeTemp1")->setText(f.slope1);
    box("txtSlopeTemp2")->setText(f.slope2);
    box("txtSlopeTemp3")->setText(f.slope3);
    box("txtDelay1")->setText(f.delay1);
    box("txtDelay2")->setText(f.delay2);
    box("txtWuTime")->setText(f.wuTime);
    m_interface->setCurrentIndex(f.interfaceIndex);
    m_targetWidth->setCurrentIndex(f.targetWidth);
    m_info->setChecked(f.displayInfoWindow);
    m_circles->setChecked(f.displayCircles);
    m_logTemp->setChecked(f.logTemp);
    m_edge[f.edgeExtension]->setChecked(true);
    m_rotation[f.starRotation]->setChecked(true);
}

AcquisitionOptionsForm AcquisitionOptionsDialog::form() const
{
    AcquisitionOptionsForm f;
    f.sampling = box("txtAcquisitionSampling")->text();
    f.timeout = box("txtAcquisitionTimeout")->text();
    f.circle1 = box("txtAcquisitionCrosshairCircle1")->text();
    f.circle2 = box("txtAcquisitionCrosshairCircle2")->text();
    f.maxShift = box("txtMaxShift")->text();
    f.temp1 = box("txtTemp1(0)")->text();
    f.temp2 = box("txtTemp2(0)")->text();
    f.slope1 = box("txtSlopeTemp1")->text();
    f.slope2 = box("txtSlopeTemp2")->text();
    f.slope3 = box("txtSlopeTemp3")->text();
    f.delay1 = box("txtDelay1")->text();
    f.delay2 = box("txtDelay2")->text();
    f.wuTime = box("txtWuTime")->text();
    f.interfaceIndex = std::max(0, m_interface->currentIndex());
    f.targetWidth = std::max(0, m_targetWidth->currentIndex());
    f.displayInfoWindow = m_info->isChecked();
    f.displayCircles = m_circles->isChecked();
    f.logTemp = m_logTemp->isChecked();
    f.edgeExtension = m_edge[0]->isChecked() ? 0 : m_edge[1]->isChecked() ? 1 : 2;
    f.starRotation = m_rotation[0]->isChecked() ? 0 : 1;
    return f;
}

void AcquisitionOptionsDialog::ok()
{
    const AcquisitionOptionsForm f = form();
    // Every check first: a refused value leaves the dialog open and stores nothing.
    if (const int failed = ValidateAcquisitionOptions(f)) {
        m_messages.MsgRes(failed, 0);
        return;
    }
    StoreAcquisitionOptions(f, m_params);
    if (m_redraw)
        m_redraw();
    accept();
}

void AcquisitionOptionsDialog::resetTemperatures()
{
    const core::ParamStore defaults;
    const AcquisitionOptionsForm d = FillAcquisitionOptions(defaults);
    box("txtTemp1(0)")->setText(d.temp1);
    box("txtTemp1(1)")->setText(d.temp1);
    box("txtTemp2(0)")->setText(d.temp2);
    box("txtTemp2(1)")->setText(d.temp2);
    box("txtSlopeTemp1")->setText(d.slope1);
    box("txtDelay1")->setText(d.delay1);
    box("txtSlopeTemp2")->setText(d.slope2);
    box("txtDelay2")->setText(d.delay2);
    box("txtSlopeTemp3")->setText(d.slope3);
    box("txtWuTime")->setText(d.wuTime);
}

bool AcquisitionOptionsDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (auto *e = qobject_cast<QLineEdit *>(watched)) {
        if (event->type() == QEvent::FocusIn) {
            QTimer::singleShot(0, e, &QLineEdit::selectAll);
        } else if (event->type() == QEvent::FocusOut) {
            if (e == box("txtTemp1(0)"))
                box("txtTemp1(1)")->setText(e->text());
            else if (e == box("txtTemp2(0)"))
                box("txtTemp2(1)")->setText(e->text());
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qor::observing
