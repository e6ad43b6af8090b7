#include "elements/windows/elementwindow.h"

#include "core/windowplacement.h"
#include "elements/elementeditor.h"
#include "elements/elementfilter.h"
#include "elements/windows/elementdialogs.h"

#include "core/anglehelpers.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/textcodec.h"
#include "core/texthelpers.h"
#include "core/uitexts.h"
#include "vur/acdomain.h"
#include "vur/vur.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qor::elements {

using core::IntKey;
using core::SngKey;
using core::StrKey;

void ElementListModel::reset(const ElementListRows &rows, bool displayNumbers)
{
    beginResetModel();
    m_rows = rows;
    m_numbers = displayNumbers;
    endResetModel();
}

int ElementListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.Rows.size());
}

QVariant ElementListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= int(m_rows.Rows.size()))
        return {};
    return ElementRowText(m_table.record(record(index.row())), m_numbers);
}

namespace {
// The record field behind editor box i: the nine elements, then H and G.
double get(const core::OrbitalElementRecord &r, int i)
{
    const vur::OrbitalElements &e = r.Elements;
    const double v[] = {e.MeanAnomaly,   e.SemiMajorAxis, e.PerihelionDistance, e.Eccentricity, e.ArgumentOfPerihelion,
                        e.AscendingNode, e.Inclination,   e.PerihelionTime,     e.Epoch,        r.H,
                        r.G};
    return v[i];
}

void set(core::OrbitalElementRecord &r, int i, double value)
{
    vur::OrbitalElements &e = r.Elements;
    double *fields[] = {&e.MeanAnomaly,   &e.SemiMajorAxis, &e.PerihelionDistance, &e.Eccentricity,
                        &e.ArgumentOfPerihelion, &e.AscendingNode, &e.Inclination, &e.PerihelionTime, &e.Epoch};
    if (i < 9)
        *fields[i] = value;
    else if (i == 9)
        r.H = float(value);
    else
        r.G = float(value);
}

// The box colours of an enabled (window background) and a disabled (button face) box.
void shade(QWidget *w, bool enabled)
{
    w->setEnabled(enabled);
    w->setBackgroundRole(enabled ? QPalette::Base : QPalette::Button);
}

QPushButton *button(const QString &caption, const char *name)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// Tool tips of the window, by control (UI text numbers).
struct ToolTip {
    const char *control;
    int text;
};
constexpr ToolTip ToolTips[] = {
    {"optAC0", 1214},           {"optAC1", 1215},           {"lstAC", 1216},
    {"chkACdisplayNum", 1225},  {"cmdACfilter", 1217},      {"cmdACsearch", 1218},
    {"cmdACsort", 1219},        {"cmdACadd", 1220},         {"cmdACduplicate", 2283},
    {"cmdACUpdFromJPL", 2425},  {"cmdACdelete", 1221},      {"cmdACclear", 1222},
    {"cmdACimport", 1223},      {"cmdAutoImport", 2028},    {"cmdACexport", 1224},
    {"chkACautoUpdateOEcommandLine", 2426}, {"txtMagElts0", 1209}, {"txtMagElts1", 1210},
    {"txtRA", 1211},            {"txtDE", 1212},            {"txtMag", 1213},
    {"imgACOET", 1245},         {"imgACOEEpoch", 1246},     {"chkACDisplayPosition", 1228},
    {"cmdACDisplayAll", 1229},  {"cmdACDisplayNone", 1230}, {"cmdACgoto", 1231},
    {"chkACDisplayTrajectory", 1232}, {"txtACTrajectory0", 1233}, {"txtACTrajectory1", 1234},
    {"imgACTrajectory0", 1235}, {"imgACTrajectory1", 1236}, {"cmdACCurrentDate0", 1237},
    {"cmdACCurrentDate1", 1238}, {"txtACNbSteps", 1239},    {"cmbACTypesStep", 1240},
    {"cmdACTrajectorygoto", 1241}, {"cmdACTrajectoryNone", 1292}, {"cmdACTrajectoryReset", 1244},
    {"cmdCopy", 1242},          {"cmdPaste", 1243},         {"cmdACapply", 1226},
    {"cmdACclose", 1227},
};
} // namespace

ElementWindow::ElementWindow(ACrepository &repository, core::ParamStore &params, core::Messages &messages,
                             Hooks hooks, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_repository(repository), m_params(params), m_messages(messages),
      m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("fmToolAC"));
    buildLayout();
    // The last position, in twips; a place off the screen (or nearly) starts at its edge.
    core::RestoreWindowPlace(*this, m_params, SngKey::ToolAC_left, SngKey::ToolAC_top,
                             m_params.environment().twipsPerPixel);
    // The window sees its keys before its controls (Escape, Ctrl+A).
    installEventFilter(this);
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

