/*
 * Builds the panel beside the chart: a quick search box, twelve field boxes and a scrolled group
 * of information cells with small buttons. The constructor makes the controls;
 * Prepare_2I_interface() then sets width, fonts, visibility and texts from the settings, while
 * followView() refreshes just the field boxes as the view changes. Both keep the field texts last
 * shown in m_fieldValues. eventFilter() watches the boxes' focus and keys: Enter sends field input
 * through fieldEnter() to the settings, or a search text to a callback, and the keyboard then goes
 * back to the chart once the input is accepted.
 */
#include "chart/windows/sidepanel.h"

#include "chart/interaction/chartinteraction.h"
#include "chart/interaction/keycodes.h"
#include "chart/interaction/sidepanel.h"
#include "chart/windows/mainchartsurface.h"
#include "core/fonts.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"

#include <QGuiApplication>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

namespace qor::chart {

using core::IntKey;

namespace {

// Default captions of the cells' labels (label 0 is never shown).
constexpr int kCellCaptions[34] = {0,    5934, 5949, 138,  139,  5918, 5919, 5920, 5922, 5921, 5923, 5924,
                                   5925, 5928, 5929, 5930, 5931, 5932, 5933, 5956, 5953, 6380, 8933, 8934,
                                   5957, 5958, 5959, 5969, 5970, 5961, 5962, 5963, 5964, 5960};
// Base colours of the search and field boxes: kFocused for the one that has the keyboard, kIdle
// for an enabled one without it.
const QColor kFocused(192, 255, 192);
const QColor kIdle(255, 255, 192);

// A cell's caption: a text wider than the cell ends in "…" and shows whole in its tip,
// rather than being cut in the middle of a word.
class CaptionLabel : public QLabel {
public:
    using QLabel::QLabel;
    // A width of 1 lets the layout squeeze the label below its text; QLabel's own hint would hold
    // the cell at the caption's full width.
    QSize minimumSizeHint() const override { return QSize(1, QLabel::minimumSizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        const QString full = text();
        const QString shown = fontMetrics().elidedText(full, Qt::ElideRight, contentsRect().width());
        setToolTip(shown == full ? QString() : full);
        if (shown == full) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter p(this);
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
        p.drawText(contentsRect(), int(alignment()), shown);
    }
};

// A cell's value: a value wider than the box ends in "…" and shows whole in its tip, rather
// than being cut in the middle of a figure; with the keyboard in it, the box scrolls as any
// text box does. "shownText" holds what is drawn.
class ValueCell : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QStyleOptionFrame option;
        initStyleOption(&option);
        // The box's text area: its contents less its text margins and the two pixels a line
        // edit keeps on each side of its text.
        const QRect area =
            style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins()).adjusted(2, 0, -2, 0);
        const QString full = text();
        const QString shown = fontMetrics().elidedText(full, Qt::ElideRight, area.width());
        setProperty("shownText", hasFocus() ? full : shown);
        setToolTip(shown == full ? QString() : full);
        // QLineEdit paints itself when nothing is cut or when it has the focus, because its own
        // code draws the cursor, the selection and the scrolled text. The branch below replaces
        // that painting as a whole, so it has to draw the frame and background too.
        if (shown == full || hasFocus()) {
            QLineEdit::paintEvent(event);
            return;
        }
        QPainter p(this);
        style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &p, this);
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
        p.drawText(area, int(Qt::AlignLeft | Qt::AlignVCenter), shown);
    }
};

void setBackground(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}

} // namespace

