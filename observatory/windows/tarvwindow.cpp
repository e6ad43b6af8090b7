#include "observatory/windows/tarvwindow.h"

#include "observatory/console/consolecontroller.h"
#include "observatory/windows/camerapanel.h"
#include "observatory/windows/climatechart.h"
#include "observatory/windows/consolecommands.h"
#include "observatory/console/allskytimer.h"
#include "observatory/console/netgrab.h"
#include "observatory/console/serviceplatform.h"
#include "observatory/windows/allskypanel.h"

#include "core/folders.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "core/windowplacement.h"
#include "observatory/windows/infopopup.h"
#include "observatory/windows/skyplotwidget.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUrl>
#include <QCloseEvent>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace qor::observatory {

namespace {
// The console's scrolled body. A control that is disabled while it has the focus hands it to
// the next control; the body scrolls to a control only when the user moves the focus to it,
// so that the console's own state changes never scroll the Connexion row out of view.
class ConsoleScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    bool focusNextPrevChild(bool next) override
    {
        const QWidget *from = focusWidget();
        if (from && !from->isEnabled())
            return QWidget::focusNextPrevChild(next);
        return QScrollArea::focusNextPrevChild(next);
    }
};

// The caption beside each lamp: a UI text, or the console's own word where it has no text.
struct LampCaption {
    int text;
    const char *literal;
};
constexpr LampCaption kLampCaptions[kLampCount] = {
    {7715, nullptr}, {7716, nullptr}, {7982, nullptr}, {7717, nullptr}, {0, "IPPS"},     {7721, nullptr},
    {7723, nullptr}, {7724, nullptr}, {7731, nullptr}, {7732, nullptr}, {7991, nullptr}, {0, "All-sky"},
    {7734, nullptr}, {7735, nullptr}, {7738, nullptr}, {7739, nullptr}, {7740, nullptr}, {7741, nullptr},
    {7742, nullptr}, {7743, nullptr}, {7744, nullptr}, {7790, nullptr}, {0, "Cloud Wat."}, {10033, nullptr},
    {8022, nullptr}, {8028, nullptr}, {8029, nullptr}, {0, "Thermostat"}, {8076, nullptr}, {0, "Parking"},
    {8084, nullptr}, {8102, nullptr}, {8570, nullptr}, {8117, nullptr}, {8118, nullptr}, {0, "Cooler"},
    {10046, nullptr}, {0, "Focuser"}, {8200, nullptr}, {10049, nullptr},
};
// The frames of the lamps: their caption (0: the lamps stand in the window, unframed), the
// column of frames they go to, and their lamps in the order shown (0 ends the list).
struct LampGroup {
    int title;
    int column;
    int lamps[10];
};
constexpr LampGroup kLampGroups[] = {
    {0, 0, {1, 2, 3, 4, 5}},
    {7718, 0, {6}},                                  // Toit
    {7722, 0, {7, 8}},                               // Lumières
    {8122, 0, {23, 24}},                             // Météo
    {7789, 0, {22, 35}},                             // PLU / Ambiance sonore
    {7990, 1, {9, 10, 11, 12}},                      // Surveillance
    {7733, 1, {13, 14, 28, 34}},                     // Ventilateurs
    {8021, 1, {25, 26, 27, 40}},                     // Arrêt d'urgence de l'observatoire
    {7736, 2, {15, 16, 17, 18, 19, 20, 21}},         // Alimentations
    {8075, 2, {29, 30, 31, 32, 33, 36, 37, 38, 39}}, // Télescope
};
} // namespace

