#include "elements/windows/importdialog.h"
#include "core/fileio.h"

#include "core/messages.h"
#include "core/secretstore.h"
#include "core/settings/paramstore.h"
#include "core/transfer.h"
#include "core/uitexts.h"
#include "elements/elementtransfer.h"
#include "elements/recentsources.h"
#include "elements/windows/recentdialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QUrl>
#include <QVBoxLayout>

namespace qor::elements {

using core::IntKey;
using core::StrKey;

namespace {
IntKey formatKey(std::int16_t kind, std::int16_t source)
{
    static constexpr IntKey Asteroid[4] = {IntKey::Ac_imp_a_file_format, IntKey::Ac_imp_a_url_format,
                                           IntKey::Ac_imp_a_ftp_format, IntKey::Ac_imp_a_clpb_format};
    static constexpr IntKey Comet[4] = {IntKey::Ac_imp_c_file_format, IntKey::Ac_imp_c_url_format,
                                        IntKey::Ac_imp_c_ftp_format, IntKey::Ac_imp_c_clpb_format};
    return (kind == 1 ? Asteroid : Comet)[source];
}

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
    m_fromWeb = new QRadioButton(t.text(614));
    m_fromWeb->setObjectName(QStringLiteral("optImportSource1"));
    m_fromFtp = new QRadioButton(t.text(615));
    m_fromFtp->setObjectName(QStringLiteral("optImportSource2"));
    m_fromClipboard = new QRadioButton(t.text(5710));
    m_fromClipboard->setObjectName(QStringLiteral("optImportSource3"));
    auto *sources = new QButtonGroup(this);
    for (QRadioButton *b : {m_fromFile, m_fromWeb, m_fromFtp, m_fromClipboard}) {
        layout->addWidget(b);
        sources->addButton(b);
    }
    auto box = [](const char *name) {
        auto *e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    auto *grid = new QGridLayout;
    m_file = box("txtFile");
    m_url = box("txtUrl");
    m_server = box("txtFtpServer");
    m_remote = box("txtFtpFile");
    m_user = box("txtFtpUser");
    m_password = box("txtFtpPassword");
    m_password->setEchoMode(QLineEdit::Password);
    auto *browse = new QPushButton(QStringLiteral("..."));
    browse->setAutoDefault(false);
    auto *recent = new QPushButton(QStringLiteral("Récents"));
    recent->setObjectName(QStringLiteral("cmdRecent"));
    recent->setAutoDefault(false);
    grid->addWidget(new QLabel(t.text(548)), 0, 0);
    grid->addWidget(m_file, 0, 1);
    grid->addWidget(browse, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("URL :")), 1, 0);
    grid->addWidget(m_url, 1, 1);
    grid->addWidget(recent, 1, 2);
    const char *ftpLabels[4] = {"Serveur :", "Fichier distant :", "Utilisateur :", "Mot de passe :"};
    QLineEdit *ftpBoxes[4] = {m_server, m_remote, m_user, m_password};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(ftpLabels[i])), 2 + i, 0);
        grid->addWidget(ftpBoxes[i], 2 + i, 1);
    }
    layout->addLayout(grid);
    m_format = new QComboBox;
    m_format->setObjectName(QStringLiteral("cmbFormat"));
    layout->addWidget(m_format);
    m_ignore = new QCheckBox(t.text(6279));
    m_overwrite = new QCheckBox(t.text(7203));
    m_ignore->setChecked(params.get(IntKey::Ac_mem_imp_ignore_errors) == 1);
    m_overwrite->setChecked(params.get(IntKey::Ac_mem_imp_overwrite) == 1);
    layout->addWidget(m_ignore);
    layout->addWidget(m_overwrite);
    auto *status = new QHBoxLayout;
    m_legend = box("txtLegend");
    m_legend->setReadOnly(true);
    m_size = box("txtSize");
    m_size->setReadOnly(true);
    status->addWidget(m_legend, 1);
    status->addWidget(m_size);
    layout->addLayout(status);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOk"));
    buttons->addButton(t.text(519), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("cmdCancel"));
    layout->addWidget(buttons);

    (params.get(IntKey::Ac_mem_imp_asteroid) == 0 ? comets : m_asteroids)->setChecked(true);
    fillSource();
    connect(m_asteroids, &QRadioButton::toggled, this, [this] { fillSource(); });
    for (QRadioButton *b : {m_fromFile, m_fromWeb, m_fromFtp, m_fromClipboard})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on) {
                fillFormats();
                fillPassword();
            }
        });
    connect(browse, &QPushButton::clicked, this, [this] {
        if (!m_hooks.chooseFile)
            return;
        const QString chosen = m_hooks.chooseFile(m_file->text());
        if (!chosen.isEmpty())
            m_file->setText(chosen);
    });
    connect(recent, &QPushButton::clicked, this, [this] { chooseRecent(); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (m_transferActive || m_importActive)
            return; // one import at a time (the window's events go on while a file is read)
        m_importActive = true;
        runImport();
        m_importActive = false;
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        if (m_transferActive) {
            m_cancel = true; // the waiting OK goes on and closes the dialog
            m_size->clear();
            return;
        }
        if (m_importActive)
            return; // the reading ends soon and closes the dialog
        reject();
    });
}

