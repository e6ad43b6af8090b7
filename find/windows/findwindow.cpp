/*
 * Shows the Find window: five groups of search controls, a quick search line and the code that
 * ties them to a FindController. The controller holds the lists, selections and typed texts. A
 * user's action is written to it or passed to one of its handlers, and refresh() then copies its
 * state back into the controls and enables the groups that the settings allow. Activating the
 * window updates the tooltips and the controller before such a refresh. Filling controls must not
 * look like user input, so the connections rely on signals that Qt sends for user actions alone,
 * or on the m_refreshing flag.
 */
#include "find/windows/findwindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "core/windowplacement.h"
#include "find/nametables.h"

namespace qor::find {

using core::IntKey;
using core::SngKey;

namespace {

// Used for both restoring and storing the place, so a position is read back in the unit it was
// written in. At 96 dpi an inch has 1440 twips and 96 pixels, hence 15.
constexpr int Twips = 15; // twips per pixel

// The parent owns the new widget and deletes it, so the members holding these pointers need no
// delete.
template <typename W>
W *make(QWidget *parent)
{
    return new W(parent);
}

// The box can be typed in, but NoInsert keeps typed text out of the list. Row numbers therefore
// stay equal to the indexes of the controller's lists, which the handlers receive.
QComboBox *combo(QWidget *parent)
{
    auto *c = make<QComboBox>(parent);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    // A long entry does not widen the window: the list shows it whole when it opens.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(8);
    return c;
}

// Replaces the entries and the selection. A negative index means no selection and an empty line;
// it has to be set explicitly, because a box that was empty selects its first entry when items are
// added. The activated signal is not sent for these changes, so no handler runs.
void fill(QComboBox *box, const QStringList &items, int index)
{
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(index);
    if (index < 0)
        box->setEditText(QString());
}

} // namespace

// text() reads m_texts, so that member must be set before the title and the captions in build()
// are asked for. The controls get their contents later, when the window is first activated or
// refreshed.
FindWindow::FindWindow(FindController &controller, core::ParamStore &params, const core::UiTexts &texts,
                       QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint), m_c(controller), m_params(params),
      m_texts(texts)
{
    setObjectName(QStringLiteral("fmFind"));
    setWindowTitle(text(130));
    build();
    placeFromSettings();
}

QString FindWindow::text(int n) const { return m_texts.text(n); }

// Lets a caller name a control without knowing its widget. isEnabled() is also false for a control
// inside a disabled group, so the focus then stays where it was; the result depends on the state
// the last refresh() set.
void FindWindow::focusControl(FindControl control)
{
    QWidget *w = nullptr;
    switch (control) {
    case FindControl::QuickSearch: w = m_quick; break;
    case FindControl::StarData: w = m_starData; break;
    case FindControl::StarName: w = m_starName; break;
    case FindControl::ConstellationName: w = m_constellationName; break;
    case FindControl::ConstellationBayerFlams: w = m_bayerFlams; break;
    case FindControl::FindConstellation: w = m_findConstellation; break;
    case FindControl::DeepSkyNumber: w = m_deepSkyNumber; break;
    case FindControl::FindDeepSky: w = m_findDeepSky; break;
    case FindControl::FindDeepSkyCommonNames: w = m_commonNames; break;
    case FindControl::SolsysName: w = m_solsysName; break;
    case FindControl::FindSolsys: w = m_findSolsys; break;
    case FindControl::FindStar: w = m_findStar; break;
    case FindControl::FindOstrapredef: w = m_ostraObjects; break;
    case FindControl::OstraNumber: w = m_ostraNumber; break;
    case FindControl::FindOstraatlas: w = m_ostraName; break;
    }
    if (w && w->isEnabled())
        w->setFocus();
}

// Creates the controls, evens out fonts and sizes, connects the signals and installs the key
// filter, in that order. The order in which widgets are created is also Qt's default tab order, so
// moving a creation line changes how the Tab key travels.
void FindWindow::build()
{
    // The window keeps the size of its contents (it is not resized by the user); its
    // layouts give every button its caption and the star list several rows in any font.
    auto *top = new QVBoxLayout(this);
    top->setSizeConstraint(QLayout::SetFixedSize);
    top->setContentsMargins(4, 2, 4, 4);
    top->setSpacing(2);
    QFont normal = font();
    normal.setBold(false); // set explicitly: the frames' bold title font does not pass on
    // Adds one titled group to the window and returns it with its grid. The caption is a number of
    // the UI texts. The bold font set here would pass on to the group's children, which is why
    // `normal` is applied to them further down.
    auto frame = [this, top](int caption) {
        auto *g = make<QGroupBox>(this);
        g->setTitle(text(caption));
        QFont f = g->font();
        f.setBold(true);
        g->setFont(f);
        auto *grid = new QGridLayout(g);
        grid->setContentsMargins(6, 4, 6, 4);
        grid->setHorizontalSpacing(4);
        grid->setVerticalSpacing(3);
        top->addWidget(g);
        return std::pair{g, grid};
    };
    // Caption 0 stands for no text from the table; the caller then sets its own, as m_findCommon
    // does.
    auto button = [this](QWidget *parent, int caption) {
        auto *b = make<QPushButton>(parent);
        b->setText(caption ? text(caption) : QString());
        return b;
    };
    QGridLayout *grid = nullptr;

    // std::tie stores the group in its member and its grid in the local variable, which is reused
    // for the next group. Each block must finish its grid before the next call to frame().
    std::tie(m_solsys, grid) = frame(400);
    m_solsysName = combo(m_solsys);
    m_findSolsys = button(m_solsys, 128);
    grid->addWidget(m_solsysName, 0, 0);
    grid->addWidget(m_findSolsys, 0, 1);
    grid->setColumnStretch(0, 1);

    std::tie(m_stars, grid) = frame(125);
    m_starChoice = make<QListWidget>(m_stars);
    m_starName = combo(m_stars);
    m_starData = make<QLineEdit>(m_stars);
    m_findStar = button(m_stars, 128);
    // The list takes both rows of the first column, with the name box beside its upper half and
    // the data line and button beside its lower half.
    grid->addWidget(m_starChoice, 0, 0, 2, 1);
    grid->addWidget(m_starName, 0, 1, 1, 2);
    grid->addWidget(m_starData, 1, 1);
    grid->addWidget(m_findStar, 1, 2, Qt::AlignBottom);
    grid->setColumnStretch(1, 1);

    std::tie(m_constellations, grid) = frame(126);
    m_constellationName = combo(m_constellations);
    m_bayerFlams = combo(m_constellations);
    // The two radio buttons share one parent, so Qt makes them exclusive without a button group.
    m_bayer = make<QRadioButton>(m_constellations);
    m_bayer->setText(QStringLiteral("Bayer"));
    m_flamsteed = make<QRadioButton>(m_constellations);
    m_flamsteed->setText(QStringLiteral("Flamsteed"));
    m_findConstellation = button(m_constellations, 128);
    auto *options = new QVBoxLayout;
    options->setSpacing(0);
    options->addWidget(m_bayer);
    options->addWidget(m_flamsteed);
    grid->addWidget(m_constellationName, 0, 0);
    // This layout was created without a parent; adding it to the grid hands over its ownership.
    grid->addLayout(options, 0, 1);
    grid->addWidget(m_bayerFlams, 1, 0);
    grid->addWidget(m_findConstellation, 1, 1);
    grid->setColumnStretch(0, 1);

    std::tie(m_atlas, grid) = frame(127);
    m_ostraName = combo(m_atlas);
    m_ostraNumber = make<QLineEdit>(m_atlas);
    m_ostraObjects = combo(m_atlas);
    m_findAtlas = button(m_atlas, 128);
    grid->addWidget(m_ostraName, 0, 0, 1, 3);
    grid->addWidget(m_ostraNumber, 1, 0);
    grid->addWidget(m_ostraObjects, 1, 1);
    grid->addWidget(m_findAtlas, 1, 2);
    grid->setColumnStretch(1, 1);

    std::tie(m_deepSky, grid) = frame(253);
    m_deepSkyName = combo(m_deepSky);
    m_deepSkyNumber = make<QLineEdit>(m_deepSky);
    m_findDeepSky = button(m_deepSky, 128);
    m_commonNames = combo(m_deepSky);
    m_findCommon = button(m_deepSky, 0);
    m_findCommon->setText(QStringLiteral("\u2714"));
    grid->addWidget(m_deepSkyName, 0, 0);
    grid->addWidget(m_deepSkyNumber, 0, 1);
    grid->addWidget(m_findDeepSky, 0, 2);
    grid->addWidget(m_commonNames, 1, 0, 1, 2);
    grid->addWidget(m_findCommon, 1, 2);
    grid->setColumnStretch(0, 1);

    auto *label = make<QLabel>(this);
    label->setText(text(933));
    top->addWidget(label);
    auto *quickRow = new QHBoxLayout;
    m_quick = make<QLineEdit>(this);
    m_quick->setObjectName(QStringLiteral("txtQuickSearch"));
    m_findQuick = button(this, 128);
    quickRow->addWidget(m_quick, 1);
    quickRow->addWidget(m_findQuick);
    top->addLayout(quickRow);
    m_close = button(this, 129);
    top->addWidget(m_close, 0, Qt::AlignHCenter);

    // The frames' titles are bold, not what they hold.
    for (QGroupBox *g : {m_solsys, m_stars, m_constellations, m_atlas, m_deepSky})
        for (QWidget *child : g->findChildren<QWidget *>())
            child->setFont(normal);
    // The number boxes take about ten digits; the names' lists open as wide as their names.
    const int digits = m_starData->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 12;
    for (QLineEdit *box : {m_starData, m_ostraNumber, m_deepSkyNumber})
        box->setFixedWidth(digits);
    // The star list shows several choices at once.
    m_starChoice->setMinimumHeight(4 * m_starChoice->fontMetrics().height() + 2 * m_starChoice->frameWidth() + 4);
    m_starChoice->setMinimumWidth(m_starChoice->fontMetrics().horizontalAdvance(QStringLiteral("Hipparcos__")));
    // The buttons of one column take one width, the widest caption's.
    int width = 0;
    // One pass finds the widest size hint, the next applies it; hints of 60 and 75 make both
    // buttons at least 75 wide. The Close and check mark buttons keep their own width.
    for (QPushButton *b : {m_findSolsys, m_findStar, m_findConstellation, m_findAtlas, m_findDeepSky, m_findQuick})
        width = std::max(width, b->sizeHint().width());
    for (QPushButton *b : {m_findSolsys, m_findStar, m_findConstellation, m_findAtlas, m_findDeepSky, m_findQuick})
        b->setMinimumWidth(width);

    // The user's choices go to the controller's handlers, as code's selections do.
    connect(m_solsysName, &QComboBox::activated, this, [this](int i) { m_c.solsysIndex = i; });
    connect(m_findSolsys, &QPushButton::clicked, this, [this] { m_c.cmdFindSolsys_Click(); refresh(); });
    // currentRowChanged is also sent when code clears the list or sets its row. Without the flag,
    // refresh() would call the click handler, which would call refresh() again.
    connect(m_starChoice, &QListWidget::currentRowChanged, this, [this](int i) {
        if (!m_refreshing) {
            m_c.lstFindStar_Click(i);
            refresh();
        }
    });
    connect(m_starName, &QComboBox::activated, this, [this](int i) { m_c.cbStarName_Click(i); refresh(); });
    // textEdited is silent when code calls setText(), so the copy back in refresh() does not count
    // as typing.
    connect(m_starData, &QLineEdit::textEdited, this, [this](const QString &t) { m_c.txtStarData_Change(t); refresh(); });
    connect(m_starData, &QLineEdit::returnPressed, this, [this] { m_c.cmdFindStar_Click(); refresh(); });
    connect(m_findStar, &QPushButton::clicked, this, [this] { m_c.cmdFindStar_Click(); refresh(); });
    connect(m_constellationName, &QComboBox::activated, this,
            [this](int i) { m_c.cbConstellationName_Click(i); refresh(); });
    connect(m_bayerFlams, &QComboBox::activated, this, [this](int i) { m_c.cbConstellationBayerFlams_Click(i); });
    // clicked is not sent by setChecked(), so showing the option in refresh() does not run this
    // handler.
    connect(m_bayer, &QRadioButton::clicked, this, [this] { m_c.optConstellBF_Click(false); refresh(); });
    connect(m_flamsteed, &QRadioButton::clicked, this, [this] { m_c.optConstellBF_Click(true); refresh(); });
    connect(m_findConstellation, &QPushButton::clicked, this, [this] { m_c.cmdFindConstellation_Click(); refresh(); });
    connect(m_deepSkyName, &QComboBox::activated, this, [this](int i) { m_c.deepSkyIndex = i; });
    connect(m_deepSkyNumber, &QLineEdit::textEdited, this, [this](const QString &t) { m_c.deepSkyNumber = t; });
    connect(m_deepSkyNumber, &QLineEdit::returnPressed, this, [this] { m_c.cmdFindDeepSky_Click(); refresh(); });
    connect(m_findDeepSky, &QPushButton::clicked, this, [this] { m_c.cmdFindDeepSky_Click(); refresh(); });
    connect(m_commonNames, &QComboBox::activated, this, [this](int i) { m_c.deepSkyCommonIndex = i; });
    connect(m_findCommon, &QPushButton::clicked, this, [this] { m_c.cmdFindDeepSkyCommonNames_Click(); });
    connect(m_findAtlas, &QPushButton::clicked, this, [this] { m_c.cmdFindOstraatlas_Click(); });
    connect(m_quick, &QLineEdit::returnPressed, this, [this] { runQuickSearch(m_quick->text()); });
    // The focus moves from the button to the line first, so the text that runQuickSearch() leaves
    // selected is replaced by the next typing.
    connect(m_findQuick, &QPushButton::clicked, this, [this] {
        m_quick->setFocus();
        runQuickSearch(m_quick->text());
    });
    connect(m_close, &QPushButton::clicked, this, [this] { cmdFindClose_Click(); });

    // Key preview: the window sees every key before its controls.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    installEventFilter(this);
}

void FindWindow::placeFromSettings()
{
    core::RestoreWindowPlace(*this, m_params, SngKey::Find_left, SngKey::Find_top, Twips);
}

void FindWindow::storePosition()
{
    core::StoreWindowPlace(*this, m_params, SngKey::Find_left, SngKey::Find_top, Twips);
}

// Used by the Close button and the Escape key. The window is hidden and not destroyed, so its
// contents remain for the next time. hide() sends no close event, so the 0 stored here is not
// overwritten by closeEvent().
void FindWindow::cmdFindClose_Click()
{
    storePosition();
    hide();
    m_params.set(IntKey::Find_displayed_at_launch, 0);
}

// Runs when the window is closed by its title bar or by close(). It stores 1 for the display at
// launch, where the Close button and Escape store 0.
void FindWindow::closeEvent(QCloseEvent *event)
{
    storePosition();
    m_params.set(IntKey::Find_displayed_at_launch, 1);
    event->accept();
}

// Qt sends WindowActivate each time the window becomes the active one, not just when it is first
// shown, so the contents are brought up to date on every return to it.
bool FindWindow::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        Activate();
    return QWidget::event(e);
}