TarvWindow::TarvWindow(core::ParamStore &params, const core::UiTexts &texts, core::MessageSink &sink,
                       LinkServices services, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_params(params), m_texts(texts), m_sink(sink)
{
    setObjectName(QStringLiteral("fmTarv"));
    setWindowTitle(texts.text(8037));
    // The console is taller than many screens: its frames scroll, the bottom row stays in view.
    auto *outer = new QVBoxLayout(this);
    auto *scroll = new ConsoleScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrConsole"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *root = new QVBoxLayout(body);
    root->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    auto *top = new QHBoxLayout;
    m_connect = new QPushButton(texts.text(7713), this);
    m_connect->setObjectName(QStringLiteral("cmdConnect"));
    m_disconnect = new QPushButton(texts.text(7714), this);
    m_disconnect->setObjectName(QStringLiteral("cmdDisconnect"));
    top->addWidget(m_connect);
    top->addWidget(m_disconnect);
    // Each controller's cell with its heartbeat beside it, a small shape that blinks while the
    // controller's poll replies come (keeping its room while hidden, so the row never moves).
    const char *infoCells[3] = {"lblInfoController1", "lblInfoController2", "lblInfoControllerPC"};
    for (int c = 0; c < 3; ++c) {
        top->addWidget(addCell(QString::fromLatin1(infoCells[c]), this));
        auto *beat = new QFrame(this);
        beat->setObjectName(QStringLiteral("shpHeartBeat(%1)").arg(c));
        beat->setFixedSize(10, 10);
        beat->setFrameShape(QFrame::Box);
        beat->setAutoFillBackground(true);
        QPalette p = beat->palette();
        p.setColor(QPalette::Window, QColor::fromRgb(colours::LightGreen));
        p.setColor(QPalette::WindowText, QColor::fromRgb(colours::DarkGreen));
        beat->setPalette(p);
        QSizePolicy policy = beat->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        beat->setSizePolicy(policy);
        beat->setVisible(false);
        m_heartbeats[std::size_t(c)] = beat;
        top->addWidget(beat);
    }
    top->addStretch();
    // The main window's switch: a click shows or hides the main window.
    m_windowAloneShape = new QFrame(this);
    m_windowAloneShape->setObjectName(QStringLiteral("shpWindowAlone"));
    m_windowAloneShape->setFrameShape(QFrame::Box);
    m_windowAloneShape->setAutoFillBackground(true);
    auto *aloneLayout = new QHBoxLayout(m_windowAloneShape);
    aloneLayout->setContentsMargins(2, 2, 2, 2);
    m_windowAloneImage = new QLabel(m_windowAloneShape);
    m_windowAloneImage->setObjectName(QStringLiteral("imgWindowAlone"));
    m_windowAloneImage->setPixmap(style()->standardIcon(QStyle::SP_TitleBarNormalButton).pixmap(20, 20));
    m_windowAloneImage->installEventFilter(this);
    aloneLayout->addWidget(m_windowAloneImage);
    top->addWidget(m_windowAloneShape);
    paintWindowAlone(true);
    root->addLayout(top);

    auto *middle = new QHBoxLayout;
    // The lamps stand in the frames of what they watch, three columns of frames.
    auto *lampsPanel = new QWidget(this);
    lampsPanel->setObjectName(QStringLiteral("lampsPanel"));
    auto *lampColumns = new QHBoxLayout(lampsPanel);
    lampColumns->setContentsMargins(0, 0, 0, 0);
    std::array<QVBoxLayout *, 3> columns{};
    for (QVBoxLayout *&column : columns) {
        column = new QVBoxLayout;
        lampColumns->addLayout(column);
    }
    for (const LampGroup &group : kLampGroups) {
        QWidget *frame = group.title ? new QGroupBox(texts.text(group.title), lampsPanel) : new QWidget(lampsPanel);
        auto *grid = new QGridLayout(frame);
        grid->setVerticalSpacing(2);
        if (!group.title)
            grid->setContentsMargins(0, 0, 0, 0);
        int row = 0;
        for (const int n : group.lamps) {
            if (n == 0)
                break;
            auto *lamp = new LampWidget(frame);
            lamp->setObjectName(QStringLiteral("lamp%1").arg(n));
            m_lamps[std::size_t(n)] = lamp;
            const LampCaption &caption = kLampCaptions[n - 1];
            auto *name = new QLabel(caption.literal ? QString::fromUtf8(caption.literal) : texts.text(caption.text), frame);
            grid->addWidget(lamp, row, 0);
            grid->addWidget(name, row, 1);
            ++row;
        }
        grid->setColumnStretch(1, 1);
        columns[std::size_t(group.column)]->addWidget(frame);
    }
    for (QVBoxLayout *column : columns)
        column->addStretch();
    middle->addWidget(lampsPanel);

    auto *cellsBox = new QGroupBox(this);
    auto *cellGrid = new QGridLayout(cellsBox);
    struct Row {
        int caption;
        std::vector<const char *> cells;
    } rows[] = {
        {7717, {"lblInfoRouter"}},
        {10050, {"lblRoof"}},
        {10051, {"lblPC"}},
        {8079, {"lblRa", "lblDe"}},
        {8080, {"lblAz", "lblAlt"}},
        {10052, {"lblMountActivity"}},
        {8025, {"lblObservatoryTemp1", "lblObservatoryHumidity1", "lblObservatoryDewPoint1"}},
        {10006, {"lblCwTemperature1", "lblCwTemperature2", "lblCwSafety"}},
        // The cloud sensor's four conditions, their readings under them.
        {8122, {"lblCwClouds1", "lblCwRain1", "lblCwBrightness1", "lblCwWind1"}},
        {0, {"lblCwClouds2", "lblCwRain2", "lblCwBrightness2", "lblCwWind2"}},
        {10055, {"lblObsProg", "lblSequence"}},
        {10056, {"lblCameraActivity", "lblGuidingActivity", "lblFilterStatus"}},
    };
    int r = 0;
    for (const Row &row : rows) {
        cellGrid->addWidget(new QLabel(row.caption ? texts.text(row.caption) : QString(), cellsBox), r, 0);
        int c = 1;
        for (const char *cell : row.cells)
            cellGrid->addWidget(addCell(QString::fromLatin1(cell), cellsBox), r, c++);
        ++r;
    }
    // Room for the longest texts these cells take: the cloud sensor's sky temperature and the
    // stamp of its last reading.
    const int frameRoom = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8;
    for (const auto &[cell, widest] : {std::pair{"lblCwClouds2", "T° ciel : -00.0 °C"}, std::pair{"lblCwTemperature2", "0000-00-00 00:00:00"}})
        m_cells.value(QString::fromLatin1(cell))->setMinimumWidth(fontMetrics().horizontalAdvance(QString::fromUtf8(widest)) + frameRoom);
    addPowerSwitchRows(cellGrid, r);
    middle->addWidget(cellsBox, 1);
    auto *skyBox = new QGroupBox(texts.text(10401), this);
    auto *skyLayout = new QVBoxLayout(skyBox);
    m_skyPlot = new SkyPlotWidget(skyBox);
    skyLayout->addWidget(m_skyPlot);
    skyLayout->addStretch();
    middle->addWidget(skyBox);
    root->addLayout(middle);
    auto *commandsSlot = new QVBoxLayout;
    root->addLayout(commandsSlot);

    auto *forecastBox = new QGroupBox(texts.text(10009), this);
    auto *forecastGrid = new QGridLayout(forecastBox);
    for (int i = 0; i < 16; ++i)
    {
        QLabel *cell = addCell(QStringLiteral("lblWfcst(%1)").arg(i), forecastBox);
        cell->installEventFilter(this);
        forecastGrid->addWidget(cell, i / 8, i % 8);
    }
    m_popup = new InfoPopup(this);
    root->addWidget(forecastBox);

    auto *bottom = new QHBoxLayout;
    auto *chartBox = new QGroupBox(texts.text(10004), this);
    auto *chartLayout = new QVBoxLayout(chartBox);
    m_chart = new ClimateChart(texts, chartBox);
    chartLayout->addWidget(m_chart);
    bottom->addWidget(chartBox, 1);

    auto *logBox = new QGroupBox(texts.text(10003), this);
    auto *logLayout = new QVBoxLayout(logBox);
    m_messages = new QPlainTextEdit(logBox);
    m_messages->setObjectName(QStringLiteral("txtMessages"));
    m_messages->setReadOnly(true);
    logLayout->addWidget(m_messages);
    bottom->addWidget(logBox, 1);
    root->addLayout(bottom);

    auto *closeRow = new QHBoxLayout;
    m_options = new QPushButton(texts.text(10400), this);
    m_options->setObjectName(QStringLiteral("cmdOptions"));
    closeRow->addWidget(m_options);
    m_actionsButton = new QPushButton(QStringLiteral("Actions"), this);
    m_actionsButton->setObjectName(QStringLiteral("cmdActions"));
    m_actionsMenu = new QMenu(this);
    m_actionsMenu->setObjectName(QStringLiteral("MenuActionsContext"));
    connect(m_actionsButton, &QPushButton::clicked, this, [this] { m_actionsMenu->popup(QCursor::pos()); });
    closeRow->addWidget(m_actionsButton);
    closeRow->addStretch();
    m_close = new QPushButton(texts.text(7910), this);
    m_close->setObjectName(QStringLiteral("cmdClose"));
    closeRow->addWidget(m_close);
    outer->addLayout(closeRow);

    auto workFolder = services.workFolder;
    auto password = services.connectPassword;
    AllSkyServices allSkyServices;
    allSkyServices.workFolder = services.workFolder;
    // The high-resolution view and the FTP flag are the camera panel's, made below.
    allSkyServices.highResViewSource = [this] { return m_cameraPanel ? int(m_cameraPanel->feeds().HighResViewSource) : 0; };
    allSkyServices.setHighResViewSource = [this](int source) {
        if (m_cameraPanel)
            m_cameraPanel->feeds().HighResViewSource = std::int16_t(source);
    };
    allSkyServices.highResViewVisible = [this] { return m_cameraPanel && m_cameraPanel->highResVisible(); };
    allSkyServices.closeHighResView = [this] {
        if (m_cameraPanel)
            m_cameraPanel->highResClose();
    };
    allSkyServices.ftpTransferBusy = [this] { return m_cameraPanel && m_cameraPanel->feeds().FtpTransferBusy != 0; };
    allSkyServices.setFtpTransferBusy = [this](bool busy) {
        if (m_cameraPanel)
            m_cameraPanel->feeds().FtpTransferBusy = busy ? -1 : 0;
    };
    auto site = services.observerSite;
    auto followsPc = services.chartFollowsPcClock;
    m_link = std::make_unique<ControllerLink>(params, texts, *this, std::move(services), this);
    // The commands live as children of the window: the asker and the controller are found
    // by ConsoleOf, the tabs by CommandsOf.
    auto *asker = new WindowAsker(*this, sink, texts);
    auto *console = new ConsoleController(*m_link, params, texts, *asker, {}, this);
    console->setObjectName(QStringLiteral("consoleController"));
    connect(console, &QObject::destroyed, [asker] { delete asker; });
    if (password)
        console->connectPassword = password;
    console->observerSite = site;
    console->chartFollowsPcClock = followsPc;
    auto *commands = new ConsoleCommandsPanel(*console, texts, this);
    commandsSlot->addWidget(commands);
    connect(commands, &ConsoleCommandsPanel::programEditorRequested, this, &TarvWindow::programEditorRequested);
    // The all-sky camera: the service platform's link, the image timer and its frame.
    auto *platform = new ServicePlatform(*console, texts, *asker, this);
    auto *allSkyGrab = new NetGrab(this);
    auto *allSky = new AllSkyTimer(*console, *platform, *allSkyGrab, texts, *asker, std::move(allSkyServices), this);
    console->allSkySwitch = [allSky](bool on) { on ? allSky->switchOn() : allSky->switchOff(); };
    connect(allSky, &AllSkyTimer::lampChanged, this, [this](int n) { repaintLamp(n); });
    connect(allSky, &AllSkyTimer::controlEnabled, this, [this](const QString &name, bool on) { controlEnabled(name, on); });
    console->allSkyConnected = [allSky] { allSky->consoleConnected(); };
    CameraFeedServices feedServices;
    feedServices.workFolder = workFolder;
    ConsoleLinkServices linkServices;
    linkServices.workFolder = workFolder;
    linkServices.now = [] { return QDateTime::currentDateTime(); };
    // The log files and the weather pages through the program's one opener: what the desktop
    // cannot show is said.
    const auto notShown = [this](const QString &reason) {
        m_sink.show(core::MessageIcon::Warning, m_texts.text(3), reason);
    };
    linkServices.openFile = [notShown](const QString &path) { core::ShellOpen(path, notShown); };
    linkServices.openUrl = [notShown](const QString &url) {
        const QUrl u(url, QUrl::StrictMode);
        if (u.isValid())
            core::ShellOpen(u.toString(), notShown);
        else
            notShown(core::ShellOpenFailureText(url));
    };
    linkServices.info = [this](const QString &text) { m_sink.show(core::MessageIcon::Information, m_texts.text(3), text); };
    linkServices.setClipboard = [](const QString &text) {
        if (QClipboard *clipboard = QGuiApplication::clipboard()) {
            clipboard->clear();
            clipboard->setText(text);
        }
    };
    m_cameraPanel = new CameraPanel(*console, texts, std::move(feedServices), std::move(linkServices), this);
    m_cameraPanel->infoBox = [this](const QString &text) { m_sink.show(core::MessageIcon::Information, m_texts.text(3), text); };
    commandsSlot->addWidget(m_cameraPanel);
    if (QLabel *program = m_cells.value(QStringLiteral("lblObsProg")))
        program->installEventFilter(m_cameraPanel);
    connect(m_chart, &ClimateChart::doubleClicked, m_cameraPanel, [this] { m_cameraPanel->links().temperatureChartDoubleClicked(); });
    // The power switch's refresh: one tick of its timer at once.
    connect(m_ippsRefresh, &QPushButton::clicked, this, [this] { m_link->PowerSwitchTick(); });
    // The all-sky pictures also go to the camera panel's all-sky picture and, when it shows the
    // all-sky camera, to the high-resolution view.
    connect(allSky, &AllSkyTimer::showImage, m_cameraPanel, [this](const QString &path, bool inHighResView) {
        m_cameraPanel->loadPicture(AllSkyCamera, path);
        m_cameraPanel->hideNoImage(AllSkyCamera);
        if (inHighResView) {
            m_cameraPanel->highResWaiting(false);
            m_cameraPanel->highResLoad(path);
        }
    });
    connect(allSky, &AllSkyTimer::clearImage, m_cameraPanel, [this](const QString &text) {
        m_cameraPanel->loadPicture(AllSkyCamera, {});
        if (text.isEmpty())
            m_cameraPanel->hideNoImage(AllSkyCamera);
        else
            m_cameraPanel->showNoImage(AllSkyCamera, text);
    });
    connect(console, &ConsoleController::controlEnabled, m_cameraPanel, &CameraPanel::setControlEnabled);
    connect(&m_cameraPanel->feeds(), &CameraFeeds::leaveAllSkyHighResolution, allSky,
            [allSky] { allSky->LeaveAllSkyHighResolution(); });
    // The disconnection stops the feeds (closing the high-resolution view) and the all-sky
    // timer; the alarms stop themselves.
    connect(m_link.get(), &ControllerLink::consoleDisconnected, this, [this, allSky] {
        if (m_cameraPanel)
            m_cameraPanel->feeds().consoleDisconnected();
        allSky->consoleDisconnected();
    });
    connect(&m_cameraPanel->feeds(), &CameraFeeds::restartAllSkyTimer, allSky, [allSky] {
        allSky->timer().stop();
        allSky->timer().start(100);
    });
    // The all-sky mode buttons under the picture, the calibration mode in the telescope frame.
    auto *allSkyControls = new AllSkyPanel(*console, *allSky, *platform, texts, *asker, this);
    // The Actions menu: the automatic sequences and the all-sky camera's management.
    auto addEntry = [this, console](const char *name, const QString &caption, std::function<void()> action) {
        QAction *a = m_actionsMenu->addAction(caption, this, std::move(action));
        a->setObjectName(QString::fromLatin1(name));
        a->setEnabled(console->state().isEnabled(a->objectName()));
        m_menuEntries.insert(a->objectName(), a);
        return a;
    };
    addEntry("MenuItemAutomaticStart", texts.text(8169), [console] { console->automaticStart(); });
    addEntry("MenuItemAutomaticStop", texts.text(8170), [console] { console->automaticStop(); });
    m_actionsMenu->addSeparator();
    // Nothing disables the management entry: its window reports an unreachable platform itself.
    addEntry("MenuItemAllSkyManagement", texts.text(8637), [allSkyControls] { allSkyControls->showManagement(); })
        ->setEnabled(true);
    // The service platform's two requests need no controller: an unreachable platform is logged.
    addEntry("MenuItemSendForecastReport", texts.text(8648), [platform] { platform->SendForecastReport(); })
        ->setEnabled(true);
    addEntry("MenuItemSetTarvSerGps", texts.text(8686), [platform] { platform->SetDateFromGps(); })->setEnabled(true);
    connect(console, &ConsoleController::controlEnabled, this, [this](const QString &name, bool on) {
        if (QAction *a = m_menuEntries.value(name))
            a->setEnabled(on);
    });
    connect(m_connect, &QPushButton::clicked, console, &ConsoleController::Connect);
    connect(m_disconnect, &QPushButton::clicked, console, [console] { console->Disconnect(); });
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_options, &QPushButton::clicked, this, [this] { emit optionsRequested(-1); });
    connect(commands, &ConsoleCommandsPanel::alarmSettingsRequested, this, [this] { emit optionsRequested(3); });
    m_link->LoadConsole();
    // Whole when the screen holds it, else as much as the screen's free area holds.
    const QMargins m = outer->contentsMargins();
    QSize whole(body->sizeHint().width() + m.left() + m.right() + style()->pixelMetric(QStyle::PM_ScrollBarExtent),
                body->sizeHint().height() + outer->spacing() + closeRow->sizeHint().height() + m.top() + m.bottom());
    if (QScreen *shown = screen())
        whole = whole.boundedTo(
            shown->availableGeometry().size().shrunkBy(core::ExpectedFrameMargins(windowHandle(), windowFlags())));
    resize(whole);
    core::RestoreWindowPlace(*this, params, core::SngKey::Tarv_left, core::SngKey::Tarv_top,
                             params.environment().twipsPerPixel);
}

