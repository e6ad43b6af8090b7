#pragma once
// fmIminfo: the image information dialog. The displayed image's path, object name, size and
// information text; for images with 16-bit pixels a histogram of the values that the user
// zooms (left button in, other buttons out) and pans (beside the plot) with the mouse.
// Laid out in twips as the picture window's other forms.
#include "images/histogramview.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QLabel;

namespace qor::core {
class Messages;
class ParamStore;
class UiTexts;
} // namespace qor::core

namespace qor::images {

// The chart of the counts. Its mouse positions are handed over in twips of the chart.
class HistogramChartWidget : public QWidget {
    Q_OBJECT
public:
    HistogramChartWidget(double twipsPerPixel, QWidget *parent = nullptr);
    void setData(const HistogramChartData &d);
    const HistogramChartData &data() const { return m_data; }
    bool hasData() const { return m_hasData; }
    void clearData();
    // The plot area, in the widget's pixels.
    QRect plotRect() const;

signals:
    void pressed(double xTwips, double yTwips, bool left);
    void moved(double xTwips, double yTwips);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;

private:
    double m_tpp;
    HistogramChartData m_data;
    bool m_hasData = false;
};

struct ImageInfoContent {
    QString text; // the information text (comment file), empty when none
    QString path;
    QString name;
    int width = 0;
    int height = 0;
};

class ImageInfoDialog : public QDialog {
    Q_OBJECT
public:
    ImageInfoDialog(const core::UiTexts &texts, core::ParamStore &params, core::Messages &messages,
                    double twipsPerPixel = 15, QWidget *parent = nullptr);

    // Fills the dialog for an opening: with an image of 16-bit pixels, the histogram layout
    // over 0..32767 with the histogram computed; without, the text layout (large when
    // Image_info_large is 1).
    void prepare(const ImageInfoContent &content, PixelImage *histogramImage);

    // HistogramLayoutShown: -1 histogram layout, 0 text layout.
    int layoutShown() const { return m_layoutShown; }
    const ImageHistogramView &view() const { return m_view; }
    HistogramChartWidget *chart() const { return m_chart; }
    QLineEdit *field(const char *name) const;
    QCheckBox *largeBox() const { return m_large; }
    QPlainTextEdit *infoText() const { return m_text; }
    QPushButton *okButton() const { return m_ok; }

    // SetStatusText (7 processing, 11 histogram, 1 ready); unset: nothing.
    std::function<void(int)> status;

protected:
    void keyPressEvent(QKeyEvent *) override;
    void showEvent(QShowEvent *) override;

private:
    enum class Layout { Histogram, Text, TextLarge };
    void applyLayout(Layout l);
    void place(QWidget *w, double left, double top, double width, double height);
    void refreshHistogram();
    void chartPressed(double x, double y, bool left);
    void chartMoved(double x, double y);
    void applyTips();

    const core::UiTexts &m_texts;
    core::ParamStore &m_params;
    core::Messages &m_messages;
    double m_tpp;
    PixelImage *m_image = nullptr;
    ImageHistogramView m_view;
    int m_layoutShown = 0;
    QLabel *m_lblPath, *m_lblName, *m_lblWidth, *m_lblHeight;
    QLineEdit *m_path, *m_name, *m_width, *m_height;
    QLineEdit *m_min, *m_max, *m_maxValue, *m_cursor;
    QPlainTextEdit *m_text;
    HistogramChartWidget *m_chart;
    QCheckBox *m_large;
    QPushButton *m_ok;
};

} // namespace qor::images
