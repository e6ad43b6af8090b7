#pragma once
// The console's camera pictures and links: the two webcams (tabs of SSTabTarvWebcam, taking
// turns when their "RR" is ticked), the IP video and the all-sky pictures with their switches,
// the video's "RR" and "Out" boxes, the four log images and the weather links. Double-clicks
// open the high-resolution view on a camera; the panel is the CameraFeedView of the console's
// camera feeds.
#include "observatory/console/camerafeeds.h"
#include "observatory/console/consolelinks.h"
#include "observatory/windows/highresview.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace qor::core {
class ParamStore;
class UiTexts;
} // namespace qor::core

namespace qor::observatory {

class ConsoleController;
class TarvHighResView;

class CameraPanel : public QWidget, public CameraFeedView {
    Q_OBJECT
public:
    CameraPanel(ConsoleController &console, const core::UiTexts &texts, CameraFeedServices feedServices,
                ConsoleLinkServices linkServices, QWidget *parent = nullptr);
    ~CameraPanel() override;

    CameraFeeds &feeds() { return *m_feeds; }
    ConsoleLinks &links() { return *m_links; }
    // The high-resolution view, made on first use (a tool window above the console).
    TarvHighResView &highResView();
    bool hasHighResView() const { return m_view != nullptr; }
    // A control of the panel by its console name; false when the panel has none of that name.
    bool setControlEnabled(const QString &name, bool on);
    QWidget *control(const QString &name) const { return m_controls.value(name); }
    QLabel *picture(int camera) const { return m_pictures[std::size_t(camera)]; }
    QLabel *noImageLabel(int camera) const { return m_noImage[std::size_t(camera)]; }
    const QImage &shownImage(int camera) const { return m_images[std::size_t(camera)]; }
    // The box for "Origine problème" and the log copy.
    std::function<void(const QString &)> infoBox;
    // The all-sky acquisition mode buttons optAllSky ("N", "T", "P"): the one of `mode` is
    // selected (no click); a click tells allSkyModeClicked.
    void selectAllSkyMode(int mode);

    // CameraFeedView.
    void loadPicture(int camera, const QString &path) override;
    void setStretch(int camera, bool on) override;
    void showNoImage(int camera, const QString &text) override;
    void hideNoImage(int camera) override;
    bool highResVisible() const override;
    void highResWaiting(bool shown) override;
    void highResLoad(const QString &path) override;
    void highResShow() override;
    void highResClose() override;
    bool roundRobinTicked() const override;
    bool outsideTicked() const override;
    bool webcamRoundRobinTicked() const override;
    bool noImageShown(int camera) const override;
    void showOtherWebcamTab() override;
    void info(const QString &text) override;
    void setBusy(bool on) override;

signals:
    void allSkyModeClicked(int mode);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *cameraBox(int camera, const QString &title, int onIndex);
    QPushButton *switchButton(int index, const QString &caption);
    void showImage(int camera);

    ConsoleController &m_console;
    const core::UiTexts &m_texts;
    std::unique_ptr<CameraFeeds> m_feeds;
    std::unique_ptr<ConsoleLinks> m_links;
    QPointer<TarvHighResView> m_view;
    QHash<QString, QWidget *> m_controls;
    std::array<QLabel *, 5> m_pictures{};
    std::array<QLabel *, 5> m_noImage{};
    std::array<QImage, 5> m_images{};
    std::array<bool, 5> m_stretch{};
    std::array<quint64, 5> m_generation{};
    QCheckBox *m_roundRobin = nullptr;
    QCheckBox *m_outside = nullptr;
    QCheckBox *m_webcamRoundRobin = nullptr;
    QTabWidget *m_webcamTabs = nullptr;
    QButtonGroup *m_allSkyModes = nullptr;
};

} // namespace qor::observatory
