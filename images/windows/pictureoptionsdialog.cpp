/*
 * Runs a small modal form whose second check box depends on the first, and carries both through
 * the parameter store. Each showing loads the boxes from the store, so one dialog object can be
 * kept and shown again. Leaving by the button or Escape writes them back before the dialog hides.
 */
#include "images/windows/pictureoptionsdialog.h"

#include "core/settings/paramstore.h"
#include "core/uitexts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace qor::images {

using core::IntKey;

PictureOptionsDialog::PictureOptionsDialog(const core::UiTexts &texts, core::ParamStore &params, QWidget *parent)
    : QDialog(parent), m_texts(texts), m_params(params)
{
    setObjectName(QStringLiteral("fmPictureOptions"));
    setWindowTitle(m_texts.text(6666));
    setModal(true);
    auto *root = new QVBoxLayout(this);
    m_adjust = new QCheckBox(m_texts.text(6667));
    m_adjust->setObjectName(QStringLiteral("chkAdjustZoom"));
    m_small = new QCheckBox(m_texts.text(6668));
    m_small->setObjectName(QStringLiteral("chkSmallImages"));
    m_close = new QPushButton(m_texts.text(6669));
    m_close->setObjectName(QStringLiteral("cmdClose"));
    m_close->setDefault(true);
    root->addWidget(m_adjust);
    auto *indent = new QHBoxLayout;
    indent->addSpacing(20);
    indent->addWidget(m_small);
    root->addLayout(indent);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    root->addLayout(buttons);
    // The dialog takes its layout's size hint and cannot be resized by the user.
    root->setSizeConstraint(QLayout::SetFixedSize);

    // The clicked signal comes from the user only, not from setChecked, so showEvent has to set
    // the enabled state itself.
    connect(m_adjust, &QCheckBox::clicked, this, [this](bool on) { m_small->setEnabled(on); });
    connect(m_close, &QPushButton::clicked, this, [this] {
        store();
        hide();
    });
}

void PictureOptionsDialog::showEvent(QShowEvent *e)
{
    const bool tips = m_params.get(IntKey::Display_tooltips_help) == 1;
    m_close->setToolTip(tips ? m_texts.text(2033) : QString());
    m_adjust->setToolTip(tips ? m_texts.text(2034) : QString());
    m_small->setToolTip(tips ? m_texts.text(2035) : QString());
    m_adjust->setChecked(m_params.get(IntKey::Picture_options_autozoom) != 0);
    m_small->setEnabled(m_adjust->isChecked());
    m_small->setChecked(m_params.get(IntKey::Picture_options_smallimages) != 0);
    QDialog::showEvent(e);
}

void PictureOptionsDialog::store()
{
    m_params.set(IntKey::Picture_options_autozoom, m_adjust->isChecked() ? 1 : 0);
    // A disabled box is stored as it stands: the choice for small images survives switching the
    // automatic zoom off.
    m_params.set(IntKey::Picture_options_smallimages, m_small->isChecked() ? 1 : 0);
}

void PictureOptionsDialog::keyPressEvent(QKeyEvent *e)
{
    // QDialog's own handling of Escape would hide the dialog without storing.
    if (e->key() == Qt::Key_Escape) {
        store();
        hide();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace qor::images
