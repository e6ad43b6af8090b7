#include "options/windows/mouseoptionsdialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qor::options {

using core::IntKey;

MouseOptionsDialog::MouseOptionsDialog(core::ParamStore &params, const core::UiTexts &texts, QWidget *parent)
    : QDialog(parent), m_params(params), m_texts(texts)
{
    setObjectName(QStringLiteral("fmOptionsMouse"));
    setWindowTitle(texts.text(8302));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto group = [&](const char *name, int caption, const char *options, int first, QButtonGroup *&buttons) {
        auto *box = new QGroupBox(texts.text(caption));
        box->setObjectName(QLatin1String(name));
        auto *inner = new QVBoxLayout(box);
        buttons = new QButtonGroup(this);
        for (int i = 0; i < 2; ++i) {
            auto *b = new QRadioButton(texts.text(first + i));
            b->setObjectName(QStringLiteral("%1(%2)").arg(QLatin1String(options)).arg(i));
            buttons->addButton(b, i);
            inner->addWidget(b);
        }
        layout->addWidget(box);
        return inner;
    };
    group("fraLeftClick", 8305, "optMouseLeftButton", 8307, m_left);
    QVBoxLayout *wheel = group("fraMouseWheel", 8306, "optMouseWheelFixedCenter", 8309, m_wheelCentre);
    m_wheel = new QCheckBox(texts.text(5708));
    m_wheel->setObjectName(QStringLiteral("chkMouseWheel"));
    wheel->insertWidget(0, m_wheel);
    connect(m_wheel, &QCheckBox::toggled, this, [this](bool on) {
        for (QAbstractButton *b : m_wheelCentre->buttons())
            b->setEnabled(on);
    });
    auto *close = new QPushButton(texts.text(8303));
    close->setObjectName(QStringLiteral("cmdClose"));
    layout->addWidget(close);
    connect(close, &QPushButton::clicked, this, [this] {
        store();
        accept();
    });
}

void MouseOptionsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_wheel->setToolTip(m_params.get(IntKey::Display_tooltips_help) != 0 ? m_texts.text(1785) : QString());
    m_wheel->setChecked(m_params.get(IntKey::Mouse_wheel) == 1);
    m_left->button(m_params.get(IntKey::Mouse_left_button_behavior) != 0 ? 1 : 0)->setChecked(true);
    m_wheelCentre->button(m_params.get(IntKey::Mouse_wheel_behavior) != 0 ? 1 : 0)->setChecked(true);
    for (QAbstractButton *b : m_wheelCentre->buttons())
        b->setEnabled(m_wheel->isChecked());
}

void MouseOptionsDialog::store()
{
    m_params.set(IntKey::Mouse_wheel, m_wheel->isChecked() ? 1 : 0);
    m_params.set(IntKey::Mouse_left_button_behavior, m_left->checkedId() == 0 ? 0 : 1);
    m_params.set(IntKey::Mouse_wheel_behavior, m_wheelCentre->checkedId() == 0 ? 0 : 1);
}

void MouseOptionsDialog::reject()
{
    store();
    QDialog::reject();
}

} // namespace qor::options
