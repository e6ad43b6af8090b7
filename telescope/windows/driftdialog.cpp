#include "telescope/windows/driftdialog.h"

#include "core/messages.h"
#include "core/texthelpers.h"
#include "core/uitexts.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace qor::telescope {

using core::LngKey;

DriftDialog::DriftDialog(core::ParamStore &params, core::Messages &messages, const core::UiTexts &texts,
                         std::function<void(int)> send, std::function<void(const QString &)> report, QWidget *parent)
    : QDialog(parent), m_params(params), m_messages(messages), m_texts(texts), m_send(std::move(send)),
      m_report(std::move(report))
{
    setObjectName(QStringLiteral("fmThcTracking"));
    setWindowTitle(texts.text(5465));
    setModal(true);
    auto *grid = new QGridLayout(this);
    auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    grid->addWidget(named(new QLabel(texts.text(5471)), "lblValue"), 0, 1);
    grid->addWidget(named(new QLabel(texts.text(5472)), "lblIncr"), 0, 2);
    grid->addWidget(named(new QLabel(texts.text(5466)), "lblSpeedRA"), 1, 0);
    grid->addWidget(named(new QLabel(texts.text(5467)), "lblSpeedDE"), 2, 0);
    m_ra = static_cast<QSpinBox *>(named(new QSpinBox, "txtSpeedRA"));
    m_ra->setRange(-99999999, 99999999);
    m_de = static_cast<QSpinBox *>(named(new QSpinBox, "txtSpeedDE"));
    m_de->setRange(-9999999, 9999999);
    m_incrRa = static_cast<QLineEdit *>(named(new QLineEdit, "txtSpeedIncrRA"));
    m_incrDe = static_cast<QLineEdit *>(named(new QLineEdit, "txtSpeedIncrDE"));
    m_incrRa->setMaxLength(7);
    m_incrDe->setMaxLength(7);
    grid->addWidget(m_ra, 1, 1);
    grid->addWidget(m_incrRa, 1, 2);
    grid->addWidget(m_de, 2, 1);
    grid->addWidget(m_incrDe, 2, 2);
    auto *apply = static_cast<QPushButton *>(named(new QPushButton(texts.text(5468)), "cmdApply"));
    auto *reset = static_cast<QPushButton *>(named(new QPushButton(texts.text(5469)), "cmdReset"));
    auto *cancel = static_cast<QPushButton *>(named(new QPushButton(texts.text(5470)), "cmdCancel"));
    grid->addWidget(apply, 3, 0);
    grid->addWidget(reset, 3, 1);
    grid->addWidget(cancel, 3, 2);
    connect(apply, &QPushButton::clicked, this, &DriftDialog::apply);
    connect(reset, &QPushButton::clicked, this, &DriftDialog::resetValues);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_incrRa, &QLineEdit::textChanged, this, [this] { incrementChanged(m_incrRa, m_ra); });
    connect(m_incrDe, &QLineEdit::textChanged, this, [this] { incrementChanged(m_incrDe, m_de); });
}

void DriftDialog::fill()
{
    m_ra->setValue(m_params.get(LngKey::Thc_tracking_ra));
    m_de->setValue(m_params.get(LngKey::Thc_tracking_de));
    m_incrRa->setText(QString::number(m_params.get(LngKey::Thc_tracking_incr_ra)));
    m_incrDe->setText(QString::number(m_params.get(LngKey::Thc_tracking_incr_de)));
    const bool tips = m_params.get(core::IntKey::Display_tooltips_help) == 1;
    // Each drift box carries its up and down arrows: one tip says both.
    m_ra->setToolTip(tips ? m_texts.text(1741) + QLatin1Char('\n') + m_texts.text(1745) : QString());
    m_de->setToolTip(tips ? m_texts.text(1742) + QLatin1Char('\n') + m_texts.text(1746) : QString());
    m_incrRa->setToolTip(tips ? m_texts.text(1743) : QString());
    m_incrDe->setToolTip(tips ? m_texts.text(1744) : QString());
    const std::pair<const char *, int> buttons[] = {{"cmdReset", 1747}, {"cmdApply", 1748}, {"cmdCancel", 1749}};
    for (const auto &[name, text] : buttons)
        if (auto *b = findChild<QPushButton *>(QLatin1String(name)))
            b->setToolTip(tips ? m_texts.text(text) : QString());
}

void DriftDialog::incrementChanged(QLineEdit *box, QSpinBox *spin)
{
    const QString text = box->text();
    if (!core::IsSignedInteger(text))
        return; // empty or a lone sign while typing
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v <= 0) {
        m_messages.MsgRes(5501, -1);
        box->clear();
        return;
    }
    spin->setSingleStep(v);
}

void DriftDialog::apply()
{
    m_params.set(LngKey::Thc_tracking_ra, m_ra->value());
    if (m_send)
        m_send(701);
    if (m_report)
        m_report(m_texts.text(5534) + QString::number(m_ra->value()));
    m_params.set(LngKey::Thc_tracking_de, m_de->value());
    if (m_send)
        m_send(702);
    if (m_report)
        m_report(m_texts.text(5535) + QString::number(m_de->value()));
    if (core::IsSignedInteger(m_incrRa->text()))
        m_params.set(LngKey::Thc_tracking_incr_ra, m_incrRa->text().toInt());
    if (core::IsSignedInteger(m_incrDe->text()))
        m_params.set(LngKey::Thc_tracking_incr_de, m_incrDe->text().toInt());
    accept();
}

void DriftDialog::resetValues()
{
    m_ra->setValue(0);
    m_de->setValue(0);
}

void DriftDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace qor::telescope
