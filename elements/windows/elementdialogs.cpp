/*
 * The five small dialogs of the element database: add or rename, search, select a scope, filter
 * and sort. Each constructor only builds widgets; run() then sets them, blocks in exec() and hands
 * the answer back, so one dialog can be run many times. Answers travel by three routes: an
 * exchange structure whose flags are -1 for yes and 0 for no, the parameter store, or a reference
 * argument. Values are stored on OK only, so Cancel leaves the former ones. The filter dialog also
 * checks each number box when it loses the focus and puts back the earlier text if the value is
 * refused.
 */
#include "elements/windows/elementdialogs.h"

#include "elements/elementeditor.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/textcodec.h"
#include "core/texthelpers.h"
#include "core/uitexts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace qor::elements {

using core::IntKey;
using core::StrKey;

namespace {
// OK ("OK", default: Enter) and Cancel (Escape, and the title bar's close) buttons.
QDialogButtonBox *okCancel(QDialog *dialog, const QString &cancel, const char *okName, const char *cancelName)
{
    auto *box = new QDialogButtonBox;
    QPushButton *ok = box->addButton(QDialogButtonBox::Ok);
    ok->setText(QStringLiteral("OK"));
    ok->setObjectName(QString::fromLatin1(okName));
    ok->setDefault(true);
    box->addButton(cancel, QDialogButtonBox::RejectRole)->setObjectName(QString::fromLatin1(cancelName));
    // Only Cancel is connected here. Each caller connects accepted itself, because some must check
    // or store the values before the dialog may close.
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

// Selects the whole text when a box gets the focus. The selection waits for the next turn of the
// event loop, since the mouse press that gave the focus is handled after FocusIn and would clear
// it. Returning false lets the event go on to the box.
class SelectAllOnFocus : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn)
            if (auto *box = qobject_cast<QLineEdit *>(watched))
                QTimer::singleShot(0, box, [box] { box->selectAll(); });
        return false;
    }
};

// A signed integer that has a 32-bit value (a longer one is refused like any bad text).
bool fitsInt32(const QString &text)
{
    bool ok = false;
    // Read as 64 bits first so that the range can be tested: 2147483647 passes, 2147483648 is read
    // correctly and then refused, and a text too long even for 64 bits leaves ok false.
    const qlonglong v = text.toLongLong(&ok);
    return core::IsSignedInteger(text) && ok && v >= INT32_MIN && v <= INT32_MAX;
}

void watchFocus(QLineEdit *box)
{
    // The filter is a child of the box and is deleted with it.
    box->installEventFilter(new SelectAllOnFocus(box));
}
} // namespace

// ---- Add ------------------------------------------------------------------------------------

AddDialog::AddDialog(core::ParamStore &params, core::Messages &messages, QWidget *parent)
    : QDialog(parent), m_params(params), m_messages(messages)
{
    const core::UiTexts &t = messages.texts();
    setObjectName(QStringLiteral("fmToolACadd"));
    auto *layout = new QVBoxLayout(this);
    auto *kinds = new QHBoxLayout;
    m_asteroid = new QRadioButton(t.text(516));
    m_comet = new QRadioButton(t.text(517));
    m_asteroid->setObjectName(QStringLiteral("optAorC0"));
    m_comet->setObjectName(QStringLiteral("optAorC1"));
    auto *group = new QButtonGroup(this);
    group->addButton(m_asteroid);
    group->addButton(m_comet);
    kinds->addWidget(m_asteroid);
    kinds->addWidget(m_comet);
    layout->addLayout(kinds);
    auto *grid = new QGridLayout;
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("txtName"));
    m_number = new QLineEdit;
    m_number->setObjectName(QStringLiteral("txtNumber"));
    m_numberLabel = new QLabel(t.text(638));
    grid->addWidget(new QLabel(t.text(518)), 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(m_numberLabel, 1, 0);
    grid->addWidget(m_number, 1, 1);
    layout->addLayout(grid);
    watchFocus(m_name);
    watchFocus(m_number);
    auto *buttons = okCancel(this, t.text(519), "cmdOk", "cmdCancel");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { ok(); });
    // clicked, unlike toggled, is not emitted by setChecked(): run() has to call kindClicked()
    // itself after choosing the kind.
    connect(m_asteroid, &QRadioButton::clicked, this, [this] { kindClicked(); });
    connect(m_comet, &QRadioButton::clicked, this, [this] { kindClicked(); });
}

