/*
 * Drives the window that sets up, computes, shows, saves and prints an ephemeris table of
 * solar-system bodies. Choices are loaded from the parameter store at construction and written
 * back when the window closes. Apply gathers the widgets into a request, checks it and hands it to
 * a job, which a zero-interval timer advances in short slices on the GUI thread; the partial table
 * goes to the grid's model until the last slice finishes the run. While a job exists, Apply and
 * Clear do nothing. Calls into the rest of the program go through hooks, and the shown code tests
 * each one before using it.
 */
#include "planning/windows/ephemeriswindow.h"

#include "core/fonts.h"
#include "core/messages.h"
#include "core/orbitalelementtable.h"
#include "core/settings/paramstore.h"
#include "core/texthelpers.h"
#include "core/uitexts.h"
#include "core/windowplacement.h"
#include "planning/ephemeris/daterange.h"
#include "planning/ephemeris/ephemerisprint.h"
#include "vur/vur.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qor::planning {

using core::DblKey;
using core::IntKey;
using core::SngKey;
using core::StrKey;

namespace {
// A twip is 1/1440 inch, so at 96 pixels per inch one pixel is 1440 / 96 = 15 twips. Restoring and
// storing the window's place must use the same factor, or the window would shift from one session
// to the next.
constexpr double kTwipsPerPixel = 15.0;
// Each slice of the computation stays under this, so the window keeps answering.
constexpr std::chrono::milliseconds kSlice(15);

// The calendar picture of the date boxes: a page with a red top band and a grid of days.
QIcon calendarIcon()
{
    QPixmap pm(16, 16);
    // A new pixmap holds undefined pixels, so it is cleared before anything is drawn on it.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(60, 60, 60));
    p.setBrush(Qt::white);
    p.drawRect(1, 2, 13, 12);
    p.fillRect(2, 3, 12, 3, QColor(200, 40, 40));
    // Marks fall at y = 8, 10, 12 and x = 3, 6, 9, 12: three weeks of four days, each mark 2
    // pixels by 1.
    for (int y = 8; y <= 12; y += 2)
        for (int x = 3; x <= 12; x += 3)
            p.fillRect(x, y, 2, 1, QColor(60, 60, 60));
    return QIcon(pm);
}
} // namespace

// ---------------------------------------------------------------- model

void EphemerisTableModel::setTable(EphemerisTable table)
{
    // The whole table is swapped inside a model reset because the row count may change. A reset
    // also makes the view drop its current cell and selection, so finishApply sets the current
    // cell only after its last setTable.
    beginResetModel();
    m_table = std::move(table);
    endResetModel();
}

int EphemerisTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent means a cell, and cells have no children; answering 0 keeps the model a flat
    // table.
    return parent.isValid() ? 0 : int(m_table.rows.size());
}

int EphemerisTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : EphemerisColumnCount;
}

QVariant EphemerisTableModel::data(const QModelIndex &index, int role) const
{
    // The row is checked against the table, but the column is not: callers must stay within
    // EphemerisColumnCount, as indexes made by the view do.
    if (!index.isValid() || index.row() >= int(m_table.rows.size()))
        return {};
    const EphemerisRow &row = m_table.rows[std::size_t(index.row())];
    const int c = index.column();
    if (row.blockHeading) {
        switch (role) {
        // A block heading carries its name in every column but the first. finishApply then spans
        // column 1 to the right edge, so the name shows once across the row while column 0 stays
        // blank and uncoloured.
        case Qt::DisplayRole: return c == 0 ? QVariant() : QVariant(row.name);
        case Qt::BackgroundRole: return c == 0 ? QVariant() : QVariant(QColor(255, 255, 100));
        case Qt::FontRole: {
            QFont f;
            f.setBold(true);
            return f;
        }
        default: return {};
        }
    }
    if (role == Qt::DisplayRole)
        return row.cells[std::size_t(c)];
    // The flags are cast to int because a view reads the alignment role as a plain number.
    if (role == Qt::TextAlignmentRole && c >= 3 && c <= 5)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::FontRole) {
        // Fixed-width digits keep the columns of figures aligned.
        return core::ProgramFont(QStringLiteral("monospace"), core::FontKind::Mono);
    }
    return {};
}

QVariant EphemerisTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= EphemerisColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return m_table.heading[std::size_t(section)];
    // fitColumns measures the headings in bold too, so a change of weight here has to be made
    // there as well.
    if (role == Qt::FontRole) {
        QFont f;
        f.setBold(true);
        return f;
    }
    return {};
}

// ---------------------------------------------------------------- window

