#include "telescope/windows/controlleroptions.h"

#include "core/messages.h"
#include "core/texthelpers.h"
#include "core/uitexts.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qor::telescope {

using core::IntKey;

namespace {

std::optional<long long> signedInteger(const QString &text)
{
    if (!core::IsSignedInteger(text))
        return std::nullopt;
    bool ok = false;
    const long long v = text.toLongLong(&ok);
    return ok ? std::optional<long long>(v) : std::nullopt;
}

QPushButton *okCancel(QDialog *d, QBoxLayout *into, const core::UiTexts &texts)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *ok = new QPushButton(QStringLiteral("OK"), d);
    ok->setObjectName(QStringLiteral("cmdOptionsOK"));
    auto *cancel = new QPushButton(texts.text(6725), d);
    cancel->setObjectName(QStringLiteral("cmdOptionsCancel"));
    row->addWidget(ok);
    row->addWidget(cancel);
    into->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    return ok;
}

// A number box selects its whole text when it gets the focus.
class SelectAllOnFocus : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::FocusIn)
            if (auto *box = qobject_cast<QLineEdit *>(o))
                QTimer::singleShot(0, box, &QLineEdit::selectAll);
        return false;
    }
};

} // namespace

AudeOkResult AudeOptionsOk(core::ParamStore &params, bool nativeMode, const QString &pulseWidth,
                           const QString &slewDelay, int rememberedMode, int rememberedPulse)
{
    AudeOkResult r;
    if (params.get(IntKey::Telescope_type) != 1)
        return r;
    const int mode = nativeMode ? 1 : 2;
    params.set(IntKey::Audecom_mode, std::int16_t(mode));
    const auto pulse = signedInteger(pulseWidth);
    // A width beyond 16 bits is out of range, not unreadable.
    const long long compared = pulse ? *pulse : (core::IsSignedInteger(pulseWidth) ? 32768 : 130);
    if (core::IsSignedInteger(pulseWidth)) {
        if (pulse && *pulse >= 0 && *pulse <= 255)
            params.set(IntKey::Audecom_pulse_width, std::int16_t(*pulse));
        else
            r.message = 5487;
    } else {
        r.message = 5486;
        params.set(IntKey::Audecom_pulse_width, 130);
    }
    const auto delay = signedInteger(slewDelay);
    params.set(core::LngKey::Thc_delay_slew,
               delay && *delay >= INT32_MIN && *delay <= INT32_MAX ? std::int32_t(*delay) : 0);
    r.changed = mode != rememberedMode || compared != rememberedPulse;
    return r;
}

AudeOptionsDialog::AudeOptionsDialog(core::ParamStore &params, core::Messages &messages, const core::UiTexts &texts,
                                     QWidget *parent)
    : QDialog(parent), m_params(params), m_messages(messages), m_texts(texts)
{
    setObjectName(QStringLiteral("fmThcAudecom"));
    setWindowTitle(texts.text(5493));
    auto *top = new QVBoxLayout(this);
    auto *mode = new QGroupBox(texts.text(5427), this);
    mode->setObjectName(QStringLiteral("fraAudeController"));
    auto *ml = new QVBoxLayout(mode);
    m_native = new QRadioButton(texts.text(5428), mode);
    m_native->setObjectName(QStringLiteral("optAudeControllerMode0"));
    m_lx200 = new QRadioButton(texts.text(5429), mode);
    m_lx200->setObjectName(QStringLiteral("optAudeControllerMode1"));
    ml->addWidget(m_native);
    ml->addWidget(m_lx200);
    top->addWidget(mode);
    auto *grid = new QGridLayout;
    auto *pl = new QLabel(texts.text(5488), this);
    pl->setObjectName(QStringLiteral("lblPulseWidth"));
    m_pulse = new QLineEdit(this);
    m_pulse->setObjectName(QStringLiteral("txtPulseWidth"));
    auto *dl = new QLabel(texts.text(7663), this);
    dl->setObjectName(QStringLiteral("lblSlewDecDelay"));
    m_delay = new QLineEdit(this);
    m_delay->setObjectName(QStringLiteral("txtSlewDecDelay"));
    grid->addWidget(pl, 0, 0);
    grid->addWidget(m_pulse, 0, 1);
    grid->addWidget(dl, 1, 0);
    grid->addWidget(m_delay, 1, 1);
    top->addLayout(grid);
    auto *filter = new SelectAllOnFocus(this);
    m_pulse->installEventFilter(filter);
    m_delay->installEventFilter(filter);
    QPushButton *okButton = okCancel(this, top, texts);
    connect(okButton, &QPushButton::clicked, this, &AudeOptionsDialog::ok);
}

