#pragma once
// fmImageAnalysis: the batch image analysis tool window. A table of FITS images (a model over
// ImageAnalysisList), sorted by a header click; the analysis measures every listed image on a
// worker thread while the window's events go on; marking, removal, copy, move, export to the
// clipboard and the view of one image.
#include "astrometry/imageanalysislist.h"

#include <QAbstractTableModel>
#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace qor::core {
class Messages;
class ParamStore;
class UiTexts;
} // namespace qor::core

namespace qor::astrometry {

class ImageAnalysisModel : public QAbstractTableModel {
    Q_OBJECT
public:
    ImageAnalysisModel(ImageAnalysisList &list, const core::ParamStore &params, const core::UiTexts &texts,
                       QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void reset();
    void rowChanged(int row);
    void columnChanged(int column);

private:
    ImageAnalysisList &m_list;
    const core::ParamStore &m_params;
    const core::UiTexts &m_texts;
};

class ImageAnalysisWindow : public QWidget {
    Q_OBJECT
public:
    ImageAnalysisWindow(const core::UiTexts &texts, core::ParamStore &params, core::Messages &messages,
                        QString workFolder, QWidget *parent = nullptr);
    ~ImageAnalysisWindow() override;

    // The file dialog (start folder; the chosen files, none after Cancel), the folder picker
    // (start folder; empty after Cancel), the engine's presence, and the picture window's
    // opening of one file (path, title); unset: Qt's dialogs, solve-field's test, nothing.
    std::function<QStringList(const QString &)> chooseFiles;
    std::function<QString(const QString &)> pickFolder;
    std::function<bool()> engineInstalled;
    std::function<void(const QString &, const QString &)> viewImage;
    // Called when the window closes (the main window shown again when it was alone).
    std::function<void()> closed;

    ImageAnalysisList &list() { return m_list; }
    QTableView *grid() const { return m_grid; }
    QPushButton *button(const QString &name) const;
    QCheckBox *markedBox() const { return m_marked; }
    QRadioButton *samplingOption(int i) const { return m_sampling[std::size_t(i)]; }
    QLineEdit *samplingBox() const { return m_samplingBox; }
    bool running() const { return m_running; }

    void loadImages();
    void addFiles(const QStringList &paths);
    void analyse();
    void removeMarked();
    void clearList();
    void copyImages(bool move);
    void exportList();
    void viewSelected();

protected:
    void showEvent(QShowEvent *) override;
    void closeEvent(QCloseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    QPushButton *addButton(const char *name, int caption, int tip);
    void refill(int rowToSelect);
    void defaultWidths();
    void selectionChanged();
    void markClicked();
    void headerClicked(int column);
    void samplingChosen(int i);
    void samplingEdited();
    void storeOnClose();
    std::pair<int, int> selectedRange() const;

    const core::UiTexts &m_texts;
    core::ParamStore &m_params;
    core::Messages &m_messages;
    QString m_workFolder;
    ImageAnalysisList m_list;
    ImageAnalysisModel *m_model;
    QTableView *m_grid;
    QCheckBox *m_marked;
    std::array<QRadioButton *, 3> m_sampling{};
    QLineEdit *m_samplingBox;
    QList<QPushButton *> m_buttons;
    bool m_markHandling = true;
    bool m_running = false;
    bool m_closing = false;
    bool m_widthsSet = false;
};

} // namespace qor::astrometry