SidePanel::SidePanel(const core::ServiceContext &context, ChartInteraction &interaction, MainChartSurface &surface,
                     QWidget *parent)
    : QWidget(parent), m_ctx(context), m_interaction(interaction), m_surface(surface)
{
    setObjectName(QStringLiteral("sidePanel"));
    const core::UiTexts &texts = context.texts;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    m_searchLabel = new QLabel(texts.text(5950), this);
    m_searchLabel->setObjectName(QStringLiteral("lbl_2I_search"));
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("txt_2I_search"));
    m_search->installEventFilter(this);
    layout->addWidget(m_searchLabel);
    m_searchRow = new QHBoxLayout;
    m_searchRow->setSpacing(1);
    m_searchRow->addWidget(m_search, 1);
    layout->addLayout(m_searchRow);
    for (auto *&line : m_separators) {
        line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
    }
    layout->addWidget(m_separators[0]);

    auto *fields = new QGridLayout;
    const char *rows[4] = {"a", "d", "X", "Y"};
    for (int r = 0; r < 4; ++r) {
        m_fieldLabels[std::size_t(r)] = new QLabel(QString::fromLatin1(rows[r]), this);
        m_fieldLabels[std::size_t(r)]->setObjectName(QStringLiteral("lbl_2I_field(%1)").arg(r));
        fields->addWidget(m_fieldLabels[std::size_t(r)], r, 0);
        for (int c = 0; c < 3; ++c) {
            auto *box = new QLineEdit(this);
            // Boxes are numbered row by row: row 2, column 1 is box 2 * 3 + 1 = 7. The last row, 9
            // to 11, holds the height boxes, which the settings can disable.
            box->setObjectName(QStringLiteral("txt_2I_field(%1)").arg(r * 3 + c));
            box->installEventFilter(this);
            m_fields[std::size_t(r * 3 + c)] = box;
            fields->addWidget(box, r, c + 1);
        }
    }
    layout->addLayout(fields);
    layout->addWidget(m_separators[1]);

    // The information cells in the rows of the panel: each cell a caption over its box, the
    // small buttons beside the box they act on. Qt's layouts place every control; nothing
    // moves them by hand.
    m_infoGroup = new QWidget(this);
    auto *info = new QVBoxLayout(m_infoGroup);
    info->setContentsMargins(0, 0, 0, 0);
    info->setSpacing(1);
    for (int i = 0; i < 34; ++i) {
        m_labels[std::size_t(i)] = new CaptionLabel(i ? texts.text(kCellCaptions[i]) : QString(), m_infoGroup);
        m_labels[std::size_t(i)]->setObjectName(QStringLiteral("lbl_2I(%1)").arg(i));
        // There are 34 captions but 33 single-line boxes; the last value goes in the many-line
        // m_cell33 made further down.
        if (i < 33) {
            auto *c = new ValueCell(m_infoGroup);
            c->setReadOnly(true);
            c->setObjectName(QStringLiteral("txt_2I(%1)").arg(i));
            c->installEventFilter(this);
            // A value longer than its box shows its beginning.
            connect(c, &QLineEdit::textChanged, c, [c] { c->setCursorPosition(0); });
            m_cells[std::size_t(i)] = c;
        }
    }
    m_labels[0]->hide();
    const char *captions[7] = {"T", ".", ".", "I", "C", "X", "?"};
    // The index is the command number for cmd2I_MouseDown(). Button 6 belongs to the panel itself,
    // not the group, because it stands beside the search box and must not vanish when the
    // information is hidden.
    for (int i = 0; i < 7; ++i) {
        auto *b = new QPushButton(QString::fromLatin1(captions[i]), i == 6 ? this : m_infoGroup);
        b->setObjectName(QStringLiteral("cmd2I(%1)").arg(i));
        b->setFixedWidth(22);
        connect(b, &QPushButton::clicked, this, [this, i] {
            cmd2I_MouseDown(i, chart::ShiftBits(QGuiApplication::keyboardModifiers()));
        });
        m_buttons[std::size_t(i)] = b;
    }
    // The "+" beside the distance cell: shown by the object information when the
    // computation wrote more about the distances (vur.adi).
    m_moreDistance = new QPushButton(QStringLiteral("+"), m_infoGroup);
    m_moreDistance->setObjectName(QStringLiteral("cmdMoreDistanceInfo"));
    m_moreDistance->setFixedWidth(18);
    m_moreDistance->hide();
    connect(m_moreDistance, &QPushButton::clicked, this, [this] {
        chartFocus();
        if (showDistanceInformation)
            showDistanceInformation();
        else if (m_interaction.hooks.notAvailable)
            m_interaction.hooks.notAvailable(m_moreDistance->text());
    });
    // The rows: the cells of each row and the buttons placed after a cell's box.
    struct Row {
        std::vector<int> cells;
        // Pairs of a cell number and a button. A cell may have several: cell 1 is named twice to
        // get buttons 4 and 5 in that order.
        std::vector<std::pair<int, QPushButton *>> buttonsAfter;
    };
    // The order within a row is the order on screen, so 9 stands between 7 and 8. Each number from
    // 0 to 32 occurs once; a cell left out would have no layout to place it, and one named twice
    // would end up only in the later place.
    const Row panelRows[] = {
        {{0}, {{0, m_buttons[3]}}},
        {{1}, {{1, m_buttons[4]}, {1, m_buttons[5]}}},
        {{2}, {{2, m_buttons[0]}}},
        {{3, 4}, {}},
        {{5, 6}, {{5, m_buttons[1]}, {6, m_buttons[2]}}},
        {{7, 9, 8}, {}},
        {{10, 11, 12}, {}},
        {{13, 14}, {}},
        {{15, 16}, {}},
        {{17, 18}, {}},
        {{19}, {}},
        {{20, 21, 22, 23}, {{21, m_moreDistance}}},
        {{24, 25, 26, 27, 28}, {}},
        {{29, 30, 31, 32}, {}},
    };
    for (const Row &row : panelRows) {
        auto *line = new QHBoxLayout;
        line->setSpacing(2);
        for (int cell : row.cells) {
            auto *column = new QVBoxLayout;
            column->setSpacing(0);
            QLabel *caption = m_labels[std::size_t(cell)];
            // The captions never widen their cells: the row shares the panel's width.
            caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            if (cell != 0)
                column->addWidget(caption);
            auto *boxRow = new QHBoxLayout;
            boxRow->setSpacing(1);
            QLineEdit *box = m_cells[std::size_t(cell)];
            // With a least width of 1 and equal stretch, the cells of a row share it evenly
            // whatever their values: four cells get about a quarter each, and a button takes its
            // room from its own cell's share.
            box->setMinimumWidth(1);
            boxRow->addWidget(box, 1);
            for (const auto &[after, button] : row.buttonsAfter)
                if (after == cell)
                    boxRow->addWidget(button);
            column->addLayout(boxRow);
            line->addLayout(column, 1);
        }
        info->addLayout(line);
    }
    m_labels[33]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    info->addWidget(m_labels[33]);
    m_cell33 = new QPlainTextEdit(m_infoGroup);
    m_cell33->setReadOnly(true);
    m_cell33->setObjectName(QStringLiteral("txt_2I(33)"));
    m_cell33->setMinimumHeight(48);
    info->addWidget(m_cell33, 1);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sidePanelInformation"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(m_infoGroup);
    layout->addWidget(scroll, 1);
    // Without the information cells (shown in their own window) the quick search and the field
    // boxes stay together at the top: this space takes the rest of the height.
    layout->addStretch(0);
    // "?" beside the quick search opens the Find window.
    m_searchRow->addWidget(m_buttons[6]);
}

