/*
 * Builds the dialog in code and carries the trajectory settings from the parameter store into its
 * fields and back. Each showing runs activate, which fills the fields only while m_fieldsFilled is
 * false; OK, Cancel and closing clear that flag, so the next opening reads the store afresh. The
 * two date boxes hold Julian days as text in the user's number format, with a readable date in the
 * label below each. An event filter keeps the text a box had when it gained the focus and checks
 * the box when it loses it, so a refused entry can be put back.
 */
#include "planning/windows/trajectorydialog.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/texthelpers.h"
#include "core/uitexts.h"
#include "planning/ephemeris/daterange.h"
#include "vur/vur.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qor::planning {

using core::DblKey;
using core::IntKey;
using core::StrKey;

namespace {
QIcon calendarPicture()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(60, 60, 60));
    p.setBrush(Qt::white);
    p.drawRect(1, 2, 13, 12);
    p.fillRect(2, 3, 12, 3, QColor(200, 40, 40));
    // Three rows (y 8, 10, 12) of four marks (x 3, 6, 9, 12), each 2 pixels wide, so the last ends
    // at x 13, just inside the frame line at x 14.
    for (int y = 8; y <= 12; y += 2)
        for (int x = 3; x <= 12; x += 3)
            p.fillRect(x, y, 2, 1, QColor(60, 60, 60));
    return QIcon(pm);
}
} // namespace