EphemerisWindow::EphemerisWindow(core::ParamStore &params, const core::UiTexts &texts, core::Messages &messages,
                                 EphemerisWindowHooks hooks, QWidget *parent)
    : QDialog(parent, Qt::Tool), m_params(params), m_texts(texts), m_messages(messages), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("fmEphemeris"));
    setWindowTitle(texts(822));
    setModal(false);

    // Bodies.
    auto *bodies = new QGroupBox(this);
    auto *bodyGrid = new QGridLayout(bodies);
    // The position in this list is the body's index everywhere else: in m_chk, in the stored
    // selection string and in the request's names, which cmdApply_Click reads as 385 + index.
    // Reordering it would break all three.
    const int bodyText[10] = {385, 386, 387, 388, 389, 390, 391, 392, 393, 394};
    for (int i = 0; i < 10; ++i) {
        m_chk[std::size_t(i)] = new QCheckBox(texts(bodyText[i]), bodies);
        m_chk[std::size_t(i)]->setObjectName(QStringLiteral("chkObject(%1)").arg(i));
        // Fills the grid column by column, five to a column: body 7 lands in row 7 % 5 = 2, column
        // 7 / 5 = 1.
        bodyGrid->addWidget(m_chk[std::size_t(i)], i % 5, i / 5);
    }
    m_all = new QPushButton(texts(505), bodies);
    m_all->setObjectName(QStringLiteral("cmdAll"));
    m_none = new QPushButton(texts(506), bodies);
    m_none->setObjectName(QStringLiteral("cmdNone"));
    m_sunMoon = new QPushButton(QStringLiteral("☉☾"), bodies);
    m_sunMoon->setObjectName(QStringLiteral("cmdSunMoon"));
    bodyGrid->addWidget(m_all, 0, 2);
    bodyGrid->addWidget(m_none, 1, 2);
    bodyGrid->addWidget(m_sunMoon, 2, 2);

    auto *ac = new QGroupBox(texts(860), this);
    ac->setObjectName(QStringLiteral("fraAC"));
    auto *acGrid = new QGridLayout(ac);
    // The asteroid and comet boxes share the array with the ten bodies as entries 10 and 11, so
    // loops over 12 take them in and loops over 10 leave them out. Their lists use the same
    // numbers in fillList.
    m_chk[10] = new QCheckBox(texts(861), ac);
    m_chk[11] = new QCheckBox(texts(862), ac);
    m_chk[10]->setObjectName(QStringLiteral("chkObject(10)"));
    m_chk[11]->setObjectName(QStringLiteral("chkObject(11)"));
    m_cmbAsteroid = new QComboBox(ac);
    m_cmbAsteroid->setObjectName(QStringLiteral("cmbAsteroid"));
    m_cmbComet = new QComboBox(ac);
    m_cmbComet->setObjectName(QStringLiteral("cmbComet"));
    for (QComboBox *c : {m_cmbAsteroid, m_cmbComet}) {
        c->setEditable(true);
        // Typed text must not add an item: each row of a list has to match the same row of
        // m_asteroidIndex or m_cometIndex, and an inserted row would have no record key.
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setMinimumContentsLength(22);
    }
    acGrid->addWidget(m_chk[10], 0, 0);
    acGrid->addWidget(m_cmbAsteroid, 0, 1);
    acGrid->addWidget(m_chk[11], 1, 0);
    acGrid->addWidget(m_cmbComet, 1, 1);

    // Range and step.
    auto *range = new QGroupBox(this);
    auto *rangeGrid = new QGridLayout(range);
    // Each date takes two grid rows, the box with its buttons at i * 2 and the readable date under
    // it at i * 2 + 1. The end date thus uses rows 2 and 3, and the step starts at row 4.
    const int rangeCaption[2] = {508, 509};
    for (int i = 0; i < 2; ++i) {
        rangeGrid->addWidget(new QLabel(texts(rangeCaption[i]), range), i * 2, 0);
        m_range[std::size_t(i)] = new QLineEdit(range);
        m_range[std::size_t(i)]->setObjectName(QStringLiteral("txtEphRange(%1)").arg(i));
        // eventFilter remembers the box's text when it gains the focus and checks it when it loses
        // it.
        m_range[std::size_t(i)]->installEventFilter(this);
        m_today[std::size_t(i)] = new QPushButton(QStringLiteral("!"), range);
        m_today[std::size_t(i)]->setObjectName(QStringLiteral("cmdEphCurrentDate(%1)").arg(i));
        m_today[std::size_t(i)]->setFixedWidth(28);
        m_calendar[std::size_t(i)] = new QToolButton(range);
        m_calendar[std::size_t(i)]->setObjectName(QStringLiteral("imgEphRange(%1)").arg(i));
        m_calendar[std::size_t(i)]->setIcon(calendarIcon());
        m_rangeLabel[std::size_t(i)] = new QLabel(range);
        m_rangeLabel[std::size_t(i)]->setObjectName(QStringLiteral("lblEphRange(%1)").arg(i));
        m_rangeLabel[std::size_t(i)]->setMinimumWidth(150);
        rangeGrid->addWidget(m_range[std::size_t(i)], i * 2, 1);
        rangeGrid->addWidget(m_today[std::size_t(i)], i * 2, 2);
        rangeGrid->addWidget(m_calendar[std::size_t(i)], i * 2, 3);
        rangeGrid->addWidget(m_rangeLabel[std::size_t(i)], i * 2 + 1, 1, 1, 3);
    }
    rangeGrid->addWidget(new QLabel(texts(510), range), 4, 0);
    m_steps = new QLineEdit(range);
    m_steps->setObjectName(QStringLiteral("txtEphNbSteps"));
    m_steps->installEventFilter(this);
    m_unit = new QComboBox(range);
    // Seven units, at indexes 0 to 6. The index itself is stored in the settings and sent in the
    // request, so the order of these texts is part of the saved format.
    m_unit->setObjectName(QStringLiteral("cmbEphTypesStep"));
    for (int t = 532; t <= 538; ++t)
        m_unit->addItem(texts(t));
    m_month = new QPushButton(QStringLiteral("!!"), range);
    m_month->setObjectName(QStringLiteral("cmdEphCurrentMonth"));
    m_month->setFixedWidth(28);
    m_reset = new QPushButton(QStringLiteral("0"), range);
    m_reset->setObjectName(QStringLiteral("cmdEphRangeReset"));
    m_reset->setFixedWidth(28);
    rangeGrid->addWidget(m_steps, 4, 1);
    rangeGrid->addWidget(m_month, 4, 2);
    rangeGrid->addWidget(m_reset, 4, 3);
    rangeGrid->addWidget(m_unit, 5, 1);

    // Options.
    auto options = [this](int caption, const char *frameName, const std::vector<QString> &labels,
                          QRadioButton **buttons, const char *name) {
        auto *frame = new QGroupBox(caption ? m_texts(caption) : QString(), this);
        frame->setObjectName(QString::fromLatin1(frameName));
        auto *l = new QVBoxLayout(frame);
        for (std::size_t i = 0; i < labels.size(); ++i) {
            buttons[i] = new QRadioButton(labels[i], frame);
            buttons[i]->setObjectName(QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i));
            l->addWidget(buttons[i]);
        }
        return frame;
    };
    QGroupBox *time = options(5192, "fraTime", {texts(5193), QStringLiteral("Loc")}, m_time.data(), "optTime");
    QGroupBox *equinox = options(832, "fraEquinox", {texts(833), texts(834)}, m_equinox.data(), "optEquinox");
    QGroupBox *positions =
        options(835, "fraPositions", {texts(836), texts(837)}, m_positions.data(), "optPositions");
    // The button's index is the decimals code, not the number on its label: code 0 stands for "2",
    // code 1 for "1" and code 2 for "0".
    QGroupBox *decimals = options(848, "fraDecimals", {QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("0")},
                                  m_decimals.data(), "optDecimals");

    // Commands.
    auto button = [this](const QString &caption, const char *name, QStyle::StandardPixmap icon) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // The icon is used only when there is no caption, so the two captioned buttons show text
        // alone.
        if (caption.isEmpty())
            b->setIcon(style()->standardIcon(icon));
        return b;
    };
    m_apply = button({}, "cmdApply", QStyle::SP_MediaPlay);
    m_clear = button({}, "cmdClear", QStyle::SP_DialogResetButton);
    m_save = button({}, "cmdSave", QStyle::SP_DialogSaveButton);
    m_print = button({}, "cmdPrint", QStyle::SP_FileDialogDetailedView);
    m_exit = button(texts(859), "cmdExit", QStyle::SP_DialogCloseButton);
    m_cancel = button(texts(9801), "cmdCancelApply", QStyle::SP_DialogCancelButton);
    m_cancel->setVisible(false);
    m_alone = new QToolButton(this);
    m_alone->setObjectName(QStringLiteral("imgWindowAlone"));
    m_alone->setText(QStringLiteral("▣"));
    m_alone->setAutoFillBackground(true);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("prgEphemeris"));
    m_progress->setVisible(false);
    // QProgressBar replaces %p with the percentage; the last % sign is printed as it stands.
    m_progress->setFormat(texts(9800) + QStringLiteral(" %p %"));

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("fgEphem"));
    // The grid is the model's parent and so deletes it; m_model must not be used once the grid is
    // gone.
    m_model = new EphemerisTableModel(m_grid);
    m_grid->setModel(m_model);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    m_grid->setMinimumSize(820, 300);

    auto *top = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(bodies);
    left->addWidget(ac);
    top->addLayout(left);
    top->addWidget(range);
    auto *opts = new QGridLayout;
    opts->addWidget(time, 0, 0);
    opts->addWidget(equinox, 0, 1);
    opts->addWidget(positions, 1, 0);
    opts->addWidget(decimals, 1, 1);
    top->addLayout(opts);
    auto *commands = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{m_apply, m_clear, m_save, m_print, m_alone})
        commands->addWidget(w);
    commands->addWidget(m_progress, 1);
    commands->addWidget(m_cancel);
    commands->addStretch();
    commands->addWidget(m_exit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(commands);
    layout->addWidget(m_grid, 1);

    m_sliceTimer = new QTimer(this);
    // A zero interval fires each time the event loop has worked through its pending events, so the
    // slices alternate with painting and input instead of blocking them.
    m_sliceTimer->setInterval(0);
    connect(m_sliceTimer, &QTimer::timeout, this, &EphemerisWindow::runSlice);

    // clicked is sent for the user's clicks but not for setChecked. Code that ticks box 10 or 11
    // must therefore call fillList itself, as loadSettings and cmdSunMoon_Click do.
    for (int i = 0; i < 12; ++i)
        connect(m_chk[std::size_t(i)], &QCheckBox::clicked, this, [this, i] { chkObject_Click(i); });
    // activated is sent only when the user picks an item, so the index that fillList sets while
    // rebuilding a list does not overwrite the stored choice.
    connect(m_cmbAsteroid, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { m_params.set(IntKey::Ephem_asteroid_index, std::int16_t(std::max(0, i))); });
    connect(m_cmbComet, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { m_params.set(IntKey::Ephem_comet_index, std::int16_t(std::max(0, i))); });
    connect(m_all, &QPushButton::clicked, this, &EphemerisWindow::cmdAll_Click);
    connect(m_none, &QPushButton::clicked, this, &EphemerisWindow::cmdNone_Click);
    connect(m_sunMoon, &QPushButton::clicked, this, &EphemerisWindow::cmdSunMoon_Click);
    for (int i = 0; i < 2; ++i) {
        connect(m_today[std::size_t(i)], &QPushButton::clicked, this, [this, i] { cmdEphCurrentDate_Click(i); });
        connect(m_calendar[std::size_t(i)], &QToolButton::clicked, this, [this, i] { imgEphRange_Click(i); });
    }
    connect(m_month, &QPushButton::clicked, this, &EphemerisWindow::cmdEphCurrentMonth_Click);
    connect(m_reset, &QPushButton::clicked, this, &EphemerisWindow::cmdEphRangeReset_Click);
    connect(m_apply, &QPushButton::clicked, this, &EphemerisWindow::cmdApply_Click);
    connect(m_cancel, &QPushButton::clicked, this, &EphemerisWindow::cmdCancelApply_Click);
    connect(m_clear, &QPushButton::clicked, this, &EphemerisWindow::cmdClear_Click);
    connect(m_save, &QPushButton::clicked, this, &EphemerisWindow::cmdSave_Click);
    connect(m_print, &QPushButton::clicked, this, &EphemerisWindow::cmdPrint_Click);
    connect(m_exit, &QPushButton::clicked, this, &EphemerisWindow::cmdExit_Click);
    // The hook gets 0 here, while leaving the window sends -1. activate follows so that the
    // button's colour shows the main window's new state.
    connect(m_alone, &QToolButton::clicked, this, [this] {
        if (m_hooks.updateMainWindowVisibility)
            m_hooks.updateMainWindowVisibility(0);
        activate();
    });

    // Must come last: it reads and sets widgets built all through this constructor.
    loadSettings();
}

