/*
 * Builds the tabs of the options window, moves values between its controls and the options state,
 * and carries out OK, Apply and Cancel. While the pages are built, pairs of functions are recorded
 * in m_bindings; showValues() runs the halves that write to the controls and readValues() the
 * halves that read them. ShowOptionsDialog() opens the window, and showEvent() then fills the
 * state before showing it. Apply reads the controls, applies the state and shows it again; OK does
 * the same and closes. Code that changes the state directly calls readValues() before and
 * showValues() after, otherwise edits not yet read would be overwritten.
 */
#include "options/windows/optionsdialog.h"

#include "core/seriallost.h"
#include "core/unwired.h"
#include "core/windowwaits.h"

#include "core/windowplacement.h"
#include "core/anglehelpers.h"
#include "options/objectfilterbutton.h"

#include "options/windows/displaysubdialogs.h"
#include "options/windows/magnitudelimitsdialog.h"
#include "options/windows/coloursdialog.h"
#include "options/windows/mouseoptionsdialog.h"
#include "options/windows/staradvanceddialog.h"
#include "options/windows/syntheticskydialog.h"

#include "core/folders.h"
#include "core/settings/paramkeys.h"
#include "options/apply.h"
#include "options/fill.h"
#include "options/folderdetection.h"
#include "options/numbertext.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QDateTime>
#include <QEventLoop>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace qor::options {

using core::IntKey;
using core::SngKey;

namespace {

// The GPS line went away in the middle of a reading.
constexpr int kGpsLineLost = 9218;

// Text boxes whose whole text is selected when they receive the focus, and those whose
// Enter moves the focus to OK.
const QStringList kSelectAllBoxes{
    QStringLiteral("txtMapFieldRotation"), QStringLiteral("txtMapHorizonAzimut"), QStringLiteral("txtOptionsTransFactor"),
    QStringLiteral("txtOptionsZoomFactor"), QStringLiteral("txtSolsysTrajSteps"), QStringLiteral("txtTextEditor"),
    QStringLiteral("txtLonD"), QStringLiteral("txtLonM"), QStringLiteral("txtLonS"), QStringLiteral("txtLatD"),
    QStringLiteral("txtLatM"), QStringLiteral("txtLatS"), QStringLiteral("txtAltitude"), QStringLiteral("txtOffsetUTC"),
    QStringLiteral("txtFixedDateDay"), QStringLiteral("txtFixedDateMonth"), QStringLiteral("txtFixedDateYear"),
    QStringLiteral("txtFixedDateHours"), QStringLiteral("txtFixedDateMinutes"), QStringLiteral("txtFixedDateSeconds"),
    QStringLiteral("txtGPSComPortNumber")};
// Enter in these boxes moves the focus and nothing more: eventFilter() swallows the key, so the
// default button is not pressed and a second Enter is needed to accept. The path boxes stand in
// neither list because eventFilter() recognises them by the start of their name.
const QStringList kEnterToOkBoxes{
    QStringLiteral("txtMapFieldRotation"), QStringLiteral("txtOptionsTransFactor"), QStringLiteral("txtOptionsZoomFactor"),
    QStringLiteral("txtSolsysTrajSteps"), QStringLiteral("txtOptionsStarMagFilter"),
    QStringLiteral("txtOptionsDeepSkyMagFilter"), QStringLiteral("txtFixedDateDay"), QStringLiteral("txtFixedDateMonth"),
    QStringLiteral("txtFixedDateYear"), QStringLiteral("txtFixedDateHours"), QStringLiteral("txtFixedDateMinutes"),
    QStringLiteral("txtFixedDateSeconds")};

// The focus control of each tab when it becomes current (empty: the focus stays).
const std::array<const char *, 11> kTabFocus{
    "chkOptionsDisplayStars", "chkOptionsDisplayDeepSky", "chkSolsysDisplay", "optMapType", "chkOptionsFFV", "optDate",
    "OptLonEastWest", "txtOptionsPath(0)", "", "", "cmdOptionsMiscColors"};

// The advanced star-catalogue options: loaded once, then only shown again.
void openStarAdvanced(QDialog *owner, const OptionsDialogHooks &hooks, OptionsContext &context, OptionsState &state)
{
    // The dialog is a child of the owner, so a later click finds the one made before instead of
    // building another, and Qt deletes it together with the owner.
    auto *d = owner->findChild<StarAdvancedDialog *>();
    if (!d)
        d = new StarAdvancedDialog(context.params, context.messages, state.flags, owner);
    // The hooks are handed over at each opening, not just when the dialog is built, so a hook set
    // on the owner between two openings still takes effect.
    d->hooks.compoundMagnitudes = hooks.compoundMagnitudes;
    // Assigned only when there is something to assign: an empty hook here would wipe the function
    // the dialog already has.
    if (hooks.cmc15RebuildPiece)
        d->hooks.cmc15Piece = hooks.cmc15RebuildPiece;
    d->hooks.putWindowsAside = hooks.putWindowsAside;
    d->exec();
}

// The chart colours (mode 1) over the working copy that Apply takes over.
void openChartColours(QDialog *owner, const OptionsDialogHooks &hooks, OptionsContext &context, OptionsState &state)
{
    // Worked out at the first opening and kept for the rest of the run, whereas the colour lookup
    // below is asked for again each time, with the built-in table when no hook supplies one.
    static const std::array<std::uint32_t, kChartColourCount> defaults = ChartColourDefaults();
    auto *d = owner->findChild<ColoursDialog *>();
    if (!d)
        d = new ColoursDialog(context.params, context.messages, state.flags, context.mirrors, owner);
    d->pickColour = hooks.pickColour;
    const chart::ColourLookupTable lookup = hooks.colourLookup ? hooks.colourLookup() : chart::builtInColourLookup();
    d->open(1, state.editedColours, defaults, ChartColourItems(lookup, context.messages.texts()));
}

// Giving the grid its widget as parent also installs it as that widget's layout. Controls added to
// the grid afterwards become children of the widget, which is why the helpers below can create
// them without a parent and never delete them.
QGridLayout *gridOf(QWidget *w)
{
    auto *g = new QGridLayout(w);
    g->setContentsMargins(6, 6, 6, 6);
    return g;
}

} // namespace

// Builds the whole window once but shows no values yet: the controls stay at their initial state
// until showEvent() fills them. The construction only records how each value travels.
OptionsDialog::OptionsDialog(OptionsState &state, OptionsContext &context, AfterApplyActions actions, QWidget *parent)
    : QDialog(parent), m_state(state), m_context(context), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("fmOptions"));
    setWindowTitle(text(150));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTabOptions"));
    layout->addWidget(m_tabs);
    // The pages must be built in the order of their indexes, 0 to 10. insertTab() appends when the
    // index lies beyond the end, so a page built too early would land at another position than the
    // one its caption and its focus entry are looked up by.
    buildStars();
    buildDeepSky();
    buildSolarSystem();
    buildMaps();
    buildField();
    buildDate();
    buildLocation();
    buildPaths();
    buildAtlas();
    buildTelescope();
    buildMiscellaneous();
    // The page is hidden and not left out, so the Miscellaneous page keeps index 10 and kTabFocus,
    // the captions in page() and the requested tab numbers still match the tabs.
    m_tabs->setTabVisible(9, false);
    m_state.flags.RequestedOptionsTab = -1;

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdOptionsOk"));
    // Enter presses OK wherever eventFilter() or the focused control does not use the key itself.
    // The buttons made by button() give up their automatic default role so that they do not take
    // Enter away from it.
    m_ok->setDefault(true);
    auto *cancel = new QPushButton(text(297), this);
    cancel->setObjectName(QStringLiteral("cmdOptionsCancel"));
    auto *apply = new QPushButton(text(6819), this);
    apply->setObjectName(QStringLiteral("cmdOptionsApply"));
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &OptionsDialog::okClicked);
    connect(cancel, &QPushButton::clicked, this, &OptionsDialog::cancelClicked);
    connect(apply, &QPushButton::clicked, this, &OptionsDialog::applyClicked);
    // Moving to another tab puts the focus on that tab's first useful control. focusTab() ignores
    // the signal while the window is not visible.
    connect(m_tabs, &QTabWidget::currentChanged, this, &OptionsDialog::focusTab);

    // This has to come after the pages are built, since findChildren() returns only the boxes that
    // exist at that moment. A text box added later would get neither the select-all nor the Enter
    // handling.
    for (QLineEdit *e : findChildren<QLineEdit *>())
        e->installEventFilter(this);

    // Placement: the last position, brought back on screen (twips, 15 to a pixel here).
    core::RestoreWindowPlace(*this, m_context.params, SngKey::Options_left, SngKey::Options_top,
                             m_context.params.environment().twipsPerPixel);
}

QString OptionsDialog::text(int number) const
{
    return m_context.messages.texts().text(number);
}

// Searches the whole tree of children by object name and gives null when nothing matches. Much of
// the class finds its controls this way, so renaming a control silently breaks its enabling, focus
// or key handling; the names must also stay unique within the window.
QWidget *OptionsDialog::control(const QString &name) const
{
    return findChild<QWidget *>(name);
}

void OptionsDialog::unwired(const QString &caption)
{
    core::MsgUnwired(m_context.messages, core::PlainCaption(caption));
}

// Creates an empty page and inserts it under the caption for its index. The tab widget takes
// ownership of the page.
QWidget *OptionsDialog::page(int index, const QString &name)
{
    // Text numbers of the captions, by tab index; the table must keep one entry for each page, as
    // the index is not checked.
    static const std::array<int, 11> captions{165, 166, 384, 455, 167, 349, 348, 169, 990, 340, 168};
    auto *w = new QWidget;
    w->setObjectName(name);
    m_tabs->insertTab(index, w, text(captions[static_cast<std::size_t>(index)]));
    return w;
}

// Adds a tick box bound to an int: 1 is ticked, 2 is the half-ticked state, and anything else
// shows as unticked and is read back as 0. The binding keeps the raw pointer, so the value must
// stay at its address for as long as the window lives.
QCheckBox *OptionsDialog::check(QGridLayout *grid, int row, int col, const QString &name, const QString &caption,
                                int *value)
{
    auto *c = new QCheckBox(caption);
    c->setObjectName(name);
    grid->addWidget(c, row, col);
    m_bindings.push_back({[c, value] {
                              c->setCheckState(*value == 1 ? Qt::Checked
                                                           : (*value == 2 ? Qt::PartiallyChecked : Qt::Unchecked));
                          },
                          [c, value] { *value = c->checkState() == Qt::Checked ? 1 : (c->checkState() == Qt::PartiallyChecked ? 2 : 0); }});
    return c;
}