void ElementWindow::buildLayout()
{
    const core::UiTexts &t = m_messages.texts();
    setWindowTitle(t.text(481));
    auto *outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    outer->addLayout(top, 1);
    auto *left = new QVBoxLayout;
    auto *kind = new QGroupBox(t.text(490));
    kind->setObjectName(QStringLiteral("fraACType"));
    auto *kindRow = new QHBoxLayout(kind);
    m_asteroids = new QRadioButton(t.text(491));
    m_comets = new QRadioButton(t.text(492));
    m_asteroids->setObjectName(QStringLiteral("optAC0"));
    m_comets->setObjectName(QStringLiteral("optAC1"));
    // Neither is chosen until the first showing, which chooses one and builds the list.
    m_asteroids->setAutoExclusive(false);
    m_comets->setAutoExclusive(false);
    kindRow->addWidget(m_asteroids);
    kindRow->addWidget(m_comets);
    left->addWidget(kind);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("lstAC"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setUniformItemSizes(true);
    m_model = new ElementListModel(m_repository.table(), this);
    m_list->setModel(m_model);
    left->addWidget(m_list, 1);
    m_numbers = new QCheckBox(t.text(660));
    m_numbers->setObjectName(QStringLiteral("chkACdisplayNum"));
    left->addWidget(m_numbers);
    m_autoUpdate = new QCheckBox(t.text(8889));
    m_autoUpdate->setObjectName(QStringLiteral("chkACautoUpdateOEcommandLine"));
    m_autoUpdate->setChecked(m_params.get(IntKey::Ac_auto_update_oe_cl) == 1);
    left->addWidget(m_autoUpdate);
    top->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    auto *editor = new QGroupBox(t.text(489));
    editor->setObjectName(QStringLiteral("fraACOE"));
    auto *grid = new QGridLayout(editor);
    for (int i = 0; i < 9; ++i) {
        auto *box = new QLineEdit;
        box->setObjectName(QStringLiteral("txtACOE%1").arg(i));
        m_boxLabels[std::size_t(i)] = new QLabel(t.text(521 + i));
        m_boxLabels[std::size_t(i)]->setObjectName(QStringLiteral("lblACOE%1").arg(i));
        grid->addWidget(m_boxLabels[std::size_t(i)], i, 0);
        grid->addWidget(box, i, 1, 1, 2);
        m_boxes[std::size_t(i)] = box;
    }
    m_pickT = button(QStringLiteral("..."), "imgACOET");
    m_pickEpoch = button(QStringLiteral("..."), "imgACOEEpoch");
    grid->addWidget(m_pickT, 7, 3);
    grid->addWidget(m_pickEpoch, 8, 3);
    m_magLabel = new QLabel(t.text(541));
    m_magLabel->setObjectName(QStringLiteral("lblMagElts"));
    grid->addWidget(m_magLabel, 9, 0);
    for (int i = 0; i < 2; ++i) {
        auto *box = new QLineEdit;
        box->setObjectName(QStringLiteral("txtMagElts%1").arg(i));
        grid->addWidget(box, 9, 1 + i);
        m_boxes[std::size_t(9 + i)] = box;
    }
    for (int i = 0; i < 11; ++i) {
        QLineEdit *box = m_boxes[std::size_t(i)];
        connect(box, &QLineEdit::returnPressed, this, [this, i] { elementEdited(i); });
    }
    m_ra = new QLineEdit;
    m_ra->setObjectName(QStringLiteral("txtRA"));
    m_de = new QLineEdit;
    m_de->setObjectName(QStringLiteral("txtDE"));
    m_mag = new QLineEdit;
    m_mag->setObjectName(QStringLiteral("txtMag"));
    int row = 10;
    for (auto [label, box] : {std::pair{641, m_ra}, std::pair{642, m_de}, std::pair{643, m_mag}}) {
        box->setReadOnly(true);
        grid->addWidget(new QLabel(t.text(label)), row, 0);
        grid->addWidget(box, row++, 1, 1, 2);
    }
    connect(m_pickT, &QPushButton::clicked, this, [this] { pickDate(7); });
    connect(m_pickEpoch, &QPushButton::clicked, this, [this] { pickDate(8); });
    right->addWidget(editor);

    // Display and trajectory settings of the selected records.
    auto *display = new QGroupBox(t.text(503));
    display->setObjectName(QStringLiteral("fraACDisplay"));
    auto *dgrid = new QGridLayout(display);
    m_position = new QCheckBox(QStringLiteral("Position"));
    m_position->setObjectName(QStringLiteral("chkACDisplayPosition"));
    m_trajectory = new QCheckBox(t.text(504));
    m_trajectory->setObjectName(QStringLiteral("chkACDisplayTrajectory"));
    QPushButton *all = button(t.text(505), "cmdACDisplayAll");
    QPushButton *none = button(t.text(506), "cmdACDisplayNone");
    QPushButton *gotoButton = button(t.text(500), "cmdACgoto");
    dgrid->addWidget(m_position, 0, 0);
    dgrid->addWidget(all, 0, 1);
    dgrid->addWidget(none, 0, 2);
    dgrid->addWidget(gotoButton, 0, 3);
    dgrid->addWidget(m_trajectory, 1, 0);
    m_displayControls = {m_position, m_trajectory, all, none, gotoButton};
    for (int i = 0; i < 2; ++i) {
        auto *box = new QLineEdit;
        box->setObjectName(QStringLiteral("txtACTrajectory%1").arg(i));
        m_trajectoryDates[std::size_t(i)] = box;
        m_dateLabels[std::size_t(i)] = new QLabel;
        m_dateLabels[std::size_t(i)]->setObjectName(QStringLiteral("lblACTrajectory%1").arg(i));
        QPushButton *pick = button(QStringLiteral("..."), i == 0 ? "imgACTrajectory0" : "imgACTrajectory1");
        QPushButton *today = button(QStringLiteral("!"), i == 0 ? "cmdACCurrentDate0" : "cmdACCurrentDate1");
        for (QPushButton *b : {pick, today})
            b->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
        auto *label = new QLabel(t.text(508 + i));
        label->setObjectName(QStringLiteral("lblACTrajectorySettings%1").arg(i));
        dgrid->addWidget(label, 2 + i, 0);
        dgrid->addWidget(box, 2 + i, 1);
        dgrid->addWidget(pick, 2 + i, 2);
        dgrid->addWidget(today, 2 + i, 3);
        dgrid->addWidget(m_dateLabels[std::size_t(i)], 2 + i, 4);
        connect(box, &QLineEdit::returnPressed, this, [this, i] { trajectoryEdited(i); });
        connect(pick, &QPushButton::clicked, this, [this, i] { pickDate(i); });
        connect(today, &QPushButton::clicked, this, [this, i] {
            const double jd = m_hooks.todayJulianDay ? m_hooks.todayJulianDay() : 0.0;
            QLineEdit *edit = m_trajectoryDates[std::size_t(i)];
            edit->setText(FormatBoxJulianDay(jd));
            showDateLabel(i);
            edit->setFocus();
        });
        m_displayControls.insert(m_displayControls.end(), {box, pick, today});
    }
    m_steps = new QLineEdit;
    m_steps->setObjectName(QStringLiteral("txtACNbSteps"));
    m_unit = new QComboBox;
    m_unit->setObjectName(QStringLiteral("cmbACTypesStep"));
    for (int n = 532; n <= 538; ++n)
        m_unit->addItem(t.text(n));
    auto *stepLabel = new QLabel(t.text(510));
    stepLabel->setObjectName(QStringLiteral("lblACTrajectorySettings2"));
    dgrid->addWidget(stepLabel, 4, 0);
    dgrid->addWidget(m_steps, 4, 1);
    dgrid->addWidget(m_unit, 4, 2, 1, 3);
    connect(m_steps, &QLineEdit::returnPressed, this, [this] { stepsEdited(); });
    connect(m_unit, &QComboBox::activated, this, [this] { unitChosen(); });
    m_trajectoryGoto = button(t.text(500), "cmdACTrajectorygoto");
    QPushButton *trajectoryNone = button(t.text(852), "cmdACTrajectoryNone");
    QPushButton *reset = button(QStringLiteral("0"), "cmdACTrajectoryReset");
    QPushButton *copy = button(QStringLiteral("Copier"), "cmdCopy");
    QPushButton *paste = button(QStringLiteral("Coller"), "cmdPaste");
    auto *trajectoryRow = new QHBoxLayout;
    for (QPushButton *b : {m_trajectoryGoto, trajectoryNone, reset, copy, paste})
        trajectoryRow->addWidget(b);
    dgrid->addLayout(trajectoryRow, 5, 0, 1, 5);
    m_displayControls.insert(m_displayControls.end(),
                             {m_steps, m_unit, m_trajectoryGoto, trajectoryNone, reset, copy, paste});
    right->addWidget(display);

    auto *buttons = new QGridLayout;
    auto place = [&](QPushButton *b, int r, int c) {
        buttons->addWidget(b, r, c);
        return b;
    };
    QPushButton *filterButton = place(button(t.text(493), "cmdACfilter"), 0, 0);
    m_lamp = new QLabel;
    m_lamp->setObjectName(QStringLiteral("picFilter"));
    m_lamp->setFixedSize(14, 14);
    buttons->addWidget(m_lamp, 0, 1);
    QPushButton *searchButton = place(button(t.text(494), "cmdACsearch"), 0, 2);
    QPushButton *sortButton = place(button(t.text(650), "cmdACsort"), 0, 3);
    QPushButton *addButton = place(button(t.text(495), "cmdACadd"), 1, 0);
    QPushButton *duplicate = place(button(t.text(7628), "cmdACduplicate"), 1, 2);
    QPushButton *jpl = place(button(t.text(8876), "cmdACUpdFromJPL"), 1, 3);
    QPushButton *remove = place(button(t.text(496), "cmdACdelete"), 2, 0);
    QPushButton *clear = place(button(t.text(497), "cmdACclear"), 2, 2);
    QPushButton *import = place(button(t.text(498), "cmdACimport"), 3, 0);
    QPushButton *autoImport = place(button(t.text(6597), "cmdAutoImport"), 3, 2);
    QPushButton *exportButton = place(button(t.text(499), "cmdACexport"), 3, 3);
    QPushButton *applyButton = place(button(t.text(501), "cmdACapply"), 4, 0);
    QPushButton *close = place(button(t.text(502), "cmdACclose"), 4, 2);
    // The commands under the list: beside the two frames they would make the window taller
    // than a 800-pixel screen.
    left->addLayout(buttons);
    right->addStretch(1);
    top->addLayout(right);

    // The legend across the whole window, so that the longest counts are read whole, then
    // the progress of long operations and the switch of the main window.
    auto *bottom = new QHBoxLayout;
    m_legend = new QLineEdit;
    m_legend->setObjectName(QStringLiteral("txtLegend"));
    m_legend->setReadOnly(true);
    m_legend->setMinimumWidth(
        m_legend->fontMetrics().horizontalAdvance(t.text(590) + QStringLiteral(" - 1600000 ") + t.text(600) +
                                                  QStringLiteral(" / 3000 ") + t.text(601)) +
        24);
    bottom->addWidget(m_legend, 1);
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("prgProgress"));
    m_progress->setMaximumWidth(160);
    m_progress->hide();
    bottom->addWidget(m_progress);
    m_windowAlone = new QFrame;
    m_windowAlone->setObjectName(QStringLiteral("shpWindowAlone"));
    m_windowAlone->setFrameShape(QFrame::Box);
    m_windowAlone->setAutoFillBackground(true);
    auto *aloneRow = new QHBoxLayout(m_windowAlone);
    aloneRow->setContentsMargins(3, 3, 3, 3);
    auto *alone = new QPushButton(QStringLiteral("▣"));
    alone->setObjectName(QStringLiteral("imgWindowAlone"));
    alone->setAutoDefault(false);
    alone->setFlat(true);
    alone->setFixedSize(22, 18);
    aloneRow->addWidget(alone);
    bottom->addWidget(m_windowAlone);
    outer->addLayout(bottom);

    connect(m_asteroids, &QRadioButton::clicked, this, [this] { kindChosen(true); });
    connect(m_comets, &QRadioButton::clicked, this, [this] { kindChosen(false); });
    connect(m_numbers, &QCheckBox::clicked, this, [this](bool on) {
        m_params.set(IntKey::Ac_display_num, std::int16_t(on ? 1 : 0));
        UpdateForm();
    });
    connect(m_autoUpdate, &QCheckBox::clicked, this,
            [this](bool on) { m_params.set(IntKey::Ac_auto_update_oe_cl, std::int16_t(on ? 1 : 0)); });
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { showSelection(); });
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { showSelection(); });
    connect(m_list, &QListView::doubleClicked, this, [this] { renameCurrent(); });
    connect(m_position, &QCheckBox::clicked, this, [this](bool on) { setPositions(on); });
    connect(m_trajectory, &QCheckBox::clicked, this, [this](bool on) {
        const auto records = selectedRecords();
        for (std::int32_t i : records)
            m_repository.table().record(i).ShowTrajectory = on ? 1 : 0;
        m_trajectoryGoto->setEnabled(on && records.size() == 1);
        m_repository.HasChanged = true;
    });
    connect(all, &QPushButton::clicked, this, [this] { showPositionsOfSet(); });
    connect(none, &QPushButton::clicked, this, [this] { hidePositionsOfSet(); });
    connect(gotoButton, &QPushButton::clicked, this, [this] { gotoCurrent(); });
    connect(m_trajectoryGoto, &QPushButton::clicked, this, [this] { trajectoryGoto(); });
    connect(trajectoryNone, &QPushButton::clicked, this, [this] { hideTrajectoriesOfSet(); });
    connect(reset, &QPushButton::clicked, this, [this] { trajectoryReset(); });
    connect(copy, &QPushButton::clicked, this, [this] { copyTrajectory(); });
    connect(paste, &QPushButton::clicked, this, [this] { pasteTrajectory(); });
    connect(filterButton, &QPushButton::clicked, this, [this] { filter(); });
    connect(searchButton, &QPushButton::clicked, this, [this] { search(); });
    connect(sortButton, &QPushButton::clicked, this, [this] { sort(); });
    connect(addButton, &QPushButton::clicked, this, [this] { addRecord(); });
    connect(duplicate, &QPushButton::clicked, this, [this] { duplicateCurrent(); });
    connect(remove, &QPushButton::clicked, this, [this] { deleteSelected(); });
    connect(clear, &QPushButton::clicked, this, [this] { deleteSet(); });
    connect(import, &QPushButton::clicked, this, [this] {
        if (m_hooks.openImport && m_hooks.openImport())
            UpdateForm();
    });
    connect(autoImport, &QPushButton::clicked, this, [this] {
        if (m_hooks.openAutoImport && m_hooks.openAutoImport())
            UpdateForm();
    });
    connect(exportButton, &QPushButton::clicked, this, [this] {
        if (m_hooks.openExport)
            m_hooks.openExport();
    });
    connect(jpl, &QPushButton::clicked, this, [this] {
        if (m_hooks.refreshFromJpl)
            m_hooks.refreshFromJpl(selectedRecords());
        showSelection();
    });
    connect(applyButton, &QPushButton::clicked, this, [this] { apply(); });
    connect(close, &QPushButton::clicked, this, [this] { closeWindow(); });
    connect(alone, &QPushButton::clicked, this, [this] {
        if (m_hooks.mainWindowVisibility)
            m_hooks.mainWindowVisibility(0);
        paintWindowAlone();
    });
    paintLamp();
}

