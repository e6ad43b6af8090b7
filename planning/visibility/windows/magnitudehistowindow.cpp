/*
 * Shows star counts per magnitude limit in a one-row grid and lets the user change the minimum
 * altitude behind them. The altitude travels through the Mag_histo_minalt setting: a refresh
 * checks the box, stores its number there, and RefreshMagnitudeHistogram reads it back to compute
 * m_counts. The grid and the plot button both take their numbers from m_counts. Closing by button,
 * Escape or the window frame stores the altitude and the window place through storeOnClose.
 */
#include "planning/visibility/windows/magnitudehistowindow.h"

#include "core/fonts.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "core/windowplacement.h"
#include "planning/visibility/windows/windowplace.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace qor::planning {

using core::IntKey;
using core::SngKey;

QStringList MagnitudeHistogramArguments(const info::FieldMagnitudeClasses &counts)
{
    QStringList a{QStringLiteral("maghisto")};
    for (int k = 0; k < 15; ++k)
        a << QString::number(counts[std::size_t(k)]);
    return a;
}

bool ParseMinimumAltitude(const QString &text, int &degrees)
{
    // IsSignedInteger: digits, an optional leading sign, not a sign alone.
    if (text.isEmpty())
        return false;
    int start = (text[0] == u'+' || text[0] == u'-') ? 1 : 0;
    // The length limit keeps the number within six digits, so toInt cannot overflow before the
    // range test.
    if (start == text.size() || text.size() > 6)
        return false;
    // isDigit also accepts digits of other scripts, hence the second test for plain ASCII.
    for (int i = start; i < text.size(); ++i)
        if (!text[i].isDigit() || text[i].unicode() > 127)
            return false;
    const int v = text.toInt();
    // On failure degrees keeps the caller's value; "-90" and "+90" still pass, "91" does not.
    if (v < -90 || v > 90)
        return false;
    degrees = v;
    return true;
}

// Keeps a reference to params, which must outlive the window, while texts is used during
// construction only. The grid has to exist before the refresh at the end fills its cells; the
// altitude box stays empty until showEvent.
MagnitudeHistogramWindow::MagnitudeHistogramWindow(core::ParamStore &params, const core::UiTexts &texts,
                                                   MagnitudeHistogramHooks hooks, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_params(params), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("fmMagnitudeHisto"));
    setWindowTitle(texts(8701));
    auto *caption = new QLabel(texts(8702), this);
    caption->setObjectName(QStringLiteral("lblMagHisto"));
    m_grid = new QTableWidget(1, 15, this);
    m_grid->setObjectName(QStringLiteral("fgMagHisto"));
    const QFont mono = core::ProgramFont(QStringLiteral("Courier New"), core::FontKind::Mono);
    m_grid->setFont(mono);
    m_grid->horizontalHeader()->setFont(mono);
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setFocusPolicy(Qt::NoFocus);
    // Column k stands for the limit -1 + k/2: k = 0 gives -1, k = 3 gives 0.5 and k = 14 gives 6.
    // The padding to four characters lines up because the header uses the mono font.
    for (int k = 0; k < 15; ++k) {
        // The limits right-aligned in four characters: "  -1", "-0.5", "   0", " 0.5".
        const QString limit = QStringLiteral("%1").arg(QString::number(-1.0 + 0.5 * k, 'g', 3), 4);
        m_grid->setHorizontalHeaderItem(k, new QTableWidgetItem(limit));
        auto *cell = new QTableWidgetItem(QStringLiteral("0"));
        cell->setTextAlignment(Qt::AlignCenter);
        m_grid->setItem(0, k, cell);
        m_grid->setColumnWidth(k, 52);
    }
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With both scroll bars off the grid must show everything: 15 columns of 52 make 780 pixels,
    // plus the frame on both sides.
    m_grid->setFixedSize(15 * 52 + 2 * m_grid->frameWidth(),
                         m_grid->horizontalHeader()->sizeHint().height() + m_grid->rowHeight(0) + 2 * m_grid->frameWidth());

    auto *altitudeCaption = new QLabel(texts(8703), this);
    altitudeCaption->setObjectName(QStringLiteral("lblMinAlt"));
    m_minAlt = new QLineEdit(this);
    m_minAlt->setObjectName(QStringLiteral("txtMinAlt"));
    m_minAlt->setFixedWidth(60);
    // Lets eventFilter see focus and Enter in the box before the line edit does.
    m_minAlt->installEventFilter(this);
    auto button = [this](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    QPushButton *refresh = button(QStringLiteral("cmfRefresh"), texts(8704));
    QPushButton *plot = button(QStringLiteral("cmdPlot"), texts(8763));
    QPushButton *close = button(QStringLiteral("cmdClose"), texts(8705));
    connect(refresh, &QPushButton::clicked, this, &MagnitudeHistogramWindow::cmfRefresh_Click);
    connect(plot, &QPushButton::clicked, this, &MagnitudeHistogramWindow::cmdPlot_Click);
    connect(close, &QPushButton::clicked, this, &MagnitudeHistogramWindow::cmdClose_Click);

    auto *row = new QHBoxLayout;
    row->addWidget(altitudeCaption);
    row->addWidget(m_minAlt);
    row->addStretch();
    row->addWidget(refresh);
    row->addWidget(plot);
    row->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(m_grid);
    layout->addLayout(row);
    // Holds the window at the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    core::RestoreWindowPlace(*this, params, SngKey::Mag_histo_left, SngKey::Mag_histo_top, kTwipsPerPixel);
    RefreshMagnitudeHistogram();
}

