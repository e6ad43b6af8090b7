#pragma once
// fmPictureOptions: the two settings of the fit on load (zoom fitted to the window, small
// images not enlarged). Read at each showing, stored when it closes (button or Escape).
#include <QDialog>

class QCheckBox;
class QPushButton;

namespace qor::core {
class ParamStore;
class UiTexts;
} // namespace qor::core

namespace qor::images {

class PictureOptionsDialog : public QDialog {
    Q_OBJECT
public:
    PictureOptionsDialog(const core::UiTexts &texts, core::ParamStore &params, QWidget *parent = nullptr);

    QCheckBox *adjustZoom() const { return m_adjust; }
    QCheckBox *smallImages() const { return m_small; }
    QPushButton *closeButton() const { return m_close; }

protected:
    void showEvent(QShowEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    void store();

    const core::UiTexts &m_texts;
    core::ParamStore &m_params;
    QCheckBox *m_adjust;
    QCheckBox *m_small;
    QPushButton *m_close;
};

} // namespace qor::images