// A comet has no number to enter: the box is emptied and closed. Going to comet and back to
// asteroid therefore loses a number already typed.
void AddDialog::kindClicked()
{
    const bool comet = m_comet->isChecked();
    if (comet)
        m_number->clear();
    m_number->setEnabled(!comet);
    m_numberLabel->setEnabled(!comet);
}

// A negative Mode adds an object, with the kind free and preset to the last one used. Mode 0 edits
// an asteroid and a positive Mode a comet, with the kind fixed and the name and number filled from
// the exchange.
void AddDialog::run(AddDialogExchange &exchange)
{
    const core::UiTexts &t = m_messages.texts();
    // ok() writes its answers through this pointer, which is valid only during exec() and is
    // cleared afterwards.
    m_exchange = &exchange;
    if (exchange.Mode < 0) {
        setWindowTitle(t.text(515));
        m_asteroid->setEnabled(true);
        m_comet->setEnabled(true);
        (m_params.get(IntKey::Ac_mem_add_asteroid) == 1 ? m_asteroid : m_comet)->setChecked(true);
    } else {
        (exchange.Mode != 0 ? m_comet : m_asteroid)->setChecked(true);
        setWindowTitle(t.text(542));
        m_asteroid->setEnabled(false);
        m_comet->setEnabled(false);
        m_name->setText(exchange.InitialName);
        m_number->setText(exchange.InitialNumber > 0 ? QString::number(exchange.InitialNumber) : QString());
    }
    // Must run after the kind is set and before the comet's number is put back below, because it
    // empties the number box for a comet.
    kindClicked();
    // A comet keeps a positive number it already has, shown in the disabled box.
    if (exchange.Mode > 0 && exchange.InitialNumber > 0)
        m_number->setText(QString::number(exchange.InitialNumber));
    m_name->setFocus();
    m_name->selectAll();
    // Set before exec(), so Cancel, Escape and the title bar all leave 0 without further code.
    exchange.Confirmed = 0;
    exec();
    m_exchange = nullptr;
}

void AddDialog::ok()
{
    AddDialogExchange &x = *m_exchange;
    // An empty name is a refusal that also closes the dialog: after the warning the caller sees
    // Confirmed 0, as for Cancel.
    if (m_name->text().isEmpty()) {
        const core::UiTexts &t = m_messages.texts();
        m_messages.sink().show(core::MessageIcon::Warning, t.text(514), t.text(520));
        x.Confirmed = 0;
        reject();
        return;
    }
    // The element database keeps its names in Windows-1252 (its files and exports are read
    // by other programs): what that code page lacks is said before the name is taken.
    bool lossless = true;
    // Encoding and decoding again gives the name as the code page can hold it, for the warning to
    // show. The warning does not stop the entry, and EnteredName still receives the text as typed.
    const QString kept = core::decodeWindows1252(core::encodeWindows1252(m_name->text(), &lossless));
    if (!lossless)
        m_messages.sink().show(core::MessageIcon::Warning, m_messages.texts().text(5283),
                               QStringLiteral("Les noms de la base des éléments s'écrivent en Windows-1252 : les "
                                              "caractères que ce jeu n'a pas y sont remplacés par « ? ».")
                                   + core::kCrLf + core::kCrLf + kept);
    x.Confirmed = -1;
    x.AsteroidChosen = m_asteroid->isChecked() ? -1 : 0;
    x.EnteredName = m_name->text();
    x.EnteredNumber = EnteredNumber(m_number->text());
    // Read back by run() to preset the kind of the next object added. It is written on each OK,
    // after an edit too.
    m_params.set(IntKey::Ac_mem_add_asteroid, std::int16_t(m_asteroid->isChecked() ? 1 : 0));
    accept();
}

// ---- Search ---------------------------------------------------------------------------------