std::int16_t ImportDialog::source() const
{
    return m_fromWeb->isChecked() ? 1 : m_fromFtp->isChecked() ? 2 : m_fromClipboard->isChecked() ? 3 : 0;
}

void ImportDialog::setLegend(const QString &text) { m_legend->setText(text); }

void ImportDialog::fillSource()
{
    const bool a = kind() == 1;
    m_password->clear();
    m_passwordKind = -1;
    const std::int16_t stored = m_params.get(a ? IntKey::Ac_imp_a_source : IntKey::Ac_imp_c_source);
    QRadioButton *choice[4] = {m_fromFile, m_fromWeb, m_fromFtp, m_fromClipboard};
    choice[stored >= 0 && stored <= 3 ? stored : 0]->setChecked(true);
    m_file->setText(m_params.get(a ? StrKey::Ac_imp_a_file : StrKey::Ac_imp_c_file));
    m_url->setText(m_params.get(a ? StrKey::Ac_imp_a_url : StrKey::Ac_imp_c_url));
    m_server->setText(m_params.get(a ? StrKey::Ac_imp_a_ftp_server : StrKey::Ac_imp_c_ftp_server));
    m_remote->setText(m_params.get(a ? StrKey::Ac_imp_a_ftp_file : StrKey::Ac_imp_c_ftp_file));
    m_user->setText(m_params.get(a ? StrKey::Ac_imp_a_ftp_username : StrKey::Ac_imp_c_ftp_username));
    fillPassword();
    fillFormats();
}

void ImportDialog::fillPassword()
{
    // Read only once FTP is the source: reading may make the desktop ask to unlock its keyring.
    if (!m_fromFtp->isChecked() || m_passwordKind == kind())
        return;
    m_passwordKind = kind();
    m_password->setText(m_hooks.loadPassword ? m_hooks.loadPassword(kind()) : m_sessionPassword[kind() == 1 ? 1 : 0]);
}

void ImportDialog::chooseRecent()
{
    const int type = (kind() == 1 ? 0 : 3) + (source() == 1 ? 2 : source() == 2 ? 3 : 1);
    RecentDialog d(m_messages, QDir(m_workFolder).filePath(QStringLiteral("vur.ref")), m_hooks.mpcHost, this);
    const RecentSource chosen = d.run(type);
    if (chosen.value.isEmpty())
        return;
    if (source() == 1) {
        m_url->setText(chosen.value);
    } else if (source() == 2) {
        m_server->setText(chosen.value.section(QStringLiteral(" | "), 0, 0));
        m_remote->setText(chosen.value.section(QStringLiteral(" | "), 1));
    } else {
        m_file->setText(chosen.value);
    }
    if (chosen.format >= 0 && chosen.format < m_format->count())
        m_format->setCurrentIndex(chosen.format);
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
    const int stored = m_params.get(formatKey(kind(), source()));
    m_format->setCurrentIndex(stored >= 0 && stored < m_format->count() ? stored : 0);
}