void ElementWindow::applyToolTips()
{
    const bool shown = m_params.get(IntKey::Display_tooltips_help) != 0;
    const core::UiTexts &t = m_messages.texts();
    for (QWidget *w : findChildren<QWidget *>())
        w->setToolTip(QString());
    if (!shown)
        return;
    for (const ToolTip &tip : ToolTips)
        if (QWidget *w = findChild<QWidget *>(QString::fromLatin1(tip.control)))
            w->setToolTip(t.text(tip.text));
    for (int i = 0; i < 9; ++i)
        m_boxes[std::size_t(i)]->setToolTip(t.text(1200 + i));
}

void ElementWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_open = true;
    applyToolTips();
    m_copied.unit = -1; // a copy does not outlive the window's closing
    const bool asteroids = m_params.get(IntKey::Ac_asteroid) == 1;
    if (!m_listBuilt || m_asteroids->isChecked() != asteroids)
        kindChosen(asteroids);
    if (m_listStale) {
        m_listStale = false;
        UpdateForm();
    }
    if (rowCount() > 0)
        showSelection();
    paintWindowAlone();
}

void ElementWindow::kindChosen(bool asteroids)
{
    m_asteroids->setChecked(asteroids);
    m_comets->setChecked(!asteroids);
    m_params.set(IntKey::Ac_asteroid, std::int16_t(asteroids ? 1 : 0));
    // Comets have no numbers: the tick is off and cannot be changed; the setting stays.
    m_numbers->setEnabled(asteroids);
    m_numbers->setChecked(asteroids && m_params.get(IntKey::Ac_display_num) == 1);
    m_listBuilt = true;
    UpdateForm();
}