void TarvWindow::storePlaces()
{
    if (m_cameraPanel && m_cameraPanel->highResVisible())
        m_cameraPanel->highResClose();
    core::StoreWindowPlace(*this, m_params, core::SngKey::Tarv_left, core::SngKey::Tarv_top,
                           m_params.environment().twipsPerPixel);
}

TarvWindow::~TarvWindow()
{
    delete m_cameraPanel;
    // The commands and the link talk to this view until they go.
    delete findChild<ConsoleCommandsPanel *>();
    delete AllSkyPanelOf(*this);
    delete findChild<AllSkyTimer *>(QString(), Qt::FindDirectChildrenOnly);
    delete findChild<ServicePlatform *>(QString(), Qt::FindDirectChildrenOnly);
    delete findChild<ConsoleController *>(QString(), Qt::FindDirectChildrenOnly);
    m_link.reset();
}

// The IP power switch: the caption of each role over its state, the four outlets' shapes and
// the refresh button.
void TarvWindow::addPowerSwitchRows(QGridLayout *grid, int row)
{
    QWidget *box = grid->parentWidget();
    grid->addWidget(new QLabel(m_texts.text(10058), box), row, 0);
    struct Role {
        const char *caption, *cell;
        int text;
    } roles[] = {{"lblLedIPPS", "lblInfoIPPS", 0}, {"lblLedVideo", "lblInfoVideo", 8059},
                 {"lblLedInstruments", "lblInfoInstruments", 7983}, {"lblLedRoof", "lblInfoRoof", 8058}};
    int c = 1;
    for (const Role &role : roles) {
        auto *caption = new QLabel(role.text ? m_texts.text(role.text) : QStringLiteral("IPPS"), box);
        caption->setObjectName(QString::fromLatin1(role.caption));
        caption->setAlignment(Qt::AlignCenter);
        caption->installEventFilter(this);
        grid->addWidget(caption, row, c);
        grid->addWidget(addCell(QString::fromLatin1(role.cell), box), row + 1, c);
        ++c;
    }
    auto *outlets = new QHBoxLayout;
    outlets->setSpacing(2);
    for (int k = 0; k < 4; ++k) {
        auto *shape = new QLabel(box);
        shape->setObjectName(QStringLiteral("shpIPPSStatus(%1)").arg(k));
        shape->setFixedSize(12, 12);
        shape->setFrameShape(QFrame::Box);
        shape->setAutoFillBackground(true);
        m_cells.insert(shape->objectName(), shape);
        outlets->addWidget(shape);
    }
    m_ippsRefresh = new QPushButton(m_texts.text(10544), box);
    m_ippsRefresh->setObjectName(QStringLiteral("cmdIPPSRefresh"));
    m_ippsRefresh->setToolTip(m_texts.text(10546));
    m_ippsRefresh->setAutoDefault(false);
    outlets->addWidget(m_ippsRefresh);
    outlets->addStretch();
    grid->addLayout(outlets, row + 1, 0);
}