SearchDialog::SearchDialog(core::ParamStore &params, core::Messages &messages, QWidget *parent)
    : QDialog(parent), m_params(params)
{
    const core::UiTexts &t = messages.texts();
    setObjectName(QStringLiteral("fmToolACsearch"));
    setWindowTitle(t.text(569));
    auto *layout = new QVBoxLayout(this);
    m_text = new QLineEdit;
    m_text->setObjectName(QStringLiteral("txtName"));
    watchFocus(m_text);
    m_case = new QCheckBox(t.text(568));
    m_case->setObjectName(QStringLiteral("chkCase"));
    layout->addWidget(m_text);
    layout->addWidget(m_case);
    auto *buttons = okCancel(this, t.text(566), "cmdOk", "cmdCancel");
    layout->addWidget(buttons);
    // Both values are stored before accept(), as the caller learns only yes or no from run() and
    // finds the text in the parameters.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        m_params.set(IntKey::Ac_search_case, std::int16_t(m_case->isChecked() ? 1 : 0));
        m_params.set(StrKey::Ac_search_str, m_text->text());
        accept();
    });
}

// Starts from the last search, with its text selected so that typing replaces it. True means OK
// was pressed; the text may be empty.
bool SearchDialog::run()
{
    m_case->setChecked(m_params.get(IntKey::Ac_search_case) == 1);
    m_text->setText(m_params.get(StrKey::Ac_search_str));
    m_text->setFocus();
    m_text->selectAll();
    return exec() == QDialog::Accepted;
}

// ---- Select ---------------------------------------------------------------------------------

namespace {
// What changes from one use of the dialog to another: the text numbers of title and question, and
// the parameter that remembers the last scope chosen.
struct SelectPurpose {
    int caption, question;
    IntKey remembered;
};
// Indexed by Purpose - 1: Purpose 3 gives texts 604 and 605. The order is part of what callers
// rely on.
constexpr SelectPurpose Purposes[] = {
    {585, 595, IntKey::Ac_clear_index},
    {602, 603, IntKey::Ac_display_all_index},
    {604, 605, IntKey::Ac_display_none_index},
    {850, 851, IntKey::Ac_trajectory_none_index},
};
// The position is the scope itself, both in the stored parameter and in the Scope handed back.
constexpr int ScopeTexts[] = {591, 592, 593, 594, 8937};
} // namespace

