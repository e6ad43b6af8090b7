#pragma once
// The import dialog: kind, source (a file, a web address, an FTP server or the clipboard) with
// its recent values, format, the two import options. OK fetches a web or FTP source into
// vur.aci first (on a worker thread, Cancel stops it), then runs the format's import wrapper.
#include "elements/elementimport.h"

#include <QDialog>

#include <atomic>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace qor::core {
class SecretStore;
}

namespace qor::elements {

class ImportDialog : public QDialog {
public:
    struct Hooks {
        std::function<QString()> clipboardText;
        std::function<QString(const QString &start)> chooseFile; // empty: cancelled
        // The FTP password of a kind (1 asteroids, 0 comets) kept outside the settings file;
        // unset: kept for the session only.
        std::function<QString(std::int16_t kind)> loadPassword;
        std::function<void(std::int16_t kind, const QString &password)> storePassword;
        QString mpcHost; // "https://host" of the minor-planet centre's lists (recent defaults)
        // Whether the computer is on line, asked before a web or FTP transfer; unset: on line.
        std::function<bool()> connected;
        // Where a bare file name that is not in the current folder is looked for next: the data
        // folder, which holds the example element files (Exemple_asteroides.qor...).
        QString exampleFolder;
    };
    ImportDialog(ElementImport &import, ACrepository &repository, core::ParamStore &params, core::Messages &messages,
                 QString workFolder, Hooks hooks, QWidget *parent = nullptr);

    // Runs the import as OK does; true when records were imported.
    bool runImport();
    // A transfer is running (OK is ignored, Cancel stops it).
    bool transferActive() const { return m_transferActive; }

private:
    void fillFormats();
    void fillSource();
    void fillPassword();
    std::int16_t kind() const;
    std::int16_t source() const; // 0 file, 1 web, 2 FTP, 3 clipboard
    // Fetches the web or FTP source into vur.aci; false when there is nothing to import.
    bool fetch(std::int16_t source, QString &file);
    void chooseRecent();
    void setLegend(const QString &text);

    ElementImport &m_import;
    ACrepository &m_repository;
    core::ParamStore &m_params;
    core::Messages &m_messages;
    QString m_workFolder;
    Hooks m_hooks;
    QRadioButton *m_asteroids = nullptr;
    QRadioButton *m_fromFile = nullptr;
    QRadioButton *m_fromClipboard = nullptr;
    QRadioButton *m_fromWeb = nullptr;
    QRadioButton *m_fromFtp = nullptr;
    QLineEdit *m_url = nullptr;
    QLineEdit *m_server = nullptr, *m_remote = nullptr, *m_user = nullptr, *m_password = nullptr;
    QLineEdit *m_legend = nullptr, *m_size = nullptr;
    bool m_transferActive = false;
    bool m_importActive = false;
    std::atomic<bool> m_cancel{false};
    QString m_sessionPassword[2];
    std::int16_t m_passwordKind = -1; // kind whose password the box holds; -1: not read
    QLineEdit *m_file = nullptr;
    QComboBox *m_format = nullptr;
    QCheckBox *m_ignore = nullptr;
    QCheckBox *m_overwrite = nullptr;
};

// Keeps the dialog's FTP passwords in the desktop's secret service through store (for the
// session only when none answers), under the names of their settings.
void KeepFtpPasswordsIn(ImportDialog::Hooks &hooks, core::SecretStore &store);

} // namespace qor::elements