// Adds a text box bound to a string. The text travels both ways unparsed, so a half-typed or
// invalid number reaches the state as it stands, and whoever uses it has to check it.
QLineEdit *OptionsDialog::edit(QGridLayout *grid, int row, int col, const QString &name, QString *value)
{
    auto *e = new QLineEdit;
    e->setObjectName(name);
    grid->addWidget(e, row, col);
    m_bindings.push_back({[e, value] { e->setText(*value); }, [e, value] { *value = e->text(); }});
    return e;
}

// Adds a list bound to the index of its entry, not to its text, so the order of the items is part
// of the setting's meaning. An index outside the list shows no entry and is read back as -1.
QComboBox *OptionsDialog::combo(QGridLayout *grid, int row, int col, const QString &name, const QStringList &items,
                                int *value)
{
    auto *c = new QComboBox;
    c->setObjectName(name);
    c->addItems(items);
    grid->addWidget(c, row, col);
    m_bindings.push_back({[c, value] { c->setCurrentIndex(*value); }, [c, value] { *value = c->currentIndex(); }});
    return c;
}

// Adds a row or column of radio buttons bound to one int, the number of the chosen button. Buttons
// are named after the group with their number, so button 1 of optDate is optDate(1); some pages
// rename them afterwards.
QButtonGroup *OptionsDialog::options(QGridLayout *grid, int row, int col, const QString &name,
                                     const QStringList &captions, int *value, bool vertical)
{
    auto *group = new QButtonGroup(this);
    group->setObjectName(name);
    for (int i = 0; i < captions.size(); ++i) {
        auto *b = new QRadioButton(captions[i]);
        b->setObjectName(QStringLiteral("%1(%2)").arg(name).arg(i));
        group->addButton(b, i);
        grid->addWidget(b, vertical ? row + i : row, vertical ? col : col + i);
    }
    m_bindings.push_back({[group, value] {
                              // An exclusive group refuses to have its chosen button unticked.
                              // Exclusivity is lifted while the ticks are set, so a value that
                              // matches no button leaves the whole group blank, which checkedId()
                              // then reports as -1.
                              group->setExclusive(false);
                              for (QAbstractButton *b : group->buttons())
                                  b->setChecked(group->id(b) == *value);
                              group->setExclusive(true);
                          },
                          [group, value] { *value = group->checkedId(); }});
    return group;
}

QPushButton *OptionsDialog::button(QGridLayout *grid, int row, int col, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(name);
    // Inside a dialog a push button becomes the default as soon as it has the focus. Turning that
    // off keeps Enter tied to OK and not to the last button used on a page.
    b->setAutoDefault(false);
    grid->addWidget(b, row, col);
    return b;
}

void OptionsDialog::label(QGridLayout *grid, int row, int col, const QString &name, const QString &caption)
{
    auto *l = new QLabel(caption);
    l->setObjectName(name);
    grid->addWidget(l, row, col);
}

// Adds a button that opens a further dialog, chosen by the button's name when it is clicked. A
// hook for that name wins, then come the dialogs handled here, then those of
// OpenDisplaySubDialog(), and a name known to none of them ends in the unwired message.
void OptionsDialog::subDialogButton(QGridLayout *grid, int row, int col, const QString &name, const QString &caption)
{
    QPushButton *b = button(grid, row, col, name, caption);
    connect(b, &QPushButton::clicked, this, [this, name, caption] {
        // Looked up at the click and not while building, because the buttons are made inside the
        // constructor, before a caller can fill the hooks of the finished object.
        const auto it = hooks.subDialogs.find(name);
        if (it != hooks.subDialogs.end() && it->second) {
            it->second();
        } else if (name == QLatin1String("cmdOptionsStarMagAuto") || name == QLatin1String("cmdOptionsDeepSkyMagAuto")) {
            // A local object: this dialog is built anew at each click and gone when exec()
            // returns, unlike the synthetic sky dialog below, which is kept as a child and shown
            // again.
            MagnitudeLimitsDialog limits(name == QLatin1String("cmdOptionsStarMagAuto") ? MagnitudeList::Stars
                                                                                        : MagnitudeList::DeepSky,
                                         m_context.params, m_context.messages, m_state.flags, m_context.locale, this);
            limits.exec();
        } else if (name == QLatin1String("cmdOptionsStarAdvancedOptions")) {
            openStarAdvanced(this, hooks, m_context, m_state);
        } else if (name == QLatin1String("cmdOptionsStarSynth")) {
            auto *d = findChild<SyntheticSkyDialog *>();
            if (!d)
                d = new SyntheticSkyDialog(m_context.params, m_context.messages.texts(), m_state.flags,
                                           m_context.mirrors, this);
            d->exec();
        } else if (name == QLatin1String("cmdOptionsMiscColors")) {
            openChartColours(this, hooks, m_context, m_state);
        } else if (name == QLatin1String("cmdOptionsMiscMouse")) {
            MouseOptionsDialog mouse(m_context.params, m_context.messages.texts(), this);
            mouse.exec();
        } else if (OpenDisplaySubDialog(name, m_context, m_state.flags, m_actions, this)) {
        } else {
            // Reached only when OpenDisplaySubDialog() has returned false. The empty branch above
            // is the success case: the call in its condition has already done the work.
            unwired(caption);
        }
    });
}

// ---- Tabs ------------------------------------------------------------------------------------

void OptionsDialog::buildStars()
{
    StarsTab &v = m_state.values.stars;
    auto *g = gridOf(page(0, QStringLiteral("tabStars")));
    check(g, 0, 0, QStringLiteral("chkOptionsDisplayStars"), text(173), &v.displayStars);
    check(g, 1, 0, QStringLiteral("chkOptionsColoredSAOstars"), text(174), &v.coloredSao);
    check(g, 2, 0, QStringLiteral("chkOptionsStarDatabaseName"), text(171), &v.databaseName);
    check(g, 3, 0, QStringLiteral("chkOptionsStarMagFilterLabel"), text(8768), &v.magFilterLabel);
    check(g, 4, 0, QStringLiteral("chkStarsLabelNames"), text(982), &v.labelNames);
    label(g, 5, 0, QStringLiteral("lblOptionsStarMagFilter"), text(175));
    edit(g, 5, 1, QStringLiteral("txtOptionsStarMagFilter"), &v.magFilter);
    connect(button(g, 5, 2, QStringLiteral("cmdOptionsStarMagFilterClear"), QStringLiteral("×")), &QPushButton::clicked,
            this, [this] { static_cast<QLineEdit *>(control(QStringLiteral("txtOptionsStarMagFilter")))->clear(); });
    subDialogButton(g, 6, 0, QStringLiteral("cmdOptionsStarMagAuto"), text(453));
    subDialogButton(g, 6, 1, QStringLiteral("cmdOptionsLabelsStars"), text(6670));
    subDialogButton(g, 6, 2, QStringLiteral("cmdOptionsStarSynth"), text(968));
    const QStringList captions{QStringLiteral("SAO"), QStringLiteral("Guide Star"), QStringLiteral("USNO-A"),
                               QStringLiteral("Tycho-2"), QStringLiteral("UCAC1"), QStringLiteral("UCAC2"),
                               QStringLiteral("USNO-B"), QStringLiteral("Hipparcos"), QStringLiteral("NOMAD"),
                               QStringLiteral("UCAC3"), QStringLiteral("PPMXL"), QStringLiteral("UCAC4"),
                               QStringLiteral("CMC15"), QStringLiteral("URAT1"), QStringLiteral("Gaia"), text(6428)};
    static const std::array<const char *, 16> names{
        "SAO", "GSC", "USNOA", "Tycho2", "Ucac1", "Ucac2", "USNOB", "Hipparcos", "Nomad", "UCAC3", "PPMXL", "UCAC4",
        "CMC15", "URAT1", "Gaia", "Other"};
    auto *box = new QGroupBox(text(172));
    box->setObjectName(QStringLiteral("frmOptionsStarsDatabase"));
    auto *bg = gridOf(box);
    QButtonGroup *group = options(bg, 0, 0, QStringLiteral("opOptionsStarsDatabases"), captions, &v.catalogueButton);
    // The numbered names given by options() are replaced by names with a suffix, so button 15
    // becomes opOptionsStarsDatabasesOther. updateDependentStates() looks for exactly that name to
    // enable the list of other catalogues.
    for (QAbstractButton *b : group->buttons())
        b->setObjectName(QStringLiteral("opOptionsStarsDatabases") + QLatin1String(names[group->id(b)]));
    // Two columns of eight buttons.
    for (QAbstractButton *b : group->buttons()) {
        // Adding a button again takes it out of its first cell. Button 10, for instance, moves to
        // row 2 of the second column, and button 15 to row 7 of it, directly above the list that
        // belongs to it.
        const int id = group->id(b);
        bg->addWidget(b, id % 8, id / 8);
    }
    QComboBox *other = combo(bg, 8, 1, QStringLiteral("cmbOptionsStarsDatabasesOther"),
                             {QStringLiteral("GCVS"), QStringLiteral("WDS"), QStringLiteral("Loneos"), QStringLiteral("Gliese")},
                             &v.otherIndex);
    // Follows the user's clicks only; when values are shown by program no click is sent, and
    // updateDependentStates() sets the same state instead.
    connect(group, &QButtonGroup::idClicked, this,
            [other](int id) { other->setEnabled(id == kOtherStarCatalogueButton); });
    subDialogButton(bg, 9, 0, QStringLiteral("cmdOptionsStarAdvancedOptions"), text(703));
    g->addWidget(box, 0, 3, 10, 1);
    QCheckBox *starFirst = check(g, 7, 0, QStringLiteral("chkOptionsIdentifyStarFirst"), text(177), &v.identifyStarFirst);
    QCheckBox *contrast = check(g, 8, 0, QStringLiteral("chkOptionsHighContrastStars"), text(6277), &v.highContrast);
    QPushButton *colour = button(g, 8, 1, QStringLiteral("cmdHighContrastStars"), QString());
    // Ticking again shows the stored colour, not one picked and not applied.
    connect(contrast, &QCheckBox::clicked, this, [this] {
        m_state.values.stars.highContrastColour =
            static_cast<std::uint32_t>(m_context.params.get(core::LngKey::Color_high_contrast_stars));
        // The colour has no binding of its own. It lives in the state alone, and
        // updateDependentStates() paints it on the button, so the call is needed after each
        // change.
        updateDependentStates();
    });
    // Each pick starts from the stored colour; Cancel gives it back.
    connect(colour, &QPushButton::clicked, this, [this] {
        const auto stored = static_cast<std::uint32_t>(m_context.params.get(core::LngKey::Color_high_contrast_stars));
        m_state.values.stars.highContrastColour = hooks.pickColour ? hooks.pickColour(stored)
                                                                   : PickColourWithDialog(this, stored);
        updateDependentStates();
    });
    // This box and its counterpart on the deep-sky page always take opposite values when clicked.
    // setChecked() sends no clicked signal, so the two handlers do not set each other off.
    connect(starFirst, &QCheckBox::clicked, this, [this](bool on) {
        static_cast<QCheckBox *>(control(QStringLiteral("chkOptionsIdentifyDSOfirst")))->setChecked(!on);
    });
}

