#include "app/windoworder.h"

#include "core/windowplacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

namespace qor::app {

namespace {

constexpr UnloadEntry kUnloadOrder[] = {
    {"fmFind", true},           {"fmToolAC", false},         {"fmField", true},
    {"fmInfo", true},           {"fmVisibility", true},      {"fmPlanetVisibility", true},
    {"fmPpos", true},           {"fmTextInformation", true}, {"fmEcliptic", true},
    {"fmBTpicture", false},     {"fmEphemeris", false},      {"fmSunRiseSet", false},
    {"fmThc", false},           {"fmPlanner", true},         {"fmScheduler", true},
    {"fmPicture", true},        {"fmTrackingTest", true},    {"fmTrackingTestFFT", true},
    {"fmMoonPhases", true},     {"fmFieldMarkers", true},    {"fmDSS", true},
    {"fmBrowseBT", true},       {"fmUserImaObs", true},      {"fmBackImages", true},
    {"fmRemoteCatalog", true},  {"fmImageAnalysis", true},   {"fmLogbookTool", true},
    {"fmTarv", true},
};

} // namespace

std::span<const UnloadEntry> toolWindowUnloadOrder()
{
    return kUnloadOrder;
}

void UnloadToolWindows(ToolWindowHost &host)
{
    for (const UnloadEntry &e : kUnloadOrder) {
        const QString name = QString::fromLatin1(e.window);
        if (!host.isLoaded(name))
            continue;
        if (e.onlyWhenVisible && !host.isVisible(name))
            continue;
        host.unload(name);
    }
}

void ToolWindowRegistry::registerWindow(const QString &name, QWidget *window, std::function<void()> unload)
{
    m_windows[name] = Entry{window, window != nullptr, std::move(unload)};
}

QWidget *ToolWindowRegistry::window(const QString &name) const
{
    const auto it = m_windows.find(name);
    return it == m_windows.end() ? nullptr : it->second.widget.data();
}

void ToolWindowRegistry::clearFlags()
{
    for (auto &[name, entry] : m_windows)
        entry.loaded = false;
}

bool ToolWindowRegistry::isLoaded(const QString &window) const
{
    const auto it = m_windows.find(window);
    return it != m_windows.end() && it->second.loaded && it->second.widget;
}

bool ToolWindowRegistry::isVisible(const QString &window) const
{
    const auto it = m_windows.find(window);
    return it != m_windows.end() && it->second.widget && it->second.widget->isVisible();
}

void ToolWindowRegistry::unload(const QString &window)
{
    const auto it = m_windows.find(window);
    if (it == m_windows.end())
        return;
    QWidget *w = it->second.widget.data();
    const std::function<void()> ownUnload = std::move(it->second.unload);
    m_windows.erase(it);
    if (!w)
        return;
    if (ownUnload) {
        ownUnload();
    } else {
        w->close();
        delete w;
    }
}

MainVisibilityChange UpdateMainWindowVisibility(int mode, int n, int startMode,
                                                const std::array<bool, kStandAloneWindowCount + 1> &shown,
                                                bool mainVisible)
{
    MainVisibilityChange r;
    r.visible = mainVisible;
    r.shapeColour = mainVisible ? kMainVisibleShapeColour : kMainHiddenShapeColour;
    if (startMode != 0)
        return r;
    if (mode == -1) {
        for (int i = 1; i <= kStandAloneWindowCount; ++i)
            if (i != n && shown[i])
                return r;
        if (!mainVisible) {
            r.change = true;
            r.visible = true;
            r.shapeColour = kMainVisibleShapeColour;
        }
        return r;
    }
    r.change = true;
    r.visible = !mainVisible;
    r.shapeColour = r.visible ? kMainVisibleShapeColour : kMainHiddenShapeColour;
    r.paintShapes = true;
    return r;
}

void KeepWindowOnTop(QWidget *window, bool onTop)
{
    if (!window)
        return;
    const bool wasOnTop = window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (wasOnTop != onTop)
        window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    window->show();
    window->setAttribute(Qt::WA_ShowWithoutActivating, false);
}

void KeepFindOnTop(ToolWindowRegistry &windows, int flag)
{
    KeepWindowOnTop(windows.window(QStringLiteral("fmFind")), flag == 1);
}

void KeepFieldOnTop(ToolWindowRegistry &windows, int flag)
{
    KeepWindowOnTop(windows.window(QStringLiteral("fmField")), flag == 1);
}

void KeepInfoOnTop(ToolWindowRegistry &windows, int flag, int infoOnTopSetting)
{
    Q_UNUSED(flag);
    KeepWindowOnTop(windows.window(QStringLiteral("fmInfo")), infoOnTopSetting == 1);
}

void KeepHandControllerOnTop(ToolWindowRegistry &windows, int flag)
{
    KeepWindowOnTop(windows.window(QStringLiteral("fmThc")), flag == 1);
}

void KeepWindowsOnScreen::fit(QWidget *window)
{
    if (!window || !window->isWindow())
        return;
    const Qt::WindowType type = window->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop)
        return;
    if (window->windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized))
        return;
    const QRect frame = window->frameGeometry();
    QScreen *screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    if ((window->windowFlags() & Qt::FramelessWindowHint) && window->geometry().contains(screen->geometry()))
        return;
    const QRect client = window->geometry();
    const QSize margins = frame.size() - client.size();
    const QSize minimum = window->minimumSize().expandedTo(window->minimumSizeHint());
    const QRect placed = core::FrameInsideArea(frame, minimum + margins, screen->availableGeometry());
    if (placed == frame)
        return;
    if (placed.size() != frame.size())
        window->resize(placed.size() - margins);
    window->move(placed.topLeft());
}

bool KeepWindowsOnScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType())
        fit(static_cast<QWidget *>(watched));
    return QObject::eventFilter(watched, event);
}

} // namespace qor::app