void ElementWindow::setLegend(const QString &text)
{
    m_legend->setText(text);
    m_legend->setCursorPosition(0); // the beginning is shown when the box is too narrow
}

void ElementWindow::setProgress(std::int64_t done, std::int64_t total)
{
    if (total <= 0 || done >= total) {
        m_progress->hide();
        return;
    }
    m_progress->setRange(0, 1000);
    m_progress->setValue(int(done * 1000 / total));
    m_progress->show();
}

void ElementWindow::UpdateForm(bool autoDisplay)
{
    const core::UiTexts &t = m_messages.texts();
    // A box of the editor that loses the focus stores its value first.
    if (QWidget *apply = findChild<QWidget *>(QStringLiteral("cmdACapply")); apply && isVisible())
        apply->setFocus();
    const std::int16_t kind = m_asteroids->isChecked() ? 1 : 0;
    const bool visible = isVisible();
    if (visible)
        setLegend(t.text(588));
    UpdateFilter(m_repository, m_params, kind, autoDisplay);
    paintLamp();
    if (visible)
        setLegend(t.text(589));
    setLegend(t.text(584));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_rows = BuildElementList(m_repository.table(), kind);
    if (m_rows.Truncated)
        m_messages.sink().show(core::MessageIcon::Warning, t.text(577), t.text(576));
    const std::int16_t code = m_params.get(kind == 1 ? IntKey::AC_a_sort : IntKey::Ac_c_sort);
    if (code >= 0 && code <= 4)
        SortElementList(m_repository.table(), m_rows.Rows, code);
    m_model->reset(m_rows, m_params.get(IntKey::Ac_display_num) == 1);
    if (m_rows.Rows.empty()) {
        setElementFieldsState(1);
        for (QLineEdit *b : m_boxes)
            b->clear();
        m_shown = {};
        m_ra->clear();
        m_de->clear();
        m_mag->clear();
        m_magLabel->setText(t.text(541));
        for (const char *name : {"cmdACdelete", "cmdACduplicate", "cmdACUpdFromJPL"})
            findChild<QPushButton *>(QString::fromLatin1(name))->setEnabled(false);
        setDisplayControlsState(1);
    } else {
        int select = 0;
        if (m_repository.ReachObject >= 0) {
            for (std::size_t r = 0; r < m_rows.Rows.size(); ++r)
                if (m_rows.Rows[r] == m_repository.ReachObject) {
                    select = int(r);
                    break;
                }
            m_repository.ReachObject = -1;
        }
        setDisplayControlsState(0);
        m_list->setCurrentIndex(m_model->index(select));
    }
    if (isVisible())
        m_list->setFocus();
    setLegend(t.text(590) + QStringLiteral(" - ") + QString::number(m_repository.ElementCount()) + QLatin1Char(' ') +
              t.text(600) + QStringLiteral(" / ") + QString::number(rowCount()) + QLatin1Char(' ') + t.text(601));
    QApplication::restoreOverrideCursor();
    if (m_hooks.listRebuilt)
        m_hooks.listRebuilt();
}

void ElementWindow::setElementFieldsState(int mode)
{
    if (mode < 1 || mode > 3)
        return;
    const bool on = mode != 1;
    for (int i = 0; i < 9; ++i) {
        shade(m_boxes[std::size_t(i)], on);
        m_boxLabels[std::size_t(i)]->setEnabled(on);
    }
    shade(m_boxes[9], on);
    shade(m_boxes[10], on);
    m_magLabel->setEnabled(on);
    m_pickEpoch->setEnabled(on);
    m_pickT->setEnabled(mode == 2);
    // The elements a kind does not use: a comet's M and a, an asteroid's q and T.
    if (on)
        for (int i : mode == 2 ? std::array{0, 1} : std::array{2, 7}) {
            shade(m_boxes[std::size_t(i)], false);
            m_boxLabels[std::size_t(i)]->setEnabled(false);
        }
}

void ElementWindow::setDisplayControlsState(int mode)
{
    const bool on = mode != 1;
    if (!on) {
        m_position->setChecked(false);
        m_trajectory->setChecked(false);
        for (int i = 0; i < 2; ++i) {
            m_trajectoryDates[std::size_t(i)]->clear();
            showDateLabel(i);
        }
        m_steps->clear();
        m_trajectoryShown = {};
    }
    for (QWidget *w : m_displayControls) {
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w))
            shade(w, on);
        else
            w->setEnabled(on);
    }
}