QLabel *TarvWindow::addCell(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setAutoFillBackground(true);
    label->setMinimumWidth(96);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    m_cells.insert(name, label);
    return label;
}

void TarvWindow::repaintLamp(int n)
{
    if (n < 1 || n > kLampCount || !m_link)
        return;
    LampWidget *lamp = m_lamps[std::size_t(n)];
    lamp->setState(m_link->state().lamps[std::size_t(n)]);
    lamp->setToolTip(m_link->state().lampTips[std::size_t(n)]);
}

void TarvWindow::heartbeatChanged(int slot)
{
    if (slot < 0 || slot > 2 || !m_link)
        return;
    m_heartbeats[std::size_t(slot)]->setVisible(m_link->state().heartbeat[std::size_t(slot)]);
}

void TarvWindow::cellChanged(const QString &name)
{
    if (name == u"shpScopePos" && m_link) {
        m_skyPlot->setDot(m_link->scopeDot());
        return;
    }
    // The labels over the camera pictures are the camera panel's.
    if (name.contains(u"NoImage") && m_cameraPanel && m_link) {
        for (int camera = Webcam1; camera <= AllSkyCamera; ++camera) {
            if (m_cameraPanel->noImageLabel(camera)->objectName() != name)
                continue;
            const Cell c = m_link->state().cell(name);
            if (c.visible && !c.caption.isEmpty())
                m_cameraPanel->showNoImage(camera, c.caption);
            else
                m_cameraPanel->hideNoImage(camera);
            return;
        }
    }
    QLabel *label = m_cells.value(name);
    if (!label && m_link) {
        if (auto *commands = findChild<ConsoleCommandsPanel *>())
            commands->showCell(name, m_link->state().cell(name));
        return;
    }
    if (!label)
        return;
    const Cell c = m_link->state().cell(name);
    label->setText(c.caption);
    label->setToolTip(c.tip);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, QColor::fromRgb(c.back));
    p.setColor(QPalette::WindowText, QColor::fromRgb(c.fore));
    label->setPalette(p);
}