EphemerisWindow::~EphemerisWindow() = default;

void EphemerisWindow::loadSettings()
{
    m_filling = true;
    core::RestoreWindowPlace(*this, m_params, SngKey::Ephem_left, SngKey::Ephem_top, kTwipsPerPixel);

    // The selection is ten comma-separated flags: "1,0,0,0,0,0,0,0,0,1" ticks the first and the
    // tenth body. With any other number of parts, all ten boxes are left unticked rather than half
    // applied.
    const QStringList parts = core::Split(m_params.get(StrKey::Ephem_select), QStringLiteral(","));
    for (int i = 0; i < 10; ++i)
        m_chk[std::size_t(i)]->setChecked(parts.size() == 10 && parts[i] == QLatin1String("1"));
    const QLocale locale;
    const double from = m_params.get(DblKey::Ephem_date_from), to = m_params.get(DblKey::Ephem_date_to);
    // Zero or a negative number means no date and leaves the box blank; saveSettings writes -1 for
    // a box it cannot read. Fifteen significant digits keep the fraction of a Julian day, as in
    // 2460310.5.
    m_range[0]->setText(from > 0 ? locale.toString(from, 'g', 15) : QString());
    m_range[1]->setText(to > 0 ? locale.toString(to, 'g', 15) : QString());
    showRangeDate(0);
    showRangeDate(1);
    m_steps->setText(QString::number(m_params.get(IntKey::Ephem_date_steps)));
    const int unit = m_params.get(IntKey::Ephem_date_unit);
    // -1 is accepted because saveSettings stores it when no unit is chosen, and it restores that
    // empty state. Other values outside 0 to 6 fall back to index 3.
    m_unit->setCurrentIndex(unit >= -1 && unit <= 6 ? unit : 3);
    m_equinox[m_params.get(IntKey::Ephem_equinox) != 0 ? 1 : 0]->setChecked(true);
    m_positions[m_params.get(IntKey::Ephem_positions) != 0 ? 1 : 0]->setChecked(true);
    m_time[m_params.get(IntKey::Ephem_time) != 0 ? 1 : 0]->setChecked(true);
    const int dec = m_params.get(IntKey::Ephem_decimals);
    // A stored value outside 0 to 2 ticks none of the three buttons.
    if (dec >= 0 && dec <= 2)
        m_decimals[std::size_t(dec)]->setChecked(true);
    m_decimalsCode = dec;
    // The grid starts with 50 blank rows. emptyGrid copies the model's heading, still blank at
    // this point, and setHeading then fills it in; setHeading reads the time buttons, so they must
    // be set before it.
    m_model->setTable(emptyGrid(50));
    setHeading();
    m_save->setEnabled(false);
    m_print->setEnabled(false);
    const std::int16_t flags[2] = {m_params.get(IntKey::Ephem_asteroid), m_params.get(IntKey::Ephem_comet)};
    for (int k = 0; k < 2; ++k) {
        QCheckBox *box = m_chk[std::size_t(10 + k)];
        QComboBox *list = k == 0 ? m_cmbAsteroid : m_cmbComet;
        box->setChecked(flags[k] == 1);
        // fillList looks at the check box, so the box has to be set before the call; an unticked
        // box gives an empty, disabled list.
        fillList(10 + k);
        list->setEnabled(flags[k] == 1);
    }
    // Both lists have just been read from the element table, so their stale marks are cleared
    // here; otherwise the first activate could fill them again for nothing.
    if (m_hooks.listsStale)
        m_hooks.listsStale() = {0, 0};
    m_filling = false;
}