void AudeOptionsDialog::activate()
{
    const bool tips = m_params.get(IntKey::Display_tooltips_help) == 1;
    const auto tip = [&](QWidget *w, int n) { w->setToolTip(tips ? m_texts.text(n) : QString()); };
    tip(m_native, 1825);
    tip(m_lx200, 1826);
    tip(m_pulse, 1827);
    tip(m_delay, 2295);
    tip(findChild<QPushButton *>(QStringLiteral("cmdOptionsOK")), 1828);
    tip(findChild<QPushButton *>(QStringLiteral("cmdOptionsCancel")), 1829);
    (m_params.get(IntKey::Audecom_mode) == 1 ? m_native : m_lx200)->setChecked(true);
    m_pulse->setText(QString::number(m_params.get(IntKey::Audecom_pulse_width)));
    m_delay->setText(QString::number(m_params.get(core::LngKey::Thc_delay_slew)));
    m_rememberedMode = m_params.get(IntKey::Audecom_mode);
    m_rememberedPulse = m_params.get(IntKey::Audecom_pulse_width);
    m_changed = false;
}

void AudeOptionsDialog::ok()
{
    const AudeOkResult r =
        AudeOptionsOk(m_params, m_native->isChecked(), m_pulse->text(), m_delay->text(), m_rememberedMode,
                      m_rememberedPulse);
    if (r.message)
        m_messages.MsgRes(r.message, 0);
    m_changed = r.changed;
    accept();
}

bool AudeOptionsDialog::run()
{
    activate();
    exec();
    return m_changed;
}

AstroPhysicsOptionsDialog::AstroPhysicsOptionsDialog(core::ParamStore &params, const core::UiTexts &texts,
                                                     QWidget *parent)
    : QDialog(parent), m_params(params), m_texts(texts)
{
    setObjectName(QStringLiteral("fmThcAstroPhysics"));
    setWindowTitle(texts.text(6723));
    auto *top = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(texts.text(6724), this);
    label->setObjectName(QStringLiteral("lblAstroPhysicsSlewingSpeed"));
    m_speed = new QComboBox(this);
    m_speed->setObjectName(QStringLiteral("cmbAstroPhysicsSlewingSpeed"));
    m_speed->addItems({QStringLiteral("600x"), QStringLiteral("900x"), QStringLiteral("1200x")});
    row->addWidget(label);
    row->addWidget(m_speed);
    top->addLayout(row);
    QPushButton *okButton = okCancel(this, top, texts);
    connect(okButton, &QPushButton::clicked, this, &AstroPhysicsOptionsDialog::ok);
}

void AstroPhysicsOptionsDialog::activate()
{
    const bool tips = m_params.get(IntKey::Display_tooltips_help) == 1;
    m_speed->setToolTip(tips ? m_texts.text(2055) : QString());
    findChild<QPushButton *>(QStringLiteral("cmdOptionsOK"))->setToolTip(tips ? m_texts.text(1828) : QString());
    findChild<QPushButton *>(QStringLiteral("cmdOptionsCancel"))->setToolTip(tips ? m_texts.text(1829) : QString());
    const int speed = m_params.get(IntKey::Astrophysics_slew_speed);
    m_speed->setCurrentIndex(speed >= 0 && speed <= 2 ? speed : 1);
}

void AstroPhysicsOptionsDialog::ok()
{
    m_params.set(IntKey::Astrophysics_slew_speed, std::int16_t(m_speed->currentIndex()));
    accept();
}

void AstroPhysicsOptionsDialog::run()
{
    activate();
    exec();
}

} // namespace qor::telescope