void TarvWindow::clearPicture(const QString &label, const QString &text)
{
    if (!m_cameraPanel)
        return;
    for (int camera = Webcam1; camera <= AllSkyCamera; ++camera) {
        if (m_cameraPanel->noImageLabel(camera)->objectName() == label) {
            m_cameraPanel->loadPicture(camera, {});
            m_cameraPanel->showNoImage(camera, text);
            return;
        }
    }
}

void TarvWindow::controlEnabled(const QString &name, bool on)
{
    if (name == u"cmdConnect")
        m_connect->setEnabled(on);
    else if (name == u"cmdDisconnect")
        m_disconnect->setEnabled(on);
    else if (m_cameraPanel && m_cameraPanel->setControlEnabled(name, on))
        ; // the camera panel's switch; the all-sky frame repeats the all-sky camera's two
    else if (auto *commands = findChild<ConsoleCommandsPanel *>())
        commands->setControlEnabled(name, on);
    if (QAction *a = m_menuEntries.value(name))
        a->setEnabled(on);
}

void TarvWindow::paintWindowAlone(bool mainVisible)
{
    QPalette p = m_windowAloneShape->palette();
    p.setColor(QPalette::Window, mainVisible ? QColor(128, 255, 128) : QColor(255, 128, 128));
    m_windowAloneShape->setPalette(p);
    m_windowAloneShape->setProperty("mainVisible", mainVisible);
}