void FindWindow::Activate()
{
    // Read at each activation, so a changed setting takes effect the next time the window is
    // entered. An empty tooltip text shows no tooltip.
    const bool tips = m_params.get(IntKey::Display_tooltips_help) == 1;
    const std::pair<QWidget *, int> tipTable[] = {
        {m_solsysName, 1107}, {m_findSolsys, 1108},       {m_starChoice, 1031},  {m_starName, 1032},
        {m_starData, 1033},   {m_bayerFlams, 1034},       {m_constellationName, 1035}, {m_findStar, 1036},
        {m_findConstellation, 1037}, {m_ostraName, 1038}, {m_ostraNumber, 1039}, {m_ostraObjects, 1040},
        {m_findAtlas, 1041},  {m_close, 1042},            {m_deepSkyName, 1109}, {m_commonNames, 2346},
        {m_deepSkyNumber, 1110}, {m_findDeepSky, 1111},   {m_findCommon, 2347},  {m_findQuick, 1573},
        {m_quick, 1405},
    };
    for (const auto &[w, n] : tipTable)
        w->setToolTip(tips ? text(n) : QString());
    // The controller goes first, and the remembered body is then looked up in its list and
    // replaces its selection. A name that is not in the list gives -1 and leaves the controller's
    // choice as it is. refresh() comes last so that it shows the outcome.
    m_c.Activate();
    const QString remembered = m_params.get(core::StrKey::Solsys_find_object);
    const int body = int(m_c.solsysNames.indexOf(remembered));
    if (body >= 0)
        m_c.solsysIndex = body;
    refresh();
}