// Reads the settings and the screen's twips afresh at each call, so it can follow a change of
// either. Text being typed in the field boxes is replaced, unlike in followView().
void SidePanel::Prepare_2I_interface()
{
    const core::ParamStore &p = m_ctx.params;
    QWidget *w = m_surface.surfaceWindow();
    // Its width in pixels at the screen's twips, which the start-up measures after the panel
    // is made.
    const float tpp = m_ctx.windows.twipsPerPixelX();
    setFixedWidth(int(chart::kSidePanelWidthTwips / tpp));
    const chart::SidePanelLayout l =
        chart::PrepareSidePanel(p, w ? float(w->width()) * tpp : 0.0f);
    m_searchLabel->setVisible(l.search);
    m_search->setVisible(l.search);
    m_separators[0]->setVisible(l.separator0);
    m_separators[1]->setVisible(l.separator1);
    auto sized = [](QWidget *wd, int size) {
        QFont f = wd->font();
        f.setPointSize(size);
        wd->setFont(f);
    };
    const bool largeInfo = p.get(IntKey::Font_control_panel_iz) != 0;
    const bool largeFields = p.get(IntKey::Font_control_panel_fdz) != 0;
    const bool largeSearch = p.get(IntKey::Font_control_panel_qsz) != 0;
    for (int i = 0; i < 33; ++i)
        sized(m_cells[std::size_t(i)], largeInfo ? 10 : 8);
    for (QLabel *label : m_labels)
        sized(label, largeInfo ? 8 : 7);
    for (QLineEdit *b : m_fields)
        sized(b, largeFields ? 10 : 8);
    for (QLabel *label : m_fieldLabels)
        sized(label, largeFields ? 10 : 8);
    sized(m_search, largeSearch ? 10 : 8);
    sized(m_searchLabel, largeSearch ? 8 : 7);
    const std::array<QString, 12> texts = chart::FieldBoxTexts(p);
    for (int i = 0; i < 12; ++i) {
        m_fields[std::size_t(i)]->setVisible(l.fields);
        m_fields[std::size_t(i)]->setText(texts[std::size_t(i)]);
        const bool enabled = i < 9 || l.heightBoxesEnabled;
        m_fields[std::size_t(i)]->setEnabled(enabled);
        setBackground(m_fields[std::size_t(i)], enabled ? kIdle : palette().color(QPalette::Button));
    }
    // Remembered so that followView() can tell a changed view from text the user typed.
    m_fieldValues = texts;
    setBackground(m_search, kIdle);
    for (QLabel *label : m_fieldLabels)
        label->setVisible(l.fields);
    // The group's parent is the scroll area's viewport and the next one up the scroll area itself,
    // which is switched as a whole so that its space goes to the stretch below. Putting the group
    // into another container would break this chain.
    m_infoGroup->parentWidget()->parentWidget()->setVisible(l.info);
    // The last cell in the program's fixed-width font.
    QFont fixed = core::ProgramFont(QStringLiteral("Courier New"), core::FontKind::Mono);
    fixed.setPointSize(7);
    m_cell33->setFont(fixed);
    // A chart that starts to the right of 0 leaves room for the panel; otherwise the panel is
    // hidden, and the widget around it is switched along with it.
    const bool shown = l.chartLeft > 0.0f;
    setVisible(shown);
    if (parentWidget())
        parentWidget()->setVisible(shown);
}