void TarvWindow::showEvent(QShowEvent *event)
{
    paintWindowAlone(!mainWindowVisible || mainWindowVisible());
    applyToolTips();
    QWidget::showEvent(event);
}

void TarvWindow::changeEvent(QEvent *event)
{
    // Each activation starts the power switch's timer when it is off, with a reading at once.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_link && !m_link->powerSwitchTimer().isActive()) {
        m_link->PowerSwitchTick();
        m_link->powerSwitchTimer().start();
    }
    QWidget::changeEvent(event);
}

void TarvWindow::closeEvent(QCloseEvent *event)
{
    if (isVisible())
        storePlaces();
    // The closed console reads the power switch no more (the next activation starts again).
    if (m_link)
        m_link->powerSwitchTimer().stop();
    QWidget::closeEvent(event);
}

bool TarvWindow::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        applyToolTips();
    return QWidget::event(event);
}

void TarvWindow::applyToolTips()
{
    // The help tool tips of the controls that carry one (a UI-text number) while
    // Display_tooltips_help is 1, none otherwise; the lamps' and cells' tips tell their state
    // and stay.
    const bool on = m_params.get(core::IntKey::Display_tooltips_help) == 1;
    for (QWidget *c : findChildren<QWidget *>())
        if (const int tip = c->property("tipText").toInt())
            c->setToolTip(on ? m_texts.text(tip) : QString());
}