SelectDialog::SelectDialog(core::ParamStore &params, core::Messages &messages, QWidget *parent)
    : QDialog(parent), m_params(params), m_messages(messages)
{
    const core::UiTexts &t = messages.texts();
    setObjectName(QStringLiteral("fmToolACselect"));
    auto *layout = new QVBoxLayout(this);
    m_question = new QLabel;
    m_question->setObjectName(QStringLiteral("lblClear"));
    layout->addWidget(m_question);
    auto *group = new QButtonGroup(this);
    for (int i = 0; i < 5; ++i) {
        m_options[i] = new QRadioButton(t.text(ScopeTexts[i]));
        m_options[i]->setObjectName(QStringLiteral("optClear%1").arg(i));
        group->addButton(m_options[i]);
        layout->addWidget(m_options[i]);
    }
    auto *buttons = okCancel(this, t.text(596), "cmdSelectOk", "cmdSelectCancel");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

// An unknown Purpose still opens the dialog and can be confirmed, but title, question and preset
// are left as they were, and neither Scope nor a parameter is written.
void SelectDialog::run(SelectDialogExchange &x)
{
    const core::UiTexts &t = m_messages.texts();
    const bool known = x.Purpose >= 1 && x.Purpose <= 4;
    if (known) {
        const SelectPurpose &p = Purposes[x.Purpose - 1];
        setWindowTitle(t.text(p.caption));
        m_question->setText(t.text(p.question));
        const std::int16_t stored = m_params.get(p.remembered);
        // A stored value outside 0 to 4 would index past the buttons; it is passed over and the
        // current selection stays.
        if (stored >= 0 && stored <= 4)
            m_options[stored]->setChecked(true);
    }
    // Found by the object name given in the constructor, so the two must be changed together:
    // findChild returns null when no name matches.
    findChild<QPushButton *>(QStringLiteral("cmdSelectOk"))->setFocus();
    if (exec() != QDialog::Accepted) {
        x.Confirmed = 0;
        return;
    }
    if (known) {
        // Stays 0, the first scope, if no button is checked.
        std::int16_t chosen = 0;
        for (int i = 0; i < 5; ++i)
            if (m_options[i]->isChecked()) {
                chosen = std::int16_t(i);
                break;
            }
        m_params.set(Purposes[x.Purpose - 1].remembered, chosen);
        x.Scope = chosen;
    }
    x.Confirmed = -1;
}

// ---- Filter ---------------------------------------------------------------------------------

FilterDialog::FilterDialog(core::ParamStore &params, core::Messages &messages, QWidget *parent)
    : QDialog(parent), m_params(params), m_messages(messages)
{
    const core::UiTexts &t = messages.texts();
    setObjectName(QStringLiteral("fmToolACfilter"));
    setWindowTitle(t.text(563));
    auto *grid = new QGridLayout(this);
    // This order, name, number, eccentricity, magnitude, is the meaning of the m_on index in the
    // rest of the dialog.
    const int captions[4] = {564, 645, 565, 646};
    for (int i = 0; i < 4; ++i) {
        m_on[i] = new QCheckBox(t.text(captions[i]));
        m_on[i]->setObjectName(QStringLiteral("chkFilter%1").arg(i));
        connect(m_on[i], &QCheckBox::clicked, this, [this] { enableGroups(); });
    }
    // Creates the low and high box of a range. The dialog itself is their event filter, in place
    // of watchFocus(), because these boxes must also be checked when they are left.
    auto pair = [this](QLineEdit *(&boxes)[2], const char *name) {
        for (int i = 0; i < 2; ++i) {
            boxes[i] = new QLineEdit;
            boxes[i]->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(name)).arg(i));
            boxes[i]->installEventFilter(this);
        }
    };
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("txtName"));
    watchFocus(m_name);
    m_case = new QCheckBox(t.text(568));
    m_case->setObjectName(QStringLiteral("chkCase"));
    pair(m_num, "txtNum");
    pair(m_e, "txtE");
    pair(m_mag, "txtMag");
    m_numLabel = new QLabel(QStringLiteral("<=  n  <="));
    m_eLabel = new QLabel(QStringLiteral("<=  e  <="));
    m_magLabel = new QLabel(QStringLiteral("<=  M  <="));
    m_absolute = new QCheckBox(t.text(647));
    m_absolute->setObjectName(QStringLiteral("chkAbsMag"));
    m_auto = new QCheckBox(t.text(6641));
    m_auto->setObjectName(QStringLiteral("chkAutoPositionFilter"));
    grid->addWidget(m_on[0], 0, 0, 1, 4);
    grid->addWidget(m_name, 1, 0, 1, 3);
    grid->addWidget(m_case, 1, 3);
    int row = 2;
    // Each range takes two rows, the check box and below it the two limits: number 2 and 3,
    // eccentricity 4 and 5, magnitude 6 and 7. The automatic box then gets row 8 and the buttons
    // row 9.
    for (auto [on, boxes, label] : {std::tuple{m_on[1], m_num, m_numLabel}, std::tuple{m_on[2], m_e, m_eLabel},
                                     std::tuple{m_on[3], m_mag, m_magLabel}}) {
        grid->addWidget(on, row++, 0, 1, 4);
        grid->addWidget(boxes[0], row, 0);
        grid->addWidget(label, row, 1);
        grid->addWidget(boxes[1], row, 2);
        if (on == m_on[3])
            grid->addWidget(m_absolute, row, 3);
        ++row;
    }
    grid->addWidget(m_auto, row++, 0, 1, 4);
    auto *buttons = okCancel(this, t.text(566), "cmdOk", "cmdCancel");
    grid->addWidget(buttons, row, 0, 1, 4);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { ok(); });
}