// Compares the settings' texts with those last set, not with what the boxes hold. A half-typed
// number thus survives while its setting stands still: with 5 last shown and 5 still valid, a
// typed 12 is left alone; once the setting becomes 6, the box takes 6.
void SidePanel::followView()
{
    const std::array<QString, 12> texts = chart::FieldBoxTexts(m_ctx.params);
    const bool heightBoxes = m_ctx.params.get(IntKey::Field_square) == 0;
    for (std::size_t i = 0; i < 12; ++i) {
        QLineEdit *box = m_fields[i];
        if (texts[i] != m_fieldValues[i]) {
            const bool typing = box->hasFocus();
            box->setText(texts[i]);
            // A box being typed in keeps the whole of its new text selected.
            if (typing)
                box->selectAll();
        }
        // Acts only when the state flips; setting the colour each time would wipe out the focus
        // colour of a box in use.
        if (i >= 9 && box->isEnabled() != heightBoxes) {
            box->setEnabled(heightBoxes);
            setBackground(box, heightBoxes ? kIdle : palette().color(QPalette::Button));
        }
    }
    m_fieldValues = texts;
}

// Moving the focus sends the box left behind a FocusOut, which gives it back its idle colour.
// FocusOwner is 1 for the chart, 4 for the search box and 5 for a field box; it is set here even
// when there is no picture to focus.
void SidePanel::chartFocus()
{
    if (QWidget *picture = m_surface.chartPicture())
        picture->setFocus();
    m_interaction.FocusOwner = 1;
}