void EphemerisWindow::saveSettings()
{
    core::StoreWindowPlace(*this, m_params, SngKey::Ephem_left, SngKey::Ephem_top, kTwipsPerPixel);
    QStringList select;
    for (int i = 0; i < 10; ++i)
        select << (m_chk[std::size_t(i)]->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    m_params.set(StrKey::Ephem_select, select.join(QLatin1Char(',')));
    const QLocale locale;
    for (int i = 0; i < 2; ++i) {
        bool ok = false;
        const double v = locale.toDouble(m_range[std::size_t(i)]->text(), &ok);
        // An empty or unreadable box is stored as -1, which loadSettings turns back into a blank
        // box.
        m_params.set(i == 0 ? DblKey::Ephem_date_from : DblKey::Ephem_date_to, ok ? v : -1.0);
    }
    m_params.set(IntKey::Ephem_date_steps, StoredStep(m_steps->text()));
    m_params.set(IntKey::Ephem_date_unit, std::int16_t(m_unit->currentIndex()));
    m_params.set(IntKey::Ephem_equinox, m_equinox[0]->isChecked() ? 0 : 1);
    m_params.set(IntKey::Ephem_positions, m_positions[0]->isChecked() ? 0 : 1);
    m_params.set(IntKey::Ephem_time, m_time[0]->isChecked() ? 0 : 1);
    for (int i = 0; i < 3; ++i)
        if (m_decimals[std::size_t(i)]->isChecked())
            m_params.set(IntKey::Ephem_decimals, std::int16_t(i));
    m_params.set(IntKey::Ephem_asteroid, m_chk[10]->isChecked() ? 1 : 0);
    m_params.set(IntKey::Ephem_comet, m_chk[11]->isChecked() ? 1 : 0);
}

void EphemerisWindow::setTooltips()
{
    const bool on = m_params.get(IntKey::Display_tooltips_help) == 1;
    // An empty string removes a tooltip. activate runs this each time the window is shown, so
    // switching the help option on or off takes effect at the next showing without a restart.
    auto tip = [this, on](QWidget *w, int n) { w->setToolTip(on ? m_texts(n) : QString()); };
    // The twelve boxes use texts 1342 to 1353 in the order of m_chk; the date boxes go on from
    // 1354.
    for (int i = 0; i < 12; ++i)
        tip(m_chk[std::size_t(i)], 1342 + i);
    tip(m_cmbAsteroid, 1368);
    tip(m_cmbComet, 1369);
    tip(m_all, 1340);
    tip(m_none, 1339);
    tip(m_sunMoon, 1341);
    tip(m_range[0], 1354);
    tip(m_range[1], 1355);
    tip(m_calendar[0], 1356);
    tip(m_calendar[1], 1357);
    tip(m_today[0], 1358);
    tip(m_today[1], 1359);
    tip(m_steps, 1360);
    tip(m_unit, 1361);
    tip(m_month, 1362);
    tip(m_apply, 1363);
    tip(m_clear, 1364);
    tip(m_save, 1365);
    tip(m_print, 1366);
    tip(m_reset, 1367);
    tip(m_equinox[0], 1370);
    tip(m_equinox[1], 1371);
    tip(m_positions[0], 1372);
    tip(m_positions[1], 1373);
    for (int i = 0; i < 3; ++i)
        tip(m_decimals[std::size_t(i)], 1374 + i);
    tip(m_exit, 1377);
    tip(m_grid, 1378);
    tip(m_time[0], 1542);
    tip(m_time[1], 1543);
}

// Brings the window up to date with what may have changed while it was hidden: the tooltip option,
// the element lists and whether the main window shows. It runs at each showing and after a click
// on the main-window button.
void EphemerisWindow::activate()
{
    setTooltips();
    if (m_hooks.listsStale) {
        const std::array<std::int16_t, 2> stale = m_hooks.listsStale();
        // A mark of -1 means the element table has changed since the list was filled. An unticked
        // list is skipped, as it is empty and will be filled when its box is ticked.
        for (int k = 0; k < 2; ++k)
            if (stale[std::size_t(k)] == -1 && m_chk[std::size_t(10 + k)]->isChecked())
                fillList(10 + k);
    }
    // Without the hook the main window counts as visible, which gives the green button; red means
    // it is hidden.
    const bool visible = !m_hooks.mainWindowVisible || m_hooks.mainWindowVisible();
    QPalette p = m_alone->palette();
    p.setColor(QPalette::Button, visible ? QColor(128, 255, 128) : QColor(255, 128, 128));
    m_alone->setPalette(p);
}

void EphemerisWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    activate();
}