void OptionsDialog::buildDeepSky()
{
    DeepSkyTab &v = m_state.values.deepSky;
    auto *g = gridOf(page(1, QStringLiteral("tabDeepSky")));
    check(g, 0, 0, QStringLiteral("chkOptionsDisplayDeepSky"), text(179), &v.display);
    check(g, 1, 0, QStringLiteral("chkOptionsDsoDatabaseName"), text(171), &v.databaseName);
    check(g, 2, 0, QStringLiteral("chkOptionsDsoFilterLabel"), text(8769), &v.filterLabel);
    check(g, 3, 0, QStringLiteral("chkDeepSkyLabelNames"), text(982), &v.labelNames);
    QCheckBox *autoFilter = check(g, 4, 0, QStringLiteral("chkAutoDSFilter"), text(259), &v.autoFilter);
    check(g, 5, 0, QStringLiteral("chkWarningOnSearch"), text(7636), &v.warningOnSearch);
    label(g, 6, 0, QStringLiteral("lblOptionsDeepSkyMagFilter"), text(175));
    edit(g, 6, 1, QStringLiteral("txtOptionsDeepSkyMagFilter"), &v.magFilter);
    connect(button(g, 6, 2, QStringLiteral("cmdOptionsDeepSkyMagFilterClear"), QStringLiteral("×")),
            &QPushButton::clicked, this,
            [this] { static_cast<QLineEdit *>(control(QStringLiteral("txtOptionsDeepSkyMagFilter")))->clear(); });
    subDialogButton(g, 7, 0, QStringLiteral("cmdOptionsDeepSkyMagAuto"), text(453));
    subDialogButton(g, 7, 1, QStringLiteral("cmdOptionsLabelsDeepSky"), text(6670));
    subDialogButton(g, 8, 0, QStringLiteral("cmdOptionsDeepSkyObjectFilter"), text(261));
    connect(button(g, 8, 1, QStringLiteral("cmdOptionsClearDeepSkyObjectFilter"), QStringLiteral("×")),
            &QPushButton::clicked, this, [this] {
                // The filter is changed directly in the state, with no control bound to it, so
                // readValues() cannot overwrite the cleared values.
                ObjectFilterValues &f = m_state.objectFilter;
                f.types.fill(1);
                f.galaxyClasses.fill(1);
                f.messierOnly = 0;
                f.sizeMin.clear();
                f.sizeMax.clear();
                f.magMin.clear();
                f.magMax.clear();
                // Marks the filter as changed in the window but not yet applied; Cancel takes the
                // mark back.
                m_state.flags.ObjectFilterPending = -1;
                // The colour follows the values just cleared. SetObjectFilterButtonColor() would
                // judge the stored filter instead, which Clear has not touched.
                SetObjectFilterButtonColorFromDialog(ObjectFilterValuesRestrict(f));
            });
    auto *box = new QGroupBox(text(172));
    box->setObjectName(QStringLiteral("frmOptionsDeepSkyDatabases"));
    auto *bg = gridOf(box);
    QButtonGroup *group = options(bg, 0, 0, QStringLiteral("opOptionsDSDatabase"),
                                  {text(181), QStringLiteral("DE Zuziv"), QStringLiteral("Revised NGC/IC"),
                                   QStringLiteral("PGC 2003"), QStringLiteral("Saguaro Astronomy Club (SAC)")},
                                  &v.catalogueButton);
    static const std::array<const char *, 5> names{"DeepSky", "BT", "Rngcic", "Pgc", "Sac"};
    for (QAbstractButton *b : group->buttons())
        b->setObjectName(QStringLiteral("opOptionsDSDatabase") + QLatin1String(names[group->id(b)]));
    subDialogButton(bg, 5, 0, QStringLiteral("cmdOptionsDeepSkyAdvancedOptions"), text(703));
    g->addWidget(box, 0, 3, 8, 1);
    QCheckBox *dsoFirst = check(g, 9, 0, QStringLiteral("chkOptionsIdentifyDSOfirst"), text(180), &v.identifyDsoFirst);
    check(g, 10, 0, QStringLiteral("chkOptionsExtendedObjects"), text(5850), &v.extendedObjects);
    connect(dsoFirst, &QCheckBox::clicked, this, [this](bool on) {
        static_cast<QCheckBox *>(control(QStringLiteral("chkOptionsIdentifyStarFirst")))->setChecked(!on);
    });
    connect(autoFilter, &QCheckBox::clicked, this, [this](bool on) {
        auto *box = static_cast<QLineEdit *>(control(QStringLiteral("txtOptionsDeepSkyMagFilter")));
        // Ticked, the box shows the limit in force; unticked, it returns to the stored one.
        // Whatever was typed there before is replaced in both cases.
        const float limit = on ? m_context.deepSkyMagLimitInForce : m_context.params.get(SngKey::Deepsky_mag_filter);
        // A limit of exactly 1000 is shown as an empty box; other limits are written in the user's
        // number format.
        box->setText(limit == 1000.0f ? QString() : FormatSingle(limit, m_context.locale));
        updateDependentStates();
    });
}

void OptionsDialog::buildSolarSystem()
{
    SolarSystemTab &v = m_state.values.solarSystem;
    auto *g = gridOf(page(2, QStringLiteral("tabSolarSystem")));
    check(g, 0, 0, QStringLiteral("chkSolsysDisplay"), text(383), &v.display);
    check(g, 1, 0, QStringLiteral("chkSolsysEcliptic"), text(403), &v.ecliptic);
    check(g, 2, 0, QStringLiteral("chkSolsysEquator"), text(8056), &v.equator);
    check(g, 3, 0, QStringLiteral("chkACDisplay"), text(571), &v.asteroidsComets);
    check(g, 4, 0, QStringLiteral("chkArtSatDisplay"), text(8743), &v.artificialSatellites);
    check(g, 5, 0, QStringLiteral("chkSolsysLabelNames"), text(682), &v.labelNames);
    check(g, 6, 0, QStringLiteral("chkSolsysPlanetImages"), text(5252), &v.planetImages);
    check(g, 7, 0, QStringLiteral("chkCometTail"), text(5724), &v.cometTail);
    check(g, 8, 0, QStringLiteral("chkAnalemma"), text(7387), &v.analemma);
    check(g, 9, 0, QStringLiteral("chkSolsysPaths"), text(934), &v.paths);
    check(g, 10, 0, QStringLiteral("chkSolsysLabelDates"), text(683), &v.labelDates);
    label(g, 11, 0, QStringLiteral("lblSolsysTrajSteps(0)"), text(5023));
    edit(g, 11, 1, QStringLiteral("txtSolsysTrajSteps"), &v.trajectorySteps);
    label(g, 11, 2, QStringLiteral("lblSolsysTrajSteps(1)"), text(5024));
    options(g, 0, 3, QStringLiteral("optSolsysEquaCoordGeoTopo"), {text(407), text(408)}, &v.topocentric);
    options(g, 2, 3, QStringLiteral("optSolsysEquinoxDate"), {text(415), text(416)}, &v.equinox);
    options(g, 4, 3, QStringLiteral("optSolsysPlanetaryPos"), {QStringLiteral("BDL82"), QStringLiteral("SLP98")},
            &v.planetaryTheory);
    auto *info = button(g, 5, 4, QStringLiteral("lblSolsysPlanetaryPosInfo"), QStringLiteral("?"));
    info->setFlat(true);
    connect(info, &QPushButton::clicked, this, [this] {
        // The answer follows the button ticked at this moment, not the stored setting, so the
        // range of a theory can be looked up before it is applied. Anything but a ticked first
        // button asks for theory 1.
        const auto *bdl = qobject_cast<QAbstractButton *>(control(QStringLiteral("optSolsysPlanetaryPos(0)")));
        TheoryRange r;
        // The range depends on the catalogue folder in the stored settings; a path just typed on
        // the Paths tab counts only after Apply. When no range can be had, a message takes the
        // place of the years.
        if (!PlanetaryTheoryRangeOf(bdl && bdl->isChecked() ? 0 : 1, m_context.params.get(core::StrKey::Catalog_path), r)) {
            m_context.messages.MsgRes(5823, -1);
            return;
        }
        m_context.messages.sink().show(core::MessageIcon::Information, text(5827),
                                       text(5824) + QString::number(r.firstYear) + text(5825) +
                                           QString::number(r.lastYear) + core::kCrLf + QStringLiteral("(") + text(5826) +
                                           FormatDouble(r.firstJd, m_context.locale) + text(5825) + text(5826) +
                                           FormatDouble(r.lastJd, m_context.locale) + QStringLiteral(")"));
    });
    check(g, 12, 0, QStringLiteral("chkSolsysEverySecond"), text(484), &v.everySecond);
    subDialogButton(g, 12, 3, QStringLiteral("cmdOptionsSolsysAdvancedOptions"), text(703));
}