// kind is 1 for asteroids; any other value is treated as comets, which have no number range.
// forceRefresh comes back true only after OK with the automatic box checked, and false after
// Cancel.
bool FilterDialog::run(std::int16_t kind, bool &forceRefresh)
{
    // Set before anything else: enableGroups(), checkBox() by way of the enabled boxes, and ok()
    // all depend on the kind.
    m_kind = kind;
    m_forceRefresh = false;
    const ElementFilterSettings s = ElementFilterSettings::read(m_params, kind);
    m_on[0]->setChecked(s.onName);
    m_on[1]->setChecked(kind == 1 && s.onNumber);
    m_on[2]->setChecked(s.onEccentricity);
    m_on[3]->setChecked(s.onMagnitude);
    m_name->setText(s.name);
    m_case->setChecked(s.nameCase);
    m_num[0]->setText(kind == 1 ? QString::number(s.number1) : QString());
    m_num[1]->setText(kind == 1 ? QString::number(s.number2) : QString());
    m_e[0]->setText(FormatBoxReal(s.eccentricity1, 15));
    m_e[1]->setText(FormatBoxReal(s.eccentricity2, 15));
    m_mag[0]->setText(FormatBoxReal(double(s.magnitude1), 7));
    m_mag[1]->setText(FormatBoxReal(double(s.magnitude2), 7));
    m_absolute->setChecked(s.absoluteMagnitude);
    m_auto->setChecked(m_params.get(IntKey::Ac_filter_auto_pos) == 1);
    m_on[1]->setEnabled(kind == 1);
    // Setting the check boxes from code emits no clicked signal, so the groups must be brought in
    // line by hand.
    enableGroups();
    const bool accepted = exec() == QDialog::Accepted;
    forceRefresh = accepted && m_forceRefresh;
    return accepted;
}

// Opens the fields of each group only when its box is checked. For comets the number fields stay
// closed whatever that box says.
void FilterDialog::enableGroups()
{
    const bool comets = m_kind != 1;
    m_name->setEnabled(m_on[0]->isChecked());
    m_case->setEnabled(m_on[0]->isChecked());
    for (QLineEdit *b : m_num)
        b->setEnabled(!comets && m_on[1]->isChecked());
    m_numLabel->setEnabled(!comets && m_on[1]->isChecked());
    for (QLineEdit *b : m_e)
        b->setEnabled(m_on[2]->isChecked());
    m_eLabel->setEnabled(m_on[2]->isChecked());
    for (QLineEdit *b : m_mag)
        b->setEnabled(m_on[3]->isChecked());
    m_absolute->setEnabled(m_on[3]->isChecked());
    m_magLabel->setEnabled(m_on[3]->isChecked());
}

bool FilterDialog::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (box && event->type() == QEvent::FocusIn) {
        // One saved text is enough for all six boxes: only one has the focus at a time, and Qt
        // sends FocusOut to the box being left before FocusIn to the next.
        m_entryText = box->text();
        QTimer::singleShot(0, box, [box] { box->selectAll(); });
    } else if (box && event->type() == QEvent::FocusOut) {
        checkBox(box);
    }
    return QDialog::eventFilter(watched, event);
}

// Tests one range box; on refusal it warns, puts back the text the box had when it got the focus
// and returns false.
bool FilterDialog::checkBox(QLineEdit *box)
{
    double v = 0;
    // Number of the warning text, 0 when the value is accepted. A magnitude must also stay below
    // 3.0e38 in size because ok() narrows it to float: 1e39 is a good double but gives 649. Number
    // boxes are tested only while enabled, since they are blank for comets; 3000000000 exceeds 32
    // bits and gives 648.
    int refused = 0;
    if (box == m_e[0] || box == m_e[1])
        refused = ParseBoxReal(box->text(), v) ? 0 : 567;
    else if (box == m_mag[0] || box == m_mag[1])
        refused = ParseBoxReal(box->text(), v) && std::abs(v) < 3.0e38 ? 0 : 649;
    else if ((box == m_num[0] || box == m_num[1]) && box->isEnabled())
        refused = fitsInt32(box->text().trimmed()) ? 0 : 648;
    if (refused == 0)
        return true;
    const core::UiTexts &t = m_messages.texts();
    m_messages.sink().show(core::MessageIcon::Warning, t.text(514), t.text(refused));
    box->setText(m_entryText);
    return false;
}

