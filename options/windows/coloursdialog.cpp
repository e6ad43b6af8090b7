/*
 * Edits a colour array that belongs to the caller, directly and in place. prepare binds the array,
 * its defaults and the list rows, and from then on a selected row is translated through m_entries
 * into an index of m_working. Picking a colour and resetting write to that array at once, while
 * the sky-background fields stay in their widgets until closeClicked checks them and writes them
 * to the settings. OptionsRedrawPending is raised by touching the sky-background controls, not by
 * changing a colour.
 */
#include "options/windows/coloursdialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qor::options {

using core::IntKey;

namespace {

// Colours are packed with red in the lowest byte, then green, then blue: 0xFF8000 gives red 0,
// green 128 and blue 255. Qt's own QRgb keeps red and blue the other way round, so the number
// can't be handed to QColor directly.
QColor qcolour(std::uint32_t c)
{
    return QColor(static_cast<int>(c & 0xff), static_cast<int>((c >> 8) & 0xff), static_cast<int>((c >> 16) & 0xff));
}

constexpr int kTwipsPerPixel = 15;

} // namespace

std::uint32_t PickColourWithDialog(QWidget *parent, std::uint32_t start)
{
    const QColor c = QColorDialog::getColor(qcolour(start), parent);
    // Qt reports a cancelled colour dialog as an invalid colour.
    if (!c.isValid())
        return start;
    // Packs in the byte order that qcolour unpacks; alpha is dropped and the top byte stays 0.
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}

ColoursDialog::ColoursDialog(core::ParamStore &params, core::Messages &messages, OptionsFlags &flags,
                             MainWindowMirrors &mirrors, QWidget *parent)
    : QDialog(parent), m_params(params), m_messages(messages), m_flags(flags), m_mirrors(mirrors)
{
    setObjectName(QStringLiteral("fmColors"));
    setProperty("qorHelpContext", 12); // read by the F1 help of the main program
    setWindowTitle(text(273));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("lstColorsItems"));
    layout->addWidget(m_list, 1);
    auto *row = new QHBoxLayout;
    m_shape = new QFrame;
    m_shape->setObjectName(QStringLiteral("shpColorsCurrent"));
    m_shape->setFixedSize(32, 20);
    m_shape->setFrameShape(QFrame::Box);
    m_shape->setAutoFillBackground(true);
    m_current = new QLabel;
    m_current->setObjectName(QStringLiteral("lblColorsCurrent"));
    row->addWidget(m_shape);
    row->addWidget(m_current, 1);
    layout->addLayout(row);

    m_bcm = new QGroupBox(text(5852));
    m_bcm->setObjectName(QStringLiteral("fraBCM"));
    auto *g = new QGridLayout(m_bcm);
    m_bcmActive = new QCheckBox(text(5853));
    m_bcmActive->setObjectName(QStringLiteral("chkBCMactive"));
    auto *explain = new QLabel(text(5854));
    explain->setObjectName(QStringLiteral("lblBCMexplain"));
    explain->setWordWrap(true);
    auto *nightLabel = new QLabel(text(5855));
    nightLabel->setObjectName(QStringLiteral("lblBCMnight"));
    m_night = new QLineEdit;
    m_night->setObjectName(QStringLiteral("txtBCMnight"));
    auto *dayLabel = new QLabel(text(5856));
    dayLabel->setObjectName(QStringLiteral("lblBCMday"));
    m_day = new QLineEdit;
    m_day->setObjectName(QStringLiteral("txtBCMday"));
    m_bcmMoon = new QCheckBox(text(5864));
    m_bcmMoon->setObjectName(QStringLiteral("chkBCMmoon"));
    g->addWidget(m_bcmActive, 0, 0, 1, 2);
    g->addWidget(explain, 1, 0, 1, 2);
    g->addWidget(nightLabel, 2, 0);
    g->addWidget(m_night, 2, 1);
    g->addWidget(dayLabel, 3, 0);
    g->addWidget(m_day, 3, 1);
    g->addWidget(m_bcmMoon, 4, 0, 1, 2);
    layout->addWidget(m_bcm);

    auto *buttons = new QHBoxLayout;
    auto *define = new QPushButton(text(272));
    define->setObjectName(QStringLiteral("cmdColorsDefineColor"));
    auto *reset = new QPushButton(text(277));
    reset->setObjectName(QStringLiteral("cmdColorsReset"));
    auto *close = new QPushButton(text(267));
    close->setObjectName(QStringLiteral("cmdColorsClose"));
    // Without this, Enter in one of the line edits would press a button of the dialog.
    for (QPushButton *b : {define, reset, close}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    connect(m_list, &QListWidget::currentRowChanged, this, [this] { showSelected(); });
    connect(define, &QPushButton::clicked, this, &ColoursDialog::defineColour);
    connect(reset, &QPushButton::clicked, this, &ColoursDialog::resetColours);
    connect(close, &QPushButton::clicked, this, &ColoursDialog::closeClicked);
    // Uses clicked, which setChecked does not emit, so filling the box in prepare does not raise
    // the redraw flag.
    connect(m_bcmActive, &QCheckBox::clicked, this, [this] {
        applyEnabling();
        m_flags.OptionsRedrawPending = -1;
    });
    m_night->installEventFilter(this);
    m_day->installEventFilter(this);
}

