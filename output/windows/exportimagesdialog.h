#pragma once
// fmOptionsExportImages: the format (PNG, JPEG, GIF, BMP) and the JPEG quality of every
// graph image the application saves. The choices are stored when the dialog closes (its
// button or Escape), whatever the options dialog does afterwards.
#include <QDialog>

class QRadioButton;

namespace qor::core {
class ParamStore;
class UiTexts;
} // namespace qor::core

namespace qor::output {

class ExportImagesDialog : public QDialog {
    Q_OBJECT
public:
    ExportImagesDialog(core::ParamStore &params, const core::UiTexts &texts, QWidget *parent = nullptr);

    void cmdClose_Click();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    core::ParamStore &m_params;
    QRadioButton *m_format[4] = {};
    QRadioButton *m_quality[3] = {};
};

} // namespace qor::output
