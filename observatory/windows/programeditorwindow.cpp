/*
 * Builds the observation program editor from widgets bound to a SequenceFormModel and runs its
 * commands. An edit goes from a widget's signal into the model, and refresh() then runs the small
 * functions gathered during building, which copy values and enabled states back to the widgets.
 * Both sides keep references into the model, so it must exist before build() and stay in place
 * while the widgets are used. File choosers, the chart and the camera are reached through the
 * service hooks. Unsaved work is found by comparing the program line and the descriptions with
 * snapshots, renewed after a successful load or save.
 */
#include "observatory/windows/programeditorwindow.h"
#include "core/unwired.h"

#include "core/fileio.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "core/windowplacement.h"
#include "observatory/programs/programfile.h"
#include "observatory/programs/programstring.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qor::observatory {

using core::IntKey;
using core::SngKey;
using core::StrKey;

namespace {

// Twips to a pixel at 96 dots per inch: an inch has 1440 twips, and 1440 / 96 = 15. The same
// factor must be used to restore and to store the window's place, or the window would move at each
// opening.
constexpr float Twips = 15.0f;

// Unavailable boxes are disabled and painted light grey (224, 224, 224).
const char *const kStyle = "QLineEdit:disabled, QComboBox:disabled { background: rgb(224, 224, 224); }";

} // namespace

// The order of the steps matters. The model comes first because build() binds the widgets to its
// fields, and the place is restored once the layout exists. The snapshot is taken before the user
// can edit anything, and the closing refresh() gives the widgets their first values and enabled
// states, which building alone does not set.
ProgramEditorWindow::ProgramEditorWindow(core::ParamStore &params, const core::UiTexts &texts,
                                         core::Messages &messages, ProgramEditorServices services, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_params(params), m_texts(texts), m_messages(messages),
      m_services(std::move(services))
{
    setObjectName(QStringLiteral("fmTarvObservationProgram"));
    setAttribute(Qt::WA_DeleteOnClose, true);
    SequenceFormEnvironment env;
    env.params = &params;
    env.locale = QLocale();
    env.localJulianDayNow = m_services.localJulianDayNow;
    m_model = std::make_unique<SequenceFormModel>(std::move(env));
    setStyleSheet(QString::fromLatin1(kStyle));
    build();

    core::RestoreWindowPlace(*this, params, SngKey::Tarv_obsprog_left, SngKey::Tarv_obsprog_top, Twips);

    // The starting line is the reference for hasUnsavedEdits(), so the defaults of a new program
    // do not count as an edit of the line.
    m_savedString = programLine();
    m_savedDescriptions.clear();
    setCaption();
    refresh();
}

ProgramEditorWindow::~ProgramEditorWindow() = default;

// ---- Building ------------------------------------------------------------------------------

QPushButton *ProgramEditorWindow::command(const QString &name, const QString &caption, std::function<void()> action)
{
    // Created without a parent: the layout that receives the button later makes it a child of its
    // container, and the window then deletes it with the rest. The other control makers below work
    // in the same way.
    auto *b = new QPushButton(caption);
    b->setObjectName(name);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    // Being in this list is what lets applyTooltips() clear the button's tool tip. A control made
    // without a helper has to be added by hand.
    m_allControls.push_back(b);
    return b;
}

// Searches the window's descendants by object name, so it finds a button only once a layout has
// placed it in the window. An unknown name gives null, which the caller must test.
QPushButton *ProgramEditorWindow::button(const QString &name) const
{
    return findChild<QPushButton *>(name);
}

// Binds a line edit to one box of the model. The handlers keep a reference to b, so it must be a
// field that lives as long as the window, never a local variable. Typing changes only b.text and
// does not refresh the other controls. textEdited is used because setText() does not emit it: a
// refresh therefore cannot write back into the model.
QLineEdit *ProgramEditorWindow::box(FormBox &b, const QString &name, bool selectAllOnFocus, bool freeText)
{
    auto *e = new QLineEdit;
    e->setObjectName(name);
    m_allControls.push_back(e);
    connect(e, &QLineEdit::textEdited, this, [this, e, &b, freeText](const QString &t) {
        if (freeText) {
            // Zero accepts the text; another value is the number of the message to show. The check
            // comes before b.text is written, so after a refusal b.text still holds the last
            // accepted text and can restore the box.
            const int refusal = CheckProgramFreeText(t);
            if (refusal != 0) {
                e->setText(b.text);
                // The box is left as it was; the message comes after the key event.
                QTimer::singleShot(0, this, [this, refusal] { m_messages.MsgRes(refusal, 0); });
                return;
            }
        }
        b.text = t;
    });
    // A mark read by eventFilter() when the box takes the focus.
    if (selectAllOnFocus)
        e->setProperty("selectAllOnFocus", true);
    e->installEventFilter(this);
    m_refreshers.push_back([e, &b] {
        // Written only when different, because setText() moves the cursor to the end and drops the
        // selection; an unconditional write would disturb the box at every refresh.
        if (e->text() != b.text)
            e->setText(b.text);
        e->setEnabled(b.enabled);
    });
    return e;
}

// Binds a check box to one field of the model. With a click function, the model's method decides
// what the click changes; without one, the new value is stored as it is. A refresh follows in both
// cases, so if the model settles on another value than the one clicked, the box shows the model's
// value at once.
QCheckBox *ProgramEditorWindow::check(FormCheck &c, const QString &name, const QString &caption,
                                      std::function<void(bool)> click)
{
    auto *k = new QCheckBox(caption);
    k->setObjectName(name);
    m_allControls.push_back(k);
    // clicked is not emitted by setChecked(), so the refresher below cannot come back here and
    // start another refresh.
    connect(k, &QCheckBox::clicked, this, [this, &c, click = std::move(click)](bool on) {
        if (click)
            click(on);
        else
            c.checked = on;
        refresh();
    });
    m_refreshers.push_back([k, &c] {
        const QSignalBlocker block(k);
        k->setChecked(c.checked);
        k->setEnabled(c.enabled);
    });
    return k;
}

// Makes N radio buttons whose group ids are their positions, so the id of a click is the option
// number stored in the model. The captions must therefore keep the order of the model's option
// numbers. The buttons exclude one another through the QButtonGroup and not through a common
// parent, which lets the caller spread them over several rows. They are handed back through out,
// and the caller must place them.
template <int N>
QButtonGroup *ProgramEditorWindow::options(FormOptions<N> &o, const QString &name, const QStringList &captions,
                                           std::function<void(int)> select, std::vector<QRadioButton *> *out)
{
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    std::vector<QRadioButton *> buttons;
    for (int i = 0; i < N; ++i) {
        // value() gives an empty string past the end of the list, so a caption list that is too
        // short yields blank buttons and no failed access.
        auto *r = new QRadioButton(captions.value(i));
        r->setObjectName(QStringLiteral("%1(%2)").arg(name).arg(i));
        group->addButton(r, i);
        buttons.push_back(r);
        m_allControls.push_back(r);
    }
    connect(group, &QButtonGroup::idClicked, this, [this, &o, select = std::move(select)](int id) {
        if (select)
            select(id);
        else
            o.selected = id;
        refresh();
    });
    m_refreshers.push_back([buttons, &o] {
        for (int i = 0; i < N; ++i) {
            const QSignalBlocker block(buttons[std::size_t(i)]);
            // An exclusive group ignores a request to uncheck its checked button; that one goes
            // off when another goes on. Going from option 0 to 2, button 0 ignores the false, then
            // button 2 takes the true and turns button 0 off.
            buttons[std::size_t(i)]->setChecked(o.selected == i);
            buttons[std::size_t(i)]->setEnabled(o.enabled[std::size_t(i)]);
        }
    });
    if (out)
        *out = buttons;
    return group;
}

namespace {

// Lays widgets side by side. By default the stretch comes last and packs them to the left.
// stretchAt counts from 0 and puts the stretch after that widget instead: with 1, it follows the
// second one.
QWidget *Row(std::initializer_list<QWidget *> widgets, int stretchAt = -1)
{
    auto *w = new QWidget;
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    int i = 0;
    for (QWidget *x : widgets) {
        l->addWidget(x);
        if (i++ == stretchAt)
            l->addStretch();
    }
    if (stretchAt < 0)
        l->addStretch();
    return w;
}

QWidget *Column(const std::vector<QWidget *> &widgets)
{
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    for (QWidget *x : widgets)
        l->addWidget(x);
    return w;
}

QGroupBox *Group(const QString &title, QWidget *content)
{
    auto *g = new QGroupBox(title);
    auto *l = new QVBoxLayout(g);
    l->setContentsMargins(6, 4, 6, 4);
    l->addWidget(content);
    return g;
}

// Fixes the width by the digits of the box's own font, plus 12 pixels: with digits 8 pixels wide,
// 3 characters give 8 × 3 + 12 = 36. The box is returned so that the call can stand inside a
// layout call.
QLineEdit *Narrow(QLineEdit *e, int chars)
{
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('0')) * chars + 12);
    return e;
}

} // namespace

