#include "elements/windows/exportdialog.h"

#include "core/folders.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "elements/elementexport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qor::elements {

using core::IntKey;
using core::StrKey;

ExportDialog::ExportDialog(ACrepository &repository, core::ParamStore &params, core::Messages &messages,
                           QString workFolder, Hooks hooks, QWidget *parent)
    : QDialog(parent), m_repository(repository), m_params(params), m_messages(messages),
      m_workFolder(std::move(workFolder)), m_hooks(std::move(hooks))
{
    const core::UiTexts &t = messages.texts();
    setObjectName(QStringLiteral("fmToolACexport"));
    setWindowTitle(t.text(668));
    auto *layout = new QVBoxLayout(this);
    auto *kinds = new QHBoxLayout;
    m_asteroids = new QRadioButton(t.text(544));
    m_comets = new QRadioButton(t.text(545));
    m_asteroids->setObjectName(QStringLiteral("optAorC0"));
    m_comets->setObjectName(QStringLiteral("optAorC1"));
    auto *kindGroup = new QButtonGroup(this);
    kindGroup->addButton(m_asteroids);
    kindGroup->addButton(m_comets);
    kinds->addWidget(m_asteroids);
    kinds->addWidget(m_comets);
    layout->addLayout(kinds);
    m_format = new QComboBox;
    m_format->setObjectName(QStringLiteral("cmbFormat"));
    layout->addWidget(m_format);
    auto *frame = new QGroupBox(t.text(673));
    auto *frameLayout = new QVBoxLayout(frame);
    auto *scopeGroup = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        m_scope[i] = new QRadioButton;
        m_scope[i]->setObjectName(QStringLiteral("optExport%1").arg(i));
        scopeGroup->addButton(m_scope[i]);
        frameLayout->addWidget(m_scope[i]);
    }
    layout->addWidget(frame);
    auto *fileRow = new QHBoxLayout;
    m_file = new QLineEdit;
    m_file->setObjectName(QStringLiteral("txtFile"));
    auto *browse = new QPushButton(QStringLiteral("..."));
    browse->setObjectName(QStringLiteral("cmdFile"));
    browse->setAutoDefault(false);
    fileRow->addWidget(new QLabel(t.text(548)));
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(browse);
    layout->addLayout(fileRow);
    m_append = new QCheckBox(t.text(678));
    m_append->setObjectName(QStringLiteral("chkAppend"));
    layout->addWidget(m_append);
    auto *box = new QDialogButtonBox;
    QPushButton *okButton = box->addButton(QDialogButtonBox::Ok);
    okButton->setObjectName(QStringLiteral("cmdOk"));
    okButton->setDefault(true);
    box->addButton(t.text(519), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("cmdCancel"));
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, [this] { ok(); });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_asteroids, &QRadioButton::clicked, this, [this] { kindChosen(); });
    connect(m_comets, &QRadioButton::clicked, this, [this] { kindChosen(); });
    connect(browse, &QPushButton::clicked, this, [this] {
        if (!m_hooks.chooseFile)
            return;
        const core::UiTexts &tt = m_messages.texts();
        const QString filter = tt.text(547) + QStringLiteral(" (*.qor);;") + tt.text(553) +
                               QStringLiteral(" (*.txt);;") + tt.text(554) + QStringLiteral(" (*)");
        const QString chosen = m_hooks.chooseFile(m_file->text(), filter);
        if (!chosen.isEmpty()) {
            m_file->setText(chosen);
            m_file->setFocus();
        }
    });
}

void ExportDialog::run()
{
    (m_params.get(IntKey::Ac_mem_exp_asteroid) == 1 ? m_asteroids : m_comets)->setChecked(true);
    kindChosen();
    m_format->setFocus();
    exec();
}

void ExportDialog::kindChosen()
{
    const core::UiTexts &t = m_messages.texts();
    const bool asteroids = m_asteroids->isChecked();
    m_format->clear();
    m_format->addItem(t.text(547));
    m_format->setCurrentIndex(0); // the list holds one format, whatever index is stored
    m_file->setText(m_params.get(asteroids ? StrKey::Ac_exp_a_file : StrKey::Ac_exp_c_file));
    m_scope[0]->setText(t.text(asteroids ? 674 : 676));
    m_scope[1]->setText(t.text(asteroids ? 675 : 677));
    const std::int16_t choice = m_params.get(asteroids ? IntKey::Ac_exp_a_choice : IntKey::Ac_exp_c_choice);
    if (choice == 0 || choice == 1)
        m_scope[choice]->setChecked(true);
    m_append->setChecked(m_params.get(asteroids ? IntKey::Ac_exp_a_append : IntKey::Ac_exp_c_append) == 1);
}

void ExportDialog::ok()
{
    const core::UiTexts &t = m_messages.texts();
    // Kept whole: the next export proposes the same file whatever the current folder then.
    const QString file = core::WholePath(m_file->text());
    if (file.isEmpty()) {
        hide();
        m_messages.sink().show(core::MessageIcon::Warning, t.text(670), t.text(669));
        reject();
        return;
    }
    if (QFileInfo::exists(file) && !m_append->isChecked()) {
        const core::MessageButton answer = m_messages.sink().ask(
            core::MessageIcon::Warning, t.text(670), file + t.text(679), core::Yes | core::No | core::Cancel,
            core::Cancel);
        if (answer == core::No) {
            reject();
            return;
        }
        if (answer != core::Yes)
            return; // Cancel: the dialog stays as typed
    }
    const bool asteroids = m_asteroids->isChecked();
    const std::int16_t kind = asteroids ? 1 : 0;
    const std::int16_t choice = m_scope[0]->isChecked() ? 0 : 1;
    const std::int16_t append = m_append->isChecked() ? 1 : 0;
    m_params.set(IntKey::Ac_mem_exp_asteroid, kind);
    m_params.set(asteroids ? IntKey::Ac_exp_a_format : IntKey::Ac_exp_c_format, std::int16_t(m_format->currentIndex()));
    m_params.set(asteroids ? IntKey::Ac_exp_a_choice : IntKey::Ac_exp_c_choice, choice);
    m_params.set(asteroids ? IntKey::Ac_exp_a_append : IntKey::Ac_exp_c_append, append);
    m_params.set(asteroids ? StrKey::Ac_exp_a_file : StrKey::Ac_exp_c_file, file);
    accept();
    // The list's records are told by their filter flags, which live in vur.ac.
    if (choice == 1 || m_repository.HasChanged)
        m_repository.Save(m_repository.acPath());
    if (m_hooks.legend)
        m_hooks.legend(t.text(671));
    m_lastResult = ExportElements(m_messages, m_workFolder, kind, choice, append, file);
    if (m_hooks.legend)
        m_hooks.legend(t.text(672));
}

} // namespace qor::elements