bool ElementWindow::OfferChartDisplayOptions()
{
    bool switched = false;
    const core::UiTexts &t = m_messages.texts();
    const auto anyRow = [this](auto flag) {
        return std::any_of(m_rows.Rows.begin(), m_rows.Rows.end(),
                           [&](std::int32_t i) { return flag(m_repository.table().record(i)) == 1; });
    };
    const auto ask = [&](int text) {
        return m_messages.sink().ask(core::MessageIcon::Warning, t.text(5283), t.text(text), core::Yes | core::No,
                                     core::Yes) == core::Yes;
    };
    if (m_params.get(IntKey::Solsys_ac) == 0 &&
        anyRow([](const core::OrbitalElementRecord &r) { return r.ShowPosition; }) && ask(5284)) {
        m_params.set(IntKey::Solsys_ac, std::int16_t(1));
        if (m_hooks.pressToolBarButton)
            m_hooks.pressToolBarButton(QStringLiteral("ac"));
        switched = true;
    }
    if (m_params.get(IntKey::Solsys_paths) == 0 &&
        anyRow([](const core::OrbitalElementRecord &r) { return r.ShowTrajectory; }) && ask(5282)) {
        m_params.set(IntKey::Solsys_paths, std::int16_t(1));
        if (m_hooks.pressToolBarButton)
            m_hooks.pressToolBarButton(QStringLiteral("solsyspaths"));
        switched = true;
    }
    return switched;
}

bool ElementWindow::save() { return m_repository.Save(m_repository.acPath()); }

void ElementWindow::apply()
{
    OfferChartDisplayOptions();
    // Only a table that differs from vur.ac is written (a full database is a quarter of a
    // gigabyte).
    if (m_repository.HasChanged)
        save();
    showSelection();
    if (m_hooks.refreshChart)
        m_hooks.refreshChart();
}

void ElementWindow::storePosition()
{
    core::StoreWindowPlace(*this, m_params, SngKey::ToolAC_left, SngKey::ToolAC_top, m_params.environment().twipsPerPixel);
}

// The box being typed in is validated when the focus leaves it; a close that moves no
// focus (the title bar's close box, Escape) validates it here, so that its edit is in
// the table when the save question is asked.
void ElementWindow::commitFocusedEdit()
{
    QWidget *focused = focusWidget();
    if (!focused || m_showing)
        return;
    for (int i = 0; i < 11; ++i)
        if (focused == m_boxes[std::size_t(i)])
            elementEdited(i);
    for (int i = 0; i < 2; ++i)
        if (focused == m_trajectoryDates[std::size_t(i)])
            trajectoryEdited(i);
    if (focused == m_steps)
        stepsEdited();
}

bool ElementWindow::closeWindow()
{
    commitFocusedEdit();
    m_open = false;
    storePosition();
    if (OfferChartDisplayOptions() && m_hooks.refreshChart)
        m_hooks.refreshChart();
    if (m_repository.HasChanged) {
        const core::UiTexts &t = m_messages.texts();
        const core::MessageButton answer = m_messages.sink().ask(core::MessageIcon::Warning, t.text(531), t.text(712),
                                                                 core::Yes | core::No | core::Cancel, core::Cancel);
        if (answer == core::Cancel)
            return false;
        if (answer == core::Yes) {
            // A failed save (its box has said why) keeps the window and the changes.
            if (!save())
                return false;
            if (m_hooks.refreshChart)
                m_hooks.refreshChart();
        }
    }
    m_repository.HasChanged = false;
    hide();
    if (m_hooks.mainWindowVisibility)
        m_hooks.mainWindowVisibility(-1);
    return true;
}

bool ElementWindow::hasUnsavedEdits()
{
    return m_repository.HasChanged && !m_unloaded;
}

void ElementWindow::unloadQuery()
{
    // The exit closes the shown windows, then unloads the tool windows: one question.
    if (m_unloaded)
        return;
    m_unloaded = true;
    m_open = false;
    if (m_repository.HasChanged) {
        const core::UiTexts &t = m_messages.texts();
        if (m_messages.sink().ask(core::MessageIcon::Warning, t.text(757), t.text(712), core::Yes | core::No,
                                  core::No) == core::Yes)
            save();
    }
    storePosition();
    if (m_hooks.mainWindowVisibility)
        m_hooks.mainWindowVisibility(-1);
}

void ElementWindow::closeEvent(QCloseEvent *event)
{
    // The title bar's close is the Close command; a close asked by the program is its end.
    if (event->spontaneous()) {
        event->ignore();
        closeWindow();
        return;
    }
    unloadQuery();
    event->accept();
}