void OptionsDialog::buildMaps()
{
    MapTab &v = m_state.values.map;
    auto *g = gridOf(page(3, QStringLiteral("tabMaps")));
    QButtonGroup *type = options(g, 0, 0, QStringLiteral("optMapType"), {text(457), text(458)}, &v.mapType);
    label(g, 0, 1, QStringLiteral("lblMapFieldRotation"), QStringLiteral("Rotation (°):"));
    QLineEdit *rotation = edit(g, 0, 2, QStringLiteral("txtMapFieldRotation"), &v.rotation);
    connect(button(g, 0, 3, QStringLiteral("cmdMapSetRot0"), text(464)), &QPushButton::clicked, this,
            [rotation] { rotation->setText(QStringLiteral("0")); });
    check(g, 1, 1, QStringLiteral("chkSymmetryH"), QStringLiteral("Horizontal"), &v.symmetryH);
    check(g, 1, 2, QStringLiteral("chkSymmetryV"), QStringLiteral("Vertical"), &v.symmetryV);
    // The five buttons fill rows 2 to 6, which puts the last one, number 4, beside the azimuth box
    // on row 6. That button stands for the typed azimuth.
    QButtonGroup *direction = options(g, 2, 1, QStringLiteral("optMapHorizon"),
                                      {text(459), text(460), text(461), text(462), text(463)}, &v.horizonDirection);
    QLineEdit *azimuth = edit(g, 6, 2, QStringLiteral("txtMapHorizonAzimut"), &v.horizonAzimuth);
    connect(button(g, 6, 3, QStringLiteral("cmdMapSetAzimut0"), text(464)), &QPushButton::clicked, this, [this, azimuth] {
        // Armed before the text changes, because setText() calls the textChanged handler below at
        // once and that handler looks at the flag.
        m_state.flags.AzimutEditArmed = -1;
        azimuth->setText(QStringLiteral("0"));
    });
    // Editing the azimuth selects the button that uses it. Both conditions are needed: the flag is
    // raised when the box gets the focus or its zero button is used, and m_showing keeps a value
    // merely being displayed from overriding the direction chosen.
    connect(azimuth, &QLineEdit::textChanged, this, [this, direction] {
        if (m_state.flags.AzimutEditArmed == -1 && !m_showing)
            direction->button(4)->setChecked(true);
    });
    label(g, 7, 1, QStringLiteral("lblGoto"), text(456));
    check(g, 8, 0, QStringLiteral("chkOptionsMapTypeToggle"), text(8399), &v.mapTypeToggle);
    QStringList minutes;
    for (const char *item : kRefreshHorizonItems)
        minutes << QString::fromLatin1(item);
    QStringList intervals;
    for (int n = 7376; n <= 7385; ++n)
        intervals << text(n);
    label(g, 9, 0, QStringLiteral("lblRefreshHorizon(0)"), text(483));
    combo(g, 9, 1, QStringLiteral("cmbRefreshHorizon"), minutes, &v.refreshHorizon);
    label(g, 9, 2, QStringLiteral("lblRefreshHorizon(1)"), QStringLiteral("minutes"));
    label(g, 10, 0, QStringLiteral("lblRefreshAC"), text(7375));
    combo(g, 10, 1, QStringLiteral("cmbRefreshAC"), intervals, &v.refreshAc);
    label(g, 11, 0, QStringLiteral("lblRefreshArtSat"), text(8748));
    combo(g, 11, 1, QStringLiteral("cmbRefreshArtSat"), intervals, &v.refreshArtSat);
    QStringList labels;
    for (int n : kMaxLabelItems)
        labels << QString::number(n);
    label(g, 12, 0, QStringLiteral("lblMaxObjectLabels"), text(985));
    combo(g, 12, 1, QStringLiteral("cmbMaxObjectLabels"), labels, &v.maxLabels);
    check(g, 13, 0, QStringLiteral("chkOptionsIdentificationTarget"), text(7969), &v.identificationTarget);
    // Switching between the two map types swaps which half of the page is enabled. Neither half
    // loses its values, so switching back finds them as they were.
    connect(type, &QButtonGroup::idClicked, this, [this] { updateDependentStates(); });
    // A double click on a direction selects it and runs OK.
    for (QAbstractButton *b : direction->buttons())
        b->installEventFilter(this);
}

void OptionsDialog::buildField()
{
    FieldTab &v = m_state.values.field;
    auto *g = gridOf(page(4, QStringLiteral("tabField")));
    QCheckBox *ffv = check(g, 0, 0, QStringLiteral("chkOptionsFFV"), text(185), &v.fullFieldVisible);
    QCheckBox *square = check(g, 1, 0, QStringLiteral("chkOptionsSquareField"), text(186), &v.squareField);
    QCheckBox *circle = check(g, 2, 0, QStringLiteral("chkOptionsDisplayCircle"), text(187), &v.circle);
    check(g, 3, 0, QStringLiteral("chkOptionsDisplayBorder"), text(188), &v.border);
    QCheckBox *horizon = check(g, 4, 0, QStringLiteral("chkOptionsDisplayHorizon"), text(447), &v.horizon);
    check(g, 5, 0, QStringLiteral("chkOptionsDisplayMapType"), text(8767), &v.mapTypeLabel);
    check(g, 6, 0, QStringLiteral("chkOptionsUserHorizon"), QString(), &v.userHorizon);
    label(g, 6, 1, QStringLiteral("lblOptionsUserHorizonName"), text(6555));
    edit(g, 6, 2, QStringLiteral("txtOptionsUserHorizonName"), &v.userHorizonName);
    QLineEdit *horizonFile = edit(g, 7, 1, QStringLiteral("txtOptionsUserHorizonPath"), &v.userHorizonFile);
    horizonFile->setReadOnly(true);
    connect(button(g, 7, 2, QStringLiteral("cmdOptionsDirUserHorizon"), QStringLiteral("...")), &QPushButton::clicked,
            this, [this, horizonFile] {
                const QString filter = text(6554) + QStringLiteral(" (*.txt);;") + text(5068) + QStringLiteral(" (*)");
                const QString file = hooks.pickFile
                    ? hooks.pickFile(m_state.userHorizonFullPath, filter)
                    : QFileDialog::getOpenFileName(this, QString(), core::FileDialogStart(m_state.userHorizonFullPath), filter);
                // An empty answer means the choice was cancelled, and the earlier file stays.
                if (file.isEmpty())
                    return;
                m_state.userHorizonFullPath = file;
                horizonFile->setText(file.mid(file.lastIndexOf(QLatin1Char('/')) + 1));
            });
    QCheckBox *grid = check(g, 8, 0, QStringLiteral("chkOptionsFieldGrid"), text(190), &v.grid);
    check(g, 9, 0, QStringLiteral("chkOptionsFieldMeridian"), text(910), &v.meridian);
    QButtonGroup *gridType = options(g, 8, 1, QStringLiteral("optGridType"), {text(764), text(765)}, &v.gridType);
    // The two buttons get names without a number, and updateDependentStates() enables them under
    // these names.
    gridType->button(0)->setObjectName(QStringLiteral("optGridTypeEqu"));
    gridType->button(1)->setObjectName(QStringLiteral("optGridTypeAz"));
    check(g, 10, 0, QStringLiteral("chkOptionsFieldConstell"), text(191), &v.constellations);
    check(g, 11, 0, QStringLiteral("chkOptionsFieldConstellNames"), text(298), &v.constellationNames);
    label(g, 12, 0, QStringLiteral("lblConstellNameType"), text(853));
    combo(g, 12, 1, QStringLiteral("cmbConstellNameType"), {text(854), text(855), text(856)}, &v.nameType);
    QCheckBox *boundaries = check(g, 13, 0, QStringLiteral("chkOptionsFieldDisplayBoundary"), text(263), &v.boundaries);
    auto *boundaryList = new QComboBox;
    boundaryList->setObjectName(QStringLiteral("cmbOptionsFieldDisplayBoundary"));
    g->addWidget(boundaryList, 13, 1);
    // This list is bound by hand because its setting is the constellation's name and not a
    // position. It is filled again at each show from the active names, so the stored name is
    // searched for anew even if the order has changed.
    m_bindings.push_back({[this, boundaryList] {
                              boundaryList->clear();
                              boundaryList->addItem(QString());
                              const auto &names = m_context.constellations.ActiveNames;
                              // The first two entries of the table are skipped, as are empty
                              // names, so a position in the list does not correspond to an index
                              // in the table.
                              for (int i = 2; i < static_cast<int>(names.size()); ++i)
                                  if (!names[i].isEmpty())
                                      boundaryList->addItem(names[i]);
                              // A name that is not in the list falls back to the blank entry at
                              // the top, and the next reading then stores an empty name.
                              const int at = boundaryList->findText(m_state.values.field.boundaryName);
                              boundaryList->setCurrentIndex(at < 0 ? 0 : at);
                          },
                          [this, boundaryList] { m_state.values.field.boundaryName = boundaryList->currentText(); }});
    check(g, 14, 0, QStringLiteral("chkOptionsFieldDisplayFillBoundary"), text(5235), &v.fillBoundaries);
    check(g, 15, 0, QStringLiteral("chkOptionsFieldMilkyWay"), text(5829), &v.milkyWay);
    check(g, 16, 0, QStringLiteral("chkOptionsFieldFillMilkyWay"), text(5235), &v.milkyWayFilled);
    label(g, 0, 3, QStringLiteral("lblOptionsZoomFactor"), text(189));
    edit(g, 0, 4, QStringLiteral("txtOptionsZoomFactor"), &v.zoomFactor);
    label(g, 1, 3, QStringLiteral("lblOptionsTransFactor"), text(875));
    edit(g, 1, 4, QStringLiteral("txtOptionsTransFactor"), &v.translationFactor);
    QStringList fields;
    for (int d : kGlobalFieldItems)
        fields << QString::number(d) + QStringLiteral("°");
    label(g, 2, 3, QStringLiteral("lblOptionsGlobalFieldValue"), text(997));
    combo(g, 2, 4, QStringLiteral("cmbOptionsGlobalFieldValue"), fields, &v.globalField);
    check(g, 3, 3, QStringLiteral("chkOptionsRefraction"), text(7301), &v.refraction);
    check(g, 4, 3, QStringLiteral("chkOptionsZoomBeep"), text(8351), &v.zoomBeep);

    // Without the full field the square is forced on and locked; with it, the square returns to
    // its stored setting. setChecked() does not run the square's own click handler, so the
    // circle's enabling has to be brought up to date here.
    connect(ffv, &QCheckBox::clicked, this, [this, square, circle](bool on) {
        square->setEnabled(on);
        square->setChecked(on ? m_context.params.get(IntKey::Field_square) != 0 : true);
        circle->setEnabled(square->isChecked());
    });
    // The circle depends on the square: switching the square off clears and locks it, and
    // switching it on ticks it again only if the stored setting has it.
    connect(square, &QCheckBox::clicked, this, [this, circle](bool on) {
        if (on && m_context.params.get(IntKey::Field_circle) == 1)
            circle->setChecked(true);
        if (!on)
            circle->setChecked(false);
        circle->setEnabled(on);
    });
    for (QCheckBox *box : {horizon, grid, boundaries})
        connect(box, &QCheckBox::clicked, this, [this] { updateDependentStates(); });
}

