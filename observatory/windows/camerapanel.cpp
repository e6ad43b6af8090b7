/*
 * Lays out the camera pictures with their switches, the weather links and the log images, and acts
 * as the view that CameraFeeds drives. The feeds call in to load a picture, show or hide a notice
 * and operate the high-resolution view; clicks go the other way, to the feeds, the links or the
 * console. Pictures, notices, decoded images, load counters and stretch flags are kept in parallel
 * arrays indexed by camera number. Loading is asynchronous, and the counters decide whether a
 * decoded image is still wanted.
 */
#include "observatory/windows/camerapanel.h"

#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "observatory/console/consolecontroller.h"
#include "observatory/link/controllerlink.h"
#include "observatory/windows/allskypanel.h"
#include "observatory/windows/highresview.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qor::observatory {

namespace {
// The fixed size of each picture label and so the target of all scaling.
constexpr QSize kPictureSize(176, 132);
// Indexed by camera number; entry 0 is only a placeholder. eventFilter() compares against these
// object names, so a name changed here must be changed there too.
const char *const kPictureNames[5] = {"", "imgWebcam1", "imgWebcam2", "imgVideoCamera", "imgAllSky"};
const char *const kLabelNames[5] = {"", "lblWebcamNoImage1", "lblWebcamNoImage2", "lblVideoCameraNoImage", "lblAllSkyNoImage"};
} // namespace

