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
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace qor::core {
class SecretStore;
}

namespace qor::elements {

class ImportDialog : public QDialog {
public:
    struct Hooks {
        std::function<QString()> clipboardText;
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
        // The file dialog with its filter ("Caption (*.ext)|*.ext|..."); empty: cancelled.
        std::function<QString(const QString &start, const QString &filter)> chooseFileOfType;
        // The element window's legend and the positions of a kind (the magnitude follow-up).
        std::function<void(const QString &text)> databaseLegend;
        std::function<void(std::int16_t kind)> updatePositions;
    };
    ImportDialog(ElementImport &import, ACrepository &repository, core::ParamStore &params, core::Messages &messages,
                 QString workFolder, Hooks hooks, QWidget *parent = nullptr);

    // Runs the import as OK does; true when records were imported.
    bool runImport();
    // ImportDataReady: data was fetched or chosen for import in this showing.
    bool importDataReady() const { return m_dataReady; }
    // The filter of the file dialog for the format entry shown (UI text of its caption).
    QString fileFilter(int formatText) const;
    // The progress of the table's filling, under the legend (hidden when total is 0 or reached).
    void setProgress(std::int64_t done, std::int64_t total);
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
    void chooseRecent(int source);
    void sourceChosen();
    void showClipboard();
    void followMagnitudeFilter(std::int16_t kind);
    bool refuse(int text); // hides the dialog and shows text (title 550); false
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
    QProgressBar *m_progress = nullptr;
    QPushButton *m_browse = nullptr, *m_recent[3] = {}, *m_seeClipboard = nullptr;
    bool m_dataReady = false;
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