// Builds one of the four date groups: 0 start-up, 1 roof opening, 2 sequence start, 3 sequence
// end. The same number picks the name stem here, the option field below, the label in m_dateLabels
// and the group in the model's date methods, so all of them must keep one order. dateOption is the
// index of the radio button that goes with the date box.
QWidget *ProgramEditorWindow::buildDateGroup(int group, const QString &title, const QStringList &captions,
                                             int dateOption)
{
    static const char *const names[] = {"StartupStartDate", "StartupRoofOpen", "SeqStartAfter", "SeqEndBefore"};
    const QString base = QString::fromLatin1(names[group]);
    auto *content = new QWidget;
    auto *l = new QGridLayout(content);
    l->setContentsMargins(0, 0, 0, 0);
    l->setVerticalSpacing(1);
    std::vector<QRadioButton *> radios;
    const auto select = [this, group](int i) { m_model->selectDateOption(group, i); };
    // The number of options is a template argument, so the group number cannot choose the field at
    // run time through one call. Roof opening has four captions, the other groups two.
    if (group == 0)
        options(m_model->startupStartDate.option, QStringLiteral("opt") + base, captions, select, &radios);
    else if (group == 1)
        options(m_model->startupRoofOpen.option, QStringLiteral("opt") + base, captions, select, &radios);
    else if (group == 2)
        options(m_model->seqStartAfter.option, QStringLiteral("opt") + base, captions, select, &radios);
    else
        options(m_model->seqEndBefore.option, QStringLiteral("opt") + base, captions, select, &radios);
    // The plain options fill the rows from the top, and the date option comes last whatever its
    // index. For the roof, with dateOption 2, options 0, 1 and 3 take rows 0 to 2, the date option
    // takes row 3 and its box row 4.
    int row = 0;
    for (int i = 0; i < int(radios.size()); ++i)
        if (i != dateOption)
            l->addWidget(radios[std::size_t(i)], row++, 0, 1, 4);

    auto *label = new QLabel;
    label->setObjectName(QStringLiteral("lbl") + base);
    // A QLabel has no click signal, so eventFilter() watches for the mouse release on it and
    // passes the click to the model.
    label->installEventFilter(this);
    m_dateLabels[std::size_t(group)] = label;
    QLineEdit *text = Narrow(box(m_model->dateBox(group), QStringLiteral("txt") + base), 14);
    // Comes on Enter or when the box loses the focus, so a date is validated once the user has
    // finished it and not at each key, where a half-typed date would fail.
    connect(text, &QLineEdit::editingFinished, this, [this, group] {
        m_model->validateDate(group);
        refresh();
    });
    auto *now = command(QStringLiteral("cmd") + base, QStringLiteral("!"), [this, group, text] {
        m_model->setDateNow(group);
        refresh();
        // Done after the refresh, which has put the new date in the box; selecting earlier would
        // be undone by the change of text.
        text->setFocus();
        text->selectAll();
    });
    now->setFixedWidth(24);
    auto *calendar = new QToolButton;
    calendar->setObjectName(QStringLiteral("img") + base);
    calendar->setText(QStringLiteral("…"));
    calendar->setToolTip(QString());
    m_allControls.push_back(calendar);
    connect(calendar, &QToolButton::clicked, this, [this, group] {
        double jd = 0;
        const QString current = m_model->dateBox(group).text;
        // Chooses the day handed to the calendar. The first branch is empty because
        // readJulianDay() has already put the box's date in jd. An empty or unreadable box falls
        // back on the present time, if the clock hook is set.
        if (!current.isEmpty() && m_model->readJulianDay(current, jd)) {
        } else if (m_services.localJulianDayNow) {
            jd = m_services.localJulianDayNow();
        }
        // Without a hook, or when it returns false, the box keeps its text. The validation below
        // runs in both cases.
        if (m_services.pickDate && m_services.pickDate(jd))
            m_model->setDateJulianDay(group, jd);
        m_model->validateDate(group);
        refresh();
    });
    l->addWidget(radios[std::size_t(dateOption)], row, 0);
    l->addWidget(label, row, 1, 1, 3);
    ++row;
    l->addWidget(Row({text, now, calendar}), row, 1, 1, 3);
    // Covers what the other refreshers of the group do not: the label's text and the two buttons.
    // The date box and the radio buttons take their enabled state from their own model fields.
    m_refreshers.push_back([this, group, label, now, calendar] {
        label->setText(m_model->dateLabel(group));
        const bool on = m_model->dateOn(group);
        now->setEnabled(on);
        calendar->setEnabled(on);
    });
    return Group(title, content);
}

