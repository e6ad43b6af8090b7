/*
 * Builds two modal option pages in code and connects them to the settings. Each page fills its
 * fields from the settings whenever it is shown, so edits dropped by Cancel do not come back, and
 * writes them only from its OK button through a Store function. The solar-system page also has a
 * file picker and a clickable web address. Callbacks can replace both of these, and another one is
 * told when the store reports that the visibility data is affected.
 */
#include "options/windows/advanceddialogs.h"

#include "core/folders.h"
#include "core/messages.h"
#include "options/numbertext.h"
#include "options/windows/subdialogtooltips.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace qor::options {

using core::IntKey;
using core::StrKey;

const char *const kJuposGrsPage = "http://jupos.org/rGrs.htm";

namespace {

// Adds the button row shared by both dialogs and hands the buttons back through the reference
// parameters. Cancel is connected here, but OK is left to the caller because each dialog stores
// something different. Cancel is not auto-default, so Enter in a field goes to OK.
void okCancel(QDialog *d, QVBoxLayout *layout, const QString &cancelCaption, QPushButton *&ok, QPushButton *&cancel)
{
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("cmdOk"));
    cancel = new QPushButton(cancelCaption);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    cancel->setAutoDefault(false);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
}

} // namespace

DeepSkyAdvancedDialog::DeepSkyAdvancedDialog(core::ParamStore &params, const core::UiTexts &texts,
                                             OptionsFlags &flags, QWidget *parent)
    : QDialog(parent), m_params(params), m_flags(flags)
{
    setObjectName(QStringLiteral("fmOptionsDeepSkyAdvanced"));
    setWindowTitle(texts.text(5473));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *frame = new QGroupBox(QStringLiteral("Revised NGC / IC"));
    frame->setObjectName(QStringLiteral("fraRNGCIC"));
    auto *inner = new QVBoxLayout(frame);
    m_magnitudes = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        // The ids 0 and 1 given to the group are also the values of magnitudeChoice, and the
        // captions are the consecutive texts 5474 and 5475.
        auto *b = new QRadioButton(texts.text(5474 + i));
        b->setObjectName(QStringLiteral("optRngcicMag(%1)").arg(i));
        m_magnitudes->addButton(b, i);
        inner->addWidget(b);
    }
    layout->addWidget(frame);
    m_ignore = new QCheckBox(texts.text(7214));
    m_ignore->setObjectName(QStringLiteral("chkDeepSkyIgnoreNoMagObj"));
    layout->addWidget(m_ignore);
    QPushButton *ok = nullptr, *cancel = nullptr;
    okCancel(this, layout, texts.text(297), ok, cancel);
    connect(ok, &QPushButton::clicked, this, [this] {
        // checkedId() is -1 when nothing is selected, so that case is stored as 1, like the second
        // button.
        StoreDeepSkyAdvanced(m_params, m_flags, {m_magnitudes->checkedId() == 0 ? 0 : 1, m_ignore->isChecked()});
        accept();
    });
}

void DeepSkyAdvancedDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    const DeepSkyAdvanced v = LoadDeepSkyAdvanced(m_params);
    // button() returns null for an unknown id, so LoadDeepSkyAdvanced has to deliver 0 or 1.
    m_magnitudes->button(v.magnitudeChoice)->setChecked(true);
    m_ignore->setChecked(v.ignoreWithoutMagnitude);
}