// Makes and connects the widgets but leaves the fields empty; activate fills them at the first
// showing. The widgets belong to the dialog through their Qt parents, so the member pointers last
// as long as it does and are never deleted by hand.
TrajectoryDialog::TrajectoryDialog(core::ParamStore &params, const core::UiTexts &texts, core::Messages &messages,
                                   TrajectoryDialogHooks hooks, QWidget *parent)
    : QDialog(parent, Qt::Tool), m_params(params), m_texts(texts), m_messages(messages), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("fmSsTraj"));
    setWindowTitle(texts(917));
    setModal(true);

    auto *bodies = new QGroupBox(texts(918), this);
    bodies->setObjectName(QStringLiteral("fraSolarSystem"));
    auto *bodyGrid = new QGridLayout(bodies);
    // The index i ties a box to its caption, 385 + i, and to its place in the stored list, so the
    // order of the boxes must not change alone.
    for (int i = 0; i < 10; ++i) {
        m_chk[std::size_t(i)] = new QCheckBox(texts(385 + i), bodies);
        m_chk[std::size_t(i)]->setObjectName(QStringLiteral("chkObject(%1)").arg(i));
        // A greyed box (value 2) comes only from the settings; a click makes it plain again.
        connect(m_chk[std::size_t(i)], &QCheckBox::clicked, m_chk[std::size_t(i)],
                [box = m_chk[std::size_t(i)]] { box->setTristate(false); });
        // Five rows by two columns: box 7 goes to row 2, column 1. The buttons for all and none
        // take row 5 below.
        bodyGrid->addWidget(m_chk[std::size_t(i)], i % 5, i / 5);
    }
    m_all = new QPushButton(texts(924), bodies);
    m_all->setObjectName(QStringLiteral("cmdAll"));
    m_none = new QPushButton(texts(925), bodies);
    m_none->setObjectName(QStringLiteral("cmdNone"));
    bodyGrid->addWidget(m_all, 5, 0);
    bodyGrid->addWidget(m_none, 5, 1);

    auto *range = new QGroupBox(texts(919), this);
    range->setObjectName(QStringLiteral("fraTrajectorySettings"));
    auto *g = new QGridLayout(range);
    // Each date takes two grid rows, the box with its buttons on row 2i and the label on row 2i +
    // 1. Dates 0 and 1 thus fill rows 0 to 3, and the step starts at row 4.
    for (int i = 0; i < 2; ++i) {
        g->addWidget(new QLabel(texts(921 + i), range), i * 2, 0);
        m_box[std::size_t(i)] = new QLineEdit(range);
        m_box[std::size_t(i)]->setObjectName(QStringLiteral("txtTrajectory(%1)").arg(i));
        m_box[std::size_t(i)]->installEventFilter(this);
        m_today[std::size_t(i)] = new QPushButton(QStringLiteral("!"), range);
        m_today[std::size_t(i)]->setObjectName(QStringLiteral("cmdCurrentDate(%1)").arg(i));
        m_today[std::size_t(i)]->setFixedWidth(28);
        m_today[std::size_t(i)]->setAutoDefault(false);
        m_calendar[std::size_t(i)] = new QToolButton(range);
        m_calendar[std::size_t(i)]->setObjectName(QStringLiteral("imgTrajectory(%1)").arg(i));
        m_calendar[std::size_t(i)]->setIcon(calendarPicture());
        m_label[std::size_t(i)] = new QLabel(range);
        m_label[std::size_t(i)]->setObjectName(QStringLiteral("lblTrajectory(%1)").arg(i));
        m_label[std::size_t(i)]->setMinimumWidth(150);
        g->addWidget(m_box[std::size_t(i)], i * 2, 1);
        g->addWidget(m_today[std::size_t(i)], i * 2, 2);
        g->addWidget(m_calendar[std::size_t(i)], i * 2, 3);
        g->addWidget(m_label[std::size_t(i)], i * 2 + 1, 1, 1, 3);
    }
    g->addWidget(new QLabel(texts(923), range), 4, 0);
    m_steps = new QLineEdit(range);
    m_steps->setObjectName(QStringLiteral("txtNbSteps"));
    m_steps->installEventFilter(this);
    m_unit = new QComboBox(range);
    m_unit->setObjectName(QStringLiteral("cmbTypesStep"));
    // The seven units get the indexes 0 to 6, and that index is what cmdOK_Click stores, so a new
    // order would change the meaning of saved settings.
    for (int t = 532; t <= 538; ++t)
        m_unit->addItem(texts(t));
    auto small = [range](const QString &caption, const char *name) {
        auto *b = new QPushButton(caption, range);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedWidth(28);
        b->setAutoDefault(false);
        return b;
    };
    m_month = small(QStringLiteral("M"), "cmdCurrentMonth");
    m_year = small(texts(935), "cmdCurrentYear");
    m_reset = small(QStringLiteral("0"), "cmdTrajectoryReset");
    g->addWidget(m_steps, 4, 1);
    g->addWidget(m_month, 4, 2);
    g->addWidget(m_year, 4, 3);
    g->addWidget(m_unit, 5, 1);
    g->addWidget(m_reset, 5, 2);

    // OK is not the default button and Cancel not the cancel button: Enter presses nothing.
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setAutoDefault(false);
    m_cancel = new QPushButton(texts(920), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cancel->setAutoDefault(false);
    // A button in a QDialog is auto-default unless told otherwise and, when focused, would take
    // Enter itself before keyPressEvent could swallow it.
    for (QPushButton *b : {m_all, m_none})
        b->setAutoDefault(false);

    auto *top = new QHBoxLayout;
    top->addWidget(bodies);
    top->addWidget(range);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // The dialog follows its size hint and can't be resized by hand; a longer date label makes it
    // grow.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_ok, &QPushButton::clicked, this, &TrajectoryDialog::cmdOK_Click);
    connect(m_cancel, &QPushButton::clicked, this, &TrajectoryDialog::cmdCancel_Click);
    connect(m_all, &QPushButton::clicked, this, &TrajectoryDialog::cmdAll_Click);
    connect(m_none, &QPushButton::clicked, this, &TrajectoryDialog::cmdNone_Click);
    for (int i = 0; i < 2; ++i) {
        connect(m_today[std::size_t(i)], &QPushButton::clicked, this, [this, i] { cmdCurrentDate_Click(i); });
        connect(m_calendar[std::size_t(i)], &QToolButton::clicked, this, [this, i] { imgTrajectory_Click(i); });
    }
    connect(m_month, &QPushButton::clicked, this, &TrajectoryDialog::cmdCurrentMonth_Click);
    connect(m_year, &QPushButton::clicked, this, &TrajectoryDialog::cmdCurrentYear_Click);
    connect(m_reset, &QPushButton::clicked, this, &TrajectoryDialog::cmdTrajectoryReset_Click);
}

void TrajectoryDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    activate();
}

