/*
 * Builds three modal dialogs for the look of the chart: its fonts, its line widths and its labels.
 * Each reads the settings when shown. The font and line dialogs have no cancelling: font choices
 * and defaults are stored at once, and every way of closing ends in close(), which stores the
 * lists. The label dialog stores only on OK. Changes are announced through the shared
 * OptionsFlags, where -1 means set and 0 cleared, so the flags object must outlive the dialogs.
 */
#include "options/windows/chartdisplaydialogs.h"

#include "core/fonts.h"
#include "options/windows/subdialogtooltips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qor::options {

using core::IntKey;

namespace {

// A size of zero or less keeps the size ProgramFont gave, because setPointSizeF accepts only
// positive values.
QFont toQFont(const ChartFont &f)
{
    QFont q = core::ProgramFont(f.name);
    if (f.size > 0.0f)
        q.setPointSizeF(f.size);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    return q;
}

bool helpOn(const core::ParamStore &p)
{
    return p.get(IntKey::Display_tooltips_help) == 1;
}

// Without auto-default, Enter pressed in a list or tick box does not click a button, which matters
// for the default buttons, as they overwrite settings immediately.
QPushButton *namedButton(const QString &caption, const QString &name)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

// ---- fmMapFonts ------------------------------------------------------------------------------

MapFontsDialog::MapFontsDialog(core::ParamStore &params, core::Messages &messages, OptionsFlags &flags, QLocale locale,
                               QWidget *parent)
    : QDialog(parent), m_params(params), m_messages(messages), m_flags(flags), m_locale(std::move(locale))
{
    const core::UiTexts &t = messages.texts();
    setObjectName(QStringLiteral("fmMapFonts"));
    setWindowTitle(t.text(5251));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    m_trueType = new QCheckBox(t.text(7965));
    m_trueType->setObjectName(QStringLiteral("chkUseTrueTypeFonts"));
    layout->addWidget(m_trueType);
    // Uses clicked and not toggled, so that setChecked() in fill() does not write the setting
    // back.
    connect(m_trueType, &QCheckBox::clicked, this, [this](bool on) {
        m_params.set(IntKey::Font_interface_truetype, static_cast<std::int16_t>(on ? 1 : 0));
    });

    auto *maps = new QGroupBox(t.text(7966));
    maps->setObjectName(QStringLiteral("fraMaps"));
    auto *grid = new QGridLayout(maps);
    // Each slot takes two grid rows, one for button and sample and one for the line below. Slot 3
    // uses rows 6 and 7, slot 7 ends at row 15, and the default button follows in row 16.
    for (int i = 0; i < 8; ++i) {
        const FontSlot &s = ChartFontSlots()[static_cast<std::size_t>(i)];
        m_buttons[i] = namedButton(t.text(s.caption), QStringLiteral("cmdFont(%1)").arg(i));
        m_samples[i] = new QLabel;
        m_samples[i]->setObjectName(QStringLiteral("lblFont(%1)").arg(i));
        auto *line = new QFrame;
        line->setObjectName(QStringLiteral("linFont(%1)").arg(i));
        line->setFrameShape(QFrame::HLine);
        grid->addWidget(m_buttons[i], 2 * i, 0);
        grid->addWidget(m_samples[i], 2 * i, 1);
        grid->addWidget(line, 2 * i + 1, 0, 1, 2);
        connect(m_buttons[i], &QPushButton::clicked, this, [this, i] { fontClicked(i); });
    }
    m_default = namedButton(t.text(5248), QStringLiteral("cmdDefault"));
    grid->addWidget(m_default, 16, 0);
    // The reset goes straight to the settings, and fill() then shows the result. Closing the
    // dialog does not undo it.
    connect(m_default, &QPushButton::clicked, this, [this] {
        ResetChartFonts(m_params);
        fill();
    });
    layout->addWidget(maps);

    // The label indexes do not follow the list indexes: list 1 is the information zone.
    auto *panel = new QGroupBox(QStringLiteral("Control Panel"));
    panel->setObjectName(QStringLiteral("Frame1"));
    auto *pg = new QGridLayout(panel);
    // List 1, for example, has label 2 with text 8929 and stands in row 0 from column 2, while
    // list 2 has label 1 with text 8930 in row 1. The lists themselves keep the index order that
    // ControlPanelSizeKeys() and close() use.
    const int labelOf[3] = {0, 2, 1};
    const int labelText[3] = {8928, 8930, 8929};
    const int row[3] = {0, 0, 1}, col[3] = {0, 2, 0};
    for (int i = 0; i < 3; ++i) {
        auto *l = new QLabel(t.text(labelText[labelOf[i]]));
        l->setObjectName(QStringLiteral("lblControlPanel(%1)").arg(labelOf[i]));
        m_sizes[i] = new QComboBox;
        m_sizes[i]->setObjectName(QStringLiteral("cmbControlPanel(%1)").arg(i));
        m_sizes[i]->addItems({t.text(8931), t.text(8932)});
        pg->addWidget(l, row[i], col[i]);
        pg->addWidget(m_sizes[i], row[i], col[i] + 1);
    }
    layout->addWidget(panel);
    m_close = namedButton(t.text(5249), QStringLiteral("cmdClose"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_close);
    layout->addLayout(bottom);
    connect(m_close, &QPushButton::clicked, this, &MapFontsDialog::close);
    m_flags.PanelFontsChanged = 0;
}

void MapFontsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    fill();
}

// Shows the stored state again and is used after showing, after a reset and after a font choice.
// It reads everything from the settings, so whatever should appear has to be stored before the
// call.
void MapFontsDialog::fill()
{
    const core::UiTexts &t = m_messages.texts();
    std::vector<std::pair<QWidget *, QString>> tips{
        {m_trueType, t.text(2317)}, {m_default, t.text(1582)}, {m_close, t.text(1583)}};
    for (int i = 0; i < 8; ++i)
        tips.emplace_back(m_buttons[i], t.text(ChartFontSlots()[static_cast<std::size_t>(i)].tooltip));
    ApplySubDialogToolTips(this, helpOn(m_params), tips);
    for (int i = 0; i < 8; ++i) {
        const ChartFont f = LoadChartFont(m_params, i);
        m_samples[i]->setText(ChartFontSample(f, m_locale));
        m_samples[i]->setFont(toQFont(f));
    }
    // Remembered because a click on the box writes the setting directly, which leaves close() no
    // other value to compare with.
    m_notedTrueType = m_params.get(IntKey::Font_interface_truetype);
    m_trueType->setChecked(m_notedTrueType == 1);
    for (std::size_t i = 0; i < 3; ++i)
        m_sizes[i]->setCurrentIndex(ControlPanelSizeIndex(m_params.get(ControlPanelSizeKeys()[i])));
    m_flags.PanelFontsChanged = 0;
}

// Lets the user choose a font for one slot, through the chooseFont callback if set and otherwise
// through Qt's dialog, then stores it at once and refreshes the samples.
void MapFontsDialog::fontClicked(int slot)
{
    if (slot < 0 || slot > 7)
        return;
    const ChartFont current = LoadChartFont(m_params, slot);
    std::optional<ChartFont> chosen;
    if (chooseFont) {
        chosen = chooseFont(current);
    } else {
        bool ok = false;
        // pointSizeF() is -1 for a font whose size is given in pixels, and the size test below
        // turns such a choice away.
        const QFont f = QFontDialog::getFont(&ok, toQFont(current), this);
        if (ok)
            chosen = ChartFont{f.family(), static_cast<float>(f.pointSizeF()), f.bold(), f.italic()};
    }
    // Cancel, or a chooser that gave no usable font, changes nothing.
    if (!chosen || chosen->name.isEmpty() || !(chosen->size > 0.0f))
        return;
    StoreChartFont(m_params, slot, *chosen);
    fill();
}

// Reached from the button and, through reject(), from Escape and the window frame. It hides the
// dialog first so that the message does not appear over it, and ends with done(), which sets the
// result and leaves a modal loop.
void MapFontsDialog::close()
{
    hide();
    m_flags.OptionsRedrawPending = -1;
    // The message appears only if the setting differs from the noted one, so ticking and unticking
    // the box stays silent.
    if (m_params.get(IntKey::Font_interface_truetype) != m_notedTrueType)
        m_messages.MsgInfoRes(7967);
    // Here the lists are stored in index order, and the flag is raised only when the store returns
    // true.
    if (StoreControlPanelSizes(m_params, {m_sizes[0]->currentIndex(), m_sizes[1]->currentIndex(),
                                          m_sizes[2]->currentIndex()}))
        m_flags.PanelFontsChanged = -1;
    done(QDialog::Accepted);
}

// QDialog calls this for Escape and for the frame's close button. Passing it to close() keeps the
// list values from being lost on those ways out.
void MapFontsDialog::reject()
{
    close();
}

// ---- fmMapLines ------------------------------------------------------------------------------

MapLinesDialog::MapLinesDialog(core::ParamStore &params, const core::UiTexts &texts, OptionsFlags &flags,
                               QWidget *parent)
    : QDialog(parent), m_params(params), m_texts(texts), m_flags(flags)
{
    setObjectName(QStringLiteral("fmMapLines"));
    setWindowTitle(texts.text(6410));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    // The entries are the widths 1 to 5 in order, so an entry's index is its width minus one.
    // close() relies on this when it turns the index back into a width.
    for (std::size_t i = 0; i < 7; ++i) {
        const LineRow &r = ChartLineRows()[i];
        auto *l = new QLabel(texts.text(r.caption));
        l->setObjectName(QLatin1String(r.label));
        m_lists[i] = new QComboBox;
        m_lists[i]->setObjectName(QLatin1String(r.list));
        m_lists[i]->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                              QStringLiteral("5")});
        grid->addWidget(l, static_cast<int>(i), 0);
        grid->addWidget(m_lists[i], static_cast<int>(i), 1);
    }
    layout->addLayout(grid);
    auto *bottom = new QHBoxLayout;
    m_default = namedButton(texts.text(5248), QStringLiteral("cmdDefault"));
    m_close = namedButton(texts.text(5249), QStringLiteral("cmdClose"));
    bottom->addWidget(m_default);
    bottom->addStretch();
    bottom->addWidget(m_close);
    layout->addLayout(bottom);
    // Writes width 1 for each row to the settings before fill() reads them, since fill() would
    // otherwise show the old widths again.
    connect(m_default, &QPushButton::clicked, this, [this] {
        for (const LineRow &r : ChartLineRows())
            m_params.set(r.key, static_cast<std::int16_t>(1));
        fill();
    });
    connect(m_close, &QPushButton::clicked, this, &MapLinesDialog::close);
}

void MapLinesDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    fill();
}

// Sets tips and lists from the settings. LineWidthIndex turns a stored width into a list index,
// the opposite of the step in close().
void MapLinesDialog::fill()
{
    std::vector<std::pair<QWidget *, QString>> tips{{m_default, m_texts.text(1979)}, {m_close, m_texts.text(1980)}};
    for (std::size_t i = 0; i < 7; ++i)
        tips.emplace_back(m_lists[i], m_texts.text(ChartLineRows()[i].tooltip));
    ApplySubDialogToolTips(this, helpOn(m_params), tips);
    for (std::size_t i = 0; i < 7; ++i)
        m_lists[i]->setCurrentIndex(LineWidthIndex(m_params.get(ChartLineRows()[i].key)));
}

// Stores all seven widths, changed or not, and requests a redraw each time. Index 2 is stored as
// width 3.
void MapLinesDialog::close()
{
    hide();
    m_flags.OptionsRedrawPending = -1;
    for (std::size_t i = 0; i < 7; ++i) {
        // A list without an entry (index -1) stores the width 1: the value is a pen width.
        const int index = m_lists[i]->currentIndex();
        m_params.set(ChartLineRows()[i].key, static_cast<std::int16_t>(index >= 0 && index <= 4 ? index + 1 : 1));
    }
    done(QDialog::Accepted);
}