// Copies in one direction, from the controller and the settings to the controls. Anything typed or
// chosen that the controller has not been told of can be overwritten here.
void FindWindow::refresh()
{
    m_refreshing = true;
    const bool solsys = m_params.get(IntKey::Solsys_display) == 1;
    m_solsys->setEnabled(solsys);
    fill(m_solsysName, m_c.solsysNames, m_c.solsysIndex);
    // Rebuilt when the number of choices differs. On other calls the rows stay, which matters
    // because refresh() also runs from inside this list's own currentRowChanged signal.
    if (m_starChoice->count() != m_c.starChoices.size()) {
        m_starChoice->clear();
        m_starChoice->addItems(m_c.starChoices);
    }
    m_starChoice->setCurrentRow(m_c.starChoice);
    fill(m_starName, m_c.starNames, m_c.starNameIndex);
    // setText() moves the cursor to the end. Skipping it when the text is equal lets the user type
    // in the middle of the line, although each keystroke ends in a refresh.
    if (m_starData->text() != m_c.starData)
        m_starData->setText(m_c.starData);
    fill(m_constellationName, m_c.constellationEntries, m_c.constellationIndex);
    fill(m_bayerFlams, m_c.bayerFlams, m_c.bayerFlamsIndex);
    // Qt ignores an attempt to uncheck the checked button of an exclusive pair. Setting both still
    // works, because one of the two calls is a check and that clears the other button.
    m_bayer->setChecked(!m_c.flamsteedOption);
    m_flamsteed->setChecked(m_c.flamsteedOption);
    fill(m_ostraName, m_c.ostraNames, m_c.ostraIndex);
    fill(m_deepSkyName, m_c.deepSkyNames, m_c.deepSkyIndex);
    if (m_deepSkyNumber->text() != m_c.deepSkyNumber)
        m_deepSkyNumber->setText(m_c.deepSkyNumber);
    // Refilled when the list itself has changed, so other refreshes leave this box and its
    // selection alone.
    if (m_shownCommonNames != m_c.deepSkyCommonNames) {
        m_shownCommonNames = m_c.deepSkyCommonNames;
        fill(m_commonNames, m_c.deepSkyCommonNames, m_c.deepSkyCommonIndex);
    }
    const bool deepSky = m_params.get(IntKey::Display_deepsky) == 1;
    // With deep-sky display on, database 5 enables the atlas group and any other value the
    // deep-sky group, never both. With the display off, both are disabled.
    const bool atlas = deepSky && m_params.get(IntKey::Deepsky_database) == 5;
    m_atlas->setEnabled(atlas);
    m_deepSky->setEnabled(deepSky && !atlas);
    const bool stars = m_params.get(IntKey::Display_stars) == 1;
    m_stars->setEnabled(stars);
    m_constellations->setEnabled(stars);
    m_starName->setEnabled(stars);
    m_bayerFlams->setEnabled(stars);
    // A return added above this line would leave the flag set, and clicks in the star list would
    // then be ignored.
    m_refreshing = false;
}

