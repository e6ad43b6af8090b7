#include "chart/windows/deepskyfilterwindow.h"
#include "core/numbertext.h"

#include "core/settings/paramstore.h"
#include "core/uitexts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qor::chart {

using core::IntKey;
using core::SngKey;

namespace {

QString boundText(float v, bool set) { return set ? core::ShortestText(v) : QString(); }

} // namespace

DeepSkyFilterWindow::DeepSkyFilterWindow(const core::UiTexts &texts, QWidget *parent) : QDialog(parent), m_texts(texts)
{
    setObjectName(QStringLiteral("fmObjfilter"));
    setWindowTitle(texts.text(228));
    auto *layout = new QVBoxLayout(this);

    auto *typesBox = new QGroupBox(texts.text(229), this);
    auto *typesGrid = new QGridLayout(typesBox);
    static const int typeTexts[9] = {230, 231, 232, 233, 234, 235, 236, 251, 252};
    for (int i = 0; i < 9; ++i) {
        m_types[std::size_t(i)] = new QCheckBox(texts.text(typeTexts[i]), typesBox);
        m_types[std::size_t(i)]->setObjectName(QStringLiteral("chkDSObjectFilter(%1)").arg(i));
        typesGrid->addWidget(m_types[std::size_t(i)], i % 5, i / 5);
        connect(m_types[std::size_t(i)], &QCheckBox::toggled, this, [this] { typesChanged(); });
    }
    auto *all = m_allTypes = new QPushButton(texts.text(237), typesBox);
    auto *none = m_noType = new QPushButton(texts.text(238), typesBox);
    typesGrid->addWidget(all, 5, 0);
    typesGrid->addWidget(none, 5, 1);
    connect(all, &QPushButton::clicked, this, [this] {
        for (QCheckBox *b : m_types)
            b->setChecked(true);
    });
    connect(none, &QPushButton::clicked, this, [this] {
        for (QCheckBox *b : m_types)
            b->setChecked(false);
    });
    layout->addWidget(typesBox);

    auto *classesBox = new QGroupBox(this);
    auto *classesGrid = new QGridLayout(classesBox);
    for (int i = 0; i < 8; ++i) {
        m_classes[std::size_t(i)] = new QCheckBox(texts.text(8374 + i), classesBox);
        m_classes[std::size_t(i)]->setObjectName(QStringLiteral("chkGalaxyClass(%1)").arg(i));
        classesGrid->addWidget(m_classes[std::size_t(i)], i % 4, i / 4);
    }
    m_allClasses = new QPushButton(QStringLiteral("+"), classesBox);
    m_noClass = new QPushButton(QStringLiteral("-"), classesBox);
    classesGrid->addWidget(m_allClasses, 4, 0);
    classesGrid->addWidget(m_noClass, 4, 1);
    connect(m_allClasses, &QPushButton::clicked, this, [this] {
        for (QCheckBox *b : m_classes)
            b->setChecked(true);
    });
    connect(m_noClass, &QPushButton::clicked, this, [this] {
        for (QCheckBox *b : m_classes)
            b->setChecked(false);
    });
    auto *note = new QLabel(texts.text(8382), classesBox);
    note->setWordWrap(true);
    note->setObjectName(QStringLiteral("lblGalaxyClass"));
    // A wrapped label in a grid is given one line's height by the layout: room for the three
    // lines the note takes at the window's narrowest.
    note->setMinimumHeight(note->fontMetrics().lineSpacing() * 3 + 2);
    classesGrid->addWidget(note, 5, 0, 1, 2);
    layout->addWidget(classesBox);

    // Bounds with their clear buttons and the "without value" pairs.
    auto bounds = [&](const QString &title, QLineEdit *&minBox, QLineEdit *&maxBox, QRadioButton **wo,
                      int woTitle, QPushButton **clears) {
        auto *box = new QGroupBox(title, this);
        auto *grid = new QGridLayout(box);
        int row = 0;
        for (QLineEdit **edit : {&minBox, &maxBox}) {
            *edit = new QLineEdit(box);
            auto *clear = clears[row] = new QPushButton(QStringLiteral("X"), box);
            QLineEdit *target = *edit;
            connect(clear, &QPushButton::clicked, target, &QLineEdit::clear);
            grid->addWidget(new QLabel(row == 0 ? QStringLiteral("Min :") : QStringLiteral("Max :"), box), row, 0);
            grid->addWidget(target, row, 1);
            grid->addWidget(clear, row, 2);
            ++row;
        }
        auto *woBox = new QGroupBox(texts.text(woTitle), box);
        auto *woLayout = new QHBoxLayout(woBox);
        auto *group = new QButtonGroup(woBox);
        for (int i = 0; i < 2; ++i) {
            wo[i] = new QRadioButton(texts.text(5595 + i), woBox);
            group->addButton(wo[i]);
            woLayout->addWidget(wo[i]);
        }
        wo[0]->setChecked(true);
        grid->addWidget(woBox, row, 0, 1, 3);
        layout->addWidget(box);
    };
    bounds(QStringLiteral("Magnitude"), m_magMin, m_magMax, m_magWo, 5594, &m_clearBounds[0]);
    bounds(texts.text(5599), m_sizeMin, m_sizeMax, m_sizeWo, 5600, &m_clearBounds[2]);
    m_magMin->setObjectName(QStringLiteral("txtDSOFMagMin"));
    m_magMax->setObjectName(QStringLiteral("txtDSOFMagMax"));
    m_sizeMin->setObjectName(QStringLiteral("txtDSOFSizeMin"));
    m_sizeMax->setObjectName(QStringLiteral("txtDSOFSizeMax"));

    m_messierOnly = new QCheckBox(texts.text(946), this);
    m_messierMarks = new QCheckBox(texts.text(947), this);
    layout->addWidget(m_messierOnly);
    layout->addWidget(m_messierMarks);

    auto *buttons = new QHBoxLayout;
    auto *ok = m_ok = new QPushButton(QStringLiteral("OK"), this);
    auto *cancel = m_cancel = new QPushButton(texts.text(297), this);
    ok->setObjectName(QStringLiteral("cmdDSObjectFilterOk"));
    cancel->setObjectName(QStringLiteral("cmdDSObjectFilterCancel"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] {
        m_accepted = true;
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::rejected, this, [this] { m_accepted = false; });
}

void DeepSkyFilterWindow::typesChanged()
{
    const bool galaxies = m_types[0]->isChecked();
    for (QCheckBox *b : m_classes)
        b->setEnabled(galaxies);
    m_allClasses->setEnabled(galaxies);
    m_noClass->setEnabled(galaxies);
}

void DeepSkyFilterWindow::applyHelpTips(bool on)
{
    const auto tip = [&](QWidget *w, int text) { w->setToolTip(on ? m_texts.text(text) : QString()); };
    tip(m_ok, 1079);
    tip(m_cancel, 1080);
    tip(m_allTypes, 1081);
    tip(m_noType, 1082);
    for (QCheckBox *b : m_types)
        tip(b, 1083);
    for (QCheckBox *b : m_classes)
        tip(b, 2352);
    tip(m_messierOnly, 1413);
    tip(m_messierMarks, 1414);
    // The magnitude and size bounds: minimum, maximum, their clear buttons, then the
    // "without a value" pair, six texts in a row from the group's first.
    const struct {
        QWidget *controls[6];
        int firstText;
    } bounds[] = {{{m_magMin, m_magMax, m_clearBounds[0], m_clearBounds[1], m_magWo[0], m_magWo[1]}, 1719},
                  {{m_sizeMin, m_sizeMax, m_clearBounds[2], m_clearBounds[3], m_sizeWo[0], m_sizeWo[1]}, 1727}};
    for (const auto &group : bounds)
        for (int k = 0; k < 6; ++k)
            tip(group.controls[k], group.firstText + k);
}

void DeepSkyFilterWindow::fill(const std::array<std::int16_t, 9> &types, const std::array<std::int16_t, 8> &classes,
                               const core::ParamStore &p)
{
    applyHelpTips(p.get(core::IntKey::Display_tooltips_help) == 1);
    if (m_accepted)
        return;
    for (std::size_t i = 0; i < 9; ++i)
        m_types[i]->setChecked(types[i] != 0);
    for (std::size_t i = 0; i < 8; ++i)
        m_classes[i]->setChecked(classes[i] != 0);
    typesChanged();
    m_messierOnly->setChecked(p.get(IntKey::Deepsky_messier_only) != 0);
    m_messierMarks->setChecked(p.get(IntKey::Tag_messier) != 0);
    const float magMin = p.get(SngKey::DSOF_mag_min), magMax = p.get(SngKey::DSOF_mag_max);
    const float sizeMin = p.get(SngKey::DSOF_size_min), sizeMax = p.get(SngKey::DSOF_size_max);
    m_magMin->setText(boundText(magMin, magMin < 1000.0f));
    m_magMax->setText(boundText(magMax, magMax < 1000.0f));
    m_sizeMin->setText(boundText(sizeMin, sizeMin > -1000.0f));
    m_sizeMax->setText(boundText(sizeMax, sizeMax > -1000.0f));
    m_magWo[p.get(IntKey::DSOF_mag_wo) != 0 ? 1 : 0]->setChecked(true);
    m_sizeWo[p.get(IntKey::DSOF_size_wo) != 0 ? 1 : 0]->setChecked(true);
}

DeepSkyFilterWindowValues DeepSkyFilterWindow::values() const
{
    DeepSkyFilterWindowValues v;
    for (std::size_t i = 0; i < 9; ++i)
        v.types[i] = m_types[i]->isChecked();
    for (std::size_t i = 0; i < 8; ++i)
        v.classes[i] = m_classes[i]->isChecked();
    v.magMin = m_magMin->text();
    v.magMax = m_magMax->text();
    v.sizeMin = m_sizeMin->text();
    v.sizeMax = m_sizeMax->text();
    v.magWithoutIgnored = m_magWo[1]->isChecked();
    v.sizeWithoutIgnored = m_sizeWo[1]->isChecked();
    v.messierOnly = m_messierOnly->isChecked();
    v.messierMarks = m_messierMarks->isChecked();
    return v;
}

void DeepSkyFilterWindow::setValues(const DeepSkyFilterWindowValues &v)
{
    for (std::size_t i = 0; i < 9; ++i)
        m_types[i]->setChecked(v.types[i]);
    for (std::size_t i = 0; i < 8; ++i)
        m_classes[i]->setChecked(v.classes[i]);
    typesChanged();
    m_magMin->setText(v.magMin);
    m_magMax->setText(v.magMax);
    m_sizeMin->setText(v.sizeMin);
    m_sizeMax->setText(v.sizeMax);
    m_magWo[v.magWithoutIgnored ? 1 : 0]->setChecked(true);
    m_sizeWo[v.sizeWithoutIgnored ? 1 : 0]->setChecked(true);
    m_messierOnly->setChecked(v.messierOnly);
    m_messierMarks->setChecked(v.messierMarks);
}

void DeepSkyFilterWindow::clearForCommit()
{
    for (QCheckBox *b : m_types)
        b->setChecked(true);
    for (QCheckBox *b : m_classes)
        b->setChecked(true);
    m_messierOnly->setChecked(false);
    for (QLineEdit *e : {m_magMin, m_magMax, m_sizeMin, m_sizeMax})
        e->clear();
    m_accepted = true;
}

bool DeepSkyFilterWindow::restricts() const
{
    bool any = false;
    for (QCheckBox *b : m_types)
        any |= !b->isChecked();
    if (m_types[0]->isChecked())
        for (QCheckBox *b : m_classes)
            any |= !b->isChecked();
    for (QLineEdit *e : {m_magMin, m_magMax, m_sizeMin, m_sizeMax})
        any |= !e->text().isEmpty();
    return any || m_messierOnly->isChecked();
}

} // namespace qor::chart
