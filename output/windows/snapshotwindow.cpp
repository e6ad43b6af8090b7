#include "output/windows/snapshotwindow.h"

#include "core/settings/paramstore.h"
#include "core/uitexts.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>

namespace qor::output {

using core::IntKey;

namespace {

// picPhoto: shows the snapshot's image from its top left corner; a larger window shows
// the rest empty until the snapshot is taken again.
class SnapshotPicture : public QWidget {
public:
    SnapshotPicture(const QImage &image, QWidget *parent) : QWidget(parent), m_image(image)
    {
        setObjectName(QStringLiteral("picPhoto"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        p.drawImage(0, 0, m_image);
    }

private:
    const QImage &m_image;
};

} // namespace

SnapshotWindow::SnapshotWindow(core::ParamStore &params, const core::UiTexts &texts, SnapshotHooks hooks,
                               double twipsPerPixel, const QIcon &retakeIcon, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_params(params), m_hooks(std::move(hooks)),
      m_twips(twipsPerPixel > 0 ? twipsPerPixel : 15.0)
{
    setObjectName(QStringLiteral("fmPhoto"));
    setWindowTitle(texts(788));
    m_picture = new SnapshotPicture(m_image, this);
    m_retake = new QToolButton(m_picture);
    m_retake->setObjectName(QStringLiteral("cmdPhoto"));
    m_retake->setIcon(retakeIcon);
    // 375 twips square at the top left corner inside the picture.
    const int side = int(375.0 / m_twips + 0.5);
    m_retake->setGeometry(0, 0, side, side);
    m_retake->setIconSize(QSize(side - 6, side - 6));
    m_retakeTip = texts(788);
    connect(m_retake, &QToolButton::clicked, this, &SnapshotWindow::TakeSnapshot);
    // The designed client area of 6360 x 4305 twips.
    resize(int(6360.0 / m_twips + 0.5), int(4305.0 / m_twips + 0.5));
}

void SnapshotWindow::TakeSnapshot()
{
    m_taken = true;
    auto call = [](const auto &f, auto &&...args) {
        if (f)
            f(args...);
    };
    call(m_hooks.beforeSnapshot);
    const QSize size = m_picture->size().expandedTo(QSize(1, 1));
    call(m_hooks.setProjectionScale, float(size.width() * m_twips), float(size.height() * m_twips));
    call(m_hooks.computeChart);
    m_image = QImage(size, QImage::Format_RGB32);
    m_image.fill(Qt::black);
    call(m_hooks.drawChart, m_image);
    if (m_params.get(IntKey::Solsys_display) == 1)
        call(m_hooks.drawSolarSystem, m_image);
    // Back to the main picture: the chart buffers and the projection are the main chart's
    // again; the main chart is not redrawn.
    if (m_hooks.mainPictureSize) {
        const QSizeF main = m_hooks.mainPictureSize();
        call(m_hooks.setProjectionScale, float(main.width()), float(main.height()));
    }
    call(m_hooks.computeChart);
    call(m_hooks.afterSnapshot);
    ++m_count;
    m_picture->update();
}

void SnapshotWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The retake button's help tool tip only while Display_tooltips_help is 1.
    m_retake->setToolTip(m_params.get(IntKey::Display_tooltips_help) == 1 ? m_retakeTip : QString());
    if (!m_taken)
        TakeSnapshot();
}

void SnapshotWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SnapshotWindow::closeEvent(QCloseEvent *event)
{
    // Closed, the window forgets its drawing: the next showing takes a new snapshot.
    m_taken = false;
    QWidget::closeEvent(event);
}

void SnapshotWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_picture->setGeometry(rect());
}

} // namespace qor::output
