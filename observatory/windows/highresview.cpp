/*
 * Shows one picture, scaled to fit, in a tool window that is hidden rather than closed. The
 * full-size picture stays in m_shown, and refresh() draws the label from it whenever the picture
 * or the window size changes. loadImage and showImage both advance m_generation, so a slow decode
 * cannot replace a newer picture. The window's place is restored at the first showView() and
 * stored at each cmdClose(), which the close box also goes through.
 */
#include "observatory/windows/highresview.h"

#include "core/windowplacement.h"
#include "observatory/windows/allskypanel.h"

#include "core/settings/paramstore.h"
#include "core/uitexts.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace qor::observatory {

namespace {
// 1440 twips per inch at 96 dots per inch make 15. Restoring and storing the place must use the
// same factor, or the window would move between sessions.
constexpr double kTwipsPerPixel = 15.0;
} // namespace

void DecodeImageFileAsync(QObject *context, const QString &path, std::function<void(const QImage &)> done)
{
    // The picture at its own size: the all-sky decoder without a scale.
    DecodeScaledImageFileAsync(context, path, QSize(), std::move(done));
}

TarvHighResView::TarvHighResView(core::ParamStore &params, const core::UiTexts &texts, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_params(params)
{
    setObjectName(QStringLiteral("fmTarvHighResView"));
    setWindowTitle(texts.text(7796));
    auto *layout = new QVBoxLayout(this);
    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("imgHighResView"));
    m_image->setAlignment(Qt::AlignCenter);
    m_image->setMinimumSize(640, 480);
    // With the Ignored policy the pixmap's size does not drive the layout; otherwise the picture
    // drawn by refresh() could itself ask for a resize.
    m_image->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_image->setStyleSheet(QStringLiteral("background: black;"));
    m_image->installEventFilter(this);
    // A child of the image label and outside the layout, so it lies over the picture; resizeEvent
    // and showView have to set its geometry by hand.
    m_waiting = new QLabel(texts.text(7795), m_image);
    m_waiting->setObjectName(QStringLiteral("lblWaiting"));
    m_waiting->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_waiting->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_image, 1);
    auto *row = new QHBoxLayout;
    row->addStretch();
    m_close = new QPushButton(texts.text(8228), this);
    m_close->setObjectName(QStringLiteral("cmdClose"));
    row->addWidget(m_close);
    layout->addLayout(row);
    connect(m_close, &QPushButton::clicked, this, &TarvHighResView::cmdClose);
    resize(800, 620);
}

void TarvHighResView::loadImage(const QString &path)
{
    // If file A is asked for as 1 and file B as 2, A's callback finds m_generation at 2 and is
    // dropped, even when it finishes last. Until the decode is done the previous picture stays
    // visible.
    const quint64 generation = ++m_generation;
    if (path.isEmpty()) {
        m_shown = QImage();
        refresh();
        return;
    }
    DecodeImageFileAsync(this, path, [this, generation](const QImage &image) {
        if (generation != m_generation)
            return; // a later image or an empty picture was asked for meanwhile
        m_shown = image;
        refresh();
    });
}

void TarvHighResView::showImage(const QImage &image)
{
    // Also outdates a decode still under way, which would otherwise overwrite this picture.
    ++m_generation;
    m_shown = image;
    refresh();
}

void TarvHighResView::setWaiting(bool shown)
{
    m_waiting->setVisible(shown);
}

void TarvHighResView::refresh()
{
    if (m_shown.isNull()) {
        m_image->setPixmap(QPixmap());
        return;
    }
    // Scales from the full-size picture each time, so repeated resizing does not add up losses. A
    // 4000x2000 picture in an 800x600 label becomes 800x400, and the label's black background
    // fills the rest.
    m_image->setPixmap(QPixmap::fromImage(m_shown.scaled(m_image->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TarvHighResView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_waiting->setGeometry(m_image->rect());
    refresh();
}

void TarvHighResView::showView()
{
    // Only the first showing restores the stored place; later ones leave the window where it was.
    if (!m_placed) {
        // A stored place beyond 95 % of a (smaller) screen comes back to the edge.
        m_placed = true;
        core::RestoreWindowPlace(*this, m_params, core::SngKey::Tarv_highres_left, core::SngKey::Tarv_highres_top,
                                 kTwipsPerPixel);
    }
    m_waiting->setGeometry(m_image->rect());
    show();
    raise();
}

void TarvHighResView::cmdClose()
{
    // Both the Close button and closeEvent end here, so the place is stored and closed() is
    // emitted either way.
    core::StoreWindowPlace(*this, m_params, core::SngKey::Tarv_highres_left, core::SngKey::Tarv_highres_top,
                           kTwipsPerPixel);
    hide();
    emit closed();
}

void TarvHighResView::closeEvent(QCloseEvent *event)
{
    // The close box only hides the window, as the Close button does.
    event->ignore();
    cmdClose();
}

bool TarvHighResView::eventFilter(QObject *watched, QEvent *event)
{
    // QLabel has no double-click signal, hence the filter. The hook is optional, and the event
    // still goes on to the label.
    if (watched == m_image && event->type() == QEvent::MouseButtonDblClick && imageDoubleClicked)
        imageDoubleClicked();
    return QWidget::eventFilter(watched, event);
}

} // namespace qor::observatory