// Builds the settings that hold for the whole program: description, start-up and shut-down. A null
// function passed to check() or options() means that the choice is stored directly; the weather
// monitor and the camera temperature go through a method of the model instead.
QWidget *ProgramEditorWindow::buildProgramPanel()
{
    SequenceFormModel &m = *m_model;
    auto *description = new QPlainTextEdit;
    description->setObjectName(QStringLiteral("txtDescription"));
    description->setFixedHeight(54);
    m_allControls.push_back(description);
    connect(description, &QPlainTextEdit::textChanged, this, [this, description] {
        // The model keeps CR LF line ends, whereas the text widget gives a bare line feed. "a",
        // Enter, "b" is "a\nb" in the widget and "a\r\nb" in the model.
        m_model->description.text = description->toPlainText().replace(QLatin1Char('\n'), core::kCrLf);
    });
    m_refreshers.push_back([this, description] {
        QString t = m_model->description.text;
        // Converted back before the comparison. Otherwise a description of two lines would differ
        // at every refresh and be set again, which sends the cursor back to the start.
        t.replace(core::kCrLf, QStringLiteral("\n"));
        if (description->toPlainText() != t) {
            // setPlainText() emits textChanged, unlike a line edit's textEdited, so it has to be
            // blocked to keep the refresh from writing into the model.
            const QSignalBlocker block(description);
            description->setPlainText(t);
        }
    });

    // Start-up.
    auto *startup = new QWidget;
    auto *s = new QVBoxLayout(startup);
    s->setContentsMargins(0, 0, 0, 0);
    s->setSpacing(2);
    // The empty caption must stand at the index given as the last argument, because the clickable
    // label beside that radio button shows the text in its place: index 1 here, index 2 for the
    // roof.
    s->addWidget(buildDateGroup(0, QStringLiteral("Heure de démarrage"), {QStringLiteral("Immédiat"), QString()}, 1));
    s->addWidget(buildDateGroup(1, QStringLiteral("Ouverture toiture"),
                                {QStringLiteral("Pas d'ouverture automatique"), QStringLiteral("Ouverture immédiate"),
                                 QString(), QStringLiteral("Au démarrage du programme")},
                                2));
    s->addWidget(check(m.startupActivateFan, QStringLiteral("chkStartupActivateFan"), QStringLiteral("Activer le ventilateur 2"), nullptr));

    auto *weather = new QWidget;
    auto *w = new QGridLayout(weather);
    w->setContentsMargins(0, 0, 0, 0);
    w->addWidget(check(m.startupWeatherMonitor, QStringLiteral("chkStartupWeatherMonitor"),
                       QStringLiteral("Activer le monitoring météo"), [this](bool on) { m_model->clickWeatherMonitor(on); }),
                 0, 0, 1, 4);
    const QStringList items = {QStringLiteral("Nuages"), QStringLiteral("Pluie"), QStringLiteral("Luminosité"), QStringLiteral("Vent")};
    // The number in the object name is also the index in the model's array, so the captions must
    // follow the array's order.
    for (int i = 0; i < 4; ++i)
        w->addWidget(check(m.startupWMItems[std::size_t(i)], QStringLiteral("chkStartupWMItem(%1)").arg(i), items[i], nullptr), 1, i);
    s->addWidget(Group(QStringLiteral("Météo"), weather));

    s->addWidget(check(m.startupPowerInstruments, QStringLiteral("chkStartupPowerInstruments"), QStringLiteral("Alimenter les instruments"), nullptr));

    auto *camera = new QWidget;
    auto *c = new QGridLayout(camera);
    c->setContentsMargins(0, 0, 0, 0);
    std::vector<QRadioButton *> tempOptions;
    options(m.startupCameraTemp, QStringLiteral("optStartupCameraTemp"),
            {QStringLiteral("Aucune"), QStringLiteral("Absolue"), QStringLiteral("Relative")},
            [this](int i) { m_model->selectCameraTemp(i); }, &tempOptions);
    c->addWidget(tempOptions[0], 0, 0);
    c->addWidget(tempOptions[1], 1, 0);
    // The boxes are numbered one below their options: box 0 belongs to option 1 (absolute) and box
    // 1 to option 2 (relative). Option 0 has no box.
    c->addWidget(Narrow(box(m.startupCameraTempBoxes[0], QStringLiteral("txtStartupCameraTemp(0)"), true, true), 6), 1, 1);
    c->addWidget(tempOptions[2], 2, 0);
    c->addWidget(Narrow(box(m.startupCameraTempBoxes[1], QStringLiteral("txtStartupCameraTemp(1)"), true, true), 6), 2, 1);
    // The first argument tells the hook which button was pressed, 0 for cooling and 1 for warming.
    // The program passed with it is built from the form as it stands, so the edits need not be
    // saved first.
    c->addWidget(command(QStringLiteral("cmdCameraTemperature(0)"), QStringLiteral("Refroidir"), [this] {
        if (m_services.cameraTemperature)
            m_services.cameraTemperature(0, m_model->program());
        else
            unwired(QStringLiteral("Refroidir"));
        refresh();
    }), 1, 2);
    c->addWidget(command(QStringLiteral("cmdCameraTemperature(1)"), QStringLiteral("Réchauffer"), [this] {
        if (m_services.cameraTemperature)
            m_services.cameraTemperature(1, m_model->program());
        else
            unwired(QStringLiteral("Réchauffer"));
        refresh();
    }), 2, 2);
    s->addWidget(Group(QStringLiteral("Température caméra"), camera));

    std::vector<QRadioButton *> parking;
    options(m.startupParking, QStringLiteral("optStartupParking"),
            {QStringLiteral("Monture mise en parking"), QStringLiteral("Monture laissée en l'état")}, nullptr, &parking);
    s->addWidget(Group(QStringLiteral("Monture"), Column({parking[0], parking[1]})));
    s->addWidget(check(m.startupFocuserInit, QStringLiteral("chkStartupFocuserInit"), QStringLiteral("Initialiser à partir de la temp."), nullptr));
    s->addWidget(check(m.startupFanStop, QStringLiteral("chkStartupFanStop"), QStringLiteral("Arrêter le ventilateur 2"), nullptr));
    s->addWidget(Row({new QLabel(QStringLiteral("Pause entre séquences (s) :")),
                      Narrow(box(m.delaySequence, QStringLiteral("txtDelaySequence"), true, true), 6)}));

    // Shut-down.
    auto *shutdown = new QWidget;
    auto *d = new QVBoxLayout(shutdown);
    d->setContentsMargins(0, 0, 0, 0);
    d->setSpacing(2);
    // The three option groups return their buttons here so that the rows below can place them.
    std::vector<QRadioButton *> endPark, endCap, warm;
    options(m.shutdownParking, QStringLiteral("optShutdownParking"), {QStringLiteral("Oui"), QStringLiteral("Non")}, nullptr, &endPark);
    options(m.shutdownCap, QStringLiteral("optShutdownCap"), {QStringLiteral("Fermé"), QStringLiteral("Laissé en l'état")}, nullptr, &endCap);
    options(m.shutdownWarmup, QStringLiteral("optShutdownWarmup"),
            {QStringLiteral("Réchauffement sans arrêt du cooler"), QStringLiteral("Réchauffement avec arrêt du cooler"),
             QStringLiteral("Aucune action")},
            nullptr, &warm);
    d->addWidget(Row({new QLabel(QStringLiteral("Parking :")), endPark[0], endPark[1]}));
    d->addWidget(Row({new QLabel(QStringLiteral("Cache :")), endCap[0], endCap[1]}));
    d->addWidget(Column({warm[0], warm[1], warm[2]}));
    d->addWidget(check(m.shutdownPowerInstruments, QStringLiteral("chkShutdownPowerInstruments"), QStringLiteral("Couper les alimentations"), nullptr));
    d->addWidget(check(m.shutdownImageTransfer, QStringLiteral("chkShutdownImageTransfer"), QStringLiteral("Initier le transfert des images"), nullptr));
    d->addWidget(Group(QStringLiteral("Fermeture toiture"),
                       check(m.shutdownRoofClose, QStringLiteral("chkShutdownRoofClose"), QStringLiteral("Fermer en fin de programme"), nullptr)));

    auto *panel = new QWidget;
    auto *p = new QVBoxLayout(panel);
    p->setContentsMargins(0, 0, 0, 0);
    p->addWidget(new QLabel(QStringLiteral("Description du programme :")));
    p->addWidget(description);
    p->addWidget(Group(QStringLiteral("Démarrage"), startup));
    p->addWidget(Group(QStringLiteral("Fin de programme"), shutdown));
    p->addStretch();
    return panel;
}

