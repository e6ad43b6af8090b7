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
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QUrl>
#include <QVBoxLayout>

#include <cerrno>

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
    auto *frame = new QGroupBox(QStringLiteral("Source"));
    frame->setObjectName(QStringLiteral("fraSource"));
    auto *grid = new QGridLayout(frame);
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
        sources->addButton(b);
        b->setAutoFillBackground(true);
    }
    auto box = [](const char *name) {
        auto *e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    auto push = [](const QString &caption, const char *name) {
        auto *b = new QPushButton(caption);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    m_file = box("txtFile");
    m_url = box("txtUrl");
    m_server = box("txtFtpServer");
    m_remote = box("txtFtpFile");
    m_user = box("txtFtpUserName");
    m_password = box("txtFtpPassword");
    m_password->setEchoMode(QLineEdit::Password);
    m_browse = push(QStringLiteral("..."), "cmdFile");
    m_recent[0] = push(t.text(694), "cmdRecentFiles");
    m_recent[1] = push(t.text(695), "cmdRecentURLs");
    m_recent[2] = push(t.text(696), "cmdRecentFTPs");
    m_seeClipboard = push(t.text(5717), "cmdSeeClipBoard");
    auto label = [](const QString &caption, const char *name) {
        auto *l = new QLabel(caption);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    int row = 0;
    grid->addWidget(m_fromFile, row++, 0, 1, 4);
    grid->addWidget(label(t.text(548), "lblFile"), row, 0);
    grid->addWidget(m_file, row, 1);
    grid->addWidget(m_browse, row, 2);
    grid->addWidget(m_recent[0], row++, 3);
    grid->addWidget(m_fromWeb, row++, 0, 1, 4);
    grid->addWidget(label(t.text(616), "lblUrl"), row, 0);
    grid->addWidget(m_url, row, 1, 1, 2);
    grid->addWidget(m_recent[1], row++, 3);
    grid->addWidget(m_fromFtp, row++, 0, 1, 4);
    grid->addWidget(label(t.text(617), "lblFtpServer"), row, 0);
    grid->addWidget(m_server, row, 1, 1, 2);
    grid->addWidget(m_recent[2], row++, 3);
    const int ftpLabels[3] = {635, 636, 637};
    const char *ftpNames[3] = {"lblFtpFile", "lblFtpUserName", "lblFtpPassword"};
    QLineEdit *ftpBoxes[3] = {m_remote, m_user, m_password};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(label(t.text(ftpLabels[i]), ftpNames[i]), row, 0);
        grid->addWidget(ftpBoxes[i], row++, 1, 1, 2);
    }
    grid->addWidget(m_fromClipboard, row, 0, 1, 2);
    grid->addWidget(m_seeClipboard, row++, 3);
    layout->addWidget(frame);
    auto *formatRow = new QHBoxLayout;
    formatRow->addWidget(label(QStringLiteral("Format:"), "lblFormat"));
    m_format = new QComboBox;
    m_format->setObjectName(QStringLiteral("cmbFormat"));
    formatRow->addWidget(m_format, 1);
    layout->addLayout(formatRow);
    m_ignore = new QCheckBox(t.text(6279));
    m_ignore->setObjectName(QStringLiteral("chkIgnoreSyntaxErrors"));
    m_overwrite = new QCheckBox(t.text(7203));
    m_overwrite->setObjectName(QStringLiteral("chkACimportOverwriteOldObjects"));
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
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("prgImport"));
    m_progress->setRange(0, 1000);
    m_progress->hide();
    layout->addWidget(m_progress);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOk"));
    buttons->addButton(t.text(519), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("cmdCancel"));
    layout->addWidget(buttons);

    (params.get(IntKey::Ac_mem_imp_asteroid) == 0 ? comets : m_asteroids)->setChecked(true);
    connect(m_asteroids, &QRadioButton::toggled, this, [this] { fillSource(); });
    for (QRadioButton *b : {m_fromFile, m_fromWeb, m_fromFtp, m_fromClipboard})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                sourceChosen();
        });
    fillSource();
    // The tick boxes take effect at once.
    connect(m_ignore, &QCheckBox::clicked, this,
            [this](bool on) { m_params.set(IntKey::Ac_mem_imp_ignore_errors, std::int16_t(on ? 1 : 0)); });
    connect(m_overwrite, &QCheckBox::clicked, this,
            [this](bool on) { m_params.set(IntKey::Ac_mem_imp_overwrite, std::int16_t(on ? 1 : 0)); });
    connect(m_browse, &QPushButton::clicked, this, [this] {
        const QString filter = fileFilter(m_format->currentData().toInt());
        const QString chosen = m_hooks.chooseFileOfType ? m_hooks.chooseFileOfType(m_file->text(), filter) : QString();
        if (!chosen.isEmpty()) {
            m_file->setText(chosen);
            m_file->setFocus();
        }
    });
    for (int i = 0; i < 3; ++i)
        connect(m_recent[i], &QPushButton::clicked, this, [this, i] { chooseRecent(i); });
    connect(m_seeClipboard, &QPushButton::clicked, this, [this] { showClipboard(); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (m_transferActive || m_importActive)
            return; // one import at a time (the window's events go on while a file is read)
        m_importActive = true;
        for (QWidget *w : findChildren<QWidget *>())
            if (w != m_progress && w != m_legend && w->objectName() != QLatin1String("cmdCancel"))
                w->setEnabled(false);
        runImport();
        m_importActive = false;
        if (isVisible())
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

QString ImportDialog::fileFilter(int formatText) const
{
    const core::UiTexts &t = m_messages.texts();
    const QString txt = t.text(553) + QStringLiteral(" (*.txt)|*.txt");
    QString first, second;
    switch (formatText) {
    case 547: first = t.text(547) + QStringLiteral(" (*.qor)|*.qor"); second = txt; break;
    case 546: first = txt; second = t.text(546) + QStringLiteral(" (*.dat)|*.dat"); break;
    case 662: first = t.text(662) + QStringLiteral(" (*.dat)|*.dat"); second = txt; break;
    case 562: first = txt; second = t.text(562) + QStringLiteral(" (*.txt)|*.txt"); break;
    default: first = txt; second = t.text(5709) + QStringLiteral(" (*.dat)|*.dat"); break;
    }
    return first + QLatin1Char('|') + second + QLatin1Char('|') + t.text(554) + QStringLiteral(" (*.*)|*.*");
}

void ImportDialog::setProgress(std::int64_t done, std::int64_t total)
{
    if (total <= 0 || done >= total) {
        m_progress->hide();
        return;
    }
    m_progress->setValue(int(done * 1000 / total));
    m_progress->show();
}

void ImportDialog::sourceChosen()
{
    const std::int16_t src = source();
    // The chosen source stands out: pale yellow behind dark red; the others grey.
    QRadioButton *choice[4] = {m_fromFile, m_fromWeb, m_fromFtp, m_fromClipboard};
    for (int i = 0; i < 4; ++i) {
        QPalette p = choice[i]->palette();
        p.setColor(QPalette::Window, i == src ? QColor(0xFF, 0xFF, 0xC0) : QColor(0xE0, 0xE0, 0xE0));
        p.setColor(QPalette::WindowText, i == src ? QColor(0xC0, 0, 0) : palette().color(QPalette::ButtonText));
        choice[i]->setPalette(p);
    }
    // Only the inputs of the chosen source can be used.
    const auto enable = [](QWidget *w, bool on) {
        w->setEnabled(on);
        if (qobject_cast<QLineEdit *>(w))
            w->setBackgroundRole(on ? QPalette::Base : QPalette::Button);
    };
    for (QWidget *w : {static_cast<QWidget *>(m_file), static_cast<QWidget *>(m_browse),
                       static_cast<QWidget *>(m_recent[0])})
        enable(w, src == 0);
    for (QWidget *w : {static_cast<QWidget *>(m_url), static_cast<QWidget *>(m_recent[1])})
        enable(w, src == 1);
    for (QWidget *w : {static_cast<QWidget *>(m_server), static_cast<QWidget *>(m_remote),
                       static_cast<QWidget *>(m_user), static_cast<QWidget *>(m_password),
                       static_cast<QWidget *>(m_recent[2])})
        enable(w, src == 2);
    fillFormats();
    fillPassword();
}

void ImportDialog::showClipboard()
{
    const core::UiTexts &t = m_messages.texts();
    const QString text = m_hooks.clipboardText ? m_hooks.clipboardText() : QString();
    m_messages.sink().show(core::MessageIcon::Information, t.text(5715), text.isEmpty() ? t.text(5714) : text);
}

bool ImportDialog::refuse(int text)
{
    hide();
    const core::UiTexts &t = m_messages.texts();
    m_messages.sink().show(core::MessageIcon::Warning, t.text(550), t.text(text));
    return false;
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
    QRadioButton *chosen = choice[stored >= 0 && stored <= 3 ? stored : 0];
    m_file->setText(m_params.get(a ? StrKey::Ac_imp_a_file : StrKey::Ac_imp_c_file));
    m_url->setText(m_params.get(a ? StrKey::Ac_imp_a_url : StrKey::Ac_imp_c_url));
    m_server->setText(m_params.get(a ? StrKey::Ac_imp_a_ftp_server : StrKey::Ac_imp_c_ftp_server));
    m_remote->setText(m_params.get(a ? StrKey::Ac_imp_a_ftp_file : StrKey::Ac_imp_c_ftp_file));
    m_user->setText(m_params.get(a ? StrKey::Ac_imp_a_ftp_username : StrKey::Ac_imp_c_ftp_username));
    m_params.set(IntKey::Ac_mem_imp_asteroid, std::int16_t(a ? 1 : 0));
    if (chosen->isChecked())
        sourceChosen();
    else
        chosen->setChecked(true); // runs sourceChosen
}

void ImportDialog::fillPassword()
{
    // Read only once FTP is the source: reading may make the desktop ask to unlock its keyring.
    if (!m_fromFtp->isChecked() || m_passwordKind == kind())
        return;
    m_passwordKind = kind();
    m_password->setText(m_hooks.loadPassword ? m_hooks.loadPassword(kind()) : m_sessionPassword[kind() == 1 ? 1 : 0]);
}

void ImportDialog::chooseRecent(int src)
{
    // Lists 1 to 6: asteroid files, addresses, FTP sources, then the comets'.
    const int type = (kind() == 1 ? 0 : 3) + src + 1;
    RecentDialog d(m_messages, QDir(m_workFolder).filePath(QStringLiteral("vur.ref")), m_hooks.mpcHost, this);
    const RecentSource chosen = d.run(type);
    QLineEdit *target = src == 0 ? m_file : src == 1 ? m_url : m_remote;
    if (!chosen.value.isEmpty()) {
        if (chosen.format >= 0 && chosen.format < m_format->count())
            m_format->setCurrentIndex(chosen.format);
        if (src == 2) {
            // "server | file"; an entry without "|" (an edited vur.ref) is taken as a server.
            const qsizetype bar = chosen.value.indexOf(QLatin1Char('|'));
            m_server->setText((bar < 0 ? chosen.value : chosen.value.left(bar)).trimmed());
            m_remote->setText(bar < 0 ? QString() : chosen.value.mid(bar + 1).trimmed());
        } else {
            target->setText(chosen.value);
        }
    }
    target->setFocus();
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
    const core::UiTexts &t = m_messages.texts();
    const std::int16_t k = kind();
    const std::int16_t src = source();
    m_dataReady = false;
    m_params.set(IntKey::Ac_mem_imp_asteroid, k);
    m_params.set(IntKey::Ac_mem_imp_ignore_errors, std::int16_t(m_ignore->isChecked() ? 1 : 0));
    m_params.set(IntKey::Ac_mem_imp_overwrite, std::int16_t(m_overwrite->isChecked() ? 1 : 0));
    m_params.set(formatKey(k, src), std::int16_t(m_format->currentIndex()));
    const QString refPath = QDir(m_workFolder).filePath(QStringLiteral("vur.ref"));
    const QString aci = QDir(m_workFolder).filePath(QStringLiteral("vur.aci"));
    QString file;
    QString sourceName;
    if (src == 3) {
        m_params.set(k == 1 ? IntKey::Ac_imp_a_source : IntKey::Ac_imp_c_source, src);
        // The clipboard text goes through the same readers as a file, from vur.aci.
        const QString text = m_hooks.clipboardText ? m_hooks.clipboardText() : QString();
        if (text.isEmpty())
            return refuse(5711);
        file = aci;
        m_import.RemoveScratchFile(aci);
        int error = 0;
        // A work file read at once and deleted after the import.
        if (!core::WriteFileAtomically(file, (text + QStringLiteral("\r\n")).toUtf8(), core::Durability::Scratch, &error))
            return refuse(error == ENOSPC || error == EFBIG || error == EIO ? 5713 : 5712);
        sourceName = t.text(5710);
    } else if (src == 0) {
        file = m_file->text().trimmed();
        if (file.isEmpty())
            return refuse(549);
        // Only a name that leads nowhere is a file that does not exist; anything else there
        // that cannot be read is said with why.
        const auto nothingAt = [](const QString &f) { return core::RegularFileStatus(f) == core::FileReadStatus::Missing; };
        if (QFileInfo(file).isRelative() && nothingAt(file) && !m_hooks.exampleFolder.isEmpty()
            && !nothingAt(QDir(m_hooks.exampleFolder).filePath(file)))
            file = QDir(m_hooks.exampleFolder).filePath(file);
        int error = 0;
        const core::FileReadStatus found = core::RegularFileStatus(file, &error);
        if (found == core::FileReadStatus::Missing)
            return refuse(551);
        if (found != core::FileReadStatus::Read) {
            hide();
            m_messages.sink().show(core::MessageIcon::Warning, t.text(550),
                                   t.text(555) + core::kCrLf + QDir::toNativeSeparators(file) + core::kCrLf
                                       + core::FileReadStatusText(t, found, error));
            return false;
        }
        // A file found from the folder the program runs in is kept by its whole path (the next
        // session may start elsewhere); an example file's bare name stays as typed.
        const QString kept = QFileInfo(file).isRelative() ? QFileInfo(file).absoluteFilePath() : m_file->text();
        m_params.set(k == 1 ? IntKey::Ac_imp_a_source : IntKey::Ac_imp_c_source, src);
        m_params.set(k == 1 ? StrKey::Ac_imp_a_file : StrKey::Ac_imp_c_file, kept);
        AddRecentSource(refPath, QLatin1String(k == 1 ? "AFIL" : "CFIL"), kept, std::int16_t(m_format->currentIndex()));
    } else {
        m_params.set(k == 1 ? IntKey::Ac_imp_a_source : IntKey::Ac_imp_c_source, src);
        if (!fetch(src, file)) {
            m_import.RemoveScratchFile(aci);
            return false;
        }
        sourceName = src == 1 ? m_url->text().trimmed() : m_server->text().trimmed() + QStringLiteral(" | ") +
                                                             m_remote->text().trimmed();
    }
    m_dataReady = true;
    // The table fills while the dialog stays in front (it keeps the other windows from
    // changing the table meanwhile); its progress shows here and in the element window.
    setLegend(t.text(578));
    if (m_hooks.databaseLegend)
        m_hooks.databaseLegend(t.text(578));
    m_import.setSourceName(sourceName);
    std::int16_t result = 0;
    switch (m_format->currentData().toInt()) {
    case 546: result = m_import.ImportMpcElements(k, file); break;
    case 562: result = m_import.ImportTheSkyElements(k, file); break;
    case 662: result = m_import.ImportBowellElements(0, QString(), file); break;
    case 5709: result = m_import.ImportIauElements(k, file); break;
    default: result = m_import.ImportQorElements(k, file); break;
    }
    m_import.setSourceName(QString());
    if (result == 1)
        m_repository.HasChanged = true;
    setLegend(t.text(579));
    if (m_hooks.databaseLegend)
        m_hooks.databaseLegend(t.text(579));
    setProgress(0, 0);
    // A file the user chose is never deleted; fetched or pasted data is.
    if (src != 0)
        m_import.RemoveScratchFile(file);
    followMagnitudeFilter(1);
    followMagnitudeFilter(0);
    return result == 1;
}

void ImportDialog::followMagnitudeFilter(std::int16_t k)
{
    // An apparent-magnitude filter lists only records whose magnitude is computed: after an
    // import the positions of the kind are computed, asked first unless automatic.
    const bool asteroid = k == 1;
    const bool automatic = m_params.get(IntKey::Ac_filter_auto_pos) == 1 &&
                           (asteroid ? m_repository.IsAsteroidFilterSet : m_repository.IsCometFilterSet);
    bool proceed = automatic;
    if (!automatic && m_params.get(asteroid ? IntKey::Ac_filter_a_on_mag : IntKey::Ac_filter_c_on_mag) == 1 &&
        m_params.get(asteroid ? IntKey::Ac_filter_a_mag_abs : IntKey::Ac_filter_c_mag_abs) == 0 && kind() == k) {
        const core::UiTexts &t = m_messages.texts();
        proceed = m_messages.sink().ask(core::MessageIcon::Warning, t.text(664), t.text(663), core::Yes | core::No,
                                        core::Yes) == core::Yes;
    }
    if (!proceed)
        return;
    for (auto &r : m_repository.table().records())
        if ((r.IsAsteroid == 1) == asteroid && r.ShowPosition != 1)
            r.ShowPosition = 1;
    m_repository.HasChanged = true;
    if (m_hooks.updatePositions)
        m_hooks.updatePositions(k);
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
    core::TransferRequest request(core::Durability::Scratch);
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
    const core::TransferResult r = RunTransferWhileEventsRun(
        request, m_cancel,
        // While data arrive the legend stays "Réception de la réponse de l'ordinateur distant...".
        [&](std::int64_t bytes) {
            if (NextSizeStep(bytes, lastShown))
                m_size->setText(core::KiloBytesText(bytes));
        },
        // Each stage of the connection in its own words, from "Résolution de l'adresse IP..."
        // to "Déconnecté de l'ordinateur distant".
        [&](core::TransferStage stage) { setLegend(t.text(617 + int(stage))); });
    m_transferActive = false;
    unsetCursor();
    if (r.state == core::TransferState::BadUrl) {
        // The address is not one: the transfer says so and names it.
        m_messages.sink().show(core::MessageIcon::Warning, t.text(632),
                               r.error.isEmpty() ? t.text(src == 1 ? 887 : 630) : r.error);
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