void OptionsDialog::buildDate()
{
    DateTab &v = m_state.values.date;
    auto *g = gridOf(page(5, QStringLiteral("tabDate")));
    QButtonGroup *source = options(g, 0, 0, QStringLiteral("optDate"), {text(350), text(351)}, &v.source);
    options(g, 0, 1, QStringLiteral("optDateLocalTUTime"), {text(352), text(353), text(8894)}, &v.clockScale);
    // Placed on row 2 beside the third clock choice.
    edit(g, 2, 2, QStringLiteral("txtDateTimeZone"), &v.timeZone);
    static const std::array<const char *, 6> parts{"Day", "Month", "Year", "Hours", "Minutes", "Seconds"};
    for (int i = 0; i < 6; ++i) {
        edit(g, 3 + i, 1, QStringLiteral("txtFixedDate") + QLatin1String(parts[i]), &v.fixed[i]);
        label(g, 3 + i, 2, QStringLiteral("lblFixedDate") + QLatin1String(parts[i]), text(354 + i));
    }
    options(g, 3, 3, QStringLiteral("optTime"), {text(5196), text(5197)}, &v.inputScale);
    // Finds a date box by its place in the order day, month, year, hours, minutes, seconds. The
    // same order is used by v.fixed, so index 3 is the hours in both.
    auto field = [this](int i) {
        static const std::array<const char *, 6> names{"txtFixedDateDay", "txtFixedDateMonth", "txtFixedDateYear",
                                                       "txtFixedDateHours", "txtFixedDateMinutes", "txtFixedDateSeconds"};
        return static_cast<QLineEdit *>(control(QLatin1String(names[i])));
    };
    // Writes the computer's present time into the date boxes or into the time boxes, leaving the
    // other three alone.
    auto fillNow = [this, field](bool date) {
        // The conversion below reads the clock scale and the zone from the stored settings, so
        // what is on the page must be stored first. This applies the whole window and not just
        // this tab; a later Cancel does not undo it.
        applyClicked();
        vur::DateRecord r;
        const core::ParamStore &p = m_context.params;
        core::PcClockToUt(p.get(IntKey::Date_input_loc) == 0 ? -1 : 0, p.get(IntKey::Date_local_time),
                          p.get(SngKey::Date_time_zone), r, 1, m_context.site, m_context.clock);
        if (date) {
            field(0)->setText(QString::number(r.Day));
            field(1)->setText(QString::number(r.Month));
            field(2)->setText(QString::number(r.Year));
        } else {
            field(3)->setText(QString::number(r.Hour));
            field(4)->setText(QString::number(r.Minute));
            field(5)->setText(FormatDouble(r.Second, m_context.locale));
        }
    };
    connect(button(g, 9, 1, QStringLiteral("cmdCurrentDate"), text(423)), &QPushButton::clicked, this,
            [fillNow] { fillNow(true); });
    connect(button(g, 9, 2, QStringLiteral("cmdCurrentTime"), text(424)), &QPushButton::clicked, this,
            [fillNow] { fillNow(false); });
    connect(button(g, 9, 3, QStringLiteral("cmdCurrentTimeZero"), QStringLiteral("0")), &QPushButton::clicked, this,
            [field] {
                for (int i = 3; i < 6; ++i)
                    field(i)->setText(QStringLiteral("0"));
            });
    connect(button(g, 9, 4, QStringLiteral("cmdJd"), QStringLiteral("jd")), &QPushButton::clicked, this, [this, field] {
        const QString answer = hooks.inputBox ? hooks.inputBox(text(8788), text(8787), QString())
                                              : QInputDialog::getText(this, text(8788), text(8787));
        // When the answer gives no date, as after Cancel in the input box, the six boxes keep
        // their text.
        if (const auto date = FixedDateFromJulianDay(answer, m_context.locale))
            for (int i = 0; i < 6; ++i)
                field(i)->setText((*date)[i]);
    });
    // The calendar picture: the date and time dialog on the six fields.
    auto *picture = button(g, 9, 5, QStringLiteral("imgDateTime"), QString());
    picture->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    picture->setFlat(true);
    connect(picture, &QPushButton::clicked, this, [this, field] {
        vur::DateRecord r;
        std::array<short, 6> v{};
        // The boxes are checked before anything is opened. One empty box, or seconds such as 12.5,
        // is enough to end the handler with nothing changed.
        for (int i = 0; i < 6; ++i) {
            bool ok = false;
            v[i] = field(i)->text().trimmed().toShort(&ok);
            if (!ok)
                return; // a field that is not a whole number cannot fill the dialog
        }
        r.Day = v[0], r.Month = v[1], r.Year = v[2], r.Hour = v[3], r.Minute = v[4], r.Second = v[5];
        if (!hooks.editDateTime) {
            unwired(text(1158));
            return;
        }
        if (!hooks.editDateTime(r))
            return;
        // Halves to even, then 60 carried into the minute, the hour and the date.
        r.Second = RoundHalfEven(r.Second);
        // With 23:59:59.6 the rounded seconds are 60, and the carry turns the record into midnight
        // of the next day, so the date boxes have to be rewritten along with the time.
        r = core::RoundDateTimeSeconds(r, 0);
        // One common type lets a single loop write all six boxes. The seconds are whole by now, so
        // the cast to an integer cuts nothing off.
        const std::array<double, 6> out{double(r.Day),    double(r.Month),  double(r.Year),
                                        double(r.Hour),   double(r.Minute), r.Second};
        for (int i = 0; i < 6; ++i)
            field(i)->setText(QString::number(static_cast<long long>(out[i])));
    });
    QStringList steps;
    for (int n = 768; n <= 775; ++n)
        steps << text(n);
    label(g, 10, 0, QStringLiteral("lblTimeIncrementType"), text(767));
    combo(g, 10, 1, QStringLiteral("cmbTimeIncrementType"), steps, &v.timeIncrement);
    label(g, 11, 0, QStringLiteral("lblTimeIncrementVal"), text(8846));
    edit(g, 11, 1, QStringLiteral("txtTimeIncrementVal"), &v.timeIncrementValue);
    label(g, 12, 0, QStringLiteral("lblDateFormat"), text(8924));
    combo(g, 12, 1, QStringLiteral("cmbDateFormat"), {text(8925), text(8926), text(8927)}, &v.dateFormat);
    check(g, 13, 0, QStringLiteral("chkDisplayLocalTime"), text(5191), &v.displayLocalTime);
    check(g, 14, 0, QStringLiteral("chkDisplayBesselianDate"), text(7211), &v.displayBesselian);
    // The number tells the reader what to do with the data: 1 fills the position on the Location
    // tab, 2 offers to set the computer's clock, and 3 fills the fixed date here.
    connect(button(g, 15, 0, QStringLiteral("cmdSyncGPSNMEADateAndTime"), text(7668)), &QPushButton::clicked, this,
            [this] { hooks.readGps ? hooks.readGps(2) : ReadGpsNmea(2); });
    connect(button(g, 15, 1, QStringLiteral("cmdSetGPSNMEADateAndTime"), text(7672)), &QPushButton::clicked, this,
            [this] { hooks.readGps ? hooks.readGps(3) : ReadGpsNmea(3); });
    connect(source, &QButtonGroup::idClicked, this, [this] { updateDependentStates(); });
}

void OptionsDialog::buildLocation()
{
    LocationTab &v = m_state.values.location;
    auto *g = gridOf(page(6, QStringLiteral("tabLocation")));
    label(g, 0, 0, QStringLiteral("lblPreDefinedLocation"), text(345));
    auto *list = new QComboBox;
    list->setObjectName(QStringLiteral("cmbPredefLoc"));
    g->addWidget(list, 0, 1, 1, 4);
    // Bound by hand because the entries come from the location tables, which can be reloaded while
    // the window is open; each show lists them again before the index is set.
    m_bindings.push_back({[this, list] {
                              list->clear();
                              list->addItems(core::predefinedLocationItems(m_context.locations, m_context.messages.texts()));
                              list->setCurrentIndex(m_state.values.location.predefined);
                          },
                          [this, list] { m_state.values.location.predefined = list->currentIndex(); }});
    // activated is sent for the user's choice only. Setting the index by program, as the binding
    // and locationFieldEdited() do, therefore does not refill the coordinates.
    connect(list, &QComboBox::activated, this, &OptionsDialog::predefinedChosen);
    struct Field {
        const char *name;
        QString *value;
        SiteField field;
        int row, col;
    };
    const Field fields[] = {{"txtLonD", &v.lonD, SiteField::LonD, 1, 1},   {"txtLonM", &v.lonM, SiteField::LonM, 1, 2},
                            {"txtLonS", &v.lonS, SiteField::LonS, 1, 3},   {"txtLatD", &v.latD, SiteField::LatD, 3, 1},
                            {"txtLatM", &v.latM, SiteField::LatM, 3, 2},   {"txtLatS", &v.latS, SiteField::LatS, 3, 3},
                            {"txtAltitude", &v.altitude, SiteField::Altitude, 5, 1},
                            {"txtOffsetUTC", &v.offsetUtc, SiteField::OffsetUtc, 6, 1}};
    for (const Field &f : fields) {
        QLineEdit *e = edit(g, f.row, f.col, QLatin1String(f.name), f.value);
        const SiteField which = f.field;
        // textChanged also fires when the program sets the text, so locationFieldEdited() has to
        // tell the two apart with m_showing.
        connect(e, &QLineEdit::textChanged, this, [this, which] { locationFieldEdited(which); });
    }
    label(g, 1, 0, QStringLiteral("FraLongitude"), QStringLiteral("Longitude"));
    label(g, 3, 0, QStringLiteral("FraLatitude"), QStringLiteral("Latitude"));
    label(g, 5, 0, QStringLiteral("FraAltitude"), QStringLiteral("Altitude"));
    label(g, 5, 2, QStringLiteral("lblAltitude"), text(346));
    label(g, 6, 0, QStringLiteral("fraOffsetUTC"), text(6512));
    label(g, 6, 2, QStringLiteral("lblOffsetUTC"), text(347));
    // Laid out side by side. The stored number is that of the button: 0 is east here and 0 is
    // south in the group below, although the members are called east and south. Code that sets
    // them must not treat 1 as yes.
    QButtonGroup *ew = options(g, 2, 1, QStringLiteral("OptLonEastWest"), {text(341), text(342)}, &v.east, false);
    QButtonGroup *sn = options(g, 4, 1, QStringLiteral("OptLatSouthNorth"), {text(343), text(344)}, &v.south, false);
    connect(ew, &QButtonGroup::idClicked, this, [this] { locationFieldEdited(SiteField::East); });
    connect(sn, &QButtonGroup::idClicked, this, [this] { locationFieldEdited(SiteField::South); });
    connect(button(g, 1, 4, QStringLiteral("cmdLonDecimal"), QStringLiteral(".")), &QPushButton::clicked, this,
            [this] { decimalEntry(false); });
    connect(button(g, 3, 4, QStringLiteral("cmdLatDecimal"), QStringLiteral(".")), &QPushButton::clicked, this,
            [this] { decimalEntry(true); });
    check(g, 7, 0, QStringLiteral("chkSummerTime"), text(454), &v.summerTime);
    check(g, 8, 0, QStringLiteral("chkSouthOriginAzimuth"), text(6818), &v.southOriginAzimuth);
    connect(button(g, 9, 0, QStringLiteral("cmdEditUserLocationFile"), text(8714)), &QPushButton::clicked, this, [this] {
        const QString path = m_context.locations.userLocationFile;
        if (path.isEmpty()) {
            m_context.messages.MsgRes(8715, -1);
            return;
        }
        // The editor named in the options, else the desktop's program for text files (whose
        // failures the opener says itself). The path is one argument: no shell sees it.
        const QString editor = m_context.params.get(core::StrKey::Text_editor).trimmed();
        // The editor is the one in the stored settings; a name typed on the Miscellaneous tab is
        // used only after Apply.
        if (!core::NamesTextEditor(editor)) {
            core::ShellOpen(path, [this](const QString &reason) { m_context.messages.MsgText(reason, 0); });
            return;
        }
        const bool started = hooks.startDetached ? hooks.startDetached(editor, {path})
                                                 : QProcess::startDetached(editor, {path});
        if (!started)
            m_context.messages.MsgRes(8716, -1);
    });
    connect(button(g, 9, 1, QStringLiteral("cmdReloadLocations"), text(8717)), &QPushButton::clicked, this, [this, list] {
        // The entry is remembered by its text, since its position may shift when the file is read
        // again. Entry 0 is not a place, so it is not remembered.
        const QString remembered = list->currentIndex() >= 1 ? list->currentText() : QString();
        if (hooks.reloadLocations)
            hooks.reloadLocations();
        // The observer's site is worked out again from the reloaded tables before the list is
        // refilled, and the label it returns is passed on to the main window.
        m_context.mirrors.setLocationLabel(core::UpdateObserverSite(
            m_context.site, m_context.params, m_context.locations,
            m_context.visibilityHooks ? *m_context.visibilityHooks : core::VisibilityHooks{}));
        list->clear();
        list->addItems(core::predefinedLocationItems(m_context.locations, m_context.messages.texts()));
        if (remembered.isEmpty()) {
            list->setCurrentIndex(0);
            return;
        }
        const int at = list->findText(remembered);
        // A place that no longer exists gives -1, which leaves the list without a selection and
        // the coordinates as they are.
        list->setCurrentIndex(at);
        // The same place may now have other coordinates, so they are fetched as if the user had
        // chosen it. setCurrentIndex() alone would not do that.
        if (at >= 1)
            predefinedChosen(at);
    });
    connect(button(g, 9, 2, QStringLiteral("cmdGPSNMEAPosition"), text(7665)), &QPushButton::clicked, this,
            [this] { hooks.readGps ? hooks.readGps(1) : ReadGpsNmea(1); });
}