// Builds the controls of the sequence being shown. They are bound once to the model's form fields,
// not to an entry of its list, so changing the sequence takes a call to the model and a refresh(),
// without making any widget again.
QWidget *ProgramEditorWindow::buildSequencePanel()
{
    SequenceFormModel &m = *m_model;
    auto *panel = new QWidget;
    auto *p = new QVBoxLayout(panel);
    p->setContentsMargins(0, 0, 0, 0);
    p->setSpacing(3);

    // The list commands.
    auto *current = new QLineEdit;
    current->setObjectName(QStringLiteral("txtCurrentSequence"));
    current->setReadOnly(true);
    Narrow(current, 3);
    auto *total = new QLineEdit;
    total->setObjectName(QStringLiteral("txtNbSequences"));
    total->setReadOnly(true);
    Narrow(total, 3);
    // These two boxes are read-only and have no model field of their own; the refresh is what
    // fills them.
    m_refreshers.push_back([this, current, total] {
        current->setText(QString::number(m_model->shownIndex));
        total->setText(QString::number(m_model->count()));
    });
    // The two arrows have empty actions because eventFilter() does their work on the mouse
    // release, where the event carries the state of the Ctrl key. The filter recognises them by
    // these exact object names, so a name changed here must be changed there too.
    auto *previous = command(QStringLiteral("cmdPrevioustSequence"), QStringLiteral("<"), [] {});
    auto *next = command(QStringLiteral("cmdNextSequence"), QStringLiteral(">"), [] {});
    previous->installEventFilter(this);
    next->installEventFilter(this);
    auto *add = command(QStringLiteral("cmdAddSequence"), QStringLiteral("Ajouter"), [this] { cmdAddSequence(); });
    auto *remove = command(QStringLiteral("cmdRemoveSequence"), QStringLiteral("Supprimer"), [this] { cmdRemoveSequence(); });
    m_refreshers.push_back([this, remove] { remove->setEnabled(m_model->removeAvailable); });
    auto *up = command(QStringLiteral("cmdSequenceMoveUp"), QStringLiteral("Monter"), [this] {
        m_model->moveUp();
        refresh();
    });
    auto *down = command(QStringLiteral("cmdSequenceMoveDown"), QStringLiteral("Descendre"), [this] {
        m_model->moveDown();
        refresh();
    });
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("MenuActionsContext"));
    // The captions end in dots because both entries ask for confirmation before they touch the
    // list.
    m_duplicate = m_menu->addAction(QStringLiteral("Dupliquer la séquence..."), this, [this] { duplicateSequence(); });
    m_duplicate->setObjectName(QStringLiteral("MenuItemDuplicateSequence"));
    m_clear = m_menu->addAction(QStringLiteral("Effacer toutes les séquence..."), this, [this] { clearSequences(); });
    m_clear->setObjectName(QStringLiteral("MenuItemClearSequences"));
    QPushButton *menuButton = command(QStringLiteral("cmdSequenceMenu"), QStringLiteral("Actions…"), [] {});
    // Connected apart from command() because the action needs the button itself, whose pointer is
    // known only once command() has returned. The menu opens at the button's lower left corner.
    connect(menuButton, &QPushButton::clicked, this, [this, menuButton] {
        m_menu->popup(menuButton->mapToGlobal(QPoint(0, menuButton->height())));
    });
    // Clearing all sequences follows the same flag as removing one, so the menu entry and the
    // remove button are available together.
    m_refreshers.push_back([this] {
        m_duplicate->setEnabled(m_model->duplicateAvailable);
        m_clear->setEnabled(m_model->removeAvailable);
    });
    p->addWidget(Row({new QLabel(QStringLiteral("Séquence")), previous, current, new QLabel(QStringLiteral("/")), total, next,
                      add, remove, up, down, menuButton}));

    p->addWidget(Row({new QLabel(QStringLiteral("Description :")), box(m.seqDescription, QStringLiteral("txtSeqDescription"), false)}, 1));

    // Type, cover, dates.
    std::vector<QRadioButton *> types, cap;
    options(m.seqType, QStringLiteral("optSeqType"),
            {QStringLiteral("Light"), QStringLiteral("Dark"), QStringLiteral("Bias"), QStringLiteral("Flat"), QStringLiteral("Focus")},
            [this](int i) { m_model->selectType(i); }, &types);
    options(m.seqCap, QStringLiteral("optSeqCap"), {QStringLiteral("Ouvert"), QStringLiteral("Fermé"), QStringLiteral("N/A")}, nullptr, &cap);
    auto *typeRow = new QWidget;
    auto *t = new QHBoxLayout(typeRow);
    t->setContentsMargins(0, 0, 0, 0);
    t->addWidget(Group(QStringLiteral("Type"), Row({types[0], types[1], types[2], types[3], types[4]})));
    t->addWidget(Group(QStringLiteral("Cache"), Row({cap[0], cap[1], cap[2]})));
    p->addWidget(typeRow);
    auto *dates = new QWidget;
    auto *dl = new QHBoxLayout(dates);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->addWidget(buildDateGroup(2, QStringLiteral("Démarrage séquence après..."), {QStringLiteral("Pas de contrainte"), QString()}, 1));
    dl->addWidget(buildDateGroup(3, QStringLiteral("Fin de séquence avant..."), {QStringLiteral("Pas de contrainte"), QString()}, 1));
    p->addWidget(dates);

    // Position and calibration.
    std::vector<QRadioButton *> pos, calibr;
    options(m.seqPos, QStringLiteral("optSeqPos"), {QStringLiteral("Aucune"), QStringLiteral("Spécifiée")},
            [this](int i) { m_model->selectPosition(i); }, &pos);
    static const char *const posNames[] = {"txtSeqPosRAh", "txtSeqPosRAm", "txtSeqPosRAs", "txtSeqPosDEd", "txtSeqPosDEm", "txtSeqPosDEs"};
    std::vector<QWidget *> posRow = {pos[0], pos[1], new QLabel(QStringLiteral("AD"))};
    // Boxes 0 to 2 hold the right ascension and 3 to 5 the declination, so the second label goes
    // in just before box 3.
    for (int i = 0; i < 6; ++i) {
        if (i == 3)
            posRow.push_back(new QLabel(QStringLiteral("Déc")));
        posRow.push_back(Narrow(box(m.seqPosBoxes[std::size_t(i)], QString::fromLatin1(posNames[i])), 3));
    }
    // Makes a button that calls the position hook for the sequence itself: the -1 sets it apart
    // from the filter rows, which pass 0 to 7. Modes 0 (take the object) and 1 (centre the chart)
    // mean the same as for the row buttons below. The hook is given the model and not a built
    // program, and the refresh shows whatever it has changed there.
    const auto positionButton = [this](const QString &name, const QString &caption, int mode) {
        auto *b = command(name, caption, [this, mode] {
            if (m_services.position)
                m_services.position(-1, mode, *m_model);
            else
                unwired(QStringLiteral("Position"));
            refresh();
        });
        m_refreshers.push_back([this, b] { b->setEnabled(m_model->seqPosButtonsEnabled); });
        return b;
    };
    posRow.push_back(positionButton(QStringLiteral("cmdSeqUseIdentifiedObject"), QStringLiteral("Objet"), 0));
    posRow.push_back(positionButton(QStringLiteral("cmdSeqUseMapCenter"), QStringLiteral("Centre"), 3));
    posRow.push_back(positionButton(QStringLiteral("cmdSeqTestPosition"), QStringLiteral("T"), 4));
    posRow.push_back(positionButton(QStringLiteral("cmdSeqCenterMap"), QStringLiteral("Carte"), 1));
    auto *posWidget = new QWidget;
    auto *pl = new QHBoxLayout(posWidget);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->setSpacing(3);
    for (QWidget *x : posRow)
        pl->addWidget(x);
    pl->addStretch();
    // The positions of the whole program marked on the chart, or not.
    auto *shown = Row({new QLabel(QStringLiteral("Positions du programme sur la carte :")),
                       command(QStringLiteral("cmdDisplayPositions"), QStringLiteral("Afficher"), [this] { cmdDisplayPositions(); }),
                       command(QStringLiteral("cmdHidePositions"), QStringLiteral("Masquer"), [this] { cmdHidePositions(); })});
    p->addWidget(Group(QStringLiteral("Position"), Column({posWidget, shown})));

    options(m.seqCalibr, QStringLiteral("optSeqCalibr"), {QStringLiteral("Oui"), QStringLiteral("Non")},
            [this](int i) { m_model->selectCalibr(i); }, &calibr);
    p->addWidget(Group(QStringLiteral("Calibration sur le ciel"),
                       Row({calibr[0], calibr[1], new QLabel(QStringLiteral("Exp :")), Narrow(box(m.seqCalibrExp, QStringLiteral("txtSeqCalibrExp")), 5),
                            check(m.seqCalibrBeforeFocus, QStringLiteral("chkSeqCalibrBeforeFocus"), QStringLiteral("Avant foc."), nullptr),
                            check(m.seqCalibrAfterMove, QStringLiteral("chkSeqCalibrAfterMove"), QStringLiteral("Après mouv."), nullptr)})));

    // Filters and the exposure rows.
    std::vector<QRadioButton *> filter, mode;
    options(m.seqFilter, QStringLiteral("optSeqFilter"), {QStringLiteral("Aucun"), QStringLiteral("Spécifiés")},
            [this](int i) { m_model->selectFilter(i); }, &filter);
    options(m.seqFilterMode, QStringLiteral("optSeqFilterMode"), {QStringLiteral("Séquentiel"), QStringLiteral("Round Rob")},
            [this](int i) { m_model->selectFilterMode(i); }, &mode);
    auto *rows = new QWidget;
    auto *g = new QGridLayout(rows);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(3);
    g->setVerticalSpacing(1);
    g->addWidget(Row({filter[0], filter[1], mode[0], mode[1]}), 0, 0, 1, 14);
    // One heading for each grid column from 0 to 12, in step with the cells added below: letter,
    // filter, number, length, binning, focus exposure, six coordinates in 6 to 11, and the button
    // in 12. A column inserted in one place has to be inserted in the other.
    const QStringList heads = {QString(), QStringLiteral("Filtre"), QStringLiteral("Nb"), QStringLiteral("Durée (s)"), QStringLiteral("Bin"),
                               QStringLiteral("Exp. foc."), QStringLiteral("AD h"), QStringLiteral("m"), QStringLiteral("s"),
                               QStringLiteral("Déc °"), QStringLiteral("'"), QStringLiteral("\""), QString()};
    for (int c = 0; c < heads.size(); ++c)
        g->addWidget(new QLabel(heads[c]), 1, c);
    // Names and letters are two parallel lists with one entry for each of the eight filter slots,
    // and the slot number also indexes the model's arrays. Reordering one list alone would label a
    // row with the wrong filter.
    const QStringList filterNames = {QStringLiteral("R"), QStringLiteral("G"), QStringLiteral("B"), QStringLiteral("Lum"),
                                     QStringLiteral("Ha"), QStringLiteral("OIII"), QStringLiteral("SII"), QStringLiteral("No")};
    const QStringList letters = {QStringLiteral("R"), QStringLiteral("G"), QStringLiteral("B"), QStringLiteral("L"),
                                 QStringLiteral("H"), QStringLiteral("O"), QStringLiteral("S"), QStringLiteral("/")};
    static const char *const focusNames[] = {"txtSeqFocusPosRaH", "txtSeqFocusPosRaM", "txtSeqFocusPosRaS",
                                             "txtSeqFocusPosDeD", "txtSeqFocusPosDeM", "txtSeqFocusPosDeS"};
    for (int i = 0; i < 8; ++i) {
        const auto s = std::size_t(i);
        // Grid row 0 holds the options and row 1 the headings, so slot 0 is in row 2 and slot 7 in
        // row 9. The pause between exposures follows in row 10.
        const int r = i + 2;
        auto *letter = new QLabel(letters[i]);
        letter->setObjectName(QStringLiteral("lblSeqExpNum(%1)").arg(i));
        m_letters.push_back(letter);
        g->addWidget(letter, r, 0);
        g->addWidget(check(m.seqFilterChecks[s], QStringLiteral("chkSeqFilter(%1)").arg(i), filterNames[i],
                           [this, i](bool on) { m_model->clickFilterSlot(i, on); }),
                     r, 1);
        g->addWidget(Narrow(box(m.seqExpNum[s], QStringLiteral("txtSeqExpNum(%1)").arg(i)), 4), r, 2);
        g->addWidget(Narrow(box(m.seqExpLen[s], QStringLiteral("txtSeqExpLen(%1)").arg(i)), 6), r, 3);
        auto *bin = new QComboBox;
        bin->setObjectName(QStringLiteral("cmbSeqBinning(%1)").arg(i));
        bin->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
        m_allControls.push_back(bin);
        // activated comes from the user's choice only, not from setCurrentIndex(). What is stored
        // is the list index, one below the binning shown: binning 2 is index 1.
        connect(bin, &QComboBox::activated, this, [this, s](int k) { m_model->seqBinning[s].index = k; });
        m_refreshers.push_back([this, bin, s] {
            const QSignalBlocker block(bin);
            bin->setCurrentIndex(m_model->seqBinning[s].index);
            bin->setEnabled(m_model->seqBinning[s].enabled);
        });
        g->addWidget(bin, r, 4);
        g->addWidget(Narrow(box(m.seqFocusExp[s], QStringLiteral("txtSeqFocusExp(%1)").arg(i)), 4), r, 5);
        for (int k = 0; k < 6; ++k)
            g->addWidget(Narrow(box(m.seqFocusPosBoxes[s][std::size_t(k)], QStringLiteral("%1(%2)").arg(QString::fromLatin1(focusNames[k])).arg(i)), 3), r, 6 + k);
        auto *map = new QPushButton(QStringLiteral("…"));
        map->setObjectName(QStringLiteral("cmdSeqFocusPosMap(%1)").arg(i));
        map->setAutoDefault(false);
        map->setFixedWidth(26);
        // Added by hand since command() is not used for this button; applyTooltips() both sets and
        // clears its tip.
        m_allControls.push_back(map);
        connect(map, &QPushButton::clicked, this, [this, i] {
            const Qt::KeyboardModifiers mods = QApplication::keyboardModifiers();
            // Shift alone centres the chart on the row, Ctrl alone looks for a focus star; no
            // key or any other combination takes the current object.
            const Qt::KeyboardModifiers keys = mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
            // The whole set of keys is compared, so Shift gives 1, Ctrl gives 2, and Shift with
            // Ctrl gives 0. The Meta key is not in the mask and changes nothing: Meta with Shift
            // is still 1.
            const int mode = keys == Qt::ShiftModifier ? 1 : keys == Qt::ControlModifier ? 2 : 0;
            if (m_services.position)
                m_services.position(i, mode, *m_model);
            else
                unwired(QStringLiteral("Position"));
            refresh();
        });
        m_refreshers.push_back([this, map, s] { map->setEnabled(m_model->seqFocusPosMapEnabled[s]); });
        g->addWidget(map, r, 12);
    }
    // The eight letters have no model field each; one flag shows or hides them together.
    m_refreshers.push_back([this] {
        for (QLabel *l : m_letters)
            l->setVisible(m_model->filterLettersVisible);
    });
    g->addWidget(Row({new QLabel(QStringLiteral("Pause entre poses (s) :")), Narrow(box(m.seqExpDelay, QStringLiteral("txtSeqExpDelay")), 5)}), 10, 0, 1, 14);
    p->addWidget(Group(QStringLiteral("Filtres et poses"), rows));

    // Guiding and focusing.
    auto *guidingFocus = new QWidget;
    auto *gf = new QHBoxLayout(guidingFocus);
    gf->setContentsMargins(0, 0, 0, 0);
    const QStringList ag = {QStringLiteral("Oui"), QStringLiteral("Calibr"), QStringLiteral("Dithering")};
    std::vector<QWidget *> agRow;
    // The index tells the model which of the three guiding boxes was clicked, so one method can
    // handle them all.
    for (int i = 0; i < 3; ++i)
        agRow.push_back(check(m.seqAg[std::size_t(i)], QStringLiteral("chkSeqAg(%1)").arg(i), ag[i],
                              [this, i](bool on) { m_model->clickGuiding(i, on); }));
    auto *agExp = Narrow(box(m.seqAgExp, QStringLiteral("txtSeqAgExp")), 4);
    gf->addWidget(Group(QStringLiteral("Autoguidage"), Column({Row({agRow[0], agRow[1], agRow[2]}),
                                                                Row({new QLabel(QStringLiteral("Exp :")), agExp})})));
    std::vector<QRadioButton *> focus, focusAuto, focusPos;
    options(m.seqFocus, QStringLiteral("optSeqFocus"),
            {QStringLiteral("Pas de focalisation auto"), QStringLiteral("Toutes les"), QStringLiteral("Après"),
             QStringLiteral("Après variation de"), QStringLiteral("Compensation automatique")},
            [this](int i) { m_model->selectFocus(i); }, &focus);
    options(m.seqFocusAuto, QStringLiteral("optSeqFocusAuto"),
            {QStringLiteral("Entre 2 poses après 5'"), QStringLiteral("De manière continue")}, nullptr, &focusAuto);
    options(m.seqFocusPos, QStringLiteral("optSeqFocusPos"), {QStringLiteral("Sur place"), QStringLiteral("Spécifiée")},
            [this](int i) { m_model->selectFocusPos(i); }, &focusPos);
    auto *focusBox = new QWidget;
    auto *fg = new QGridLayout(focusBox);
    fg->setContentsMargins(0, 0, 0, 0);
    fg->setVerticalSpacing(1);
    // Each option from 1 to 3 shares a row with the box that holds its limit, in exposures,
    // minutes or degrees. The second column is used for the focus position and for focusing at the
    // start of the sequence.
    fg->addWidget(focus[0], 0, 0, 1, 2);
    fg->addWidget(Row({focus[1], Narrow(box(m.seqFocusNb, QStringLiteral("txtSeqFocusNb")), 3), new QLabel(QStringLiteral("poses"))}), 1, 0);
    fg->addWidget(Row({focus[2], Narrow(box(m.seqFocusTime, QStringLiteral("txtSeqFocusTime")), 3), new QLabel(QStringLiteral("minutes"))}), 2, 0);
    fg->addWidget(Row({focus[3], Narrow(box(m.seqFocusTemp, QStringLiteral("txtSeqFocusTemp")), 3), new QLabel(QStringLiteral("°C"))}), 3, 0);
    fg->addWidget(Row({focus[4], focusAuto[0], focusAuto[1]}), 4, 0);
    fg->addWidget(Row({new QLabel(QStringLiteral("Position :")), focusPos[0], focusPos[1]}), 0, 1);
    fg->addWidget(check(m.seqFocusBeginSequence, QStringLiteral("chkSeqFocusBeginSequence"), QStringLiteral("Focal. en début de séquence"), nullptr), 1, 1);
    gf->addWidget(Group(QStringLiteral("Focalisation"), focusBox), 1);
    p->addWidget(guidingFocus);

    // Files.
    std::vector<QRadioButton *> index, shared, folder;
    options(m.seqFileIndexOpt, QStringLiteral("optSeqFileIndex"), {QStringLiteral("Pas d'index"), QStringLiteral("Index :")},
            [this](int i) { m_model->selectFileIndex(i); }, &index);
    options(m.seqSharedFolder, QStringLiteral("optSeqSharedFolder"), {QStringLiteral("Local"), QStringLiteral("Partagé"), QStringLiteral("N/A")}, nullptr, &shared);
    options(m.seqFolderOpt, QStringLiteral("optSeqFolder"),
            {QStringLiteral("Pas de sous-dossier"), QStringLiteral("Nom basé sur la date"), QStringLiteral("Spécifié :")},
            [this](int i) { m_model->selectFolder(i); }, &folder);
    // The root, index and folder boxes pass true twice: their whole text is selected on focus, and
    // each edit goes through CheckProgramFreeText() before it reaches the model.
    auto *files = Column({
        Row({new QLabel(QStringLiteral("Racine :")), Narrow(box(m.seqFileRoot, QStringLiteral("txtSeqFileRoot"), true, true), 12),
             check(m.seqFilePrefix, QStringLiteral("chkSeqFilePrefix"), QStringLiteral("Préfixe date"), nullptr), index[0], index[1],
             Narrow(box(m.seqFileIndex, QStringLiteral("txtSeqFileIndex"), true, true), 5)}),
        Row({new QLabel(QStringLiteral("Dossier :")), shared[0], shared[1], shared[2], folder[0], folder[1], folder[2],
             Narrow(box(m.seqFolder, QStringLiteral("txtSeqFolder"), true, true), 12)}),
        check(m.seqParkAndClose, QStringLiteral("chkSeqParkAndClose"), QStringLiteral("Mise en parking de la monture et fermeture du toit"), nullptr),
    });
    p->addWidget(Group(QStringLiteral("Fichiers"), files));
    p->addStretch();
    return panel;
}