bool ElementWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool escape = key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
        const bool all = key->key() == Qt::Key_A && key->modifiers() == Qt::ControlModifier;
        if ((escape || all) && event->type() == QEvent::ShortcutOverride) {
            event->accept(); // the key comes here as a key press, not to a shortcut
            return true;
        }
        if (escape) {
            closeWindow();
            return true;
        }
        if (all) {
            std::vector<int> rows(static_cast<std::size_t>(rowCount()));
            for (int r = 0; r < rowCount(); ++r)
                rows[std::size_t(r)] = r;
            m_list->setUpdatesEnabled(false);
            selectRows(rows);
            m_list->setUpdatesEnabled(true);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && !m_showing) {
        // Validate: a box's value is checked and stored when the focus leaves it.
        for (int i = 0; i < 11; ++i)
            if (watched == m_boxes[std::size_t(i)])
                elementEdited(i);
        for (int i = 0; i < 2; ++i)
            if (watched == m_trajectoryDates[std::size_t(i)])
                trajectoryEdited(i);
        if (watched == m_steps)
            stepsEdited();
    } else if (event->type() == QEvent::FocusIn) {
        if (auto *box = qobject_cast<QLineEdit *>(watched))
            QMetaObject::invokeMethod(box, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void ElementWindow::paintLamp()
{
    // Lamp pictures: 2 something filtered out (red), 3 a test ran (green), 4 no test (grey).
    const char *colour = m_repository.IndexLed == 2 ? "#d02020" : (m_repository.IndexLed == 3 ? "#20a020" : "#a0a0a0");
    m_lamp->setStyleSheet(QStringLiteral("background:%1; border-radius:7px;").arg(QLatin1String(colour)));
    m_lamp->setProperty("IndexLed", int(m_repository.IndexLed));
}

void ElementWindow::paintWindowAlone()
{
    const bool mainVisible = !m_hooks.mainWindowVisible || m_hooks.mainWindowVisible();
    QPalette p = m_windowAlone->palette();
    p.setColor(QPalette::Window, mainVisible ? QColor(128, 255, 128) : QColor(255, 128, 128));
    m_windowAlone->setPalette(p);
    m_windowAlone->setProperty("mainVisible", mainVisible);
}

std::vector<std::int32_t> ElementWindow::selectedRecords() const
{
    QModelIndexList rows = m_list->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    std::vector<std::int32_t> out;
    for (const QModelIndex &i : rows)
        out.push_back(m_model->record(i.row()));
    return out;
}

int ElementWindow::currentRow() const
{
    const QModelIndex i = m_list->currentIndex();
    return i.isValid() && i.row() < rowCount() ? i.row() : -1;
}

void ElementWindow::showSelection()
{
    const core::UiTexts &t = m_messages.texts();
    const auto records = selectedRecords();
    const SharedSelection shared = GatherSelection(m_repository.table(), records);
    m_showing = true;
    const auto clearElements = [&] {
        for (QLineEdit *b : m_boxes)
            b->clear();
        m_shown = {};
        m_ra->clear();
        m_de->clear();
        m_mag->clear();
        m_magLabel->setText(t.text(541));
    };
    const auto enable = [this](std::initializer_list<const char *> names, bool on) {
        for (const char *name : names)
            findChild<QPushButton *>(QString::fromLatin1(name))->setEnabled(on);
    };
    const auto setTick = [](QCheckBox *box, int sum, int count) {
        if (sum == 0 || sum == count) {
            box->setTristate(false);
            box->setChecked(sum != 0);
        } else {
            box->setCheckState(Qt::PartiallyChecked);
            box->setTristate(false); // a click then ticks it
        }
    };
    const auto setDate = [this](int i, double jd) {
        m_trajectoryDates[std::size_t(i)]->setText(jd > 0 ? FormatBoxJulianDay(jd) : QString());
        showDateLabel(i);
    };
    if (shared.count > 1) {
        setElementFieldsState(1);
        clearElements();
        enable({"cmdACgoto", "cmdACduplicate", "cmdACTrajectorygoto"}, false);
        setTick(m_position, shared.positionSum, shared.count);
        setTick(m_trajectory, shared.trajectorySum, shared.count);
        setDate(0, shared.fromMixed ? 0.0 : shared.from);
        setDate(1, shared.toMixed ? 0.0 : shared.to);
        m_steps->setText(!shared.stepsMixed && shared.steps > 0 ? QString::number(shared.steps) : QString());
        m_unit->setCurrentIndex(shared.unitMixed || shared.unit < 0 || shared.unit > 6 ? -1 : shared.unit);
    } else {
        setElementFieldsState(m_asteroids->isChecked() ? 3 : 2);
    }
    const int row = currentRow();
    if (shared.count == 1 && row >= 0) {
        enable({"cmdACgoto", "cmdACduplicate", "cmdACdelete", "cmdACUpdFromJPL"}, true);
        const auto &r = m_repository.table().record(m_rows.Rows[std::size_t(row)]);
        for (int i = 0; i < 11; ++i) {
            const double v = get(r, i);
            const QString text =
                i < 9 ? FormatBoxReal(v, 15) : (v > -1000.0 ? FormatBoxReal(double(float(v)), 7) : QString());
            m_boxes[std::size_t(i)]->setText(text);
            m_shown[std::size_t(i)] = text;
        }
        m_magLabel->setText(t.text(r.MagnitudeLaw == 0 ? 541 : r.MagnitudeLaw == 1 ? 640 : 644));
        m_ra->setText(FormatComputedRA(r.RA));
        m_de->setText(FormatComputedDE(r.DE, r.RA));
        m_mag->setText(r.Magnitude > -1000.0F ? QLocale().toString(double(r.Magnitude), 'f', 1) : QString());
        setTick(m_position, r.ShowPosition, 1);
        setTick(m_trajectory, r.ShowTrajectory, 1);
        setDate(0, r.TrajectoryFrom != 0.0 ? r.TrajectoryFrom : 0.0);
        setDate(1, r.TrajectoryTo != 0.0 ? r.TrajectoryTo : 0.0);
        m_steps->setText(r.TrajectorySteps != 0 ? QString::number(r.TrajectorySteps) : QString());
        m_unit->setCurrentIndex(r.TrajectoryStepUnit >= 0 && r.TrajectoryStepUnit <= 6 ? r.TrajectoryStepUnit : -1);
        m_trajectoryGoto->setEnabled(m_trajectory->isEnabled() && m_trajectory->isChecked());
    } else if (shared.count == 0) {
        clearElements();
        enable({"cmdACgoto", "cmdACduplicate", "cmdACdelete", "cmdACUpdFromJPL", "cmdACTrajectorygoto"}, false);
    }
    m_trajectoryShown = {m_trajectoryDates[0]->text(), m_trajectoryDates[1]->text(), m_steps->text()};
    m_showing = false;
}

void ElementWindow::refused(QLineEdit *box, int text, const QString &previous)
{
    // The refused value on the first line, then why and that nothing changes.
    const core::UiTexts &t = m_messages.texts();
    const QStringList lines = t.text(text).split(QLatin1Char('\n'));
    m_messages.sink().show(core::MessageIcon::Warning, t.text(514),
                           QStringLiteral("« %1 » : ").arg(box->text()) + lines.join(QLatin1Char('\n')));
    box->setText(previous);
}

void ElementWindow::elementEdited(int i, bool force)
{
    QLineEdit *box = m_boxes[std::size_t(i)];
    if (m_showing || (!force && box->text() == m_shown[std::size_t(i)]) || !box->isEnabled())
        return;
    const int row = currentRow();
    if (row < 0)
        return;
    auto &r = m_repository.table().record(m_rows.Rows[std::size_t(row)]);
    double v = 0;
    bool ok = false;
    if (i >= 9) {
        ok = box->text().trimmed().isEmpty() ? (v = -1000.0, true) : ParseBoxReal(box->text(), v);
        ok = ok && vur::ACMagnitudeParameterAllowed(float(v));
    } else {
        // A value no orbit has is refused like a text that is not a number.
        ok = ParseBoxReal(box->text(), v) && vur::ACElementAllowed(i, v, r.IsAsteroid == 1);
    }
    if (!ok) {
        refused(box, i >= 9 ? 639 : 513, m_shown[std::size_t(i)]);
        return;
    }
    if (get(r, i) != (i >= 9 ? double(float(v)) : v)) {
        set(r, i, v);
        m_repository.HasChanged = true;
    }
    m_shown[std::size_t(i)] = box->text();
}

void ElementWindow::trajectoryEdited(int box, bool force)
{
    if (m_showing)
        return;
    QLineEdit *edit = m_trajectoryDates[std::size_t(box)];
    if (!force && edit->text() == m_trajectoryShown[std::size_t(box)])
        return;
    double jd = 0.0;
    if (!edit->text().trimmed().isEmpty() && !(ParseBoxReal(edit->text(), jd) && vur::ACElementAllowed(8, jd, true))) {
        refused(edit, 539, m_trajectoryShown[std::size_t(box)]);
        showDateLabel(box);
        return;
    }
    for (std::int32_t i : selectedRecords()) {
        double &field = box == 0 ? m_repository.table().record(i).TrajectoryFrom
                                 : m_repository.table().record(i).TrajectoryTo;
        if (field != jd) {
            field = jd;
            m_repository.HasChanged = true;
        }
    }
    m_trajectoryShown[std::size_t(box)] = edit->text();
    showDateLabel(box);
}

void ElementWindow::stepsEdited(bool force)
{
    if (m_showing || (!force && m_steps->text() == m_trajectoryShown[2]))
        return;
    const QString text = m_steps->text().trimmed();
    bool ok = text.isEmpty() || core::IsSignedInteger(text);
    const std::int32_t steps = text.isEmpty() ? 0 : EnteredNumber(text);
    if (!ok || steps < 0 || steps > 31999) {
        refused(m_steps, 540, m_trajectoryShown[2]);
        return;
    }
    for (std::int32_t i : selectedRecords()) {
        auto &r = m_repository.table().record(i);
        if (r.TrajectorySteps != steps) {
            r.TrajectorySteps = std::int16_t(steps);
            m_repository.HasChanged = true;
        }
    }
    m_trajectoryShown[2] = m_steps->text();
}

void ElementWindow::unitChosen()
{
    const auto unit = std::int16_t(m_unit->currentIndex());
    for (std::int32_t i : selectedRecords()) {
        auto &r = m_repository.table().record(i);
        if (r.TrajectoryStepUnit != unit) {
            r.TrajectoryStepUnit = unit;
            m_repository.HasChanged = true;
        }
    }
}

void ElementWindow::showDateLabel(int index)
{
    QLabel *label = m_dateLabels[std::size_t(index)];
    double jd = 0;
    if (!ParseBoxReal(m_trajectoryDates[std::size_t(index)]->text(), jd)) {
        label->clear();
        return;
    }
    vur::DateRecord d;
    vur::JulianDay2Date(jd, 1, d);
    // The seconds rounded once and carried into the minute, the hour and the date.
    d = core::RoundDateTimeSeconds(d, 0);
    label->setText(core::FormatDate(d.Day, d.Month, d.Year, m_params.get(IntKey::Date_format)) +
                   QStringLiteral(" %1:%2:%3")
                       .arg(d.Hour, 2, 10, QLatin1Char('0'))
                       .arg(d.Minute, 2, 10, QLatin1Char('0'))
                       .arg(int(d.Second), 2, 10, QLatin1Char('0')));
}

void ElementWindow::pickDate(int box)
{
    QLineEdit *edit = box < 2 ? m_trajectoryDates[std::size_t(box)] : m_boxes[std::size_t(box)];
    if (!m_hooks.pickDate)
        return;
    double jd = 0;
    if (!ParseBoxReal(edit->text(), jd))
        jd = m_hooks.chartJulianDay ? m_hooks.chartJulianDay() : 0.0;
    if (const std::optional<double> chosen = m_hooks.pickDate(jd))
        edit->setText(FormatBoxJulianDay(*chosen));
    if (box < 2) {
        trajectoryEdited(box);
    } else {
        elementEdited(box);
        edit->setFocus();
    }
}

} // namespace qor::elements

// ---- Commands -------------------------------------------------------------------------------

namespace qor::elements {

void ElementWindow::selectRows(const std::vector<int> &rows)
{
    QItemSelection selection;
    for (int r : rows)
        selection.select(m_model->index(r), m_model->index(r));
    if (!rows.empty())
        m_list->selectionModel()->setCurrentIndex(m_model->index(rows.front()), QItemSelectionModel::NoUpdate);
    m_list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void ElementWindow::addRecord()
{
    if (!m_add)
        m_add = new AddDialog(m_params, m_messages, this);
    AddDialogExchange x;
    x.Mode = -1;
    m_add->run(x);
    if (x.Confirmed != -1)
        return;
    double elements[9];
    NewRecordElements(m_hooks.todayJulianDay ? m_hooks.todayJulianDay() : 0.0, elements);
    m_repository.Add(x.AsteroidChosen == -1, x.EnteredName, x.EnteredNumber, elements, vur::ACNotComputed,
                     vur::ACNotComputed, 0, 0.0, 0.0, 0, 3);
    m_repository.HasChanged = true;
    UpdateForm();
}

void ElementWindow::renameCurrent()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const std::int32_t index = m_rows.Rows[std::size_t(row)];
    auto &r = m_repository.table().record(index);
    AddDialogExchange x;
    x.InitialName = r.Name.text();
    x.InitialNumber = r.Number;
    x.Mode = m_asteroids->isChecked() ? 0 : 1;
    if (!m_add)
        m_add = new AddDialog(m_params, m_messages, this);
    m_add->run(x);
    if (x.Confirmed != -1)
        return;
    SetRenamedName(m_repository.table().record(index), x.EnteredName);
    m_repository.table().record(index).Number = x.EnteredNumber;
    m_repository.NamesChanged();
    m_repository.ReachObject = index;
    m_repository.HasChanged = true;
    UpdateForm();
}

void ElementWindow::duplicateCurrent()
{
    const int row = currentRow();
    if (row < 0)
        return;
    DuplicateRecord(m_repository, m_rows.Rows[std::size_t(row)], m_messages.texts().text(7629));
    m_repository.HasChanged = true;
    UpdateForm();
}

void ElementWindow::deleteSelected()
{
    const auto records = selectedRecords();
    if (records.empty())
        return;
    const core::UiTexts &t = m_messages.texts();
    if (m_messages.sink().ask(core::MessageIcon::Warning, t.text(512), t.text(511),
                              core::Yes | core::No | core::Cancel, core::No) != core::Yes)
        return;
    for (std::int32_t i : records)
        m_repository.table().record(i).InUse = 0;
    m_repository.Pack();
    UpdateForm();
}

namespace {
SelectDialogExchange selectExchange(std::int16_t purpose)
{
    SelectDialogExchange x;
    x.Purpose = purpose;
    return x;
}
} // namespace

void ElementWindow::deleteSet()
{
    if (!m_select)
        m_select = new SelectDialog(m_params, m_messages, this);
    SelectDialogExchange x = selectExchange(1);
    m_select->run(x);
    if (x.Confirmed != -1)
        return;
    static constexpr int Questions[] = {560, 597, 598, 599, 8938};
    const core::UiTexts &t = m_messages.texts();
    const int scope = std::clamp<int>(x.Scope, 0, 4);
    if (m_messages.sink().ask(core::MessageIcon::Warning, t.text(512), t.text(Questions[scope]), core::Yes | core::No,
                              core::No) == core::Yes)
        DeleteSet(m_repository.table(), RecordSet(scope), m_rows.Rows, m_params.get(IntKey::Ac_asteroid));
    m_repository.Pack();
    UpdateForm();
}

void ElementWindow::showPositionsOfSet()
{
    if (!m_select)
        m_select = new SelectDialog(m_params, m_messages, this);
    SelectDialogExchange x = selectExchange(2);
    m_select->run(x);
    if (x.Confirmed != -1)
        return;
    const RecordSet set = RecordSet(std::clamp<int>(x.Scope, 0, 4));
    if (!ShowPositionsOfSet(m_repository.table(), set, m_rows.Rows))
        return;
    m_repository.HasChanged = true;
    if (m_hooks.updatePositions)
        m_hooks.updatePositions(PositionKindOfSet(set));
    showSelection();
}

void ElementWindow::hidePositionsOfSet()
{
    if (!m_select)
        m_select = new SelectDialog(m_params, m_messages, this);
    SelectDialogExchange x = selectExchange(3);
    m_select->run(x);
    if (x.Confirmed != -1)
        return;
    if (HidePositionsOfSet(m_repository.table(), RecordSet(std::clamp<int>(x.Scope, 0, 4)), m_rows.Rows)) {
        m_repository.HasChanged = true;
        showSelection();
    }
}

void ElementWindow::hideTrajectoriesOfSet()
{
    if (!m_select)
        m_select = new SelectDialog(m_params, m_messages, this);
    SelectDialogExchange x = selectExchange(4);
    m_select->run(x);
    if (x.Confirmed != -1)
        return;
    if (HideTrajectoriesOfSet(m_repository.table(), RecordSet(std::clamp<int>(x.Scope, 0, 4)), m_rows.Rows)) {
        m_repository.HasChanged = true;
        showSelection();
    }
}

void ElementWindow::search()
{
    if (!m_search)
        m_search = new SearchDialog(m_params, m_messages, this);
    if (!m_search->run())
        return;
    const int row = SearchElementList(m_repository.table(), m_rows.Rows, m_params.get(StrKey::Ac_search_str),
                                      m_params.get(IntKey::Ac_search_case) == 1);
    if (row < 0) {
        const core::UiTexts &t = m_messages.texts();
        m_messages.sink().show(core::MessageIcon::Warning, t.text(569), t.text(570));
        return;
    }
    selectRows({row});
}

void ElementWindow::sort()
{
    const std::int16_t kind = m_asteroids->isChecked() ? 1 : 0;
    const IntKey key = kind == 1 ? IntKey::AC_a_sort : IntKey::Ac_c_sort;
    const std::int16_t before = m_params.get(key);
    if (!m_sort)
        m_sort = new SortDialog(m_messages, this);
    std::int16_t code = before;
    if (!m_sort->run(kind, code))
        return;
    m_params.set(key, code);
    if (code != before)
        UpdateForm();
}

void ElementWindow::filter()
{
    const std::int16_t kind = m_asteroids->isChecked() ? 1 : 0;
    const ElementFilterSettings before = ElementFilterSettings::read(m_params, kind);
    if (!m_filter)
        m_filter = new FilterDialog(m_params, m_messages, this);
    bool force = false;
    if (!m_filter->run(kind, force))
        return;
    const ElementFilterSettings s = ElementFilterSettings::read(m_params, kind);
    if (s == before && !force)
        return;
    auto &records = m_repository.table().records();
    const std::uint8_t asteroid = kind == 1 ? 1 : 0;
    const bool allShown = std::all_of(records.begin(), records.end(), [&](const core::OrbitalElementRecord &r) {
        return r.IsAsteroid != asteroid || r.ShowPosition != 0;
    });
    const bool automatic = !allShown && s.anyOn() && m_params.get(IntKey::Ac_filter_auto_pos) == 1;
    if (!allShown && ((s.onMagnitude && !s.absoluteMagnitude) || automatic)) {
        const core::UiTexts &t = m_messages.texts();
        const bool yes = automatic || m_messages.sink().ask(core::MessageIcon::Warning, t.text(664), t.text(663),
                                                            core::Yes | core::No, core::Yes) == core::Yes;
        if (yes) {
            for (auto &r : records)
                if (r.IsAsteroid == asteroid)
                    r.ShowPosition = 1;
            m_repository.HasChanged = true;
            if (m_hooks.updatePositions)
                m_hooks.updatePositions(kind);
        }
    }
    UpdateForm(true);
}

void ElementWindow::setPositions(bool on)
{
    const double jd = m_hooks.chartJulianDay ? m_hooks.chartJulianDay() : 0.0;
    for (std::int32_t i : selectedRecords()) {
        auto &r = m_repository.table().record(i);
        r.ShowPosition = on ? 1 : 0;
        float ra = 0, de = 0, x = 0, y = 0, mag = 0;
        if (on && m_hooks.positionAt && m_hooks.positionAt(i, jd, ra, de, x, y, mag)) {
            r.RA = ra;
            r.DE = de;
            r.X = x;
            r.Y = y;
            r.Magnitude = mag;
        } else {
            r.Magnitude = vur::ACNotComputed;
        }
    }
    showSelection();
    m_repository.HasChanged = true;
}

void ElementWindow::gotoCurrent()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const std::int32_t index = m_rows.Rows[std::size_t(row)];
    if (m_repository.table().record(index).ShowPosition == 0) {
        m_position->setChecked(true);
        setPositions(true);
    }
    const auto &r = m_repository.table().record(index);
    // A record without a position (its elements give no orbit) leaves the chart where it is.
    if (r.RA > vur::ACNotComputed && m_hooks.centreOn)
        m_hooks.centreOn(r.RA, r.DE);
}

void ElementWindow::trajectoryGoto()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const std::int32_t index = m_rows.Rows[std::size_t(row)];
    const auto &r = m_repository.table().record(index);
    const core::UiTexts &t = m_messages.texts();
    if (!TrajectoryComplete(r)) {
        m_messages.sink().show(core::MessageIcon::Warning, t.text(504), t.text(685));
        return;
    }
    float ra = 0, de = 0, x = 0, y = 0, mag = 0;
    // A failed computation has no place to centre on: the chart stays.
    if (m_hooks.positionAt && m_hooks.positionAt(index, r.TrajectoryFrom, ra, de, x, y, mag) && m_hooks.centreOn)
        m_hooks.centreOn(ra, de);
}

void ElementWindow::trajectoryReset()
{
    m_trajectoryDates[0]->clear();
    trajectoryEdited(0, true);
    m_trajectoryDates[1]->clear();
    trajectoryEdited(1, true);
    m_steps->clear();
    stepsEdited(true);
    m_unit->setCurrentIndex(3);
    unitChosen();
}

void ElementWindow::copyTrajectory()
{
    m_copied = {m_trajectoryDates[0]->text(), m_trajectoryDates[1]->text(), m_steps->text(), m_unit->currentIndex()};
}

void ElementWindow::pasteTrajectory()
{
    if (m_copied.unit < 0)
        return;
    m_trajectoryDates[0]->setText(m_copied.from);
    trajectoryEdited(0, true);
    m_trajectoryDates[1]->setText(m_copied.to);
    trajectoryEdited(1, true);
    m_steps->setText(m_copied.steps);
    stepsEdited(true);
    m_unit->setCurrentIndex(m_copied.unit);
    unitChosen();
}

} // namespace qor::elements