void OptionsDialog::buildPaths()
{
    auto *g = gridOf(page(7, QStringLiteral("tabPaths")));
    // Three tables run in step with the box number: these text numbers, the fixed names below, and
    // the paths in the state. A 0 here means that the label is the fixed name, so box 10 reads
    // UCAC3.
    static const std::array<int, kPathBoxCount> labels{197, 198, 5858, 6218, 199, 697, 330, 994, 5004,
                                                       5677, 0,   0,    6146, 0,   0,   0,   0,   7596};
    static const std::array<const char *, kPathBoxCount> designed{"", "", "", "", "", "", "", "", "",
                                                                  "", "UCAC3", "UCAC4", "", "PPMXL", "CMC15", "URAT1", "Gaia", ""};
    // Captured by value in the handlers below, because this local function is gone when
    // buildPaths() returns; the copies still reach the window through the captured pointer.
    auto pickFolder = [this](const QString &start) {
        return hooks.pickFolder ? hooks.pickFolder(start)
                                : QFileDialog::getExistingDirectory(this, text(5070), core::FileDialogStart(start));
    };
    auto pickFile = [this](const QString &start, const QString &filter) {
        return hooks.pickFile ? hooks.pickFile(start, filter)
                              : QFileDialog::getOpenFileName(this, QString(), core::FileDialogStart(start), filter);
    };
    for (int i = 0; i < kPathBoxCount; ++i) {
        label(g, i, 0, QStringLiteral("lblOptionsPath(%1)").arg(i),
              labels[i] ? text(labels[i]) : QString::fromLatin1(designed[i]));
        QLineEdit *e = edit(g, i, 1, QStringLiteral("txtOptionsPath(%1)").arg(i), &m_state.values.paths[i]);
        const bool file = i == 5 || i == 8; // Tycho-2 and UCAC1 name their catalogue file
        connect(button(g, i, 2, QStringLiteral("cmdOptionsPath(%1)").arg(i), QStringLiteral("...")), &QPushButton::clicked,
                this, [this, e, file, pickFolder, pickFile] {
                    const QString chosen =
                        file ? pickFile(e->text(), text(5069) + QStringLiteral(" (*.dat);;") + text(5068) + QStringLiteral(" (*)"))
                             : pickFolder(e->text());
                    if (chosen.isEmpty())
                        return;
                    e->setText(chosen);
                    // The focus moves to the box just filled, so Enter goes on to the next path
                    // box through eventFilter().
                    e->setFocus();
                });
    }
    connect(button(g, kPathBoxCount, 0, QStringLiteral("cmdDirAuto"), text(7201)), &QPushButton::clicked, this,
            [this, pickFolder] {
                // Linux has no drive list: the search starts in the home folder.
                const QString folder = pickFolder(QDir::homePath());
                if (folder.isEmpty())
                    return;
                // The search works on the paths in the state and showValues() rewrites all the
                // controls, so what the user has typed on any tab must be read first or it would
                // be lost.
                readValues();
                DetectCatalogueFolders(folder, m_state.values.paths);
                showValues();
            });
    connect(button(g, kPathBoxCount, 1, QStringLiteral("cmdDirClear"), text(7202)), &QPushButton::clicked, this, [this] {
        // Starts at 1: the first path box keeps its folder.
        for (int i = 1; i < kPathBoxCount; ++i)
            static_cast<QLineEdit *>(control(QStringLiteral("txtOptionsPath(%1)").arg(i)))->clear();
    });
}

void OptionsDialog::buildAtlas()
{
    AtlasTab &v = m_state.values.atlas;
    auto *g = gridOf(page(8, QStringLiteral("tabAtlas")));
    check(g, 0, 0, QStringLiteral("chkOptionsAutoRefresh"), text(182), &v.autoRefresh);
    label(g, 1, 0, QStringLiteral("frmOptionsBTFormat"), text(991));
    options(g, 2, 0, QStringLiteral("optOptionsBTImageFormat"), {text(992), text(993)}, &v.imageFormat);
}

void OptionsDialog::buildTelescope()
{
    // Kept for the layout of the tab strip; never shown and holding no setting.
    auto *g = gridOf(page(9, QStringLiteral("tabTelescope")));
    auto *enable = new QCheckBox(text(606));
    enable->setObjectName(QStringLiteral("chkOptionsTelescopeEnable"));
    g->addWidget(enable, 0, 0);
}

void OptionsDialog::buildMiscellaneous()
{
    MiscTab &v = m_state.values.misc;
    auto *g = gridOf(page(10, QStringLiteral("tabMiscellaneous")));
    subDialogButton(g, 0, 0, QStringLiteral("cmdOptionsMiscColors"), text(266));
    subDialogButton(g, 1, 0, QStringLiteral("cmdOptionsMiscFonts"), text(265));
    subDialogButton(g, 2, 0, QStringLiteral("cmdOptionsMiscLines"), text(6409));
    subDialogButton(g, 3, 0, QStringLiteral("cmdOptionsMiscWindowsManagement"), text(5916));
    subDialogButton(g, 4, 0, QStringLiteral("cmdOptionsMiscExportedImages"), text(7646));
    subDialogButton(g, 5, 0, QStringLiteral("cmdOptionsMiscMouse"), text(8304));
    subDialogButton(g, 6, 0, QStringLiteral("cmdOptionsMiscSystem"), text(8695));
    check(g, 0, 1, QStringLiteral("chkOptionsMiscHA12"), text(6658), &v.hourAngle12);
    check(g, 1, 1, QStringLiteral("chkOptionsMiscEnableCNV"), text(7420), &v.enableCnv);
    check(g, 2, 1, QStringLiteral("chkOptionsAlwaysLoadDefaultConfig"), text(8838), &v.loadDefaultConfig);
    check(g, 3, 1, QStringLiteral("chkOptionsMiscToolTips"), text(196), &v.toolTips);
    label(g, 7, 0, QStringLiteral("lblTextEditor"), text(7800));
    edit(g, 7, 1, QStringLiteral("txtTextEditor"), &v.textEditor);
    label(g, 8, 0, QStringLiteral("lblGPSComPortNumber"), text(7664));
    edit(g, 8, 1, QStringLiteral("txtGPSComPortNumber"), &v.gpsPort);
    label(g, 9, 0, QStringLiteral("lblGPSBaudRate"), text(8645));
    // The setting is the position in this list, and ReadGpsNmea() uses it to index kGpsBaudRates,
    // so the entries must keep that table's order and its count of twelve. Index 5, for example,
    // is 4800.
    combo(g, 9, 1, QStringLiteral("cmbGPSBaudRate"),
          {QStringLiteral("110"), QStringLiteral("300"), QStringLiteral("600"), QStringLiteral("1200"),
           QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"), QStringLiteral("19200"),
           QStringLiteral("38400"), QStringLiteral("57600"), QStringLiteral("76800"), QStringLiteral("115200")},
          &v.gpsBaud);
}

// ---- Values ----------------------------------------------------------------------------------

void OptionsDialog::showValues()
{
    // Setting the text of a box sends textChanged. The flag makes the location and azimuth
    // handlers ignore that, so a half-shown set of values is not taken for the user's editing.
    m_showing = true;
    for (const Binding &b : m_bindings)
        b.show();
    m_showing = false;
    // Comes last, because the enabling is worked out from the ticks the bindings have just set,
    // and the click handlers that normally keep it current did not run.
    updateDependentStates();
}

// Copies what the controls hold into the state and stores nothing in the settings. Controls that
// are disabled are read as well.
void OptionsDialog::readValues()
{
    for (const Binding &b : m_bindings)
        b.read();
}