bool ImportDialog::runImport()
{
    const std::int16_t k = kind();
    const std::int16_t src = source();
    m_params.set(IntKey::Ac_mem_imp_asteroid, k);
    m_params.set(IntKey::Ac_mem_imp_ignore_errors, std::int16_t(m_ignore->isChecked() ? 1 : 0));
    m_params.set(IntKey::Ac_mem_imp_overwrite, std::int16_t(m_overwrite->isChecked() ? 1 : 0));
    m_params.set(k == 1 ? IntKey::Ac_imp_a_source : IntKey::Ac_imp_c_source, src);
    m_params.set(formatKey(k, src), std::int16_t(m_format->currentIndex()));
    const QString refPath = QDir(m_workFolder).filePath(QStringLiteral("vur.ref"));
    const QString aci = QDir(m_workFolder).filePath(QStringLiteral("vur.aci"));
    QString file;
    if (src == 3) {
        // The clipboard text goes through the same readers as a file, from vur.aci.
        file = aci;
        if (!core::WriteFileAtomically(file, (m_hooks.clipboardText ? m_hooks.clipboardText() : QString()).toUtf8()))
            return false;
    } else if (src == 0) {
        file = m_file->text();
        m_params.set(k == 1 ? StrKey::Ac_imp_a_file : StrKey::Ac_imp_c_file, file);
        if (QFileInfo(file).isRelative() && !QFileInfo::exists(file) && !m_hooks.exampleFolder.isEmpty() &&
            QFileInfo::exists(QDir(m_hooks.exampleFolder).filePath(file)))
            file = QDir(m_hooks.exampleFolder).filePath(file);
        AddRecentSource(refPath, QLatin1String(k == 1 ? "AFIL" : "CFIL"), m_file->text(),
                        std::int16_t(m_format->currentIndex()));
    } else if (!fetch(src, file)) {
        QFile::remove(aci);
        return false;
    }
    std::int16_t result = 0;
    switch (m_format->currentData().toInt()) {
    case 546: result = m_import.ImportMpcElements(k, file); break;
    case 562: result = m_import.ImportTheSkyElements(k, file); break;
    case 662: result = m_import.ImportBowellElements(0, QString(), file); break;
    case 5709: result = m_import.ImportIauElements(k, file); break;
    default: result = m_import.ImportQorElements(k, file); break;
    }
    if (src != 0)
        QFile::remove(file);
    if (result == 1)
        m_repository.HasChanged = true;
    return result == 1;
}