// Builds the feeds first, then the camera boxes from left to right, then the links. The feeds
// receive the panel as their view before any label exists, and the notices are set last, when all
// four boxes have been made.
CameraPanel::CameraPanel(ConsoleController &console, const core::UiTexts &texts, CameraFeedServices feedServices,
                         ConsoleLinkServices linkServices, QWidget *parent)
    : QWidget(parent), m_console(console), m_texts(texts)
{
    setObjectName(QStringLiteral("cameraPanel"));
    m_feeds = std::make_unique<CameraFeeds>(console, texts, *this, std::move(feedServices), this);
    m_links = std::make_unique<ConsoleLinks>(console, texts, std::move(linkServices));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_webcamTabs = new QTabWidget(this);
    m_webcamTabs->setObjectName(QStringLiteral("SSTabTarvWebcam"));
    // The last argument is the index of the "on" switch, and the "off" switch takes the next one:
    // 4 and 5 here, 6 and 7 for the second webcam, 8 and 9 for the video camera, 10 and 11 for the
    // all-sky camera.
    m_webcamTabs->addTab(cameraBox(Webcam1, {}, 4), texts.text(7745));
    m_webcamTabs->addTab(cameraBox(Webcam2, {}, 6), texts.text(7746));
    // "RR": the two webcams take turns in the tabs, every fourth poll tick.
    m_webcamRoundRobin = new QCheckBox(QStringLiteral("RR"), m_webcamTabs);
    m_webcamRoundRobin->setObjectName(QStringLiteral("chkRoundRobinWebcam"));
    m_webcamRoundRobin->setToolTip(texts.text(10545));
    m_webcamTabs->setCornerWidget(m_webcamRoundRobin);
    connect(m_webcamRoundRobin, &QCheckBox::clicked, this, [this] {
        m_feeds->webcamRoundRobinClicked();
        m_webcamTabs->setFocus();
    });
    // The feeds object is the receiver, so the connection ends when the destructor deletes it.
    connect(&console.link(), &ControllerLink::pollTicked, m_feeds.get(), &CameraFeeds::pollTicked);
    layout->addWidget(m_webcamTabs);

    QWidget *video = cameraBox(IpVideo, texts.text(7992), 8);
    auto *videoRow = new QHBoxLayout;
    m_roundRobin = new QCheckBox(QStringLiteral("RR"), video);
    m_roundRobin->setObjectName(QStringLiteral("chkRoundRobinCamera"));
    m_outside = new QCheckBox(QStringLiteral("Out"), video);
    m_outside->setObjectName(QStringLiteral("chkOutsideCamera"));
    // The two boxes exclude each other.
    connect(m_roundRobin, &QCheckBox::clicked, this, [this](bool on) {
        // setChecked() does not emit clicked, so clearing one box does not run the other box's
        // handler.
        if (on && m_outside->isChecked())
            m_outside->setChecked(false);
    });
    connect(m_outside, &QCheckBox::clicked, this, [this](bool on) {
        if (on && m_roundRobin->isChecked())
            m_roundRobin->setChecked(false);
    });
    // Controls in this map can be switched by name through setControlEnabled().
    m_controls.insert(m_roundRobin->objectName(), m_roundRobin);
    m_controls.insert(m_outside->objectName(), m_outside);
    videoRow->addWidget(m_roundRobin);
    videoRow->addWidget(m_outside);
    videoRow->addWidget(switchButton(36, texts.text(10662)));
    // cameraBox() gives each box a QVBoxLayout, which is what makes this cast valid.
    qobject_cast<QVBoxLayout *>(video->layout())->addLayout(videoRow);
    layout->addWidget(video);
    QWidget *allSky = cameraBox(AllSkyCamera, texts.text(7993), 10);
    // The service platform's acquisition modes: normal, time-lapse, passive.
    auto *modesRow = new QHBoxLayout;
    m_allSkyModes = new QButtonGroup(this);
    const char *modeCaptions[3] = {"N", "T", "P"};
    for (int i = 0; i < 3; ++i) {
        auto *o = new QRadioButton(QString::fromLatin1(modeCaptions[i]), allSky);
        o->setObjectName(QStringLiteral("optAllSky(%1)").arg(i));
        // The option starts with the state the console already holds for its name; later changes
        // come through setControlEnabled().
        o->setEnabled(console.state().isEnabled(o->objectName()));
        m_allSkyModes->addButton(o, i);
        m_controls.insert(o->objectName(), o);
        modesRow->addWidget(o);
    }
    // Only a user's click reports a mode. selectAllSkyMode() checks an option without emitting
    // idClicked, so showing the current mode does not request it again.
    connect(m_allSkyModes, &QButtonGroup::idClicked, this, &CameraPanel::allSkyModeClicked);
    qobject_cast<QVBoxLayout *>(allSky->layout())->addLayout(modesRow);
    // The all-sky picture is always shown stretched to its control.
    m_stretch[AllSkyCamera] = true;
    layout->addWidget(allSky);

    // Weather links and log images.
    auto *linksBox = new QGroupBox(texts.text(10668), this);
    auto *grid = new QGridLayout(linksBox);
    // The number in a name such as "lblTarv(31)" is what eventFilter() extracts and passes on, so
    // the names carry data.
    struct Link {
        const char *name;
        int text;
    } links[] = {{"lblForecast", 8014}, {"lblTarv(5)", 7721}, {"lblTarv(31)", 10660}, {"lblTarv(32)", 8026}, {"lblTarv(33)", 8027}};
    // Counts cells rather than rows: with two columns, cell 3 lands in row 1, column 1. The five
    // labels use rows 0 to 2, which leaves row 3 for the log images.
    int row = 0;
    for (const Link &l : links) {
        auto *label = new QLabel(texts.text(l.text), linksBox);
        label->setObjectName(QString::fromLatin1(l.name));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Raised);
        label->setAlignment(Qt::AlignCenter);
        label->installEventFilter(this);
        grid->addWidget(label, row / 2, row % 2);
        ++row;
    }
    const int tips[4] = {10663, 10664, 10665, 10666};
    const QStyle::StandardPixmap icons[4] = {QStyle::SP_FileDialogDetailedView, QStyle::SP_FileIcon,
                                             QStyle::SP_FileDialogDetailedView, QStyle::SP_FileIcon};
    auto *logRow = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        auto *image = new QLabel(linksBox);
        image->setObjectName(QStringLiteral("imgTarv(%1)").arg(i));
        image->setPixmap(style()->standardIcon(icons[i]).pixmap(20, 20));
        // Keeps the number of the text as a property; no tool tip is set here.
        image->setProperty("tipText", tips[i]);
        image->installEventFilter(this);
        logRow->addWidget(image);
    }
    logRow->addStretch();
    grid->addLayout(logRow, 3, 0, 1, 2);
    grid->setRowStretch(4, 1);
    layout->addWidget(linksBox);
    layout->addStretch();
    for (int camera = Webcam1; camera <= AllSkyCamera; ++camera)
        showNoImage(camera, texts.text(7747));
}

// The feeds go first, while the labels they draw on still exist. The high-resolution view is
// deleted explicitly; its pointer may be null, which delete accepts.
CameraPanel::~CameraPanel()
{
    m_feeds.reset();
    delete m_view.data();
}

// Makes the button for one console switch and registers it by name. It starts disabled and becomes
// usable through setControlEnabled(). It has no parent until the caller's layout takes it over.
QPushButton *CameraPanel::switchButton(int index, const QString &caption)
{
    auto *button = new QPushButton(caption);
    const QString name = QStringLiteral("cmdTarvOnOff(%1)").arg(index);
    button->setObjectName(name);
    button->setEnabled(false);
    connect(button, &QPushButton::clicked, this, [this, index] { m_console.cmdTarvOnOff(index); });
    m_controls.insert(name, button);
    return button;
}