// As in the font dialog, Escape and the frame's close button store the lists as well.
void MapLinesDialog::reject()
{
    close();
}

// ---- fmOptionsLabels -------------------------------------------------------------------------

LabelOptionsDialog::LabelOptionsDialog(LabelTarget target, core::ParamStore &params, core::Messages &messages,
                                       OptionsFlags &flags, QWidget *parent)
    : QDialog(parent), m_target(target), m_params(params), m_messages(messages), m_flags(flags)
{
    const core::UiTexts &t = messages.texts();
    setObjectName(QStringLiteral("fmOptionsLabels"));
    setWindowTitle(QStringLiteral("Label Options"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *frame = new QGroupBox(t.text(7292));
    frame->setObjectName(QStringLiteral("fraLabelTypes"));
    auto *grid = new QGridLayout(frame);
    auto *instruction = new QLabel(t.text(6671));
    instruction->setObjectName(QStringLiteral("lblInstruction"));
    grid->addWidget(instruction, 0, 0, 1, 2);
    const int captions[5] = {6672, 6673, 6674, 6675, 2072};
    for (int i = 0; i < 5; ++i) {
        m_boxes[i] = new QCheckBox(t.text(captions[i]));
        m_boxes[i]->setObjectName(QStringLiteral("chkLabelInfo(%1)").arg(i));
    }
    // Box 4 sits beside box 0, out of index order. Boxes 3 and 4 are never shown together: the
    // first belongs to stars, the second to the other target.
    grid->addWidget(m_boxes[0], 1, 0);
    grid->addWidget(m_boxes[4], 1, 1);
    grid->addWidget(m_boxes[1], 2, 0);
    grid->addWidget(m_boxes[2], 3, 0);
    grid->addWidget(m_boxes[3], 4, 0);
    layout->addWidget(frame);
    m_magXx = new QCheckBox(t.text(7222));
    m_magXx->setObjectName(QStringLiteral("chkDisplayMagXx"));
    layout->addWidget(m_magXx);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    auto *ok = namedButton(QStringLiteral("OK"), QStringLiteral("cmdOK"));
    auto *cancel = namedButton(t.text(6676), QStringLiteral("cmdCancel"));
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
    connect(ok, &QPushButton::clicked, this, &LabelOptionsDialog::ok);
    // Goes to QDialog::reject, so here, unlike in the two dialogs above, Cancel and Escape leave
    // settings and flags untouched.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void LabelOptionsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    const core::UiTexts &t = m_messages.texts();
    const bool stars = m_target == LabelTarget::Stars;
    if (helpOn(m_params)) {
        // Text numbers by box index, where 0 marks the box that is hidden for that target.
        const int starTips[5] = {1928, 1929, 1930, 1977, 0};
        const int deepSkyTips[5] = {1931, 1932, 1933, 0, 2071};
        for (int i = 0; i < 5; ++i) {
            const int n = stars ? starTips[i] : deepSkyTips[i];
            if (n != 0) // a box without a tip in this mode keeps the one it had
                m_boxes[i]->setToolTip(t.text(n));
        }
        m_magXx->setToolTip(t.text(stars ? 2190 : 2191));
    } else {
        for (QCheckBox *b : m_boxes)
            b->setToolTip(QString());
        m_magXx->setToolTip(QString());
    }
    // The target is fixed at construction, so one dialog object shows the same set of boxes each
    // time.
    m_boxes[3]->setVisible(stars);
    m_boxes[4]->setVisible(!stars);
    const LabelChoice c = LoadLabelChoice(m_params, m_target);
    m_magXx->setChecked(c.magXx);
    // For a target other than stars, hidden box 3 is not loaded and keeps its earlier state.
    // Hidden box 4 is loaded even for stars.
    for (int i = 0; i < 5; ++i)
        if (i != 3 || stars)
            m_boxes[i]->setChecked(c.boxes[i]);
}

// Collects all five boxes, hidden ones included, so StoreLabelChoice gets the target along with
// them to tell which ones apply. The redraw is requested on every OK, even if nothing was changed.
void LabelOptionsDialog::ok()
{
    LabelChoice c;
    for (int i = 0; i < 5; ++i)
        c.boxes[i] = m_boxes[i]->isChecked();
    c.magXx = m_magXx->isChecked();
    if (StoreLabelChoice(m_params, m_messages, m_target, c))
        m_boxes[0]->setChecked(true);
    m_flags.OptionsRedrawPending = -1;
    accept();
}

} // namespace qor::options
