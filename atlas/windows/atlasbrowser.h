#pragma once
// fmBrowseBT: the atlas browser. A catalogue of the atlas's 51, then one of its objects (or
// an NGC number), then Image: the object is found, its atlas entry read and its picture
// shown in the atlas picture window.
#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace qor::core {
class Messages;
class ParamStore;
class UiTexts;
} // namespace qor::core

namespace qor::atlas {

// The atlas entry at a place: the first three buffers (designations) and the picture name.
struct AtlasBrowserEntry {
    QString names[3];
    QString image;
};

class AtlasBrowser : public QWidget {
    Q_OBJECT
public:
    AtlasBrowser(core::ParamStore &params, core::Messages &messages, const core::UiTexts &texts,
                 double twipsPerPixel = 15, QWidget *parent = nullptr);

    QListWidget *catalogues() const { return m_catalogues; }
    QListWidget *objects() const { return m_objects; }
    QLineEdit *numberBox() const { return m_number; }
    QPushButton *imageButton() const { return m_image; }
    QPushButton *closeButton() const { return m_close; }

    void catalogueChosen();
    void numberTyped();
    void displayImage();
    void closeWindow();

    // The library calls (unset: the computation library over the data folder's index).
    // The list of a catalogue (nullopt: failure, the list is left as it was).
    std::function<std::optional<QStringList>(const QString &catalogue, const QString &filter)> queryList;
    std::function<bool(const QString &number, const QString &catalogue, const QString &object, double &ra,
                       double &dec)>
        searchObject;
    // The atlas entry at a place; false with the library's error number (a UI text).
    std::function<bool(double ra, double dec, AtlasBrowserEntry &entry, int &error)> atlasEntry;
    // The display (AtlasFiles::DisplayAtlasObject with the picture window's show); unset:
    // nothing.
    std::function<void(const QString &objectName, const QString &imageBase, double ra)> display;
    std::function<void(int)> status;

protected:
    void keyPressEvent(QKeyEvent *) override;
    void closeEvent(QCloseEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setStatus(int code);
    void fill(const QStringList &names);
    bool ngcChosen() const;
    void focusAfterMessage();
    void storePosition();

    core::ParamStore &m_params;
    core::Messages &m_messages;
    const core::UiTexts &m_texts;
    double m_tpp;
    QListWidget *m_catalogues = nullptr, *m_objects = nullptr;
    QLineEdit *m_number = nullptr;
    QPushButton *m_image = nullptr, *m_close = nullptr;
};

} // namespace qor::atlas