bool ImportDialog::fetch(std::int16_t src, QString &file)
{
    const core::UiTexts &t = m_messages.texts();
    if (m_hooks.connected && !m_hooks.connected()) {
        m_messages.MsgRes(6637, 0);
        return false;
    }
    const std::int16_t k = kind();
    const bool a = k == 1;
    core::TransferRequest request;
    QString recentKey, recentValue;
    if (src == 1) {
        m_params.set(a ? StrKey::Ac_imp_a_url : StrKey::Ac_imp_c_url, m_url->text());
        if (m_url->text().isEmpty())
            return false;
        request.url = m_url->text().trimmed();
        recentKey = QLatin1String(a ? "AURL" : "CURL");
        recentValue = m_url->text();
    } else {
        m_params.set(a ? StrKey::Ac_imp_a_ftp_server : StrKey::Ac_imp_c_ftp_server, m_server->text());
        m_params.set(a ? StrKey::Ac_imp_a_ftp_file : StrKey::Ac_imp_c_ftp_file, m_remote->text());
        m_params.set(a ? StrKey::Ac_imp_a_ftp_username : StrKey::Ac_imp_c_ftp_username, m_user->text());
        // The password never goes to the settings file.
        m_params.set(a ? StrKey::Ac_imp_a_ftp_password : StrKey::Ac_imp_c_ftp_password, QString());
        if (m_hooks.storePassword)
            m_hooks.storePassword(k, m_password->text());
        else
            m_sessionPassword[a ? 1 : 0] = m_password->text();
        if (m_server->text().trimmed().isEmpty() || m_remote->text().trimmed().isEmpty())
            return false;
        // A proper address from the server and the remote path, whatever the server box holds.
        QString server = m_server->text().trimmed();
        if (!server.contains(QStringLiteral("://")))
            server = QStringLiteral("ftp://") + server;
        QUrl url(server);
        url.setPath(QLatin1Char('/') + m_remote->text().trimmed().remove(QRegularExpression(QStringLiteral("^/+"))));
        request.url = url.toString();
        request.user = m_user->text();
        request.password = m_password->text();
        recentKey = QLatin1String(a ? "AFTP" : "CFTP");
        recentValue = m_server->text() + QStringLiteral(" | ") + m_remote->text();
    }
    if (m_params.get(IntKey::Proxy_ok) == 1)
        request.proxy = m_params.get(StrKey::Proxy_address) + QLatin1Char(':') + m_params.get(StrKey::Proxy_port);
    request.target = QDir(m_workFolder).filePath(QStringLiteral("vur.aci"));
    request.limitSeconds = 3600;
    setCursor(Qt::WaitCursor);
    setLegend(t.text(620));
    m_size->setText(QStringLiteral("0 ") + t.text(776));
    m_transferActive = true;
    m_cancel = false;
    std::int64_t lastShown = -1000;
    const core::TransferResult r = RunTransferWhileEventsRun(request, m_cancel, [&](std::int64_t bytes) {
        if (bytes > 0)
            setLegend(t.text(629));
        if (NextSizeStep(bytes, lastShown))
            m_size->setText(core::KiloBytesText(bytes));
    });
    m_transferActive = false;
    unsetCursor();
    if (r.state == core::TransferState::BadUrl) {
        m_messages.sink().show(core::MessageIcon::Warning, t.text(632), t.text(src == 1 ? 887 : 630));
        return false;
    }
    AddRecentSource(QDir(m_workFolder).filePath(QStringLiteral("vur.ref")), recentKey, recentValue,
                    std::int16_t(m_format->currentIndex()));
    switch (r.state) {
    case core::TransferState::Complete:
        break;
    case core::TransferState::Cancelled:
        setLegend(QString());
        return false;
    default: {
        setLegend(t.text(628));
        const QString detail = QString::number(r.status) + QStringLiteral(" : ") + r.error;
        m_messages.sink().show(core::MessageIcon::Warning, t.text(632), t.text(631) + core::kCrLf + detail);
        return false;
    }
    }
    m_size->setText(core::KiloBytesText(r.bytes));
    setLegend(t.text(627));
    if (src == 1 && LooksLikeErrorPage(request.target)) {
        m_messages.sink().show(core::MessageIcon::Warning, t.text(632), t.text(634));
        return false;
    }
    file = request.target;
    return true;
}

void KeepFtpPasswordsIn(ImportDialog::Hooks &hooks, core::SecretStore &store)
{
    const auto key = [](std::int16_t kind) {
        return QString::fromLatin1(
            core::paramKey(kind == 1 ? StrKey::Ac_imp_a_ftp_password : StrKey::Ac_imp_c_ftp_password));
    };
    hooks.loadPassword = [&store, key](std::int16_t kind) { return store.password(key(kind)); };
    hooks.storePassword = [&store, key](std::int16_t kind, const QString &password) {
        store.setPassword(key(kind), password);
    };
}

} // namespace qor::elements