void EphemerisWindow::keyPressEvent(QKeyEvent *event)
{
    // QDialog would answer Escape by rejecting the dialog. Taking the key here sends it through
    // the Exit button's path, so the window's place is stored and the main window is told.
    if (event->key() == Qt::Key_Escape) {
        cmdExit_Click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void EphemerisWindow::closeEvent(QCloseEvent *event)
{
    // The job is cancelled before anything else, so that the window does not go on computing after
    // it closes.
    cmdCancelApply_Click();
    saveSettings();
    if (m_hooks.updateMainWindowVisibility)
        m_hooks.updateMainWindowVisibility(-1);
    QDialog::closeEvent(event);
}

bool EphemerisWindow::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<QLineEdit *>(watched);
    if (box && event->type() == QEvent::FocusIn) {
        // One remembered text serves all three boxes because only one of them can have the focus.
        // It is what validateRange and validateSteps put back when they refuse an entry.
        m_focusText = box->text();
        // Selecting is put off until the current event is done, since the mouse press that gave
        // the focus would otherwise place the cursor and undo it. With the box as context, the
        // call is dropped if the box is destroyed first.
        QTimer::singleShot(0, box, &QLineEdit::selectAll);
    } else if (box && event->type() == QEvent::FocusOut) {
        if (box == m_steps)
            validateSteps();
        else
            validateRange(box == m_range[1] ? 1 : 0);
    }
    // The event is passed on after the check, so the box still does its own focus handling.
    return QDialog::eventFilter(watched, event);
}

bool EphemerisWindow::validateRange(int index)
{
    QLineEdit *box = m_range[std::size_t(index)];
    if (DateBoxAccepts(box->text(), QLocale())) {
        showRangeDate(index);
        return true;
    }
    // A refused date brings a warning and then the text the box had when it gained the focus. The
    // label below is rewritten only on the accepted path.
    m_messages.sink().show(core::MessageIcon::Warning, m_texts(514), m_texts(539));
    box->setText(m_focusText);
    return false;
}

bool EphemerisWindow::validateSteps()
{
    if (StepBoxAccepts(m_steps->text()))
        return true;
    m_messages.sink().show(core::MessageIcon::Warning, m_texts(514), m_texts(540));
    m_steps->setText(m_focusText);
    return false;
}

// Works from the text now in the box, so code that changes a date box must call this afterwards or
// the label will show the previous date.
void EphemerisWindow::showRangeDate(int index)
{
    m_rangeLabel[std::size_t(index)]->setText(
        RangeDateLabel(m_range[std::size_t(index)]->text(), m_params.get(IntKey::Date_format), QLocale(), false));
}

// Takes a copy of the model's table, replaces its headings and sets it again, leaving the rows
// unchanged. The column widths depend on the heading texts, so they are fitted again straight
// after.
void EphemerisWindow::setHeading()
{
    EphemerisTable t = m_model->table();
    t.heading[0] = m_time[0]->isChecked() ? m_texts(838) : m_texts(5194);
    // Headings are consecutive texts, column 1 being 839. Only column 0 varies, with the choice of
    // time.
    for (int c = 1; c < EphemerisColumnCount; ++c)
        t.heading[std::size_t(c)] = m_texts(838 + c);
    m_model->setTable(std::move(t));
    fitColumns();
}

void EphemerisWindow::fitColumns()
{
    // The shares of the grid's width, each column at least as wide as its widest text.
    const int width = std::max(m_grid->viewport()->width(), 820);
    const QFontMetrics cells(core::ProgramFont(QStringLiteral("monospace"), core::FontKind::Mono));
    // Sample texts stand in for the real cells, so the widths do not depend on the rows and
    // fitting need not scan the table. A longer cell format needs a longer sample here.
    const char *widest[EphemerisColumnCount] = {"2024-01-01 / 00:00:00", "00h00m00.00s", "+00°00'00.00\"",
                                                "-00.0", "0.00", "000.0'", "00h00m", "00h00m00s", "00h00m"};
    for (int c = 0; c < EphemerisColumnCount; ++c) {
        QFont bold = font();
        bold.setBold(true);
        const int need = std::max(cells.horizontalAdvance(QString::fromUtf8(widest[c])),
                                  QFontMetrics(bold).horizontalAdvance(m_model->table().heading[std::size_t(c)]))
                         + 16;
        // The larger of need and share wins. With a width of 1000 and a share of 0.1 the share
        // gives 100 pixels; if the widest text takes 104, need is 104 + 16 = 120 and the column
        // gets 120. The columns together may then be wider than the grid, which scrolls.
        m_grid->setColumnWidth(c, std::max(need, int(std::lround(width * EphemerisColumnShares[std::size_t(c)]))));
    }
}

// Gives blank rows that keep the present headings and decimals code; a negative count gives no
// rows.
EphemerisTable EphemerisWindow::emptyGrid(int rows) const
{
    EphemerisTable t;
    t.heading = m_model->table().heading;
    t.decimalsCode = m_decimalsCode;
    t.rows.resize(std::size_t(std::max(0, rows)));
    return t;
}

void EphemerisWindow::fillList(int index)
{
    QComboBox *list = index == 10 ? m_cmbAsteroid : m_cmbComet;
    std::vector<std::int32_t> &records = index == 10 ? m_asteroidIndex : m_cometIndex;
    // The list and its vector of record keys run in parallel: row i of the list is the record with
    // key records[i]. They are cleared together and must grow together, since cmdApply_Click and
    // finishApply go from the row to the key.
    list->clear();
    records.clear();
    if (!m_chk[std::size_t(index)]->isChecked()) {
        list->setEnabled(false);
        return;
    }
    list->setEnabled(true);
    const core::OrbitalElementTable *table = m_hooks.elements ? m_hooks.elements() : nullptr;
    QStringList items;
    if (table) {
        const bool numbers = m_params.get(IntKey::Ac_display_num) == 1;
        const std::uint8_t kind = index == 10 ? 1 : 0;
        const auto &all = table->records();
        for (std::size_t n = 0; n < all.size(); ++n) {
            const core::OrbitalElementRecord &r = all[n];
            // Leaves out free slots, records hidden by the filter and records of the other kind,
            // so a row in the list is not a position in the element table.
            if (r.InUse != 1 || r.FilteredOut != 0 || r.IsAsteroid != kind)
                continue;
            // Tested before adding, so the message comes only when a further matching record
            // exists: exactly ListLimit records fill the list without it.
            if (int(records.size()) >= ListLimit) {
                m_messages.MsgRes(index == 10 ? 863 : 864, 0);
                break;
            }
            // The key is kept rather than the position, so the record can be looked up again later
            // with find, which tells when it has gone.
            records.push_back(r.Key);
            const QString name = r.Name.text();
            if (kind == 0)
                items << name;
            else if (numbers && !name.isEmpty() && r.Number > 0)
                items << QStringLiteral("(%1) %2").arg(r.Number).arg(name);
            else
                items << (name.isEmpty() ? QStringLiteral("(%1)").arg(r.Number) : name);
        }
    }
    list->addItems(items);
    if (list->count() > 0) {
        // The stored row may lie past the end of a list that has become shorter; the first row is
        // then chosen.
        const int wanted = m_params.get(index == 10 ? IntKey::Ephem_asteroid_index : IntKey::Ephem_comet_index);
        list->setCurrentIndex(wanted >= 0 && wanted < list->count() ? wanted : 0);
    } else {
        list->setCurrentIndex(-1);
    }
}

void EphemerisWindow::chkObject_Click(int index)
{
    if (index >= 10)
        fillList(index);
}

void EphemerisWindow::cmdAll_Click()
{
    for (int i = 0; i < 10; ++i)
        m_chk[std::size_t(i)]->setChecked(true);
}

void EphemerisWindow::cmdNone_Click()
{
    for (int i = 0; i < 10; ++i)
        m_chk[std::size_t(i)]->setChecked(false);
}

void EphemerisWindow::cmdSunMoon_Click()
{
    for (int i = 0; i < 12; ++i) {
        m_chk[std::size_t(i)]->setChecked(false);
        // setChecked sends no clicked signal, so the two element lists are emptied and disabled by
        // this direct call.
        if (i >= 10)
            fillList(i);
    }
    m_chk[0]->setChecked(true);
    m_chk[9]->setChecked(true);
}

void EphemerisWindow::cmdEphCurrentDate_Click(int index)
{
    const vur::DateRecord today = m_hooks.today ? m_hooks.today() : vur::DateRecord{};
    // The text is set before the focus moves to the box, so eventFilter remembers the new date as
    // the one to go back to.
    m_range[std::size_t(index)]->setText(
        JulianDayBoxText(JulianDayOfDate(today.Day, today.Month, today.Year), QLocale()));
    showRangeDate(index);
    m_range[std::size_t(index)]->setFocus();
}

void EphemerisWindow::cmdEphCurrentMonth_Click()
{
    const vur::DateRecord today = m_hooks.today ? m_hooks.today() : vur::DateRecord{};
    const QLocale locale;
    m_range[0]->setText(JulianDayBoxText(JulianDayOfDate(1, today.Month, today.Year), locale));
    showRangeDate(0);
    // The range runs from the first to the last day of the month. In February 2024 DaysInMonth
    // gives 29, so the range is 1 to 29 February.
    m_range[1]->setText(
        JulianDayBoxText(JulianDayOfDate(vur::DaysInMonth(today.Month, today.Year), today.Month, today.Year), locale));
    showRangeDate(1);
    m_steps->setText(QStringLiteral("1"));
    // Index 3 is also the unit used by the reset button and by loadSettings for an invalid stored
    // value.
    m_unit->setCurrentIndex(3);
}

void EphemerisWindow::cmdEphRangeReset_Click()
{
    for (int i = 0; i < 2; ++i) {
        m_range[std::size_t(i)]->clear();
        showRangeDate(i);
    }
    m_steps->clear();
    m_unit->setCurrentIndex(3);
}

void EphemerisWindow::imgEphRange_Click(int index)
{
    QLineEdit *box = m_range[std::size_t(index)];
    bool ok = false;
    double jd = QLocale().toDouble(box->text(), &ok);
    // When the box holds no readable number, ok is false and jd is 0, and both are passed on so
    // that the dialog can tell. The box changes only if the hook returns true.
    if (m_hooks.editDate && m_hooks.editDate(jd, ok))
        box->setText(JulianDayBoxText(jd, QLocale()));
    // Runs after a cancelled dialog too; for an accepted text it also refreshes the label.
    validateRange(index);
}

void EphemerisWindow::cmdClear_Click()
{
    if (computing())
        return;
    m_model->setTable(emptyGrid(0));
    setHeading();
    // Spans belong to the view and not to the model, so emptying the table does not remove those
    // of the block headings.
    m_grid->clearSpans();
    m_save->setEnabled(false);
    m_print->setEnabled(false);
}

// Swaps the command buttons for the progress bar and the Cancel button. Qt keeps override cursors
// on a stack, so each call with true needs exactly one with false: cmdApply_Click makes the first
// and finishApply the second.
void EphemerisWindow::setComputingState(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_apply, m_clear, m_save, m_print})
        w->setVisible(!on);
    m_progress->setVisible(on);
    m_cancel->setVisible(on);
    if (on)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