// Runs once, from the constructor, and adds every refresher and registered control as it goes. The
// command row is on top; below it the program panel stands at the left, and the sequence panel
// takes the spare width.
void ProgramEditorWindow::build()
{
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(6, 6, 6, 6);
    top->setSpacing(4);

    // Makes the action of a button whose hook takes the program. The hook is tested at the click
    // and captured by reference, so it must be a member of m_services with exactly this
    // std::function type: a different type would be converted into a temporary that is gone by the
    // time of the click.
    const auto orUnwired = [this](const QString &what, const std::function<void(const ObservationProgram &)> &hook) {
        return [this, what, &hook] {
            if (hook)
                hook(m_model->program());
            else
                unwired(what);
            refresh();
        };
    };
    auto *commands = Row({
        command(QStringLiteral("cmdLoad"), QStringLiteral("Ouvrir…"), [this] { cmdLoad(); }),
        command(QStringLiteral("cmdSave"), QStringLiteral("Enregistrer"), [this] { cmdSave(); }),
        command(QStringLiteral("cmdSaveAs"), QStringLiteral("Enregistrer sous…"), [this] { cmdSaveAs(); }),
        command(QStringLiteral("cmdReset"), QStringLiteral("Réinitialiser"), [this] { cmdReset(); }),
        command(QStringLiteral("cmdAdjustDate"), QStringLiteral("Ajuster les dates"), [this] { cmdAdjustDate(); }),
        command(QStringLiteral("cmdTimeTable"), QStringLiteral("Horaire"), orUnwired(QStringLiteral("Horaire"), m_services.timeTable)),
        command(QStringLiteral("cmdShowCommand"), QStringLiteral("Commande"), [this] { cmdShowCommand(); }),
        command(QStringLiteral("cmdTestProgram"), QStringLiteral("Tester"), orUnwired(QStringLiteral("Tester"), m_services.test)),
        command(QStringLiteral("cmdSendProgram"), QStringLiteral("Envoyer"), orUnwired(QStringLiteral("Envoyer"), m_services.start)),
        command(QStringLiteral("cmdShutdownObs"), QStringLiteral("Arrêter l'observatoire"), [this] {
            if (m_services.shutdownObservatory)
                m_services.shutdownObservatory();
            else
                unwired(QStringLiteral("Arrêter l'observatoire"));
        }),
    });
    auto *close = command(QStringLiteral("cmdClose"), QStringLiteral("Fermer"), [this] { cmdClose(); });
    // Row() has already ended its layout with a stretch, so a button added now stands at the right
    // end, apart from the other commands.
    qobject_cast<QHBoxLayout *>(commands->layout())->addWidget(close);
    top->addWidget(commands);

    auto *body = new QHBoxLayout;
    body->addWidget(buildProgramPanel());
    body->addWidget(buildSequencePanel(), 1);
    top->addLayout(body);

    // Text boxes select their whole text on focus (see eventFilter).
}