// Builds one camera's picture, its notice and its pair of switches, and enters both labels in the
// arrays at the camera's number. Without a title the box is a plain widget, as for the webcams,
// whose tabs carry the caption. The result has no parent until a tab or layout adopts it.
QWidget *CameraPanel::cameraBox(int camera, const QString &title, int onIndex)
{
    QWidget *box = title.isEmpty() ? new QWidget : new QGroupBox(title);
    auto *v = new QVBoxLayout(box);
    auto *picture = new QLabel(box);
    picture->setObjectName(QString::fromLatin1(kPictureNames[camera]));
    picture->setFixedSize(kPictureSize);
    picture->setAlignment(Qt::AlignCenter);
    picture->setStyleSheet(QStringLiteral("background: black;"));
    picture->installEventFilter(this);
    // The notice is a child of the picture and covers it completely, so it can be shown or hidden
    // without touching the pixmap below.
    auto *label = new QLabel(picture);
    label->setObjectName(QString::fromLatin1(kLabelNames[camera]));
    label->setGeometry(picture->rect());
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    // Lets double-clicks through to the picture, whose name eventFilter() looks for.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pictures[std::size_t(camera)] = picture;
    m_noImage[std::size_t(camera)] = label;
    v->addWidget(picture);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(switchButton(onIndex, m_texts.text(10462)));
    buttons->addWidget(switchButton(onIndex + 1, m_texts.text(10463)));
    v->addLayout(buttons);
    return box;
}

// Returns false for a name that is not registered here, so the caller can tell that nothing was
// switched.
bool CameraPanel::setControlEnabled(const QString &name, bool on)
{
    QWidget *w = m_controls.value(name);
    if (!w)
        return false;
    w->setEnabled(on);
    return true;
}

// Creates the view on first use and connects it to the feeds. Callers that must not create it,
// such as highResVisible() and highResClose(), test m_view instead.
TarvHighResView &CameraPanel::highResView()
{
    if (!m_view) {
        m_view = new TarvHighResView(m_console.params(), m_texts, window());
        connect(m_view, &TarvHighResView::closed, this, [this] { m_feeds->highResClosed(); });
        m_view->imageDoubleClicked = [this] {
            // Only the service platform's all-sky file is opened with the system.
            if (m_console.params().get(core::IntKey::Tarv_allsky_type) == 1 && m_feeds->HighResViewSource == AllSkyCamera)
                m_links->openExistingFile(m_feeds->workFile("tarv_as.jpg"));
        };
    }
    return *m_view;
}

// ---- CameraFeedView -----------------------------------------------------------------------

void CameraPanel::loadPicture(int camera, const QString &path)
{
    if (camera < Webcam1 || camera > AllSkyCamera)
        return;
    // Each request takes a new number for its camera, even one with an empty path. If request 5
    // finishes after request 6 was made, its image is dropped; a cleared picture likewise cannot
    // be brought back by a decode still running.
    const quint64 generation = ++m_generation[std::size_t(camera)];
    if (path.isEmpty()) {
        m_images[std::size_t(camera)] = QImage();
        showImage(camera);
        return;
    }
    auto done = [this, camera, generation](const QImage &image) {
        if (generation != m_generation[std::size_t(camera)])
            return;
        m_images[std::size_t(camera)] = image;
        showImage(camera);
    };
    // The all-sky picture is reduced to the label's size during decoding. The other cameras keep
    // the image as decoded, and showImage() scales it by their current stretch flag.
    if (camera == AllSkyCamera)
        DecodeScaledImageFileAsync(this, path, m_pictures[std::size_t(camera)]->size(), std::move(done));
    else
        DecodeImageFileAsync(this, path, std::move(done));
}

void CameraPanel::selectAllSkyMode(int mode)
{
    // A mode without a button, anything outside 0 to 2, is ignored.
    if (QAbstractButton *b = m_allSkyModes->button(mode))
        b->setChecked(true);
}

// Draws the stored image of a camera, or clears the label when there is none. A 1280x720 image
// becomes 176x99 with its proportions kept and 176x132 when stretched.
void CameraPanel::showImage(int camera)
{
    QLabel *picture = m_pictures[std::size_t(camera)];
    const QImage &image = m_images[std::size_t(camera)];
    if (image.isNull()) {
        picture->setPixmap(QPixmap());
        return;
    }
    const Qt::AspectRatioMode mode = m_stretch[std::size_t(camera)] ? Qt::IgnoreAspectRatio : Qt::KeepAspectRatio;
    picture->setPixmap(QPixmap::fromImage(image.scaled(picture->size(), mode, Qt::SmoothTransformation)));
}

