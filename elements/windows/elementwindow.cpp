#include "elements/windows/elementwindow.h"

#include "elements/windows/elementdialogs.h"

#include "core/anglehelpers.h"
#include "core/messages.h"
#include "core/textcodec.h"
#include "core/texthelpers.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "vur/vur.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLocale>
#include <QRegularExpression>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace qor::elements {

using core::IntKey;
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

QString formatAngle(double radians, bool hours)
{
    if (radians <= -1000.0)
        return {};
    std::int16_t a = 0, b = 0;
    double c = 0;
    if (hours) {
        vur::R2Hms(radians, a, b, c);
        return QStringLiteral("%1h %2m %3s").arg(a).arg(b).arg(c, 0, 'f', 1);
    }
    const bool negative = vur::R2Dms(radians, 0, a, b, c) == 1;
    return QStringLiteral("%1%2° %3' %4\"").arg(negative && a == 0 ? QStringLiteral("-") : QString()).arg(a).arg(
        std::abs(b)).arg(std::abs(c), 0, 'f', 0);
}
} // namespace

ElementWindow::ElementWindow(ACrepository &repository, core::ParamStore &params, core::Messages &messages,
                             Hooks hooks, QWidget *parent)
    : QWidget(parent, Qt::Window), m_repository(repository), m_params(params), m_messages(messages),
      m_hooks(std::move(hooks))
{
    const core::UiTexts &t = messages.texts();
    setObjectName(QStringLiteral("fmToolAC"));
    setWindowTitle(t.text(481));
    auto *top = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *kind = new QGroupBox(t.text(490));
    auto *kindRow = new QHBoxLayout(kind);
    m_asteroids = new QRadioButton(t.text(491));
    m_comets = new QRadioButton(t.text(492));
    m_asteroids->setObjectName(QStringLiteral("optAC0"));
    m_comets->setObjectName(QStringLiteral("optAC1"));
    kindRow->addWidget(m_asteroids);
    kindRow->addWidget(m_comets);
    left->addWidget(kind);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("lstAC"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setUniformItemSizes(true);
    m_model = new ElementListModel(repository.table(), this);
    m_list->setModel(m_model);
    left->addWidget(m_list, 1);
    m_numbers = new QCheckBox(t.text(660));
    m_numbers->setObjectName(QStringLiteral("chkACdisplayNum"));
    m_numbers->setChecked(params.get(IntKey::Ac_display_num) == 1);
    left->addWidget(m_numbers);
    m_legend = new QLineEdit;
    m_legend->setObjectName(QStringLiteral("txtLegend"));
    m_legend->setReadOnly(true);
    left->addWidget(m_legend);
    top->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    auto *editor = new QGroupBox(QStringLiteral("Eléments orbitaux"));
    auto *grid = new QGridLayout(editor);
    for (int i = 0; i < 11; ++i) {
        auto *box = new QLineEdit;
        box->setObjectName(QStringLiteral("txtACOE%1").arg(i));
        const QString label = i < 9 ? t.text(521 + i) : (i == 9 ? QStringLiteral("H :") : QStringLiteral("G :"));
        grid->addWidget(new QLabel(label), i, 0);
        grid->addWidget(box, i, 1);
        m_boxes[std::size_t(i)] = box;
        connect(box, &QLineEdit::editingFinished, this, [this, i] { elementEdited(i); });
    }
    m_ra = new QLineEdit;
    m_de = new QLineEdit;
    m_mag = new QLineEdit;
    int row = 11;
    for (auto [label, box] : {std::pair{641, m_ra}, std::pair{642, m_de}, std::pair{643, m_mag}}) {
        box->setReadOnly(true);
        grid->addWidget(new QLabel(t.text(label)), row, 0);
        grid->addWidget(box, row++, 1);
    }
    right->addWidget(editor);
    // Display and trajectory settings of the selected records.
    auto *display = new QGroupBox(t.text(503));
    auto *dgrid = new QGridLayout(display);
    m_position = new QCheckBox(QStringLiteral("Position"));
    m_position->setObjectName(QStringLiteral("chkACDisplayPosition"));
    m_trajectory = new QCheckBox(t.text(504));
    m_trajectory->setObjectName(QStringLiteral("chkACDisplayTrajectory"));
    auto button = [this](const QString &caption, const char *name) {
        auto *b = new QPushButton(caption);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    // 505 and 602 hold other captions in the text table: "Tous" is written here.
    QPushButton *all = button(QStringLiteral("Tous"), "cmdACDisplayAll");
    QPushButton *none = button(t.text(506), "cmdACDisplayNone");
    QPushButton *gotoButton = button(t.text(500), "cmdACgoto");
    dgrid->addWidget(m_position, 0, 0);
    dgrid->addWidget(all, 0, 1);
    dgrid->addWidget(none, 0, 2);
    dgrid->addWidget(gotoButton, 0, 3);
    dgrid->addWidget(m_trajectory, 1, 0);
    const char *dateNames[2] = {"txtACTrajectory0", "txtACTrajectory1"};
    for (int i = 0; i < 2; ++i) {
        m_trajectoryDates[std::size_t(i)] = new QLineEdit;
        m_trajectoryDates[std::size_t(i)]->setObjectName(QString::fromLatin1(dateNames[i]));
        m_dateLabels[std::size_t(i)] = new QLabel;
        m_dateLabels[std::size_t(i)]->setObjectName(QStringLiteral("lblACTrajectory%1").arg(i));
        QPushButton *today = button(QStringLiteral("!"), i == 0 ? "cmdACCurrentDate0" : "cmdACCurrentDate1");
        dgrid->addWidget(new QLabel(i == 0 ? QStringLiteral("De") : t.text(509)), 2 + i, 0); // 508 is taken
        dgrid->addWidget(m_trajectoryDates[std::size_t(i)], 2 + i, 1);
        dgrid->addWidget(today, 2 + i, 2);
        dgrid->addWidget(m_dateLabels[std::size_t(i)], 2 + i, 3);
        connect(m_trajectoryDates[std::size_t(i)], &QLineEdit::editingFinished, this, [this, i] { trajectoryEdited(i); });
        connect(today, &QPushButton::clicked, this, [this, i] {
            const double jd = m_hooks.todayJulianDay ? m_hooks.todayJulianDay() : 0.0;
            QLineEdit *box = m_trajectoryDates[std::size_t(i)];
            box->setText(QLocale().toString(jd, 'f', 5).remove(QRegularExpression(QStringLiteral("0{1,4}$"))));
            showDateLabel(i);
            box->setFocus();
        });
    }
    m_steps = new QLineEdit;
    m_steps->setObjectName(QStringLiteral("txtACNbSteps"));
    m_unit = new QComboBox;
    m_unit->setObjectName(QStringLiteral("cmbACTypesStep"));
    for (int n = 532; n <= 538; ++n)
        m_unit->addItem(t.text(n));
    dgrid->addWidget(new QLabel(t.text(510)), 4, 0);
    dgrid->addWidget(m_steps, 4, 1);
    dgrid->addWidget(m_unit, 4, 2, 1, 2);
    connect(m_steps, &QLineEdit::editingFinished, this, [this] { stepsEdited(); });
    connect(m_unit, &QComboBox::activated, this, [this] { unitChosen(); });
    m_trajectoryGoto = button(t.text(500), "cmdACTrajectorygoto");
    QPushButton *trajectoryNone = button(t.text(852), "cmdACTrajectoryNone");
    QPushButton *reset = button(QStringLiteral("0"), "cmdACTrajectoryReset");
    QPushButton *copy = button(QStringLiteral("Copier"), "cmdCopy");
    QPushButton *paste = button(QStringLiteral("Coller"), "cmdPaste");
    auto *trajectoryRow = new QHBoxLayout;
    for (QPushButton *b : {m_trajectoryGoto, trajectoryNone, reset, copy, paste})
        trajectoryRow->addWidget(b);
    dgrid->addLayout(trajectoryRow, 5, 0, 1, 4);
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
    QPushButton *addButton = place(button(t.text(495), "cmdACadd"), 1, 0);
    QPushButton *duplicate = place(button(t.text(7628), "cmdACduplicate"), 1, 2);
    QPushButton *remove = place(button(t.text(496), "cmdACdelete"), 2, 0);
    QPushButton *clear = place(button(t.text(497), "cmdACclear"), 2, 2);
    QPushButton *import = place(button(t.text(498), "cmdACimport"), 3, 0);
    QPushButton *autoImport = place(button(t.text(6597), "cmdAutoImport"), 3, 2);
    QPushButton *exportButton = place(button(t.text(499), "cmdACexport"), 4, 0);
    QPushButton *jpl = place(button(t.text(8876), "cmdACUpdFromJPL"), 4, 2);
    QPushButton *applyButton = place(button(QStringLiteral("Appliquer"), "cmdACapply"), 5, 0);
    QPushButton *close = place(button(QStringLiteral("Fermer"), "cmdACclose"), 5, 2);
    right->addLayout(buttons);
    right->addStretch(1);
    top->addLayout(right);

    (params.get(IntKey::Ac_asteroid) == 0 ? m_comets : m_asteroids)->setChecked(true);
    connect(m_asteroids, &QRadioButton::toggled, this, [this](bool on) {
        m_params.set(IntKey::Ac_asteroid, std::int16_t(on ? 1 : 0));
        UpdateForm();
    });
    connect(m_numbers, &QCheckBox::toggled, this, [this](bool on) {
        m_params.set(IntKey::Ac_display_num, std::int16_t(on ? 1 : 0));
        UpdateForm();
    });
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { showSelection(); });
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
    connect(addButton, &QPushButton::clicked, this, [this] { addRecord(); });
    connect(duplicate, &QPushButton::clicked, this, [this] { duplicateCurrent(); });
    connect(remove, &QPushButton::clicked, this, [this] { deleteSelected(); });
    connect(clear, &QPushButton::clicked, this, [this] { deleteSet(); });
    connect(import, &QPushButton::clicked, this, [this] {
        if (m_hooks.openImport)
            m_hooks.openImport();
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
    connect(close, &QPushButton::clicked, this, [this] {
        // Nothing is lost on closing: unsaved changes are written first.
        if (m_repository.HasChanged)
            m_repository.Save(m_repository.acPath());
        hide();
    });
    UpdateForm();
}

void ElementWindow::setLegend(const QString &text) { m_legend->setText(text); }

void ElementWindow::UpdateForm(bool autoDisplay)
{
    const core::UiTexts &t = m_messages.texts();
    const std::int16_t kind = m_asteroids->isChecked() ? 1 : 0;
    setLegend(t.text(588));
    UpdateFilter(m_repository, m_params, kind, autoDisplay);
    paintLamp();
    setLegend(t.text(589));
    setLegend(t.text(584));
    m_rows = BuildElementList(m_repository.table(), kind);
    if (m_rows.Truncated)
        m_messages.sink().show(core::MessageIcon::Warning, t.text(577), t.text(576));
    const std::int16_t code = m_params.get(kind == 1 ? IntKey::AC_a_sort : IntKey::Ac_c_sort);
    if (code >= 0 && code <= 4)
        SortElementList(m_repository.table(), m_rows.Rows, code);
    m_model->reset(m_rows, m_params.get(IntKey::Ac_display_num) == 1);
    if (!m_rows.Rows.empty()) {
        int select = 0;
        if (m_repository.ReachObject >= 0) {
            for (std::size_t r = 0; r < m_rows.Rows.size(); ++r)
                if (m_rows.Rows[r] == m_repository.ReachObject) {
                    select = int(r);
                    break;
                }
            m_repository.ReachObject = -1;
        }
        m_list->setCurrentIndex(m_model->index(select));
    }
    showSelection();
    setLegend(t.text(5646) + QStringLiteral(" - ") + QString::number(m_repository.ElementCount()) + QLatin1Char(' ') +
              t.text(5645) + QStringLiteral(" / ") + QString::number(rowCount()) + QLatin1Char(' ') + t.text(5611));
}

std::vector<std::int32_t> ElementWindow::selectedRecords() const
{
    std::vector<std::int32_t> out;
    for (const QModelIndex &i : m_list->selectionModel()->selectedRows())
        out.push_back(m_model->record(i.row()));
    return out;
}

void ElementWindow::showSelection()
{
    const auto records = selectedRecords();
    const bool any = !records.empty();
    m_showing = true;
    for (int i = 0; i < 11; ++i) {
        QLineEdit *box = m_boxes[std::size_t(i)];
        QString text;
        if (any) {
            const auto &r = m_repository.table().record(records.front());
            const double v = get(r, i);
            text = (i >= 9 && v <= -1000.0) ? QString() : QString::number(v, 'g', 12);
            const bool comet = r.IsAsteroid != 1;
            box->setEnabled(!(comet && (i == 0 || i == 1)) && !(!comet && (i == 2 || i == 7)));
        } else {
            box->setEnabled(false);
        }
        box->setText(text);
        m_shown[std::size_t(i)] = text;
    }
    if (any) {
        const auto &r = m_repository.table().record(records.front());
        m_ra->setText(formatAngle(r.RA, true));
        m_de->setText(formatAngle(r.DE, false));
        m_mag->setText(r.Magnitude <= -1000.0F ? QString() : QString::number(r.Magnitude, 'f', 1));
        m_position->setChecked(r.ShowPosition == 1);
        m_trajectory->setChecked(r.ShowTrajectory == 1);
    } else {
        m_ra->clear();
        m_de->clear();
        m_mag->clear();
        m_position->setChecked(false);
        m_trajectory->setChecked(false);
    }
    // Trajectory settings: a box shows the value shared by every selected record, else nothing.
    auto shared = [&](auto field) -> std::optional<double> {
        if (!any)
            return std::nullopt;
        const double first = double(field(m_repository.table().record(records.front())));
        for (std::int32_t i : records)
            if (double(field(m_repository.table().record(i))) != first)
                return std::nullopt;
        return first;
    };
    const auto from = shared([](const core::OrbitalElementRecord &r) { return r.TrajectoryFrom; });
    const auto to = shared([](const core::OrbitalElementRecord &r) { return r.TrajectoryTo; });
    const auto steps = shared([](const core::OrbitalElementRecord &r) { return r.TrajectorySteps; });
    const auto unit = shared([](const core::OrbitalElementRecord &r) { return r.TrajectoryStepUnit; });
    auto dateText = [](std::optional<double> jd) {
        return jd && *jd > 0 ? QLocale().toString(*jd, 'f', 5) : QString();
    };
    m_trajectoryDates[0]->setText(dateText(from));
    m_trajectoryDates[1]->setText(dateText(to));
    m_steps->setText(steps && *steps > 0 ? QString::number(int(*steps)) : QString());
    m_unit->setCurrentIndex(unit && *unit >= 0 && *unit <= 6 ? int(*unit) : -1);
    m_trajectoryShown = {m_trajectoryDates[0]->text(), m_trajectoryDates[1]->text(), m_steps->text()};
    showDateLabel(0);
    showDateLabel(1);
    for (QWidget *w : findChildren<QWidget *>())
        if (w->parentWidget() && w->parentWidget() == m_position->parentWidget() && w != m_trajectoryGoto)
            w->setEnabled(any);
    m_trajectoryGoto->setEnabled(any && records.size() == 1 && m_trajectory->isChecked());
    findChild<QPushButton *>(QStringLiteral("cmdACdelete"))->setEnabled(any);
    findChild<QPushButton *>(QStringLiteral("cmdACduplicate"))->setEnabled(any);
    findChild<QPushButton *>(QStringLiteral("cmdACUpdFromJPL"))->setEnabled(any);
    m_showing = false;
}

void ElementWindow::elementEdited(int i)
{
    QLineEdit *box = m_boxes[std::size_t(i)];
    if (m_showing || box->text() == m_shown[std::size_t(i)])
        return;
    QString text = box->text().trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    double v = text.toDouble(&ok);
    if (text.isEmpty() && i >= 9) {
        ok = true;
        v = -1000.0;
    }
    // Values no orbit can have are refused like text that is not a number.
    if (ok && ((i == 3 && v < 0) || ((i == 1 || i == 2) && v <= 0)))
        ok = false;
    if (!ok) {
        const core::UiTexts &t = m_messages.texts();
        m_messages.sink().show(core::MessageIcon::Warning, t.text(514),
                               box->text() + QLatin1Char('\n') +
                                   QStringLiteral("La modification ne sera pas prise en compte"));
        box->setText(m_shown[std::size_t(i)]);
        return;
    }
    for (std::int32_t n : selectedRecords())
        set(m_repository.table().record(n), i, v);
    m_shown[std::size_t(i)] = box->text();
    m_repository.HasChanged = true;
}

void ElementWindow::apply()
{
    m_repository.Save(m_repository.acPath());
    if (m_hooks.updatePositions)
        m_hooks.updatePositions(2);
    if (m_hooks.refreshChart)
        m_hooks.refreshChart();
    showSelection();
}

} // namespace qor::elements

namespace qor::elements {

int ElementWindow::currentRow() const
{
    const QModelIndex i = m_list->currentIndex();
    return i.isValid() && i.row() < rowCount() ? i.row() : -1;
}

void ElementWindow::selectRows(const std::vector<int> &rows)
{
    QItemSelection selection;
    for (int r : rows)
        selection.select(m_model->index(r), m_model->index(r));
    m_list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (!rows.empty())
        m_list->selectionModel()->setCurrentIndex(m_model->index(rows.front()), QItemSelectionModel::NoUpdate);
}

void ElementWindow::paintLamp()
{
    // Lamp pictures: 2 something filtered out (red), 3 a test ran (green), 4 no test (grey).
    const char *colour = m_repository.IndexLed == 2 ? "#d02020" : (m_repository.IndexLed == 3 ? "#20a020" : "#a0a0a0");
    m_lamp->setStyleSheet(QStringLiteral("background:%1; border-radius:7px;").arg(QLatin1String(colour)));
    m_lamp->setProperty("IndexLed", int(m_repository.IndexLed));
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
    x.InitialName = core::CutAtNul(core::decodeWindows1252(QByteArray(r.Name.Bytes, vur::ACNameSize)));
    x.InitialNumber = r.Number;
    x.Mode = m_asteroids->isChecked() ? 0 : 1;
    if (!m_add)
        m_add = new AddDialog(m_params, m_messages, this);
    m_add->run(x);
    if (x.Confirmed != -1)
        return;
    SetRenamedName(m_repository.table().record(index), x.EnteredName);
    m_repository.table().record(index).Number = x.EnteredNumber;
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

void ElementWindow::trajectoryEdited(int box)
{
    if (m_showing)
        return;
    QLineEdit *edit = m_trajectoryDates[std::size_t(box)];
    if (edit->text() == m_trajectoryShown[std::size_t(box)] && !edit->text().isEmpty())
        return;
    double jd = 0.0;
    if (!edit->text().trimmed().isEmpty() && !ParseBoxReal(edit->text(), jd)) {
        const core::UiTexts &t = m_messages.texts();
        m_messages.sink().show(core::MessageIcon::Warning, t.text(514),
                               edit->text() + QLatin1Char('\n') +
                                   QStringLiteral("La modification ne sera pas prise en compte"));
        edit->setText(m_trajectoryShown[std::size_t(box)]);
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

void ElementWindow::stepsEdited()
{
    if (m_showing)
        return;
    const QString text = m_steps->text().trimmed();
    const std::int32_t steps = text.isEmpty() ? 0 : EnteredNumber(text);
    if (steps < 0 || steps > 32767) {
        const core::UiTexts &t = m_messages.texts();
        m_messages.sink().show(core::MessageIcon::Warning, t.text(514),
                               m_steps->text() + QLatin1Char('\n') +
                                   QStringLiteral("La modification ne sera pas prise en compte"));
        m_steps->setText(m_trajectoryShown[2]);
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
    if (m_trajectoryDates[std::size_t(index)]->text().isEmpty() ||
        !ParseBoxReal(m_trajectoryDates[std::size_t(index)]->text(), jd)) {
        label->clear();
        return;
    }
    vur::DateRecord d;
    vur::JulianDay2Date(jd, 1, d);
    label->setText(core::FormatDate(d.Day, d.Month, d.Year, m_params.get(IntKey::Date_format)) +
                   QStringLiteral(" %1:%2:%3")
                       .arg(d.Hour, 2, 10, QLatin1Char('0'))
                       .arg(d.Minute, 2, 10, QLatin1Char('0'))
                       .arg(int(std::nearbyint(d.Second)), 2, 10, QLatin1Char('0')));
}

void ElementWindow::trajectoryReset()
{
    m_trajectoryDates[0]->clear();
    trajectoryEdited(0);
    m_trajectoryDates[1]->clear();
    trajectoryEdited(1);
    m_steps->clear();
    stepsEdited();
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
    trajectoryEdited(0);
    m_trajectoryDates[1]->setText(m_copied.to);
    trajectoryEdited(1);
    m_steps->setText(m_copied.steps);
    stepsEdited();
    m_unit->setCurrentIndex(m_copied.unit);
    unitChosen();
}

} // namespace qor::elements

namespace qor::elements {

void ElementWindow::showEvent(QShowEvent *event)
{
    m_copied.unit = -1; // a copy does not outlive the window's closing
    QWidget::showEvent(event);
}

} // namespace qor::elements