QString ColoursDialog::text(int number) const
{
    return m_messages.texts().text(number);
}

// The spans and m_entries are set before the list is touched, because clearing and filling it can
// emit currentRowChanged and so run showSelected, which reads them. items.entries must run
// parallel to items.captions, since a list row is used as an index into it.
void ColoursDialog::prepare(int mode, std::span<std::uint32_t> working, std::span<const std::uint32_t> defaults,
                            ColourItems items)
{
    m_mode = mode;
    m_working = working;
    m_defaults = defaults;
    m_entries = std::move(items.entries);
    // Sizes of the design, in twips.
    m_bcm->setVisible(mode == 1);
    // Twips become pixels by integer division and are then doubled: the width is 4035 / 15 * 2 =
    // 538, the height 678 with the sky-background group and 402 without it.
    resize(4035 / kTwipsPerPixel * 2, (mode == 1 ? 5085 : 3015) / kTwipsPerPixel * 2);
    setToolTips();
    m_list->clear();
    m_list->addItems(items.captions);
    m_list->setCurrentRow(0);
    showSelected();
    if (mode == 1) {
        m_bcmActive->setChecked(m_params.get(IntKey::Bcm_active) == 1);
        m_bcmMoon->setChecked(m_params.get(IntKey::Bcm_moon) == 1);
        m_night->setText(QString::number(m_params.get(IntKey::Bcm_color_index_night)));
        m_day->setText(QString::number(m_params.get(IntKey::Bcm_color_index_day)));
        applyEnabling();
    }
}

void ColoursDialog::open(int mode, std::span<std::uint32_t> working, std::span<const std::uint32_t> defaults,
                         ColourItems items)
{
    prepare(mode, working, defaults, std::move(items));
    exec();
}

// Runs on each prepare, so a changed tooltip setting takes effect at the next opening; an empty
// text removes a tip set earlier. The names must match the object names given in the constructor,
// because the result of findChild is used without a test.
void ColoursDialog::setToolTips()
{
    const bool on = m_params.get(IntKey::Display_tooltips_help) != 0;
    const std::pair<const char *, int> tips[] = {
        {"lstColorsItems", 1089}, {"cmdColorsDefineColor", 1090}, {"cmdColorsReset", 1091},
        {"cmdColorsClose", 1092}, {"chkBCMactive", 1858},         {"chkBCMmoon", 1876},
        {"txtBCMnight", 1859},    {"txtBCMday", 1860}};
    for (const auto &[name, number] : tips)
        findChild<QWidget *>(QLatin1String(name))->setToolTip(on ? text(number) : QString());
}