// The tool tips are set again at each showing, since their setting may have changed; the fields
// are filled only when the flag says so, and a further show event keeps what the user has typed.
void TrajectoryDialog::activate()
{
    const bool on = m_params.get(IntKey::Display_tooltips_help) == 1;
    auto tip = [this, on](QWidget *w, int n) { w->setToolTip(on ? m_texts(n) : QString()); };
    for (QCheckBox *c : m_chk)
        tip(c, 1406);
    tip(m_all, 1407);
    tip(m_none, 1408);
    tip(m_box[0], 1233);
    tip(m_box[1], 1234);
    tip(m_calendar[0], 1235);
    tip(m_calendar[1], 1236);
    tip(m_today[0], 1237);
    tip(m_today[1], 1238);
    tip(m_steps, 1239);
    tip(m_unit, 1240);
    tip(m_reset, 1244);
    tip(m_month, 1409);
    tip(m_ok, 1410);
    tip(m_cancel, 1411);
    tip(m_year, 1412);
    if (m_fieldsFilled)
        return;
    // The list counts only with exactly ten parts; otherwise each box is cleared.
    // "1,0,2,0,0,0,0,0,0,0" checks box 0 and greys box 2, and a part that is no number reads as 0.
    const QStringList parts = core::Split(m_params.get(StrKey::Sstraj_objects), QStringLiteral(","));
    for (int i = 0; i < 10; ++i) {
        const int v = parts.size() == 10 ? parts[i].trimmed().toInt() : 0;
        // Setting the partly checked state also makes the box three-state, which the click handler
        // of the constructor undoes.
        m_chk[std::size_t(i)]->setCheckState(v == 1 ? Qt::Checked : v == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    }
    const QLocale locale;
    const double dates[2] = {m_params.get(DblKey::Sstraj_from), m_params.get(DblKey::Sstraj_to)};
    for (int i = 0; i < 2; ++i) {
        m_box[std::size_t(i)]->setText(locale.toString(dates[i], 'g', 15));
        // A stored date of 0 or less counts as unset and is replaced by today's.
        if (dates[i] > 0)
            validateDate(i);
        else
            cmdCurrentDate_Click(i);
    }
    m_steps->setText(QString::number(m_params.get(IntKey::Sstraj_step)));
    const int unit = m_params.get(IntKey::Sstraj_step_type);
    // An index outside -1 to 6 falls back to 3, the unit the shortcut buttons also choose; -1
    // leaves the list without a selection.
    m_unit->setCurrentIndex(unit >= -1 && unit <= 6 ? unit : 3);
    // Comes after the dates because cmdCurrentDate_Click moves the focus to its box.
    m_ok->setFocus();
    m_fieldsFilled = true;
}

// Escape goes through cmdCancel_Click so that m_fieldsFilled is cleared as well.
void TrajectoryDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        cmdCancel_Click();
        event->accept();
        return;
    }
    // Enter presses no button of this dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Closing by the title bar drops the edits as Cancel does: the cleared flag makes the next showing
// reload the stored values.
void TrajectoryDialog::closeEvent(QCloseEvent *event)
{
    m_fieldsFilled = false;
    QDialog::closeEvent(event);
}

// Only watches the focus of the three text boxes and passes each event on. The box left gets its
// event before the box entered, so its check still finds its own text in the shared m_focusText.
bool TrajectoryDialog::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (box && event->type() == QEvent::FocusIn) {
        m_focusText = box->text();
        // Put off to the next turn of the event loop, because the click that brings the focus then
        // places the cursor and would undo the selection.
        QTimer::singleShot(0, box, &QLineEdit::selectAll);
    } else if (box && event->type() == QEvent::FocusOut) {
        if (box == m_steps)
            validateSteps();
        else
            validateDate(box == m_box[1] ? 1 : 0);
    }
    return QDialog::eventFilter(watched, event);
}

void TrajectoryDialog::showDate(int index)
{
    m_label[std::size_t(index)]->setText(
        RangeDateLabel(m_box[std::size_t(index)]->text(), m_params.get(IntKey::Date_format), QLocale(), true));
}

// Refreshes the label when the text is accepted. A refused text brings a warning and gives way to
// m_focusText, while the label keeps the last accepted date.
bool TrajectoryDialog::validateDate(int index)
{
    if (DateBoxAccepts(m_box[std::size_t(index)]->text(), QLocale())) {
        showDate(index);
        return true;
    }
    m_messages.sink().show(core::MessageIcon::Warning, m_texts(514), m_texts(539));
    m_box[std::size_t(index)]->setText(m_focusText);
    return false;
}

bool TrajectoryDialog::validateSteps()
{
    if (StepBoxAccepts(m_steps->text()))
        return true;
    m_messages.sink().show(core::MessageIcon::Warning, m_texts(514), m_texts(540));
    m_steps->setText(m_focusText);
    return false;
}

void TrajectoryDialog::cmdAll_Click()
{
    for (QCheckBox *c : m_chk)
        c->setCheckState(Qt::Checked);
}

