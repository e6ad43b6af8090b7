#include "elements/windows/importdialog.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qor::elements {

using core::IntKey;
using core::StrKey;

namespace {
// Format entries by kind: UI text of the caption; asteroids Qor, MPC, Bowell, TheSky, IAU;
// comets Qor, MPC, TheSky, IAU.
constexpr int AsteroidFormats[] = {547, 546, 662, 562, 5709};
constexpr int CometFormats[] = {547, 546, 562, 5709};
} // namespace

ImportDialog::ImportDialog(ElementImport &import, ACrepository &repository, core::ParamStore &params,
                           core::Messages &messages, QString workFolder, Hooks hooks, QWidget *parent)
    : QDialog(parent), m_import(import), m_repository(repository), m_params(params), m_messages(messages),
      m_workFolder(std::move(workFolder)), m_hooks(std::move(hooks))
{
    const core::UiTexts &t = messages.texts();
    setObjectName(QStringLiteral("fmToolACimport"));
    setWindowTitle(t.text(543));
    auto *layout = new QVBoxLayout(this);
    auto *kindRow = new QHBoxLayout;
    m_asteroids = new QRadioButton(t.text(544));
    auto *comets = new QRadioButton(t.text(545));
    m_asteroids->setObjectName(QStringLiteral("optAorC0"));
    comets->setObjectName(QStringLiteral("optAorC1"));
    kindRow->addWidget(m_asteroids);
    kindRow->addWidget(comets);
    auto *kinds = new QButtonGroup(this);
    kinds->addButton(m_asteroids);
    kinds->addButton(comets);
    layout->addLayout(kindRow);
    m_fromFile = new QRadioButton(t.text(613));
    m_fromFile->setObjectName(QStringLiteral("optImportSource0"));
    auto *web = new QRadioButton(t.text(614));
    auto *ftp = new QRadioButton(t.text(615));
    m_fromClipboard = new QRadioButton(t.text(5710));
    m_fromClipboard->setObjectName(QStringLiteral("optImportSource3"));
    for (QRadioButton *b : {web, ftp}) {
        b->setEnabled(false);
        b->setToolTip(b->text() + QStringLiteral(" : pas encore disponible"));
    }
    auto *sources = new QButtonGroup(this);
    for (QRadioButton *b : {m_fromFile, web, ftp, m_fromClipboard}) {
        layout->addWidget(b);
        sources->addButton(b);
    }
    auto *fileRow = new QHBoxLayout;
    m_file = new QLineEdit;
    m_file->setObjectName(QStringLiteral("txtFile"));
    auto *browse = new QPushButton(QStringLiteral("..."));
    fileRow->addWidget(new QLabel(t.text(548)));
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(browse);
    layout->addLayout(fileRow);
    m_format = new QComboBox;
    m_format->setObjectName(QStringLiteral("cmbFormat"));
    layout->addWidget(m_format);
    m_ignore = new QCheckBox(t.text(6279));
    m_overwrite = new QCheckBox(t.text(7203));
    m_ignore->setChecked(params.get(IntKey::Ac_mem_imp_ignore_errors) == 1);
    m_overwrite->setChecked(params.get(IntKey::Ac_mem_imp_overwrite) == 1);
    layout->addWidget(m_ignore);
    layout->addWidget(m_overwrite);
    auto *box = new QDialogButtonBox;
    box->addButton(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOk"));
    box->addButton(t.text(519), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("cmdCancel"));
    layout->addWidget(box);

    (params.get(IntKey::Ac_mem_imp_asteroid) == 0 ? comets : m_asteroids)->setChecked(true);
    const bool clipboard = params.get(kind() == 1 ? IntKey::Ac_imp_a_source : IntKey::Ac_imp_c_source) == 3;
    (clipboard ? m_fromClipboard : m_fromFile)->setChecked(true);
    m_file->setText(params.get(kind() == 1 ? StrKey::Ac_imp_a_file : StrKey::Ac_imp_c_file));
    fillFormats();
    connect(m_asteroids, &QRadioButton::toggled, this, [this] {
        m_file->setText(m_params.get(kind() == 1 ? StrKey::Ac_imp_a_file : StrKey::Ac_imp_c_file));
        fillFormats();
    });
    connect(m_fromClipboard, &QRadioButton::toggled, this, [this] { fillFormats(); });
    connect(browse, &QPushButton::clicked, this, [this] {
        if (!m_hooks.chooseFile)
            return;
        const QString chosen = m_hooks.chooseFile(m_file->text());
        if (!chosen.isEmpty())
            m_file->setText(chosen);
    });
    connect(box, &QDialogButtonBox::accepted, this, [this] {
        runImport();
        accept();
    });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

std::int16_t ImportDialog::kind() const { return m_asteroids->isChecked() ? 1 : 0; }

void ImportDialog::fillFormats()
{
    const core::UiTexts &t = m_messages.texts();
    m_format->clear();
    if (kind() == 1)
        for (int n : AsteroidFormats)
            m_format->addItem(t.text(n), n);
    else
        for (int n : CometFormats)
            m_format->addItem(t.text(n), n);
    const bool clipboard = m_fromClipboard->isChecked();
    const IntKey key = kind() == 1 ? (clipboard ? IntKey::Ac_imp_a_clpb_format : IntKey::Ac_imp_a_file_format)
                                   : (clipboard ? IntKey::Ac_imp_c_clpb_format : IntKey::Ac_imp_c_file_format);
    const int stored = m_params.get(key);
    m_format->setCurrentIndex(stored >= 0 && stored < m_format->count() ? stored : 0);
}

bool ImportDialog::runImport()
{
    const std::int16_t k = kind();
    const bool clipboard = m_fromClipboard->isChecked();
    m_params.set(IntKey::Ac_mem_imp_asteroid, k);
    m_params.set(IntKey::Ac_mem_imp_ignore_errors, std::int16_t(m_ignore->isChecked() ? 1 : 0));
    m_params.set(IntKey::Ac_mem_imp_overwrite, std::int16_t(m_overwrite->isChecked() ? 1 : 0));
    m_params.set(k == 1 ? IntKey::Ac_imp_a_source : IntKey::Ac_imp_c_source, std::int16_t(clipboard ? 3 : 0));
    const IntKey formatKey = k == 1 ? (clipboard ? IntKey::Ac_imp_a_clpb_format : IntKey::Ac_imp_a_file_format)
                                    : (clipboard ? IntKey::Ac_imp_c_clpb_format : IntKey::Ac_imp_c_file_format);
    m_params.set(formatKey, std::int16_t(m_format->currentIndex()));
    QString file;
    if (clipboard) {
        // The clipboard text goes through the same readers as a file, from vur.aci.
        file = QDir(m_workFolder).filePath(QStringLiteral("vur.aci"));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        f.write((m_hooks.clipboardText ? m_hooks.clipboardText() : QString()).toUtf8());
        f.close();
    } else {
        file = m_file->text();
        m_params.set(k == 1 ? StrKey::Ac_imp_a_file : StrKey::Ac_imp_c_file, file);
    }
    std::int16_t result = 0;
    switch (m_format->currentData().toInt()) {
    case 546: result = m_import.ImportMpcElements(k, file); break;
    case 562: result = m_import.ImportTheSkyElements(k, file); break;
    case 662: result = m_import.ImportBowellElements(0, QString(), file); break;
    case 5709: result = m_import.ImportIauElements(k, file); break;
    default: result = m_import.ImportQorElements(k, file); break;
    }
    if (clipboard)
        QFile::remove(file);
    if (result == 1)
        m_repository.HasChanged = true;
    return result == 1;
}

} // namespace qor::elements
