#pragma once
// fmPageSetup: the one page set-up dialog of the program (File menu, "Mise en page...", and
// every print command before it prints). It chooses the printer, the paper, the orientations
// of charts and of text listings, the colour and chart options and the listings' font, and
// opens the page texts; everything goes to the settings store. Orientations, the font and the
// page texts are stored as soon as they change; the rest on OK.
#include "output/pagesetup.h"

#include <QDialog>
#include <QFont>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace qor::core {
class ParamStore;
class UiTexts;
} // namespace qor::core

namespace qor::output {

struct PageSetupDialogServices {
    // The installed printers' device names, in the system's order.
    std::function<QStringList()> printerNames;
    // Makes the printer of that name current (SelectDefaultPrinter).
    std::function<void(const QString &name)> selectDefaultPrinter;
    // The font box, preset with a font; empty on Cancel. Unset: Qt's font dialog.
    std::function<std::optional<QFont>(const QFont &initial, QWidget *parent)> chooseFont;
    // Shows the page-texts dialog modally. Unset: nothing.
    std::function<void(QWidget *parent)> showPageTexts;
};

class PageSetupDialog : public QDialog {
    Q_OBJECT
public:
    PageSetupDialog(core::ParamStore &params, const core::UiTexts &texts, PageSetupDialogServices services,
                    QWidget *parent = nullptr);

    // Fills the controls from the settings for print mode (true: "Impression", "Imprimer") or
    // settings mode ("Mise en page", "OK"), shows the dialog modally and returns
    // PageSetupConfirmed: true after OK.
    bool showPageSetup(bool printMode);
    // The same filling without showing (tests, and the first showing).
    void prepare(bool printMode);
    bool confirmed() const { return m_confirmed; }

private:
    void colourPrintingChanged();
    void orientationClicked();
    void chooseFont();
    void accept() override;
    void reject() override;
    void setToolTips(bool on);
    static QPixmap pagePicture(bool portrait);

    core::ParamStore &m_params;
    const core::UiTexts &m_texts;
    PageSetupDialogServices m_services;
    QStringList m_printers;
    bool m_confirmed = false;
    QComboBox *m_printerList = nullptr;
    QComboBox *m_paperList = nullptr;
    QRadioButton *m_map[2] = {};
    QRadioButton *m_ephemeris[2] = {};
    QLabel *m_mapPicture = nullptr;
    QLabel *m_ephemerisPicture = nullptr;
    QCheckBox *m_colour = nullptr, *m_autoColour = nullptr, *m_maxContrast = nullptr, *m_transparent = nullptr,
              *m_gridForeground = nullptr, *m_dateTime = nullptr;
    QPushButton *m_font = nullptr, *m_addText = nullptr, *m_ok = nullptr, *m_cancel = nullptr;
};

} // namespace qor::output
