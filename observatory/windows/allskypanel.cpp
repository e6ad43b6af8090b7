#include "observatory/windows/allskypanel.h"

#include "observatory/console/allskytimer.h"
#include "observatory/console/consolecontroller.h"
#include "observatory/console/serviceplatform.h"
#include "observatory/link/controllerlink.h"
#include "observatory/windows/allskywindow.h"
#include "observatory/windows/tarvwindow.h"

#include "core/settings/paramstore.h"
#include "core/uitexts.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qor::observatory {

using core::IntKey;

namespace {

QImage decode(QImageReader &reader, const QSize &size)
{
    if (size.isValid() && !size.isEmpty())
        reader.setScaledSize(size);
    QImage image = reader.read();
    if (!image.isNull() && size.isValid() && !size.isEmpty() && image.size() != size)
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace

QImage DecodeScaledImage(const QString &path, const QSize &size)
{
    QImageReader reader(path);
    return decode(reader, size);
}

QImage DecodeScaledImage(const QByteArray &bytes, const QSize &size)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return decode(reader, size);
}

AllSkyPanel::AllSkyPanel(ConsoleController &console, AllSkyTimer &timer, ServicePlatform &platform,
                         const core::UiTexts &texts, ConsoleAsker &asker, QWidget *parent)
    : QGroupBox(QStringLiteral("All-Sky"), parent), m_console(console), m_timer(timer), m_platform(platform), m_texts(texts),
      m_asker(asker)
{
    setObjectName(QStringLiteral("fraAllSky"));
    m_pool.setMaxThreadCount(1);
    auto *root = new QHBoxLayout(this);
    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("imgAllSky"));
    m_image->setFixedSize(240, 180);
    m_image->setFrameShape(QFrame::Box);
    m_image->setStyleSheet(QStringLiteral("background: black"));
    m_noImage = new QLabel(texts.text(7747), m_image);
    m_noImage->setObjectName(QStringLiteral("lblAllSkyNoImage"));
    m_noImage->setAlignment(Qt::AlignCenter);
    m_noImage->setWordWrap(true);
    m_noImage->setStyleSheet(QStringLiteral("background: transparent; color: white"));
    m_noImage->setGeometry(0, 0, 240, 180);
    root->addWidget(m_image);

    auto *side = new QVBoxLayout;
    auto addButton = [&](const QString &name, const QString &caption, std::function<void()> action) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, action);
        side->addWidget(b);
        return b;
    };
    addButton(QStringLiteral("cmdTarvOnOff(10)"), texts.text(10702), [this] { m_console.cmdTarvOnOff(10); })
        ->setEnabled(console.state().isEnabled(QStringLiteral("cmdTarvOnOff(10)")));
    addButton(QStringLiteral("cmdTarvOnOff(11)"), texts.text(10703), [this] { m_console.cmdTarvOnOff(11); })
        ->setEnabled(console.state().isEnabled(QStringLiteral("cmdTarvOnOff(11)")));
    auto *modes = new QHBoxLayout;
    m_modes = new QButtonGroup(this);
    const char *modeCaptions[3] = {"N", "T", "P"};
    for (int i = 0; i < 3; ++i) {
        auto *o = new QRadioButton(QString::fromLatin1(modeCaptions[i]), this);
        o->setObjectName(QStringLiteral("optAllSky(%1)").arg(i));
        o->setEnabled(console.state().isEnabled(o->objectName()));
        m_modes->addButton(o, i);
        modes->addWidget(o);
    }
    connect(m_modes, &QButtonGroup::idClicked, this, [this](int i) { m_timer.setMode(i); });
    side->addLayout(modes);
    auto *calibration = new QHBoxLayout;
    m_calibration = new QButtonGroup(this);
    const char *calibrationCaptions[2] = {"PP", "A.n"};
    for (int i = 0; i < 2; ++i) {
        auto *o = new QRadioButton(QString::fromLatin1(calibrationCaptions[i]), this);
        o->setObjectName(QStringLiteral("optSkyCalibrationMode(%1)").arg(i));
        m_calibration->addButton(o, i);
        calibration->addWidget(o);
    }
    connect(m_calibration, &QButtonGroup::idClicked, this, [this](int i) { m_timer.setSkyCalibrationMode(i); });
    side->addLayout(calibration);
    addButton(QStringLiteral("MenuItemAllSkyManagement"), texts.text(8637), [this] { showManagement(); });
    side->addStretch();
    root->addLayout(side);

    // The connection enables the mode buttons through the console's commands.
    connect(&console, &ConsoleController::controlEnabled, this, &AllSkyPanel::setControlEnabled);
    connect(&m_timer, &AllSkyTimer::showImage, this, [this](const QString &path, bool) { showFile(path); });
    connect(&m_timer, &AllSkyTimer::clearImage, this, &AllSkyPanel::clear);
}

AllSkyPanel::~AllSkyPanel()
{
    delete m_management.data();
    // No decoding outlives the panel.
    m_pool.clear();
    m_pool.waitForDone();
}

QWidget *AllSkyPanel::control(const QString &name) const { return findChild<QWidget *>(name); }

void AllSkyPanel::setControlEnabled(const QString &name, bool on)
{
    if (QWidget *w = control(name))
        w->setEnabled(on);
}

void AllSkyPanel::showEvent(QShowEvent *event)
{
    // Each time the console shows: the modes from the settings, the timer back to 1 s.
    m_timer.consoleActivated();
    core::ParamStore &params = m_console.params();
    if (auto *b = m_modes->button(params.get(IntKey::Tarv_allsky_mode)))
        b->setChecked(true);
    m_calibration->button(params.get(IntKey::Tarv_skycalibr_mode) == 1 ? 0 : 1)->setChecked(true);
    QGroupBox::showEvent(event);
}

void AllSkyPanel::showFile(const QString &path)
{
    const quint64 generation = ++m_generation;
    const QSize size = m_image->contentsRect().size();
    m_pool.start([this, path, size, generation] {
        const QImage image = DecodeScaledImage(path, size);
        QMetaObject::invokeMethod(this, [this, image, generation] { apply(image, generation); }, Qt::QueuedConnection);
    });
}

void AllSkyPanel::apply(const QImage &image, quint64 generation)
{
    if (generation != m_generation)
        return; // a newer picture or a clearing came meanwhile
    // A file that is not a picture leaves an empty picture.
    m_image->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    m_noImage->hide();
    ++m_shown;
}

AllSkyWindow &AllSkyPanel::showManagement()
{
    if (!m_management) {
        QWidget *console = window();
        m_management = new AllSkyWindow(m_console, m_platform, m_texts, m_asker, console);
        m_management->consoleNormal = [console] { return !console->isMinimized() && !console->isMaximized(); };
    }
    m_management->show();
    m_management->raise();
    m_management->activateWindow();
    return *m_management;
}

AllSkyPanel *AllSkyPanelOf(TarvWindow &window) { return window.findChild<AllSkyPanel *>(); }

AllSkyTimer &AllSkyOf(TarvWindow &window) { return *window.findChild<AllSkyTimer *>(QString(), Qt::FindDirectChildrenOnly); }

ServicePlatform &ServicePlatformOf(TarvWindow &window)
{
    return *window.findChild<ServicePlatform *>(QString(), Qt::FindDirectChildrenOnly);
}

void AllSkyPanel::clear(const QString &text)
{
    ++m_generation;
    m_image->setPixmap(QPixmap());
    m_noImage->setText(text);
    m_noImage->setVisible(!text.isEmpty());
}

} // namespace qor::observatory