// Works out the enabling from the controls as they stand, not from the state, so it can be called
// straight after a click without readValues(). It holds no memory of its own and may be called at
// any time.
void OptionsDialog::updateDependentStates()
{
    auto enable = [this](const char *name, bool on) {
        if (QWidget *w = control(QLatin1String(name)))
            w->setEnabled(on);
    };
    auto ticked = [this](const char *name) {
        auto *c = qobject_cast<QCheckBox *>(control(QLatin1String(name)));
        return c && c->checkState() == Qt::Checked;
    };
    auto selected = [this](const char *name) {
        auto *b = qobject_cast<QAbstractButton *>(control(QLatin1String(name)));
        return b && b->isChecked();
    };
    enable("cmbOptionsStarsDatabasesOther", selected("opOptionsStarsDatabasesOther"));
    // The stars' automatic limit is taken from the context, since this page has no tick box for
    // it; the deep-sky limit below follows its box at once.
    const bool autoStars = m_context.autoStarMagLimitActive == -1;
    for (const char *n : {"lblOptionsStarMagFilter", "txtOptionsStarMagFilter", "cmdOptionsStarMagFilterClear"})
        enable(n, !autoStars);
    const bool autoDeepSky = ticked("chkAutoDSFilter");
    for (const char *n : {"lblOptionsDeepSkyMagFilter", "txtOptionsDeepSkyMagFilter", "cmdOptionsDeepSkyMagFilterClear"})
        enable(n, !autoDeepSky);
    auto *contrast = control(QStringLiteral("cmdHighContrastStars"));
    const bool highContrast = ticked("chkOptionsHighContrastStars");
    contrast->setEnabled(highContrast);
    // With the value 0x000080FF the shifts give red 255, green 128 and blue 0. Unticked, the empty
    // style returns the button to its normal look.
    const std::uint32_t c = m_state.values.stars.highContrastColour; // red in the lowest byte
    contrast->setStyleSheet(highContrast ? QStringLiteral("background-color: rgb(%1,%2,%3)")
                                               .arg(c & 0xff).arg((c >> 8) & 0xff).arg((c >> 16) & 0xff)
                                         : QString());
    // Exactly one of the two groups below is enabled; when neither map type is chosen, the horizon
    // group is.
    const bool fieldMap = selected("optMapType(0)");
    for (const char *n : {"lblMapFieldRotation", "txtMapFieldRotation", "cmdMapSetRot0", "chkSymmetryH", "chkSymmetryV"})
        enable(n, fieldMap);
    for (const char *n : {"optMapHorizon(0)", "optMapHorizon(1)", "optMapHorizon(2)", "optMapHorizon(3)",
                          "optMapHorizon(4)", "txtMapHorizonAzimut", "cmdMapSetAzimut0", "lblGoto"})
        enable(n, !fieldMap);
    // A chain of two: the full field frees the square, and a ticked square frees the circle. A
    // square that is locked but ticked therefore still leaves the circle usable.
    enable("chkOptionsSquareField", ticked("chkOptionsFFV"));
    enable("chkOptionsDisplayCircle", ticked("chkOptionsSquareField"));
    const bool horizon = ticked("chkOptionsDisplayHorizon");
    for (const char *n : {"chkOptionsUserHorizon", "txtOptionsUserHorizonPath", "cmdOptionsDirUserHorizon",
                          "lblOptionsUserHorizonName", "txtOptionsUserHorizonName"})
        enable(n, horizon);
    enable("optGridTypeEqu", ticked("chkOptionsFieldGrid"));
    enable("optGridTypeAz", ticked("chkOptionsFieldGrid"));
    enable("cmbOptionsFieldDisplayBoundary", ticked("chkOptionsFieldDisplayBoundary"));
    // A fixed date and the computer's clock exclude each other, so the clock scale and zone are
    // locked in one case and the date boxes with their buttons in the other.
    const bool fixed = selected("optDate(1)");
    for (const char *n : {"optDateLocalTUTime(0)", "optDateLocalTUTime(1)", "optDateLocalTUTime(2)", "txtDateTimeZone"})
        enable(n, !fixed);
    for (const char *n : {"txtFixedDateDay", "txtFixedDateMonth", "txtFixedDateYear", "txtFixedDateHours",
                          "txtFixedDateMinutes", "txtFixedDateSeconds", "lblFixedDateDay", "lblFixedDateMonth",
                          "lblFixedDateYear", "lblFixedDateHours", "lblFixedDateMinutes", "lblFixedDateSeconds",
                          "optTime(0)", "optTime(1)", "cmdCurrentDate", "cmdJd", "cmdCurrentTime", "cmdCurrentTimeZero"})
        enable(n, fixed);
    if (QWidget *picture = control(QStringLiteral("imgDateTime")))
        picture->setVisible(fixed);
}

// Runs after an edit of a coordinate, the altitude, the offset or a hemisphere, and lets
// KeepPredefinedChoice() decide whether the chosen place still fits. The fields themselves are not
// rewritten, so the cursor stays where the user is typing.
void OptionsDialog::locationFieldEdited(SiteField field)
{
    if (m_showing)
        return;
    auto *list = static_cast<QComboBox *>(control(QStringLiteral("cmbPredefLoc")));
    LocationTab probe = m_state.values.location;
    readValues();
    LocationTab &t = m_state.values.location;
    t.predefined = list->currentIndex();
    KeepPredefinedChoice(t, m_context.locations, field, m_context.locale);
    // The list is touched only if the choice has changed. This sends no activated signal, so the
    // coordinates are not filled in again over the user's edit.
    if (t.predefined != list->currentIndex())
        list->setCurrentIndex(t.predefined);
    Q_UNUSED(probe);
}

// Fills the coordinate fields from the chosen place. Index 0, the entry that names no place, and
// -1 leave the fields alone.
void OptionsDialog::predefinedChosen(int index)
{
    if (index < 1)
        return;
    // Reads the other tabs' edits first, since showValues() rewrites those controls too. While it
    // runs, the edit handler is silent; otherwise the first field changed would be compared with a
    // half-filled set.
    readValues();
    FillFromPredefinedLocation(m_state.values.location, m_context.locations, index, m_context.locale);
    showValues();
    static_cast<QComboBox *>(control(QStringLiteral("cmbPredefLoc")))->setCurrentIndex(index);
}

// Asks for one angle as a decimal number and splits it into the degrees, minutes, seconds and
// hemisphere fields. An answer that cannot be used, including Cancel, changes nothing on the page.
void OptionsDialog::decimalEntry(bool latitude)
{
    readValues();
    LocationTab &t = m_state.values.location;
    // The last condition marks a negative angle, which is south for latitude (button 0) and west
    // for longitude (button 1). The two groups number their hemispheres in opposite ways.
    const QString def = latitude ? DecimalAngleDefault(t.latD, t.latM, t.latS, t.south == 0, m_context.locale)
                                 : DecimalAngleDefault(t.lonD, t.lonM, t.lonS, t.east == 1, m_context.locale);
    const QString title = text(latitude ? 8737 : 8736);
    const QString prompt = latitude ? QStringLiteral("Latitude") : QStringLiteral("Longitude");
    const QString answer = hooks.inputBox ? hooks.inputBox(title, prompt, def)
                                          : QInputDialog::getText(this, title, prompt, QLineEdit::Normal, def);
    const auto entry = DecimalAngleEntry(answer, m_context.locale);
    if (!entry)
        return;
    const int before = t.predefined;
    if (latitude) {
        t.latD = entry->degrees;
        t.latM = entry->minutes;
        t.latS = entry->seconds;
        t.south = entry->negative ? 0 : 1;
    } else {
        t.lonD = entry->degrees;
        t.lonM = entry->minutes;
        t.lonS = entry->seconds;
        // The sign picks the hemisphere and the fields hold the rest: -70.5 as a longitude selects
        // button 1, west. For latitude the numbers are the other way round.
        t.east = entry->negative ? 1 : 0;
    }
    // showValues() silences the edit handler, so the check that handler would have made is done
    // here for each of the fields, before the result is shown.
    for (SiteField f : {SiteField::LonD, SiteField::LonM, SiteField::LonS, SiteField::LatD, SiteField::LatM,
                        SiteField::LatS, SiteField::East, SiteField::South})
        KeepPredefinedChoice(t, m_context.locations, f, m_context.locale);
    Q_UNUSED(before);
    showValues();
}

// ---- GPS -------------------------------------------------------------------------------------

void OptionsDialog::ReadGpsNmea(int mode)
{
    // Reads the GPS receiver once and uses the result according to the mode. The call waits in a
    // local event loop until the reading ends, is cancelled or the program closes. The port and
    // speed on the page are stored before the line is opened, without waiting for Apply, and
    // Cancel does not restore them.
    readValues();
    core::ParamStore &p = m_context.params;
    const QString port = m_state.values.misc.gpsPort.trimmed();
    // A number is stored as the port and clears the device path, so only one of the two is in use.
    // The bound keeps the rounded value inside 16 bits: 32767.4 becomes 32767, while 32767.5 would
    // round to 32768. Text that is neither a number nor a path leaves the stored port as it was.
    if (const auto n = RegionalNumber(port, m_context.locale); n && std::abs(*n) < 32767.5) {
        p.set(IntKey::Gps_nmea_port, static_cast<std::int16_t>(RoundHalfEven(*n)));
        p.set(core::StrKey::Gps_nmea_device, QString());
    } else if (port.startsWith(QLatin1Char('/'))) {
        p.set(core::StrKey::Gps_nmea_device, port);
    }
    const int baud = m_state.values.misc.gpsBaud;
    // A list without a selection gives -1; the speed stored earlier is then kept.
    if (baud >= 0 && baud < 12)
        p.set(IntKey::Gps_nmea_baud, static_cast<std::int16_t>(baud));

    GpsReader reader(mode);
    // Resolved once: a device that goes away changes the system's list of ports.
    const QString device = ResolveGpsDevice(p);
    if (!reader.open(device, kGpsBaudRates[static_cast<std::size_t>(p.get(IntKey::Gps_nmea_baud) % 12)])) {
        // The device named (none when the system lists no port), and why it did not open.
        m_context.messages.MsgResText(
            7666,
            (device.isEmpty() ? QString() : device + core::kCrLf)
                + core::SerialOpenFailureText(m_context.messages.texts(), device, reader.portError()),
            -1);
        return;
    }
    // Equal limits of 0 make a bar with no known end, and the zero duration below shows it without
    // the usual delay.
    QProgressDialog progress(text(9614), text(297), 0, 0, this);
    progress.setObjectName(QStringLiteral("gpsProgress"));
    progress.setMinimumDuration(0);
    QEventLoop loop;
    // These connections must exist before start(), or an early end of the reading would go
    // unnoticed.
    connect(&reader, &GpsReader::finished, &loop, &QEventLoop::quit);
    connect(&progress, &QProgressDialog::canceled, &reader, &GpsReader::cancel);
    reader.start();
    // The program's exit asked meanwhile ends the reading as Cancel does.
    const core::WindowWait wait([&reader] { reader.cancel(); });
    // Entered only while there is something to wait for. If start() has already finished the
    // reading, its signal is past, and a loop begun now would have nothing left to end it.
    if (!reader.reading().done())
        loop.exec();
    progress.reset();

    const NmeaReading &r = reader.reading();
    LocationTab &loc = m_state.values.location;
    DateTab &date = m_state.values.date;
    if (mode == 1 && r.position()) {
        const NmeaPosition &g = *r.position();
        // The receiver says true for east and the page wants the button number, 0 for east and 1
        // for west; the latitude below is the reverse, 1 for north.
        loc.east = g.east ? 0 : 1;
        loc.lonD = QString::number(g.longitudeDegrees);
        loc.lonM = QString::number(g.longitudeMinutes);
        loc.lonS = QString::number(g.longitudeSeconds);
        loc.south = g.north ? 1 : 0;
        loc.latD = QString::number(g.latitudeDegrees);
        loc.latM = QString::number(g.latitudeMinutes);
        loc.latS = QString::number(g.latitudeSeconds);
        // A reading may bring a position without an altitude; the altitude on the page then stays.
        if (r.altitude())
            loc.altitude = QString::number(*r.altitude());
        for (SiteField f : {SiteField::LonD, SiteField::LonM, SiteField::LonS, SiteField::LatD, SiteField::LatM,
                            SiteField::LatS, SiteField::Altitude, SiteField::East, SiteField::South})
            KeepPredefinedChoice(loc, m_context.locations, f, m_context.locale);
        showValues();
    } else if (mode == 3 && r.dateTime()) {
        const NmeaDateTime &t = *r.dateTime();
        // The reading selects the fixed date and the first input scale along with the numbers, so
        // the values shown are the ones that will count. They still need Apply or OK.
        date.source = 1;
        date.inputScale = 0;
        date.fixed = {QString::number(t.day), QString::number(t.month), QString::number(t.year),
                      QString::number(t.hour), QString::number(t.minute), QString::number(t.second)};
        showValues();
    } else if (mode == 2 && r.dateTime()) {
        const NmeaDateTime &t = *r.dateTime();
        const QDateTime gps(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second), Qt::UTC);
        // Receiver time minus computer time, in seconds: a receiver at 12:00:10 and a computer at
        // 12:00:04 give 6, so a positive number means that the computer is behind.
        const qint64 offset = QDateTime::currentDateTimeUtc().secsTo(gps);
        const QString question = text(9610) + core::kCrLf + gps.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) +
                                 QStringLiteral(" UTC") + core::kCrLf + text(9611) + QLatin1Char(' ') +
                                 QString::number(offset);
        // No is the default answer, so Enter pressed by habit does not change the system clock.
        if (m_context.messages.AskText(question, core::Yes | core::No, core::No) == core::Yes) {
            const ClockSetResult result = hooks.setClock ? hooks.setClock(t) : SetSystemClockUtc(t);
            if (result == ClockSetResult::NtpActive)
                m_context.messages.MsgRes(9612, 0);
            else if (result != ClockSetResult::Set)
                m_context.messages.MsgRes(9613, -1);
        }
    }
    // A lost line takes precedence over the reading's own closing message, so the user sees one
    // explanation. After Cancel the closing message is dropped, as the user already knows why it
    // ended.
    if (reader.lost())
        m_context.messages.MsgResText(kGpsLineLost, device, -1);
    else if (const int message = r.closingMessage(); message != 0 && !reader.cancelled())
        m_context.messages.MsgRes(message, -1);
    // Closing can fail too and is reported separately, after the result has been used, so the data
    // received are kept.
    if (!reader.close())
        m_context.messages.MsgResText(
            7667, device + core::kCrLf + core::SerialErrorText(m_context.messages.texts(), reader.portError()), -1);
}