void TarvWindow::setWindowAloneShown(bool shown)
{
    m_windowAloneShape->setVisible(shown);
}

void TarvWindow::logged(const QString &line)
{
    m_messages->appendPlainText(line);
    m_messages->verticalScrollBar()->setValue(m_messages->verticalScrollBar()->maximum());
}

void TarvWindow::queueBox(const QString &text)
{
    // Never inside an arrival: shown once the event that raised it has finished.
    m_pendingBoxes << text;
    if (m_pendingBoxes.size() == 1)
        QTimer::singleShot(0, this, &TarvWindow::flushBoxes);
}

void TarvWindow::flushBoxes()
{
    const QStringList boxes = std::exchange(m_pendingBoxes, {});
    for (const QString &text : boxes)
        m_sink.show(core::MessageIcon::Error, m_texts.text(3), text);
}

bool TarvWindow::askYesNo(const QString &title, const QString &text)
{
    return m_sink.ask(core::MessageIcon::Warning, title, text, core::Yes | core::No, core::No) == core::Yes;
}

QString TarvWindow::askPassword(const QString &title, const QString &prompt)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(this, title, prompt, QLineEdit::Password, {}, &ok);
    return ok ? answer : QString();
}

void TarvWindow::climateChartChanged()
{
    m_chart->setHistory(m_link ? m_link->state().history : std::vector<ClimateSample>{});
}

