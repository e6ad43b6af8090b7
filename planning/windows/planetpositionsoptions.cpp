/*
 * Builds the dialog's controls once, then moves their values to and from the shared settings.
 * Showing the dialog runs activate(), which refreshes the tooltips and fills the controls if
 * m_fieldsFilled is false. The body boxes write their setting as soon as they change, while the
 * other controls hold their values until cmdClose_Click() checks and stores them. That method also
 * clears m_fieldsFilled, so the next showing reads the settings again.
 */
#include "planning/windows/planetpositionsoptions.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "planning/ephemeris/planetpositions.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qor::planning {

using core::IntKey;
using core::StrKey;

// Creates the controls without any values; activate() supplies those at the first showing. The
// body boxes and the Close button are the controls connected to a handler, because the rest are
// read only on closing.
PlanetPositionsOptionsDialog::PlanetPositionsOptionsDialog(core::ParamStore &params, const core::UiTexts &texts,
                                                           core::Messages &messages, QWidget *parent)
    : QDialog(parent), m_params(params), m_texts(texts), m_messages(messages)
{
    setObjectName(QStringLiteral("fmPposOpt"));
    setWindowTitle(texts(5140));
    auto *top = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    top->addLayout(left);
    top->addLayout(right);

    auto *solar = new QGroupBox(texts(5141), this);
    solar->setObjectName(QStringLiteral("fraSolarSystem"));
    auto *solarGrid = new QGridLayout(solar);
    // Index i is at once the caption offset, the grid place and the position in the stored
    // selection, so the three must stay in step. Box 7, for example, takes text 392 and goes to
    // row 2, column 1.
    for (int i = 0; i < 10; ++i) {
        auto *c = new QCheckBox(texts(385 + i), solar);
        c->setObjectName(QStringLiteral("chkObject%1").arg(i));
        solarGrid->addWidget(c, i % 5, i / 5);
        connect(c, &QCheckBox::toggled, this, [this] { chkObject_Click(); });
        m_objects[std::size_t(i)] = c;
    }
    left->addWidget(solar);

    // Each text box is watched by eventFilter(), which selects its content on focus. The dialog is
    // only the first parent: adding the box to a frame's grid hands it to that frame.
    auto lineEdit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaximumWidth(60);
        e->installEventFilter(this);
        return e;
    };
    auto *azimut = new QGroupBox(texts(5142), this);
    azimut->setObjectName(QStringLiteral("fraAzimut"));
    auto *azGrid = new QGridLayout(azimut);
    m_minAzimut = lineEdit("txtMinAzimut");
    m_maxAzimut = lineEdit("txtMaxAzimut");
    azGrid->addWidget(new QLabel(texts(5143), azimut), 0, 0);
    azGrid->addWidget(m_minAzimut, 0, 1);
    azGrid->addWidget(new QLabel(texts(5144), azimut), 1, 0);
    azGrid->addWidget(m_maxAzimut, 1, 1);
    left->addWidget(azimut);

    auto *altitude = new QGroupBox(texts(5145), this);
    altitude->setObjectName(QStringLiteral("fraAltitude"));
    auto *altRow = new QHBoxLayout(altitude);
    m_maxAltitude = new QComboBox(altitude);
    m_maxAltitude->setObjectName(QStringLiteral("cmbMaxAltitude"));
    // Seven entries, 30 to 90 in tens. activate() computes an entry's index from its value, so a
    // change of start or step here must be made there as well.
    for (int a = 30; a <= 90; a += 10)
        m_maxAltitude->addItem(QString::number(a));
    altRow->addWidget(new QLabel(texts(5146), altitude));
    altRow->addWidget(m_maxAltitude);
    altRow->addWidget(new QLabel(QStringLiteral("°"), altitude));
    altRow->addStretch();
    left->addWidget(altitude);

    // Builds one night frame and returns its controls through the two reference parameters. The
    // position in `options` has a meaning: cmdClose_Click() stores 0 when the first button is
    // checked and 1 otherwise.
    auto nightFrame = [&](int caption, const char *frameName, const char *editName, QLineEdit *&edit,
                          std::array<QRadioButton *, 2> &options, int before, int after, const char *optName) {
        auto *f = new QGroupBox(texts(caption), this);
        f->setObjectName(QString::fromLatin1(frameName));
        auto *g = new QGridLayout(f);
        edit = lineEdit(editName);
        g->addWidget(edit, 0, 0);
        g->addWidget(new QLabel(QStringLiteral("minutes"), f), 0, 1);
        auto *group = new QButtonGroup(f);
        for (int i = 0; i < 2; ++i) {
            options[std::size_t(i)] = new QRadioButton(texts(i == 0 ? before : after), f);
            options[std::size_t(i)]->setObjectName(QStringLiteral("%1%2").arg(QString::fromLatin1(optName)).arg(i));
            group->addButton(options[std::size_t(i)]);
            g->addWidget(options[std::size_t(i)], 1 + i, 0, 1, 2);
        }
        right->addWidget(f);
    };
    nightFrame(5147, "fraNightBegin", "txtNightBegin", m_nightBegin, m_beginSet, 5149, 5150, "optNightBegin");
    nightFrame(5148, "fraNightEnd", "txtNightEnd", m_nightEnd, m_endSet, 5151, 5152, "optNightEnd");

    auto *display = new QGroupBox(texts(5176), this);
    display->setObjectName(QStringLiteral("fraDisplay"));
    auto *dispBox = new QVBoxLayout(display);
    // Boxes appear in the display frame in the order of the calls below.
    auto check = [&](int caption, const char *name) {
        auto *c = new QCheckBox(texts(caption), display);
        c->setObjectName(QString::fromLatin1(name));
        dispBox->addWidget(c);
        return c;
    };
    m_links = check(5153, "chkPposOptLinks");
    m_time = check(5171, "chkPposOptTime");
    m_names = check(5172, "chkPposOptNames");
    m_dates = check(5173, "chkPposOptDates");
    m_dots = check(5175, "chkPposOptDots");
    m_7pos = check(8844, "chkPposOpt7pos");
    m_7dates = check(8845, "chkPposOpt7dates");
    auto *sizeRow = new QHBoxLayout;
    auto *sizeLabel = new QLabel(texts(5174), display);
    sizeLabel->setObjectName(QStringLiteral("lblViewSize"));
    sizeRow->addWidget(sizeLabel);
    auto *sizeGroup = new QButtonGroup(display);
    // The captions run from 1 to 3 but the stored values from 0 to 2: the button labelled 2 stands
    // for a view size of 1.
    for (int i = 0; i < 3; ++i) {
        m_viewSize[std::size_t(i)] = new QRadioButton(QString::number(i + 1), display);
        m_viewSize[std::size_t(i)]->setObjectName(QStringLiteral("optViewSize%1").arg(i));
        sizeGroup->addButton(m_viewSize[std::size_t(i)]);
        sizeRow->addWidget(m_viewSize[std::size_t(i)]);
    }
    sizeRow->addStretch();
    dispBox->addLayout(sizeRow);
    left->addWidget(display);

    auto *close = new QPushButton(texts(5154), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    // Without this, Enter typed in one of the text boxes could press Close through the dialog's
    // default button handling.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &PlanetPositionsOptionsDialog::cmdClose_Click);
    right->addStretch();
    right->addWidget(close, 0, Qt::AlignRight);
}

void PlanetPositionsOptionsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    activate();
}

// Runs at every showing. The tooltips are set each time, so a change of the tooltip setting takes
// effect at the next showing; the fields are filled only after a close or at first use.
void PlanetPositionsOptionsDialog::activate()
{
    const bool on = m_params.get(IntKey::Display_tooltips_help) == 1;
    // Text number 0 means no tooltip, which is how body box 0 gets none. An empty string also
    // removes a tooltip set at an earlier showing.
    auto tip = [this, on](QWidget *w, int n) { w->setToolTip(on && n > 0 ? m_texts(n) : QString()); };
    tip(m_objects[0], 0);
    // The tooltip numbers do not follow the box order: boxes 1 to 8 use 1496 to 1503, while box 9
    // uses 1495.
    for (int i = 1; i <= 8; ++i)
        tip(m_objects[std::size_t(i)], 1495 + i);
    tip(m_objects[9], 1495);
    tip(m_minAzimut, 1504);
    tip(m_maxAzimut, 1505);
    tip(m_maxAltitude, 1506);
    tip(m_nightBegin, 1507);
    tip(m_nightEnd, 1508);
    tip(m_beginSet[0], 1509);
    tip(m_beginSet[1], 1510);
    tip(m_endSet[0], 1511);
    tip(m_endSet[1], 1512);
    tip(m_links, 1513);
    tip(m_time, 1514);
    tip(m_names, 1515);
    tip(m_dates, 1516);
    tip(m_dots, 1517);
    tip(m_7pos, 2413);
    tip(m_7dates, 2414);
    for (int i = 0; i < 3; ++i)
        tip(m_viewSize[std::size_t(i)], 1519 + i);
    tip(findChild<QPushButton *>(QStringLiteral("cmdClose")), 1494);

    // A dialog shown again without having been closed through cmdClose_Click() keeps what the user
    // has typed.
    if (m_fieldsFilled)
        return;
    // Each body box set from here stores the selection as a click does; with a stored text
    // that is not ten values every box is unticked, which stores ten 0s.
    const std::array<bool, 10> selected = ParsePlanetPositionsBodies(m_params.get(StrKey::Ppos_solar_system));
    // The selection was parsed before this loop for a reason: each box that changes overwrites the
    // setting with the state of all ten, which is half filled until the last one is set.
    for (int i = 0; i < 10; ++i)
        m_objects[std::size_t(i)]->setChecked(selected[std::size_t(i)]);
    m_minAzimut->setText(QString::number(m_params.get(IntKey::Ppos_azim_min)));
    m_maxAzimut->setText(QString::number(m_params.get(IntKey::Ppos_azim_max)));
    const int alt = m_params.get(IntKey::Ppos_alt_max);
    // 60 gives index 3. A value outside 30 to 90, or one that is not a multiple of ten such as 45,
    // selects index 6, the entry for 90.
    m_maxAltitude->setCurrentIndex(alt >= 30 && alt <= 90 && alt % 10 == 0 ? (alt - 30) / 10 : 6);
    m_nightBegin->setText(QString::number(m_params.get(IntKey::Ppos_night_begin_val)));
    m_nightEnd->setText(QString::number(m_params.get(IntKey::Ppos_night_end_val)));
    // Any value other than 0 selects the second button, so the index stays within the array.
    m_beginSet[m_params.get(IntKey::Ppos_night_begin_set) != 0 ? 1 : 0]->setChecked(true);
    m_endSet[m_params.get(IntKey::Ppos_night_end_set) != 0 ? 1 : 0]->setChecked(true);
    m_links->setChecked(m_params.get(IntKey::Ppos_display_links) == 1);
    m_dates->setChecked(m_params.get(IntKey::Ppos_display_dates) == 1);
    m_names->setChecked(m_params.get(IntKey::Ppos_display_names) == 1);
    m_dots->setChecked(m_params.get(IntKey::Ppos_display_dots) == 1);
    m_7pos->setChecked(m_params.get(IntKey::Ppos_7pos) == 1);
    m_7dates->setChecked(m_params.get(IntKey::Ppos_7dates) == 1);
    m_time->setChecked(m_params.get(IntKey::Ppos_display_time) == 1);
    const int size = m_params.get(IntKey::Ppos_view_size);
    // A stored size outside 0 to 2 falls back to 1, the middle button.
    m_viewSize[std::size_t(size >= 0 && size <= 2 ? size : 1)]->setChecked(true);
    m_fieldsFilled = true;
}