// ---- Opening and closing ---------------------------------------------------------------------

int OptionsDialog::ShowOptionsDialog(int tab)
{
    // Both flags are set before exec(), because exec() shows the window and showEvent() does the
    // filling and picks the tab. A negative tab keeps the one that was last open.
    m_state.flags.RequestedOptionsTab = static_cast<std::int16_t>(tab);
    m_state.flags.OptionsDialogFilled = 0;
    const int result = exec();
    // Cleared again so that the request does not outlive this opening.
    m_state.flags.RequestedOptionsTab = -1;
    return result;
}

// Fills the controls when the window appears, provided FillOptions() reports that it has filled
// the state. Otherwise the controls are left alone, so edits in progress survive the window being
// shown again.
void OptionsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (FillOptions(m_state, m_context)) {
        showValues();
        SetObjectFilterButtonColor();
        if (m_state.flags.RequestedOptionsTab >= 0)
            m_tabs->setCurrentIndex(m_state.flags.RequestedOptionsTab);
        // Called directly because currentChanged is not sent when the requested tab is already the
        // current one.
        focusTab(m_tabs->currentIndex());
    }
}

// The order matters: the controls are read into the state, the state is applied, and the follow-up
// actions run on the new settings. The window stays open, and other handlers call this too when
// they need the page's values stored.
void OptionsDialog::applyClicked()
{
    readValues();
    ApplyOptions(m_state, m_context);
    RunAfterApply(m_state, m_context, m_actions);
    // Applying works on the state, so it is shown again to make the controls agree with what it
    // now holds.
    showValues();
    SetObjectFilterButtonColor();
}

// Colours the button by the stored filter. Without a function that supplies the flags, all nine
// types and eight classes count as wanted, and only the filter's other stored settings can then
// restrict it.
void OptionsDialog::SetObjectFilterButtonColor()
{
    std::array<int, 9> types{1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::array<int, 8> classes{1, 1, 1, 1, 1, 1, 1, 1};
    if (m_context.deepSkyFilterFlags)
        std::tie(types, classes) = m_context.deepSkyFilterFlags();
    SetObjectFilterButtonColorFromDialog(StoredObjectFilterRestricts(types, classes, m_context.params));
}

void OptionsDialog::SetObjectFilterButtonColorFromDialog(bool restricts)
{
    auto *button = qobject_cast<QPushButton *>(control(QStringLiteral("cmdOptionsDeepSkyObjectFilter")));
    if (!button)
        return;
    // Starts from the application's palette and not from the button's own, so the warning colour
    // disappears as soon as the filter no longer restricts anything.
    QPalette palette = QApplication::palette(button);
    if (restricts) {
        const std::uint32_t c = kObjectFilterActiveColour; // 0x00BBGGRR
        palette.setColor(QPalette::Button, QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    }
    button->setPalette(palette);
}

// The window is hidden before the settings are applied, so it is not in view while the follow-up
// actions run. exec() returns only after this handler, hence done() still decides the result.
void OptionsDialog::okClicked()
{
    hide();
    applyClicked();
    storePosition();
    done(QDialog::Accepted);
}

// Leaves without reading the controls, so edits made since the last Apply are dropped at the next
// filling. Settings already stored by Apply or by a GPS reading remain.
void OptionsDialog::cancelClicked()
{
    hide();
    core::ParamStore &p = m_context.params;
    // The four panel settings return to the values kept from the opening, since they can differ
    // from those by now.
    p.set(IntKey::Control_pannel, m_state.openingPanel.controlPanel);
    p.set(IntKey::Info_integrate, m_state.openingPanel.infoIntegrate);
    p.set(IntKey::Find_integrate, m_state.openingPanel.findIntegrate);
    p.set(IntKey::Field_integrate, m_state.openingPanel.fieldIntegrate);
    m_state.flags.ObjectFilterPending = 0;
    storePosition();
    // done() is called directly: reject() is overridden to call this method, and using it here
    // would never end.
    done(QDialog::Rejected);
}

// Escape arrives here. Passing it on makes it restore the panel settings and store the position
// just as the Cancel button does.
void OptionsDialog::reject()
{
    cancelClicked();
}

// The event is refused because cancelClicked() hides and finishes the dialog itself; the window's
// close button thus takes the same way out as Cancel.
void OptionsDialog::closeEvent(QCloseEvent *event)
{
    event->ignore();
    cancelClicked();
}

// Uses the same two settings and the same scale as the restoring call in the constructor; the
// pairs must stay alike, or the window would move at each opening.
void OptionsDialog::storePosition()
{
    core::StoreWindowPlace(*this, m_context.params, SngKey::Options_left, SngKey::Options_top,
                           m_context.params.environment().twipsPerPixel);
}

// Puts the focus on the control that kTabFocus names for the tab. An empty entry leaves the focus
// where it is.
void OptionsDialog::focusTab(int index)
{
    if (!isVisible() || index < 0 || index > 10)
        return;
    QString name = QLatin1String(kTabFocus[static_cast<std::size_t>(index)]);
    if (name.isEmpty())
        return;
    // These three entries name a group, which is no widget and so cannot be found by control().
    // The focus goes to button 1 if it is ticked and to button 0 otherwise: optDate becomes
    // optDate(1) for a fixed date.
    if (name == QLatin1String("optMapType") || name == QLatin1String("optDate") || name == QLatin1String("OptLonEastWest")) {
        const auto *second = qobject_cast<QAbstractButton *>(control(name + QStringLiteral("(1)")));
        name += (second && second->isChecked()) ? QStringLiteral("(1)") : QStringLiteral("(0)");
    }
    if (QWidget *w = control(name))
        w->setFocus();
}

// Watches the text boxes and the horizon direction buttons. Returning true swallows the event;
// whatever is not handled passes on to the dialog, so a focus event still reaches its box.
bool OptionsDialog::eventFilter(QObject *watched, QEvent *event)
{
    const QString name = watched->objectName();
    if (event->type() == QEvent::FocusIn) {
        if (auto *e = qobject_cast<QLineEdit *>(watched); e && (kSelectAllBoxes.contains(name) || name.startsWith(QLatin1String("txtOptionsPath(")))) {
            // Delayed until the event loop runs again, because the mouse click that brings the
            // focus is handled after this event and would clear the selection. The box is also the
            // timer's context, so nothing happens if it has been deleted meanwhile.
            QTimer::singleShot(0, e, [e] { e->selectAll(); });
            // From now on a change of the azimuth counts as the user's and selects the matching
            // direction button.
            if (name == QLatin1String("txtMapHorizonAzimut"))
                m_state.flags.AzimutEditArmed = -1;
        }
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (kEnterToOkBoxes.contains(name)) {
                m_ok->setFocus();
                return true;
            }
            if (name.startsWith(QLatin1String("txtOptionsPath("))) {
                // Cuts the number out of the name: the prefix is 15 characters long and the
                // closing bracket is one more, so txtOptionsPath(12), 18 characters, leaves the
                // two characters 12.
                const int i = name.mid(15, name.size() - 16).toInt();
                for (int j = i + 1; j < kPathBoxCount; ++j)
                    if (QWidget *next = control(QStringLiteral("txtOptionsPath(%1)").arg(j)); next && next->isEnabled()) {
                        next->setFocus();
                        return true;
                    }
                // After the last path box, or when the following ones are all disabled, Enter
                // leads to OK without pressing it.
                m_ok->setFocus();
                return true;
            }
        }
    } else if (event->type() == QEvent::MouseButtonDblClick && name.startsWith(QLatin1String("optMapHorizon("))) {
        // The tick is set before OK runs, because okClicked() reads the buttons at once and the
        // double click must count for the direction it was made on.
        static_cast<QAbstractButton *>(watched)->setChecked(true);
        okClicked();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qor::options