void EphemerisWindow::cmdApply_Click()
{
    if (computing())
        return;
    EphemerisRequest r;
    for (int i = 0; i < 12; ++i)
        r.ticked[std::size_t(i)] = m_chk[std::size_t(i)]->isChecked();
    const core::OrbitalElementTable *table = m_hooks.elements ? m_hooks.elements() : nullptr;
    // Goes from the list's row to the record's key and then to the record. It gives no body when
    // nothing is chosen or when the record has left the table since the list was filled.
    auto element = [&](QComboBox *list, const std::vector<std::int32_t> &records) -> std::optional<EphemerisElementBody> {
        const int i = list->currentIndex();
        const core::OrbitalElementRecord *found =
            table && i >= 0 && i < int(records.size()) ? table->find(records[std::size_t(i)]) : nullptr;
        if (!found)
            return std::nullopt;
        const core::OrbitalElementRecord &rec = *found;
        EphemerisElementBody b;
        b.record = records[std::size_t(i)];
        b.isAsteroid = rec.IsAsteroid;
        b.elements = rec.Elements;
        b.h = rec.H;
        b.g = rec.G;
        b.magnitudeLaw = rec.MagnitudeLaw;
        b.name = list->itemText(i);
        return b;
    };
    r.asteroid = element(m_cmbAsteroid, m_asteroidIndex);
    r.comet = element(m_cmbComet, m_cometIndex);
    r.firstText = m_range[0]->text();
    r.lastText = m_range[1]->text();
    r.stepText = m_steps->text();
    r.stepUnit = m_unit->currentIndex();
    r.equinoxOfDate = m_equinox[1]->isChecked();
    r.topocentric = !m_positions[0]->isChecked();
    r.localTime = !m_time[0]->isChecked();
    for (int i = 0; i < 3; ++i)
        if (m_decimals[std::size_t(i)]->isChecked())
            r.decimalsCode = i;
    const QLocale locale;
    // Takes the first character of the locale's decimal point, with a comma if the locale gives
    // none.
    r.decimalSeparator = locale.decimalPoint().isEmpty() ? QLatin1Char(',') : locale.decimalPoint().at(0);
    // The locale is captured by value because the request moves into the job, which lives on after
    // this method returns.
    r.readNumber = [locale](const QString &t, double &v) {
        bool ok = false;
        v = locale.toDouble(t, &ok);
        return ok;
    };
    for (int b = 0; b < 10; ++b)
        r.bodyNames[std::size_t(b)] = m_texts(385 + b);
    // Called after the window's own fields are filled and before the check, so what the hook puts
    // into the request is checked as well.
    if (m_hooks.fillRequest)
        m_hooks.fillRequest(r);

    const EphemerisCheck check = CheckEphemerisRequest(r);
    if (!check.ok()) {
        // Message 826 is the only one that also shows a value, check.freeLine, so it needs a
        // different call.
        if (check.message == 826)
            m_messages.MsgRes2Text(826, check.freeLine, 827, 0);
        else
            m_messages.MsgRes2(check.message, check.second, 0);
        return;
    }
    // Too many rows brings a message but does not stop the run, unlike a failed check.
    if (check.tooManyRows)
        m_messages.MsgRes2(828, 829, 0);
    // Set before emptyGrid, which stamps this code on the table. Save and Print use it as well, so
    // they follow the last computation and not a button ticked since.
    m_decimalsCode = r.decimalsCode;
    setHeading();
    // runSlice replaces the whole table, headings included, so the job needs the headings that
    // setHeading has just made.
    r.heading = m_model->table().heading;
    m_grid->clearSpans();
    m_model->setTable(emptyGrid(check.totalRows - 1));
    m_job = std::make_unique<EphemerisJob>(std::move(r));
    // The maximum is at least 1 because a range of 0 to 0 turns a QProgressBar into an endless
    // busy display.
    m_progress->setRange(0, std::max(1, m_job->rowsExpected()));
    m_progress->setValue(0);
    setComputingState(true);
    runSlice();
    // A short ephemeris can be finished by the first slice, and finishApply has then already taken
    // the job; the timer starts only if there is work left.
    if (m_job)
        m_sliceTimer->start();
}