// The text can come from the quick line or from another caller, so the line is brought into step
// first. Empty text still clears the controller's copy and refreshes, but starts no search.
void FindWindow::runQuickSearch(const QString &typed)
{
    if (m_quick->text() != typed)
        m_quick->setText(typed);
    m_c.quickSearchText = typed;
    if (!typed.isEmpty())
        m_c.txtQuickSearch_Enter();
    refresh();
    // Done after the search and the refresh, so the whole text stands selected and the next typing
    // replaces it.
    m_quick->setSelection(0, int(m_quick->text().size()));
}

bool FindWindow::eventFilter(QObject *watched, QEvent *e)
{
    // F3 to F6 reach the main window's entries through their shortcuts: this window is one of
    // its tool windows.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape) {
        // Returning true ends the key press here, so the control that had the focus does not
        // handle Escape as well.
        cmdFindClose_Click();
        return true;
    } else if (e->type() == QEvent::FocusIn && (watched == m_quick || watched == m_starData ||
                                                watched == m_deepSkyNumber || watched == m_ostraNumber)) {
        // The cast holds because `watched` was just compared with the four line edits.
        auto *box = static_cast<QLineEdit *>(watched);
        // A mouse click gives the focus before the press itself is handled, and the press would
        // clear a selection made now. The queued call runs after it; with `box` as its context it
        // is dropped if the box is gone by then.
        QMetaObject::invokeMethod(box, [box] { box->selectAll(); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace qor::find
