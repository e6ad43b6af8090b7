/*
 * Edits the synthetic-sky settings in a modal dialog. The controls are built once and fill() loads
 * the stored values when the dialog is shown, so Cancel has nothing to undo. OK writes the
 * controls back to the parameter store, asks for a redraw and brings the main window's menu item
 * and tool button into line. The display tick decides, through applyEnabling(), whether the other
 * settings can be changed.
 */
#include "options/windows/syntheticskydialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qor::options {

using core::IntKey;

SyntheticSkyDialog::SyntheticSkyDialog(core::ParamStore &params, const core::UiTexts &texts, OptionsFlags &flags,
                                       MainWindowMirrors &mirrors, QWidget *parent)
    : QDialog(parent), m_params(params), m_texts(texts), m_flags(flags), m_mirrors(mirrors)
{
    setObjectName(QStringLiteral("fmSyntheticSky"));
    setWindowTitle(texts.text(963));
    setModal(true);
    setProperty("qorHelpContext", 70); // read by the F1 help of the main program
    auto *layout = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    m_display = new QCheckBox(texts.text(964));
    m_display->setObjectName(QStringLiteral("chkDisplaySyntheticSky"));
    // Once laid out, the two options have the dialog as common parent, which makes them exclude
    // each other without a button group.
    m_every = new QRadioButton(texts.text(965));
    m_every->setObjectName(QStringLiteral("optSyntheticSky(0)"));
    m_below = new QRadioButton(texts.text(966));
    m_below->setObjectName(QStringLiteral("optSyntheticSky(1)"));
    m_field = new QComboBox;
    m_field->setObjectName(QStringLiteral("cmbSyntheticSky"));
    m_field->addItems(SyntheticFieldSizes());
    m_gaussianLabel = new QLabel(texts.text(967));
    m_gaussianLabel->setObjectName(QStringLiteral("lblGaussian"));
    m_gaussian = new QComboBox;
    m_gaussian->setObjectName(QStringLiteral("cmbGaussian"));
    m_gaussian->addItems(SyntheticGaussianSigmas());
    m_colour = new QCheckBox(texts.text(5721));
    m_colour->setObjectName(QStringLiteral("chkColorSyntheticSky"));
    g->addWidget(m_display, 0, 0, 1, 2);
    g->addWidget(m_every, 1, 0, 1, 2);
    g->addWidget(m_below, 2, 0);
    g->addWidget(m_field, 2, 1);
    g->addWidget(m_gaussianLabel, 3, 0);
    g->addWidget(m_gaussian, 3, 1);
    g->addWidget(m_colour, 4, 0, 1, 2);
    layout->addLayout(g);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("OK"));
    m_ok->setObjectName(QStringLiteral("cmdOk"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_display, &QCheckBox::clicked, this, &SyntheticSkyDialog::applyEnabling);
    connect(m_ok, &QPushButton::clicked, this, &SyntheticSkyDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &SyntheticSkyDialog::reject);
}

void SyntheticSkyDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    fill();
}

void SyntheticSkyDialog::fill()
{
    // Tips show only for the value 1; otherwise empty texts remove those of an earlier showing.
    const bool tips = m_params.get(IntKey::Display_tooltips_help) == 1;
    const std::pair<QWidget *, int> tipTable[] = {{m_display, 1424}, {m_colour, 1786}, {m_every, 1425},
                                                  {m_below, 1426},   {m_field, 1427},  {m_gaussian, 1428},
                                                  {m_cancel, 1429},  {m_ok, 1430}};
    for (const auto &[w, number] : tipTable)
        w->setToolTip(tips ? m_texts.text(number) : QString());
    const SyntheticSkyValues v = LoadSyntheticSky(m_params);
    m_display->setChecked(v.display);
    m_colour->setChecked(v.colour);
    // setChecked() does not emit clicked, so the enabled states have to be set by a direct call.
    applyEnabling();
    (v.field ? m_below : m_every)->setChecked(true);
    // These values are positions in the lists filled by the constructor, not sizes or sigmas: 2
    // selects the third entry. Reordering a list would change what a value selects.
    m_field->setCurrentIndex(v.fieldSize);
    m_gaussian->setCurrentIndex(v.gaussian);
}

void SyntheticSkyDialog::applyEnabling()
{
    const bool on = m_display->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{m_every, m_below, m_field, m_gaussianLabel, m_gaussian, m_colour})
        w->setEnabled(on);
}

void SyntheticSkyDialog::accept()
{
    // Closing only hides the dialog, so the controls can still be read below.
    QDialog::accept();
    // Raised at each OK, even when no value was changed.
    m_flags.OptionsRedrawPending = -1;
    SyntheticSkyValues v;
    v.display = m_display->isChecked();
    v.colour = m_colour->isChecked();
    // 0 stands for the first option and 1 for the second, the same numbers as in their object
    // names; fill() reads them back that way.
    v.field = m_every->isChecked() ? 0 : 1;
    v.fieldSize = m_field->currentIndex();
    v.gaussian = m_gaussian->currentIndex();
    StoreSyntheticSky(v, m_params);
    m_mirrors.setMenuChecked(QStringLiteral("SyntheticMenuItem"), v.display);
    m_mirrors.setToolButton(QStringLiteral("syntheticSky"), v.display ? 1 : 0);
}

} // namespace qor::options