void EphemerisWindow::runSlice()
{
    if (!m_job)
        return;
    const bool done = m_job->runSlice(kSlice);
    // Read before finishApply, which moves the job out of m_job.
    m_progress->setValue(m_job->rowsDone());
    if (done) {
        finishApply();
        return;
    }
    // Shows the rows computed so far.
    m_model->setTable(m_job->table());
}

void EphemerisWindow::finishApply()
{
    m_sliceTimer->stop();
    // Taking the job out first leaves m_job empty before any message box opens. A timer tick or a
    // Cancel that arrives while the box is open then finds no job and returns.
    std::unique_ptr<EphemerisJob> job = std::move(m_job);
    EphemerisTable table = job->table();
    m_model->setTable(table);
    // Spans are set once the final table is in the model, as they go by row number. Each starts at
    // column 1 and covers the rest of the row.
    for (std::size_t i = 0; i < table.rows.size(); ++i)
        if (table.rows[i].blockHeading)
            m_grid->setSpan(int(i), 1, 1, EphemerisColumnCount - 1);
    fitColumns();
    setComputingState(false);
    // The element records keep the place of the last row computed (a record deleted while the
    // ephemeris was computed keeps nothing, and no other record takes its place).
    if (core::OrbitalElementTable *elements = m_hooks.elements ? m_hooks.elements() : nullptr) {
        auto store = [elements](const std::optional<EphemerisElementBody> &body, const EphemerisElementPlace &p) {
            core::OrbitalElementRecord *found = body && p.valid ? elements->find(body->record) : nullptr;
            if (!found)
                return;
            core::OrbitalElementRecord &r = *found;
            r.Magnitude = p.magnitude;
            r.RA = p.ra;
            r.DE = p.de;
            r.X = p.x;
            r.Y = p.y;
        };
        // The request was moved into the job: the bodies are found again from the lists.
        const int ai = m_cmbAsteroid->currentIndex(), ci = m_cmbComet->currentIndex();
        if (job->asteroidPlace().valid && ai >= 0 && ai < int(m_asteroidIndex.size())) {
            EphemerisElementBody b;
            b.record = m_asteroidIndex[std::size_t(ai)];
            store(b, job->asteroidPlace());
        }
        if (job->cometPlace().valid && ci >= 0 && ci < int(m_cometIndex.size())) {
            EphemerisElementBody b;
            b.record = m_cometIndex[std::size_t(ci)];
            store(b, job->cometPlace());
        }
    }
    // Comes after the cursor and the buttons are restored, so the message does not appear over a
    // window still in its computing state. A failed or cancelled run leaves its rows in the grid
    // and returns before Save and Print are enabled.
    if (job->failureMessage() != 0) {
        m_messages.MsgRes2(job->failureMessage(), 831, -1);
        return;
    }
    if (job->cancelled())
        return;
    m_grid->setFocus();
    m_grid->setCurrentIndex(m_model->index(0, 1));
    m_save->setEnabled(true);
    m_print->setEnabled(true);
}

