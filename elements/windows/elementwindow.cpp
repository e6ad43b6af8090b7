#include "elements/windows/elementwindow.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "vur/vur.h"

#include <QCheckBox>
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

namespace qor::elements {

using core::IntKey;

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
    m_position = new QCheckBox(QStringLiteral("Position"));
    m_position->setObjectName(QStringLiteral("chkACDisplayPosition"));
    m_trajectory = new QCheckBox(t.text(504));
    m_trajectory->setObjectName(QStringLiteral("chkACDisplayTrajectory"));
    right->addWidget(m_position);
    right->addWidget(m_trajectory);
    auto *buttons = new QGridLayout;
    auto button = [&](const QString &caption, const char *name, int r, int c) {
        auto *b = new QPushButton(caption);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b, r, c);
        return b;
    };
    QPushButton *import = button(t.text(498), "cmdACimport", 0, 0);
    QPushButton *remove = button(t.text(496), "cmdACdelete", 0, 1);
    QPushButton *jpl = button(t.text(8876), "cmdACUpdFromJPL", 2, 0);
    QPushButton *applyButton = button(QStringLiteral("Appliquer"), "cmdACapply", 1, 0);
    QPushButton *close = button(QStringLiteral("Fermer"), "cmdACclose", 1, 1);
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
    connect(m_position, &QCheckBox::clicked, this, [this](bool on) {
        for (std::int32_t i : selectedRecords())
            m_repository.table().record(i).ShowPosition = on ? 1 : 0;
        m_repository.HasChanged = true;
    });
    connect(m_trajectory, &QCheckBox::clicked, this, [this](bool on) {
        for (std::int32_t i : selectedRecords())
            m_repository.table().record(i).ShowTrajectory = on ? 1 : 0;
        m_repository.HasChanged = true;
    });
    connect(import, &QPushButton::clicked, this, [this] {
        if (m_hooks.openImport)
            m_hooks.openImport();
        UpdateForm();
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        const auto records = selectedRecords();
        if (records.empty())
            return;
        for (std::int32_t i : records)
            m_repository.table().record(i).InUse = 0;
        m_repository.HasChanged = true;
        m_repository.Pack(); // the list is rebuilt from the packed table below
        UpdateForm();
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

void ElementWindow::UpdateForm()
{
    const core::UiTexts &t = m_messages.texts();
    const std::int16_t kind = m_asteroids->isChecked() ? 1 : 0;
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
    m_position->setEnabled(any);
    m_trajectory->setEnabled(any);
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
