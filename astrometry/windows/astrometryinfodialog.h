#pragma once
// fmAstrometryInfo: the statistics and header values of the displayed image (DisplayedImageInfo)
// as a two-column table, with the width in arc seconds by the image's or the field marker's
// scale, and a copy of the table to the clipboard. Shown modally by the picture window.
#include "astrometry/astrometryinfo.h"
#include "images/imagetypes.h"

#include <QDialog>

class QPushButton;
class QRadioButton;
class QTableWidget;

namespace qor::core {
class ParamStore;
class UiTexts;
} // namespace qor::core

namespace qor::astrometry {

class AstrometryInfoDialog : public QDialog {
    Q_OBJECT
public:
    AstrometryInfoDialog(const core::UiTexts &texts, core::ParamStore &params, const images::FitsImageInfo &info,
                         QWidget *parent = nullptr);

    QTableWidget *grid() const { return m_grid; }
    QRadioButton *sampling(int i) const { return i == 0 ? m_image : m_marker; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *okButton() const { return m_ok; }
    void fillTable();

protected:
    void showEvent(QShowEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void storeSampling();

    const core::UiTexts &m_texts;
    core::ParamStore &m_params;
    const images::FitsImageInfo &m_info;
    QTableWidget *m_grid;
    QRadioButton *m_image, *m_marker;
    QPushButton *m_copy, *m_ok;
    std::vector<InfoRow> m_rows;
};

} // namespace qor::astrometry