ConsoleController &ConsoleOf(TarvWindow &window)
{
    return *window.findChild<ConsoleController *>(QString(), Qt::FindDirectChildrenOnly);
}

ConsoleCommandsPanel *CommandsOf(TarvWindow &window)
{
    return window.findChild<ConsoleCommandsPanel *>();
}

int TarvWindow::chartPointCount() const { return m_chart->pointCount(); }

QList<QLabel *> TarvWindow::timeLabels() const { return m_chart->timeLabels(); }

bool TarvWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_windowAloneImage && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        emit windowAloneClicked();
        return true;
    }
    // The video caption opens the delayed exposure.
    if (watched->objectName() == u"lblLedVideo" && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (auto *commands = findChild<ConsoleCommandsPanel *>())
            commands->openDelayedExposure();
        return true;
    }
    // A forecast cell with a tool tip shows it in the pop-up while the button is down, under
    // the cell, centred on its middle; the release hides it 10 s later.
    if (auto *cell = qobject_cast<QLabel *>(watched); cell && cell->objectName().startsWith(u"lblWfcst")) {
        if (event->type() == QEvent::MouseButtonPress && !cell->toolTip().isEmpty()) {
            const QPoint at = cell->mapToGlobal(QPoint(cell->width() / 2, int(4.5 * cell->height())));
            m_popup->ShowInfoPopup(at, cell->toolTip());
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_popup->HidePopupAfterDelay();
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qor::observatory