// Only records the flag; a picture already on screen changes at the next showImage().
void CameraPanel::setStretch(int camera, bool on)
{
    if (camera >= Webcam1 && camera <= AllSkyCamera)
        m_stretch[std::size_t(camera)] = on;
}

// Puts the notice over the picture without removing the pixmap; hideNoImage() uncovers it again.
void CameraPanel::showNoImage(int camera, const QString &text)
{
    if (camera < Webcam1 || camera > AllSkyCamera)
        return;
    m_noImage[std::size_t(camera)]->setText(text);
    m_noImage[std::size_t(camera)]->show();
}

void CameraPanel::hideNoImage(int camera)
{
    if (camera >= Webcam1 && camera <= AllSkyCamera)
        m_noImage[std::size_t(camera)]->hide();
}

bool CameraPanel::highResVisible() const
{
    return m_view && m_view->isVisible();
}

void CameraPanel::highResWaiting(bool shown)
{
    highResView().setWaiting(shown);
}

void CameraPanel::highResLoad(const QString &path)
{
    highResView().loadImage(path);
}

void CameraPanel::highResShow()
{
    highResView().showView();
}

void CameraPanel::highResClose()
{
    // Closing must not create a view just to close it, so a missing one is left alone.
    if (m_view)
        m_view->cmdClose();
}

bool CameraPanel::roundRobinTicked() const
{
    return m_roundRobin->isChecked();
}

bool CameraPanel::outsideTicked() const
{
    return m_outside->isChecked();
}

bool CameraPanel::webcamRoundRobinTicked() const
{
    return m_webcamRoundRobin->isChecked();
}

bool CameraPanel::noImageShown(int camera) const
{
    // Uses isHidden() because isVisible() is also false for a notice on the webcam tab in the
    // background, although it has not been hidden.
    return camera >= Webcam1 && camera <= AllSkyCamera && !m_noImage[std::size_t(camera)]->isHidden();
}

void CameraPanel::showOtherWebcamTab()
{
    m_webcamTabs->setCurrentIndex(m_webcamTabs->currentIndex() == 0 ? 1 : 0);
}

void CameraPanel::info(const QString &text)
{
    // The callback is optional; without it the text is dropped.
    if (infoBox)
        infoBox(text);
}

void CameraPanel::setBusy(bool on)
{
    // Sets the cursor of the whole top-level window. Calls are not counted, so a single
    // setBusy(false) ends the wait cursor.
    if (on)
        window()->setCursor(Qt::WaitCursor);
    else
        window()->unsetCursor();
}

// ---- Clicks -------------------------------------------------------------------------------

bool CameraPanel::eventFilter(QObject *watched, QEvent *event)
{
    // One filter serves all the watched widgets and tells them apart by object name. For
    // "lblTarv(31)", mid(8) leaves "31)" and chopped(1) leaves "31", which is passed on as 31.
    const QString name = watched->objectName();
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (name == u"imgVideoCamera")
            m_feeds->openHighResVideo();
        else if (name == u"imgWebcam1")
            m_feeds->openHighResWebcam(1);
        else if (name == u"imgWebcam2")
            m_feeds->openHighResWebcam(2);
        else if (name == u"imgAllSky")
            m_feeds->openHighResAllSky();
        else if (name == u"lblForecast")
            m_links->forecastDoubleClicked();
        else if (name == u"lblObsProg")
            m_links->obsProgDoubleClicked(static_cast<QLabel *>(watched)->text());
        else if (name.startsWith(u"lblTarv("))
            m_links->labelDoubleClicked(name.mid(8).chopped(1).toInt());
    } else if (event->type() == QEvent::MouseButtonPress) {
        // An exact comparison: Shift together with Ctrl or another modifier does not count.
        const bool shiftAlone = static_cast<QMouseEvent *>(event)->modifiers() == Qt::ShiftModifier;
        if (name.startsWith(u"imgTarv("))
            m_links->logImagePressed(name.mid(8).chopped(1).toInt(), shiftAlone);
        else if (name == u"imgAllSky" && shiftAlone && m_console.params().get(core::IntKey::Tarv_allsky_type) == 1)
            m_links->openExistingFile(m_feeds->workFile("tarv_as.jpg"));
    }
    // The event is passed on even after a click was acted upon, so the widgets keep their normal
    // handling.
    return QWidget::eventFilter(watched, event);
}

} // namespace qor::observatory