// Works from the stored altitude, not from the text in the box, so a new value has to be stored
// before the call. The result of compute is not looked at: when it fails and leaves m_counts
// alone, the grid repeats the previous counts, or zeros the first time.
void MagnitudeHistogramWindow::RefreshMagnitudeHistogram()
{
    if (m_hooks.busy)
        m_hooks.busy(true);
    if (m_hooks.compute)
        m_hooks.compute(double(m_params.get(IntKey::Mag_histo_minalt)), m_counts);
    for (int k = 0; k < 15; ++k)
        m_grid->item(0, k)->setText(QString::number(m_counts[std::size_t(k)]));
    // Pairs with the busy(true) above; a return added between the two would leave the busy pointer
    // on.
    if (m_hooks.busy)
        m_hooks.busy(false);
}

void MagnitudeHistogramWindow::cmfRefresh_Click()
{
    int degrees = 0;
    // Bad input changes neither the setting nor the counts, and the text stays in the box for
    // correction.
    if (!ParseMinimumAltitude(m_minAlt->text(), degrees)) {
        if (m_hooks.warning)
            m_hooks.warning(8706);
        return;
    }
    m_params.set(IntKey::Mag_histo_minalt, std::int16_t(degrees));
    RefreshMagnitudeHistogram();
}

void MagnitudeHistogramWindow::cmdPlot_Click()
{
    // Sends the counts of the last refresh; an altitude typed since then has no effect on the
    // plot.
    if (m_hooks.plot)
        m_hooks.plot(MagnitudeHistogramArguments(m_counts));
}

// Shared by cmdClose_Click and closeEvent. A box that does not parse, an empty one included,
// stores 0 without a warning, unlike the refresh button.
void MagnitudeHistogramWindow::storeOnClose()
{
    int degrees = 0;
    m_params.set(IntKey::Mag_histo_minalt, ParseMinimumAltitude(m_minAlt->text(), degrees) ? std::int16_t(degrees) : 0);
    core::StoreWindowPlace(*this, m_params, SngKey::Mag_histo_left, SngKey::Mag_histo_top, kTwipsPerPixel);
}

void MagnitudeHistogramWindow::cmdClose_Click()
{
    // hide() sends no close event, so closeEvent would not store anything on this path.
    storeOnClose();
    hide();
}

void MagnitudeHistogramWindow::showEvent(QShowEvent *event)
{
    // Refilled at each show, so text left from the last time gives way to the stored number, for
    // example 0 after an unreadable entry.
    m_minAlt->setText(QString::number(m_params.get(IntKey::Mag_histo_minalt)));
    QWidget::showEvent(event);
}

void MagnitudeHistogramWindow::keyPressEvent(QKeyEvent *event)
{
    // A plain QWidget does not close on Escape as a QDialog does; going through cmdClose_Click
    // also stores the settings.
    if (event->key() == Qt::Key_Escape) {
        cmdClose_Click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MagnitudeHistogramWindow::closeEvent(QCloseEvent *event)
{
    storeOnClose();
    QWidget::closeEvent(event);
}

bool MagnitudeHistogramWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_minAlt) {
        // Selecting waits for the event loop, because the mouse press that brought the focus would
        // otherwise place the cursor and clear the selection. With m_minAlt as context the call is
        // dropped if the box is destroyed first.
        if (event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, m_minAlt, [this] { m_minAlt->selectAll(); });
        if (event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                cmfRefresh_Click();
                // Selects the text whether or not it was accepted, so the next number typed
                // replaces it; returning true keeps Enter from the line edit.
                m_minAlt->selectAll();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qor::planning
