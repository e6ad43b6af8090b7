#pragma once
// The field-marker dialog: the instruments whose fields the chart outlines (eyepiece circles,
// finder circles, CCD rectangles with a guiding camera) and five display options. OK stores
// the values into the settings, recomputes the marker sizes and asks for a redraw.
#include "chart/fieldmarkers/fieldmarkersettings.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

namespace qor::core {
class Messages;
class ParamStore;
class UiTexts;
} // namespace qor::core

namespace qor::chart {

class FieldMarkerSaveDialog;

// File choosers, injected so that tests and headless runs need no file dialog. Each receives
// the initial folder and the filter and returns the chosen path, or an empty text.
struct FieldMarkerFileChoosers {
    std::function<QString(const QString &folder, const QString &filter)> open;
    std::function<QString(const QString &folder, const QString &filter)> save;
    static FieldMarkerFileChoosers standard(QWidget *parent);
};

class FieldMarkerDialog : public QDialog {
    Q_OBJECT
public:
    FieldMarkerDialog(qor::core::ParamStore &params, qor::core::Messages &messages, FieldMarkerSizes &sizes,
                      std::function<void()> requestRedraw, QWidget *parent = nullptr);
    ~FieldMarkerDialog() override;

    void setFileChoosers(FieldMarkerFileChoosers choosers);

    // Fills every control from the settings (also after a file was loaded).
    void FillFieldMarkerDialog();
    // Writes every control back into the settings.
    void StoreFieldMarkerDialog();

    FieldMarkerArrays &workingArrays() { return m_arrays; }

public slots:
    void accept() override;
    void reject() override;
    void loadFile();
    void saveFile();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Panel; // the controls of one kind

    void build();
    void selectKind(int kind);
    void updateGuidingControls();
    void switchFixed(int kind, int to);
    void checkBox(int kind, int index);
    void updateCcdDisplays();
    void rememberPlace();
    void applyToolTips();
    QLineEdit *box(int kind, int index) const;

    qor::core::ParamStore &m_params;
    qor::core::Messages &m_messages;
    const qor::core::UiTexts &m_texts;
    FieldMarkerSizes &m_sizes;
    std::function<void()> m_requestRedraw;
    FieldMarkerFileChoosers m_choosers;
    FieldMarkerArrays m_arrays;
    std::array<std::array<QString, 2>, 3> m_fixedLabels; // per kind: A, B
    std::array<int, 3> m_shown{};                        // per kind: the fixed marker shown
    bool m_filling = false;

    std::unique_ptr<Panel> m_panels[3];
    QRadioButton *m_kind[3] = {};
    QRadioButton *m_barlow[3] = {};
    QCheckBox *m_guide = nullptr;
    QRadioButton *m_guideType[2] = {};
    QRadioButton *m_raSign[2] = {};
    QRadioButton *m_deSign[2] = {};
    QCheckBox *m_fillAround = nullptr;
    QCheckBox *m_displayLabel = nullptr;
    QCheckBox *m_showCentre = nullptr;
    QCheckBox *m_guideCircles = nullptr;
    QCheckBox *m_guideCentre = nullptr;
    FieldMarkerSaveDialog *m_saveDialog = nullptr;
};

} // namespace qor::chart