void EphemerisWindow::cmdCancelApply_Click()
{
    if (!m_job)
        return;
    m_job->cancel();
    // Runs a slice at once, so the job meets the cancel request now and not at the next timer
    // tick.
    runSlice();
}

void EphemerisWindow::cmdSave_Click()
{
    const QString folder = m_params.get(StrKey::Ephem_dir_path);
    // A remembered folder that no longer exists is replaced by an empty start path.
    const QString start = !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
    const QString path = m_hooks.saveFileName ? m_hooks.saveFileName(start) : QString();
    if (path.isEmpty())
        return;
    // The folder is remembered as soon as a name is chosen, even if the user then declines to
    // overwrite the file.
    m_params.set(StrKey::Ephem_dir_path, QFileInfo(path).absolutePath());
    if (QFileInfo::exists(path)) {
        const core::MessageButton answer =
            m_messages.sink().ask(core::MessageIcon::Warning, m_texts(847), QDir::toNativeSeparators(path) + m_texts(679),
                                  core::Yes | core::No, core::No);
        if (answer != core::Yes)
            return;
    }
    EphemerisTable t = m_model->table();
    t.decimalsCode = m_decimalsCode;
    int error = 0;
    if (!WriteEphemerisText(path, t, &error))
        m_messages.MsgFileError(9802, path, error, 0);
}

void EphemerisWindow::cmdPrint_Click()
{
    // Nothing is printed without the page setup hook or when it returns false; the settings below
    // are read after it, so they include what the user has just changed there.
    if (!m_hooks.pageSetup || !m_hooks.pageSetup())
        return;
    std::unique_ptr<QPrinter> printer = m_hooks.printer ? m_hooks.printer() : nullptr;
    if (!printer)
        return;
    EphemerisPrintSettings s;
    s.paperCode = m_params.get(IntKey::Paper_size);
    s.portrait = m_params.get(IntKey::Orientation_ephemeris_portrait) == 1;
    s.fontName = m_params.get(StrKey::Ephem_fontname);
    s.fontSize = m_params.get(SngKey::Ephem_fontsize);
    s.bold = m_params.get(IntKey::Ephem_fontbold) == 1;
    s.italic = m_params.get(IntKey::Ephem_fontitalic) == 1;
    EphemerisTable t = m_model->table();
    t.decimalsCode = m_decimalsCode;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int result = PrintEphemerisLines(*printer, EphemerisTextLines(EphemerisText(t)), s);
    // The wait cursor is removed before the message, which would otherwise open under it.
    QApplication::restoreOverrideCursor();
    // Any result but 0 is the number of the message to show.
    if (result != 0)
        m_messages.MsgRes(result, 0);
}

// Hides the window without a close event, so unlike closeEvent it stores only the window's place
// and leaves a running job to its timer. The other choices stay in the widgets for the next
// showing.
void EphemerisWindow::cmdExit_Click()
{
    core::StoreWindowPlace(*this, m_params, SngKey::Ephem_left, SngKey::Ephem_top, kTwipsPerPixel);
    hide();
    if (m_hooks.updateMainWindowVisibility)
        m_hooks.updateMainWindowVisibility(-1);
}

} // namespace qor::planning