// Rewrites the whole selection from the ten boxes instead of changing one entry. It runs on any
// change of state, whether from a click or from activate().
void PlanetPositionsOptionsDialog::chkObject_Click()
{
    std::array<bool, 10> selected{};
    for (int i = 0; i < 10; ++i)
        selected[std::size_t(i)] = m_objects[std::size_t(i)]->isChecked();
    m_params.set(StrKey::Ppos_solar_system, PlanetPositionsBodiesText(selected));
}

// The texts are checked together first, every message is shown, and only then are the accepted
// values stored. Closing goes on whatever the check finds.
void PlanetPositionsOptionsDialog::cmdClose_Click()
{
    PlanetPositionsOptionFields f;
    f.azimuthMin = m_minAzimut->text();
    f.azimuthMax = m_maxAzimut->text();
    f.altitudeMax = m_maxAltitude->currentText();
    f.beginShift = m_nightBegin->text();
    f.endShift = m_nightEnd->text();
    const PlanetPositionsOptionCheck c = CheckPlanetPositionsOptions(f);
    for (int message : c.messages)
        m_messages.MsgRes2(message, 5159, 0);
    // The two azimuths share one flag, so they are stored or refused as a pair; one new limit is
    // never combined with an old one.
    if (c.azimuthsOk) {
        m_params.set(IntKey::Ppos_azim_min, std::int16_t(c.azimuthMin));
        m_params.set(IntKey::Ppos_azim_max, std::int16_t(c.azimuthMax));
    }
    if (c.altitudeOk)
        m_params.set(IntKey::Ppos_alt_max, std::int16_t(c.altitudeMax));
    if (c.beginOk)
        m_params.set(IntKey::Ppos_night_begin_val, std::int16_t(c.beginShift));
    if (c.endOk)
        m_params.set(IntKey::Ppos_night_end_val, std::int16_t(c.endShift));
    // From here on the values come from buttons and boxes, which cannot hold an invalid entry, so
    // they are stored without a check.
    m_params.set(IntKey::Ppos_night_begin_set, std::int16_t(m_beginSet[0]->isChecked() ? 0 : 1));
    m_params.set(IntKey::Ppos_night_end_set, std::int16_t(m_endSet[0]->isChecked() ? 0 : 1));
    auto flag = [](QCheckBox *b) { return std::int16_t(b->isChecked() ? 1 : 0); };
    m_params.set(IntKey::Ppos_display_links, flag(m_links));
    m_params.set(IntKey::Ppos_display_names, flag(m_names));
    m_params.set(IntKey::Ppos_display_dates, flag(m_dates));
    m_params.set(IntKey::Ppos_display_dots, flag(m_dots));
    m_params.set(IntKey::Ppos_7pos, flag(m_7pos));
    m_params.set(IntKey::Ppos_7dates, flag(m_7dates));
    m_params.set(IntKey::Ppos_display_time, flag(m_time));
    // Size 2 is what remains when neither of the first two buttons is checked.
    m_params.set(IntKey::Ppos_view_size, std::int16_t(m_viewSize[0]->isChecked() ? 0 : m_viewSize[1]->isChecked() ? 1 : 2));
    // Makes the next showing reload the fields, so a refused entry is replaced by the setting that
    // was kept.
    m_fieldsFilled = false;
    hide();
    // Ends a running exec(). done() does not go through reject(), which is overridden to call this
    // method, so there is no recursion.
    done(QDialog::Accepted);
}

// The selection is delayed by a zero timer because the mouse press that gives the focus would
// otherwise place the cursor and undo it. The box is the timer's context object, so nothing runs
// if it is destroyed first.
bool PlanetPositionsOptionsDialog::eventFilter(QObject *watched, QEvent *event)
{
    // A box taking the focus selects its whole text (after the click that gave the focus).
    if (event->type() == QEvent::FocusIn)
        if (auto *edit = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
    // Focus events are passed on, so the box still handles them in the usual way.
    return QDialog::eventFilter(watched, event);
}

} // namespace qor::planning