SolarSystemAdvancedDialog::SolarSystemAdvancedDialog(core::ParamStore &params, core::Messages &messages,
                                                     QLocale locale, QWidget *parent)
    : QDialog(parent), m_params(params), m_messages(messages), m_locale(std::move(locale))
{
    const core::UiTexts &t = messages.texts();
    setObjectName(QStringLiteral("fmOptionsSolsysAdvanced"));
    setWindowTitle(t.text(7105));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *astorb = new QGroupBox(QStringLiteral("Astorb.dat"));
    astorb->setObjectName(QStringLiteral("fraAstorb"));
    auto *ag = new QGridLayout(astorb);
    auto *al = new QLabel(t.text(7180));
    al->setObjectName(QStringLiteral("lblAstorb"));
    m_path = new QLineEdit;
    m_path->setObjectName(QStringLiteral("txtAstorbPath"));
    auto *pick = new QPushButton(QStringLiteral("..."));
    pick->setObjectName(QStringLiteral("cmdFileAstorb"));
    // Keeps Enter in the path or longitude field from opening the file picker.
    pick->setAutoDefault(false);
    ag->addWidget(al, 0, 0, 1, 2);
    ag->addWidget(m_path, 1, 0);
    ag->addWidget(pick, 1, 1);
    layout->addWidget(astorb);
    auto *jupiter = new QGroupBox(QStringLiteral("Jupiter"));
    jupiter->setObjectName(QStringLiteral("fraJupiter"));
    auto *jg = new QGridLayout(jupiter);
    auto *gl = new QLabel(t.text(7106));
    gl->setObjectName(QStringLiteral("lblGRSLongitude"));
    m_longitude = new QLineEdit;
    m_longitude->setObjectName(QStringLiteral("txtGRSLongitude"));
    auto *deg = new QLabel(QStringLiteral("°"));
    deg->setObjectName(QStringLiteral("lblGRSDegrees"));
    auto *comment = new QLabel(t.text(7109));
    comment->setObjectName(QStringLiteral("lblCommentLink"));
    comment->setWordWrap(true);
    m_link = new QLabel(QString::fromLatin1(kJuposGrsPage));
    m_link->setObjectName(QStringLiteral("lblJuposWebSite"));
    m_link->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the dialog watches the label's mouse events in
    // eventFilter().
    m_link->installEventFilter(this);
    jg->addWidget(gl, 0, 0);
    jg->addWidget(m_longitude, 0, 1);
    jg->addWidget(deg, 0, 2);
    jg->addWidget(comment, 1, 0, 1, 3);
    jg->addWidget(m_link, 2, 0, 1, 3);
    layout->addWidget(jupiter);
    QPushButton *okButton = nullptr, *cancel = nullptr;
    okCancel(this, layout, t.text(297), okButton, cancel);
    connect(okButton, &QPushButton::clicked, this, &SolarSystemAdvancedDialog::ok);
    SelectAllOnFocus(m_path);
    SelectAllOnFocus(m_longitude);
    connect(pick, &QPushButton::clicked, this, [this] {
        // Fetched again because the lambda runs long after the constructor's own reference has
        // gone out of scope.
        const core::UiTexts &t = m_messages.texts();
        // The desktop dialog's filter form of "Fichiers DAT (*.dat)|*.dat|Tous les fichiers (*.*)|*.*".
        const QString filter = t.text(5069) + QStringLiteral(" (*.dat);;") + t.text(5068) + QStringLiteral(" (*)");
        const QString chosen = pickFile ? pickFile(m_path->text(), filter)
                                        : QFileDialog::getOpenFileName(this, QString(), core::FileDialogStart(m_path->text()), filter);
        // An empty path means the picker was cancelled, and the old text stays. A chosen path only
        // fills the field, and the setting changes with OK.
        if (!chosen.isEmpty()) {
            m_path->setText(chosen);
            m_path->setFocus();
            m_path->selectAll();
        }
    });
    // showEvent() applies the same list again with the help setting of that moment, so a text
    // number changed here must be changed there as well.
    ApplySubDialogToolTips(this, true,
                           {{m_path, t.text(2170)}, {pick, t.text(2171)}, {m_longitude, t.text(2154)},
                            {okButton, t.text(2152)}, {cancel, t.text(2153)}});
}

bool SolarSystemAdvancedDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Acts on the release, as a button does, and returns true so that the label does not handle
    // the event too.
    if (watched == m_link && event->type() == QEvent::MouseButtonRelease) {
        // The label's text is itself the address that is opened, so it must stay a plain address
        // and not become a caption.
        const QString url = m_link->text();
        if (openUrl)
            openUrl(url);
        else
            core::ShellOpen(url, [this](const QString &reason) { m_messages.MsgText(reason, 0); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void SolarSystemAdvancedDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    const core::UiTexts &t = m_messages.texts();
    const bool help = m_params.get(IntKey::Display_tooltips_help) == 1;
    // The three buttons are not kept as members and are found by object name. Renaming one in the
    // constructor or in okCancel() would put a null pointer in this list.
    std::vector<std::pair<QWidget *, QString>> tips{{m_path, t.text(2170)},
                                                    {findChild<QWidget *>(QStringLiteral("cmdFileAstorb")), t.text(2171)},
                                                    {m_longitude, t.text(2154)},
                                                    {findChild<QWidget *>(QStringLiteral("cmdOk")), t.text(2152)},
                                                    {findChild<QWidget *>(QStringLiteral("cmdCancel")), t.text(2153)}};
    ApplySubDialogToolTips(this, help, tips);
    // Written with the same locale that ok() passes on for reading the text back, so that a
    // decimal comma survives the round trip.
    m_longitude->setText(FormatDouble(m_params.get(core::DblKey::Solsys_grs_longitude), m_locale));
    m_path->setText(m_params.get(StrKey::Solsys_astorb_path));
}

// Stores first and calls refreshVisibility only if the store returned true and a callback is set,
// so the callback already finds the new settings. The dialog is accepted in either case.
void SolarSystemAdvancedDialog::ok()
{
    if (StoreSolarSystemAdvanced(m_params, m_messages, m_path->text(), m_longitude->text(), m_locale)
        && refreshVisibility)
        refreshVisibility();
    accept();
}

} // namespace qor::options