// ---- Showing the model -----------------------------------------------------------------------

void ProgramEditorWindow::refresh()
{
    // A control that shows model data needs a function in this list; without one it keeps its
    // first look when a sequence is changed or a file is loaded.
    for (const auto &r : m_refreshers)
        r();
}

// ---- Events ----------------------------------------------------------------------------------

bool ProgramEditorWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        // The selection waits for the next turn of the event loop, because a mouse press that
        // gives the focus is handled after FocusIn and would clear it by placing the cursor. The
        // box is the timer's context, so nothing runs if it has been deleted meanwhile.
        if (auto *e = qobject_cast<QLineEdit *>(watched); e && e->property("selectAllOnFocus").toBool())
            QTimer::singleShot(0, e, [e] { e->selectAll(); });
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        // The position in m_dateLabels is the group number given to buildDateGroup(). Returning
        // true ends the handling of the event, since the label has nothing more to do with it.
        for (int g = 0; g < 4; ++g) {
            if (watched == m_dateLabels[std::size_t(g)]) {
                m_model->clickDateLabel(g);
                refresh();
                return true;
            }
        }
        auto *b = qobject_cast<QPushButton *>(watched);
        // The enabled state is tested here because the filter runs before the button handles the
        // event itself.
        if (b && b->isEnabled() && (b->objectName() == u"cmdNextSequence" || b->objectName() == u"cmdPrevioustSequence")) {
            auto *me = static_cast<QMouseEvent *>(event);
            // The button that took the press also gets the release when the mouse has moved off
            // it. Leaving the button before letting go therefore cancels the step, as with an
            // ordinary click.
            if (b->rect().contains(me->position().toPoint())) {
                // Ctrl alone jumps to the end; any other modifier steps by one.
                const bool ctrlOnly = (me->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                                                          Qt::MetaModifier)) == Qt::ControlModifier;
                if (b->objectName() == u"cmdNextSequence")
                    m_model->nextSequence(ctrlOnly);
                else
                    m_model->previousSequence(ctrlOnly);
                refresh();
            }
        }
    }
    // The arrows' release is passed on and not consumed, because the button needs it to come up
    // again. Their own action is empty, so no second step follows.
    return QWidget::eventFilter(watched, event);
}

void ProgramEditorWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape does what the Close button does, offer to save included. It gets here only if the
    // control that has the focus leaves the key unhandled.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        cmdClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Runs when the window is closed by its frame or by close(), not by the Close button. The event is
// accepted whatever the user answers about saving, and since the window has WA_DeleteOnClose, it
// is then deleted. The position must therefore be stored here.
void ProgramEditorWindow::closeEvent(QCloseEvent *event)
{
    CheckUnsavedChanges();
    savePosition();
    event->accept();
}

bool ProgramEditorWindow::event(QEvent *event)
{
    // Done at each activation, so a change of the tool tip setting made in another window shows
    // when the user comes back to this one.
    if (event->type() == QEvent::WindowActivate)
        applyTooltips();
    return QWidget::event(event);
}

// With the setting at 1, only the eight map buttons of the exposure rows get a text, 2375. With
// any other value the tip of every registered control is emptied, which also removes those eight
// when the setting has been switched off.
void ProgramEditorWindow::applyTooltips()
{
    if (m_params.get(IntKey::Display_tooltips_help) == 1) {
        for (int i = 0; i < 8; ++i)
            if (auto *b = button(QStringLiteral("cmdSeqFocusPosMap(%1)").arg(i)))
                b->setToolTip(m_texts.text(2375));
        return;
    }
    for (QWidget *w : m_allControls)
        w->setToolTip(QString());
}

// ---- Commands --------------------------------------------------------------------------------

bool ProgramEditorWindow::ask(int text)
{
    // No is the default button, so pressing Enter by habit does not confirm. Anything but an
    // explicit Yes counts as a refusal.
    return m_messages.sink().ask(core::MessageIcon::Warning, m_texts.text(8456), m_texts.text(text),
                                 core::Yes | core::No, core::No) == core::Yes;
}

// The program's wiring connects every command of the editor: one left unconnected is a fault
// of the program, said as such (error icon), never as a feature to come.
void ProgramEditorWindow::unwired(const QString &what)
{
    core::MsgUnwired(m_messages, what);
}

// Builds the program's one-line form from the present state of the model. The two focus parameters
// are the same as those given to the file reader and writer; they have to match, because lines
// made there are compared with this one to find unsaved edits.
QString ProgramEditorWindow::programLine()
{
    return BuildProgramString(m_model->program(), m_params.get(SngKey::Tarv_focus_init_a),
                              m_params.get(SngKey::Tarv_focus_init_b));
}

void ProgramEditorWindow::setCaption()
{
    // For the path D:/plans/night1.txt the title is followed by [night1.txt]; without a file the
    // title stands alone.
    QString caption = m_texts.text(8456);
    if (!m_filePath.isEmpty())
        caption += QStringLiteral(" [") + QFileInfo(m_filePath).fileName() + u']';
    setWindowTitle(caption);
}

void ProgramEditorWindow::savePosition()
{
    core::StoreWindowPlace(*this, m_params, SngKey::Tarv_obsprog_left, SngKey::Tarv_obsprog_top, Twips);
}