void FilterDialog::ok()
{
    // Enter reaches OK without the focused box losing the focus: its check runs here, and a
    // refused value keeps the dialog open.
    if (auto *focused = qobject_cast<QLineEdit *>(focusWidget()); focused && focused != m_name)
        if (!checkBox(focused))
            return;
    // Starts from the stored settings, so whatever is not assigned below keeps its value: the
    // number fields for comets, and a limit whose text cannot be parsed.
    ElementFilterSettings s = ElementFilterSettings::read(m_params, m_kind);
    s.onName = m_on[0]->isChecked();
    s.name = m_name->text();
    s.nameCase = m_case->isChecked();
    double v = 0;
    if (m_kind == 1) {
        s.onNumber = m_on[1]->isChecked();
        s.number1 = EnteredNumber(m_num[0]->text().trimmed());
        s.number2 = EnteredNumber(m_num[1]->text().trimmed());
    }
    s.onEccentricity = m_on[2]->isChecked();
    if (ParseBoxReal(m_e[0]->text(), v))
        s.eccentricity1 = v;
    if (ParseBoxReal(m_e[1]->text(), v))
        s.eccentricity2 = v;
    s.onMagnitude = m_on[3]->isChecked();
    if (ParseBoxReal(m_mag[0]->text(), v))
        s.magnitude1 = float(v);
    if (ParseBoxReal(m_mag[1]->text(), v))
        s.magnitude2 = float(v);
    s.absoluteMagnitude = m_absolute->isChecked();
    s.write(m_params, m_kind);
    // One parameter for both kinds, unlike the settings written just above, which go by m_kind.
    m_params.set(IntKey::Ac_filter_auto_pos, std::int16_t(m_auto->isChecked() ? 1 : 0));
    m_forceRefresh = m_auto->isChecked();
    accept();
}

// ---- Sort ---------------------------------------------------------------------------------

SortDialog::SortDialog(core::Messages &messages, QWidget *parent) : QDialog(parent)
{
    const core::UiTexts &t = messages.texts();
    setObjectName(QStringLiteral("fmToolACsort"));
    setWindowTitle(t.text(651));
    auto *layout = new QVBoxLayout(this);
    auto *frame = new QGroupBox(t.text(652));
    frame->setObjectName(QStringLiteral("fraSort"));
    auto *options = new QVBoxLayout(frame);
    auto *group = new QButtonGroup(this);
    for (int i = 0; i < 6; ++i) {
        // The six captions have consecutive text numbers, 653 to 658, in the order of the sort
        // codes.
        m_options[i] = new QRadioButton(t.text(653 + i));
        m_options[i]->setObjectName(QStringLiteral("optACsort%1").arg(i));
        group->addButton(m_options[i], i);
        options->addWidget(m_options[i]);
    }
    layout->addWidget(frame);
    auto *buttons = okCancel(this, t.text(659), "cmdOk", "cmdCancel");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

// code is both the order in use and the answer. After Cancel it is left untouched, even when the
// dialog showed another order in its place.
bool SortDialog::run(std::int16_t kind, std::int16_t &code)
{
    // The number order is offered for asteroids only; comets stored with it show "no sort".
    m_options[1]->setEnabled(kind == 1);
    // A code that cannot be offered is shown as 5, "no sort": comets with code 1 give 5, code 7
    // gives 5, code 3 stays 3. This also keeps the index within the six buttons.
    const std::int16_t shown = (kind != 1 && code == 1) || code < 0 || code > 5 ? 5 : code;
    m_options[shown]->setChecked(true);
    m_options[shown]->setFocus();
    if (exec() != QDialog::Accepted)
        return false;
    // Kept if no button is checked, so the caller gets "no sort" rather than the former code.
    code = 5;
    for (int i = 0; i < 6; ++i)
        if (m_options[i]->isChecked()) {
            code = std::int16_t(i);
            break;
        }
    return true;
}

} // namespace qor::elements