void ColoursDialog::showSelected()
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= static_cast<int>(m_entries.size()))
        return;
    // With entries {0, 4, 7}, row 2 shows m_working[7]. A negative entry turns into a huge
    // unsigned number, so the one range check below rejects it too.
    const auto entry = static_cast<std::size_t>(m_entries[static_cast<std::size_t>(row)]);
    if (entry >= m_working.size())
        return;
    const std::uint32_t c = m_working[entry];
    QPalette p = m_shape->palette();
    p.setColor(QPalette::Window, qcolour(c));
    m_shape->setPalette(p);
    m_current->setText(ColourText(c));
    m_shape->update();
}

void ColoursDialog::defineColour()
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= static_cast<int>(m_entries.size()))
        return;
    const auto entry = static_cast<std::size_t>(m_entries[static_cast<std::size_t>(row)]);
    if (entry >= m_working.size())
        return;
    // Writes straight into the caller's array, so the new colour stands however the dialog is
    // closed.
    m_working[entry] = pickColour ? pickColour(m_working[entry]) : PickColourWithDialog(this, m_working[entry]);
    showSelected();
}

void ColoursDialog::resetColours()
{
    // Restores the whole set, including colours that have no row in the list, and stops at the
    // shorter of the two spans. The sky-background fields are left alone.
    for (std::size_t i = 0; i < m_working.size() && i < m_defaults.size(); ++i)
        m_working[i] = m_defaults[i];
    showSelected();
}

void ColoursDialog::applyEnabling()
{
    const bool on = m_bcmActive->isChecked();
    m_bcmMoon->setEnabled(on);
    for (QLineEdit *e : {m_night, m_day}) {
        e->setEnabled(on);
        QPalette p = e->palette();
        // Reads the dialog's palette, not the field's own, whose Base may already have been
        // replaced by an earlier call.
        p.setColor(QPalette::Base, palette().color(on ? QPalette::Base : QPalette::Button));
        e->setPalette(p);
    }
}

bool ColoursDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && (watched == m_night || watched == m_day)) {
        auto *e = static_cast<QLineEdit *>(watched);
        // Selecting is put off until the event loop runs again, since a mouse press that gives the
        // focus goes on to place the cursor and would undo the selection. With e as context, the
        // call is dropped if the field is gone.
        QTimer::singleShot(0, e, [e] { e->selectAll(); });
        // Entering a field is enough to ask for a redraw, even if its text is not changed.
        m_flags.OptionsRedrawPending = -1;
    }
    return QDialog::eventFilter(watched, event);
}

// Calls done directly because reject is overridden to come here and would recurse. The dialog is
// closed before the check, so a message appears after it has gone and the user can't go back to
// correct the input.
void ColoursDialog::closeClicked()
{
    hide();
    QDialog::done(QDialog::Accepted);
    if (m_mode != 1)
        return;
    const SkyBackgroundIndexes r = CheckSkyBackgroundIndexes(m_night->text(), m_day->text());
    // The message and the store decision are tested separately: a message does not by itself
    // prevent storing. When store is false, all four settings and the main window marks keep their
    // old state.
    if (r.message != 0)
        m_messages.MsgRes(r.message, 0);
    if (!r.store)
        return;
    // Puts the checked numbers back into the fields, so they match what is stored.
    m_night->setText(QString::number(r.night));
    m_day->setText(QString::number(r.day));
    m_params.set(IntKey::Bcm_color_index_night, static_cast<std::int16_t>(r.night));
    m_params.set(IntKey::Bcm_color_index_day, static_cast<std::int16_t>(r.day));
    m_params.set(IntKey::Bcm_moon, m_bcmMoon->isChecked() ? 1 : 0);
    const bool active = m_bcmActive->isChecked();
    m_params.set(IntKey::Bcm_active, active ? 1 : 0);
    m_mirrors.setMenuChecked(QStringLiteral("SkyBackgroundMenuItem"), active);
    m_mirrors.setToolButton(QStringLiteral("skybackground"), active ? 1 : 0);
}

} // namespace qor::options