// Compares results instead of keeping a flag, so an edit taken back by hand does not count: 10
// changed to 12 and back to 10 gives the same line. The descriptions have a snapshot of their own
// and are compared separately.
bool ProgramEditorWindow::hasUnsavedEdits()
{
    return programLine() != m_savedString || m_model->descriptionsJoined() != m_savedDescriptions;
}

// Offers to save when there is something to save. It returns nothing, so the callers carry on
// after either answer: the question offers a save, not a way to stay in the editor.
void ProgramEditorWindow::CheckUnsavedChanges()
{
    if (!hasUnsavedEdits())
        return;
    const QString text = QStringLiteral("La configuration courante a été modifié sans être sauvegardée.") + core::kCrLf +
                         QStringLiteral("Voulez vous sauvegarder la configuration?");
    if (m_messages.sink().ask(core::MessageIcon::Warning, m_texts.text(8456), text, core::Yes | core::No, core::No) == core::Yes)
        cmdSave();
}

// Hides the window without a close event, so WA_DeleteOnClose does not apply and the editor keeps
// its program for the next time it is shown. The save offer and the position are handled here
// because closeEvent() does not run.
void ProgramEditorWindow::cmdClose()
{
    CheckUnsavedChanges();
    savePosition();
    hide();
}

void ProgramEditorWindow::cmdAddSequence()
{
    // The model reports through false that it could not add a sequence; the user then gets message
    // 8457, the same as for a failed duplication.
    if (!m_model->addSequence())
        m_messages.MsgRes(8457, 0);
    refresh();
}

void ProgramEditorWindow::cmdRemoveSequence()
{
    if (ask(8466))
        m_model->removeSequence();
    refresh();
}

void ProgramEditorWindow::duplicateSequence()
{
    // The order of the test matters: the duplication is tried only after a Yes, and the message
    // appears only when it then fails. A No leaves the list alone and says nothing.
    if (ask(8480) && !m_model->duplicateSequence())
        m_messages.MsgRes(8457, 0);
    refresh();
}

void ProgramEditorWindow::clearSequences()
{
    if (ask(8467))
        m_model->clearSequences();
    refresh();
}

void ProgramEditorWindow::cmdReset()
{
    if (ask(8459)) {
        m_model->SetProgramDefaults();
        // With the path forgotten, the next Save asks for a file name and does not write the
        // defaults over the file that was open.
        m_filePath.clear();
        setCaption();
    }
    refresh();
}

// The shown sequence is stored in the model first, so that a hook reading the program finds the
// latest edits of the form. The flag is also set before the call, so code reached from the hook
// already sees the new value. Without a hook only the flag changes, and no message appears.
void ProgramEditorWindow::setPositionsShown(bool shown)
{
    m_model->StoreShownSequence();
    m_positionsShown = shown;
    if (m_services.positionsShown)
        m_services.positionsShown(shown);
}

void ProgramEditorWindow::cmdDisplayPositions()
{
    setPositionsShown(true);
}

void ProgramEditorWindow::cmdHidePositions()
{
    setPositionsShown(false);
}

void ProgramEditorWindow::cmdShowCommand()
{
    // The program line on the clipboard and in a box, without any check or connection.
    const QString line = programLine();
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(line);
    }
    m_messages.sink().show(core::MessageIcon::Information, m_texts.text(8456), line);
    refresh();
}

void ProgramEditorWindow::cmdAdjustDate()
{
    // Only a missing start date is reported. Other results pass without a message, and the refresh
    // shows the dates as they now stand.
    if (m_model->adjustDates() == SequenceFormModel::AdjustResult::NoStartDate)
        m_messages.MsgRes(8584, -1);
    refresh();
}

// ---- Files -----------------------------------------------------------------------------------

bool ProgramEditorWindow::WriteProgramFile(const QString &path)
{
    // The namespace is written out because the plain name would find this method, which takes only
    // a path, and not the free function that writes the file.
    const ProgramWriteResult written = observatory::WriteProgramFile(
        path, m_model->program(), m_params.get(SngKey::Tarv_focus_init_a), m_params.get(SngKey::Tarv_focus_init_b));
    if (!written.ok) {
        // After a failed write the snapshots keep their old values, so the edits still count as
        // unsaved and are offered for saving again.
        m_messages.MsgText(
            ProgramFileMessage(written.errorText, {}, path, m_texts, core::FileErrorText(m_texts, written.systemError)), -1);
        return false;
    }
    // The snapshots come from the writer's own result and so describe the program that went into
    // the file.
    m_savedString = written.saved.programString;
    m_savedDescriptions = written.saved.descriptions;
    return true;
}

// Reads the whole file before it touches the form, so an unreadable or faulty file costs nothing
// of the current program. It replaces that program without asking; offering to save first is up to
// the caller, as cmdLoad() does. The program in the result may be used only after ok() is true.
bool ProgramEditorWindow::LoadProgramFile(const QString &path)
{
    const ProgramFileResult read =
        ReadProgramFile(path, m_params.get(SngKey::Tarv_focus_init_a), m_params.get(SngKey::Tarv_focus_init_b));
    if (!read.ok()) {
        // The editor, the file path and the snapshots stay as they were.
        m_messages.MsgText(ProgramFileMessage(read.errorText, read.lineError, path, m_texts,
                                              core::FileReadStatusText(m_texts, read.readStatus)),
                           -1);
        return false;
    }
    m_model->applyProgram(*read.program);
    m_filePath = path;
    setCaption();
    // Renewed together with the path, so a program just loaded is compared with its own file and
    // not with the one edited before.
    m_savedString = read.saved.programString;
    m_savedDescriptions = read.saved.descriptions;
    refresh();
    return true;
}

void ProgramEditorWindow::cmdLoad()
{
    // Asked before the file chooser opens, while the current program is still in the form. A save
    // made here may itself ask for a file name.
    CheckUnsavedChanges();
    const QString folder = m_params.get(StrKey::Tarv_obsprog_default_path);
    if (!m_services.openFileName) {
        unwired(QStringLiteral("Ouvrir…"));
        return;
    }
    const QString path = m_services.openFileName(folder);
    if (path.isEmpty())
        return;
    // The folder is stored before the file is read, so the next chooser starts there even if the
    // reading fails. D:/plans/night1.txt leaves D:/plans.
    m_params.set(StrKey::Tarv_obsprog_default_path, QFileInfo(path).absolutePath());
    LoadProgramFile(path);
}

void ProgramEditorWindow::cmdSave()
{
    // A new or reset program has no path yet, so the first save has to ask for one. Later saves
    // write to the same file without a question.
    if (m_filePath.isEmpty()) {
        cmdSaveAs();
        return;
    }
    WriteProgramFile(m_filePath);
}

void ProgramEditorWindow::cmdSaveAs()
{
    const QString folder = m_params.get(StrKey::Tarv_obsprog_default_path);
    if (!m_services.saveFileName) {
        unwired(QStringLiteral("Enregistrer sous…"));
        return;
    }
    const QString path = m_services.saveFileName(folder);
    if (path.isEmpty())
        return;
    // The same setting serves the open command, so each of the two choosers starts in the folder
    // last used by either.
    m_params.set(StrKey::Tarv_obsprog_default_path, QFileInfo(path).absolutePath());
    m_filePath = path;
    WriteProgramFile(path);
    setCaption();
}

}  // namespace qor::observatory