// Greyed boxes are cleared too. Nothing is stored before OK, which then writes ten zeros and still
// turns the trajectories on.
void TrajectoryDialog::cmdNone_Click()
{
    for (QCheckBox *c : m_chk)
        c->setCheckState(Qt::Unchecked);
}

// Writes the label directly, as the text has just been made from a date. When the box gains the
// focus at the end, the filter takes the new text as the one to restore.
void TrajectoryDialog::cmdCurrentDate_Click(int index)
{
    const vur::DateRecord t = m_hooks.today ? m_hooks.today() : vur::DateRecord{};
    m_box[std::size_t(index)]->setText(JulianDayBoxText(JulianDayOfDate(t.Day, t.Month, t.Year), QLocale()));
    showDate(index);
    m_box[std::size_t(index)]->setFocus();
}

// Runs from the first day of the current month to the last day of the same month yearOffset years
// later. On 15 March 2024, offset 0 gives 1 to 31 March 2024 and offset 1 gives 1 March 2024 to 31
// March 2025.
void TrajectoryDialog::setMonthRange(int yearOffset)
{
    const vur::DateRecord t = m_hooks.today ? m_hooks.today() : vur::DateRecord{};
    const QLocale locale;
    m_box[0]->setText(JulianDayBoxText(JulianDayOfDate(1, t.Month, t.Year), locale));
    validateDate(0);
    const int year = t.Year + yearOffset;
    // The month's length is taken for the shifted year: from February 2023 with offset 1 the range
    // ends on 29 February 2024.
    m_box[1]->setText(JulianDayBoxText(
        JulianDayOfDate(vur::DaysInMonth(t.Month, std::int16_t(year)), t.Month, year), locale));
    validateDate(1);
    m_steps->setText(QStringLiteral("1"));
    m_unit->setCurrentIndex(3);
}

void TrajectoryDialog::cmdCurrentMonth_Click() { setMonthRange(0); }

void TrajectoryDialog::cmdCurrentYear_Click() { setMonthRange(1); }

void TrajectoryDialog::cmdTrajectoryReset_Click()
{
    cmdCurrentDate_Click(0);
    cmdCurrentDate_Click(1);
    m_steps->setText(QStringLiteral("1"));
    validateSteps();
    m_unit->setCurrentIndex(3);
    // Both current-date calls moved the focus into the date boxes, so it's brought back here.
    m_reset->setFocus();
}

// The flag ok tells the hook whether the box held a number. The check at the end also runs after a
// cancelled date dialog, so text typed before is not left unchecked.
void TrajectoryDialog::imgTrajectory_Click(int index)
{
    QLineEdit *box = m_box[std::size_t(index)];
    bool ok = false;
    double jd = QLocale().toDouble(box->text(), &ok);
    if (m_hooks.editDate && m_hooks.editDate(jd, ok))
        box->setText(JulianDayBoxText(jd, QLocale()));
    validateDate(index);
}

void TrajectoryDialog::cmdOK_Click()
{
    QStringList objects;
    for (QCheckBox *c : m_chk)
        objects << QString::number(c->checkState() == Qt::Checked ? 1 : c->checkState() == Qt::PartiallyChecked ? 2 : 0);
    m_params.set(StrKey::Sstraj_objects, objects.join(QLatin1Char(',')));
    const QLocale locale;
    for (int i = 0; i < 2; ++i) {
        bool ok = false;
        const double v = locale.toDouble(m_box[std::size_t(i)]->text(), &ok);
        // Text that can't be read is stored as 0, which activate turns into today's date at the
        // next opening.
        m_params.set(i == 0 ? DblKey::Sstraj_from : DblKey::Sstraj_to, ok ? v : 0.0);
    }
    m_params.set(IntKey::Sstraj_step, StoredStep(m_steps->text()));
    m_params.set(IntKey::Sstraj_step_type, std::int16_t(m_unit->currentIndex()));
    // The dialog leaves the screen before the hooks run, and the settings above are already stored
    // when they ask for the chart.
    hide();
    m_params.set(IntKey::Solsys_paths, 1);
    if (m_hooks.pressPathsButton)
        m_hooks.pressPathsButton();
    m_fieldsFilled = false;
    if (m_hooks.requestChartRedraw)
        m_hooks.requestChartRedraw();
    accept();
}

void TrajectoryDialog::cmdCancel_Click()
{
    hide();
    m_fieldsFilled = false;
    reject();
}

} // namespace qor::planning