// All twelve texts go to ApplyFieldBoxes() together, not just the box where Enter was pressed. If
// it refuses them, the focus and the typed text stay for correcting; on success the chart gets the
// keyboard first and fieldsApplied runs after that.
void SidePanel::fieldEnter()
{
    std::array<QString, 12> boxes;
    for (int i = 0; i < 12; ++i)
        boxes[std::size_t(i)] = m_fields[std::size_t(i)]->text();
    ChartInteraction &ci = m_interaction;
    if (!ApplyFieldBoxes(boxes, m_ctx.params)) {
        if (ci.hooks.beep)
            ci.hooks.beep();
        return;
    }
    chartFocus();
    if (fieldsApplied)
        fieldsApplied();
}

// Buttons 1, 2, 4 and 5 are handled here; the others go to buttonCommand, the only receiver of
// shift, or are reported as not available when it is not set.
void SidePanel::cmd2I_MouseDown(int index, int shift)
{
    core::ParamStore &p = m_ctx.params;
    ChartInteraction &ci = m_interaction;
    switch (index) {
    case 1:
        // Switches between 1 and 0; a stored number other than 1 becomes 1.
        p.set(IntKey::Display_az_dms, std::int16_t(p.get(IntKey::Display_az_dms) == 1 ? 0 : 1));
        break;
    case 2:
        p.set(IntKey::Display_alt_dms, std::int16_t(p.get(IntKey::Display_alt_dms) == 1 ? 0 : 1));
        break;
    case 4:
        if (ci.hooks.centreOnCurrentObject)
            ci.hooks.centreOnCurrentObject();
        chartFocus();
        break;
    case 5:
        if (ci.hooks.clearIdentificationTarget)
            ci.hooks.clearIdentificationTarget();
        m_buttons[5]->setEnabled(false);
        chartFocus();
        break;
    default:
        if (buttonCommand)
            buttonCommand(index, shift);
        else if (ci.hooks.notAvailable)
            ci.hooks.notAvailable(m_buttons[std::size_t(index)]->text());
        break;
    }
}

// Returns true only for Escape and Enter in a search or field box, which are used up here; focus
// events return false so that the box still handles them itself.
bool SidePanel::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (!box)
        return false;
    // Field boxes are known by their object name, so the names given in the constructor must keep
    // this prefix.
    const bool field = box->objectName().startsWith(QLatin1String("txt_2I_field"));
    const bool search = box == m_search;
    if (event->type() == QEvent::FocusIn) {
        box->selectAll();
        if (field || search) {
            setBackground(box, kFocused);
            m_interaction.FocusOwner = search ? 4 : 5;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // A box disabled while it had the focus gets the disabled colour, not the idle one.
        if (field || search)
            setBackground(box, box->isEnabled() ? kIdle : palette().color(QPalette::Button));
    } else if (event->type() == QEvent::KeyPress && (field || search)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape) {
            chartFocus();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // A search text is handed over before the focus moves to the chart. Enter in an empty
            // search box is used up without effect, and the focus stays there.
            if (field) {
                fieldEnter();
            } else if (!m_search->text().isEmpty()) {
                if (quickSearch)
                    quickSearch(m_search->text());
                else if (m_interaction.hooks.notAvailable)
                    m_interaction.hooks.notAvailable(m_ctx.texts.text(5950));
                chartFocus();
            }
            return true;
        }
    }
    return false;
}

} // namespace qor::chart
