#pragma once
// The small windows of start-up and shutdown: the loading banner, the welcome window,
// the About window and the one-line message window through which the user can stop a
// long operation with Escape.
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"

#include <QDialog>
#include <QImage>
#include <QWidget>
#include <cstdint>

class QLabel;
class QCheckBox;
class QPushButton;

namespace qor::app {

// Release text of a version number: 2115 → "2.1.15", 2105 → "2.1.5", 210 → "2.1.0".
QString releaseText(int version);

// The welcome window's check box: 1 becomes 0, anything else becomes 1.
std::int16_t toggledWelcomeDisplay(std::int16_t value);

// The loading banner drawn for Qor, or a null image when it cannot be rendered.
QImage loadingBanner();

class LoadingWindow : public QWidget {
    Q_OBJECT
public:
    // Shows UI text 290 when the banner cannot be loaded; the window then keeps its size.
    LoadingWindow(const core::UiTexts &texts, core::Messages &messages, QWidget *parent = nullptr);
    ~LoadingWindow() override;
    QLabel *imgLoading() const { return m_img; }

private:
    QLabel *m_img;
    QLabel *m_lbl;
};

class WelcomeWindow : public QDialog {
    Q_OBJECT
public:
    WelcomeWindow(const core::UiTexts &texts, core::ParamStore &store, core::Messages &messages,
                  QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    core::ParamStore &m_store;
};

class AboutWindow : public QDialog {
    Q_OBJECT
public:
    AboutWindow(const core::UiTexts &texts, core::Messages &messages, QString systemText, QWidget *parent = nullptr);

    // Writes the captions (every activation).
    void applyCaptions();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    const core::UiTexts &m_texts;
    core::Messages &m_messages;
    QString m_systemText;
    QLabel *m_productName;
    QLabel *m_productDate;
    QLabel *m_releaseId;
    QLabel *m_credits;
    QLabel *m_support;
    QLabel *m_webSite;
    QPushButton *m_systemInfo;
};

class MessageWindow : public QWidget {
    Q_OBJECT
public:
    // `abortRequested` is the program-wide flag that long operations test.
    MessageWindow(const core::UiTexts &texts, std::int16_t &abortRequested, QWidget *parent = nullptr);

    QLabel *lblMsg() const { return m_msg; }
    QLabel *imgBack() const { return m_back; }
    // Light-grey text over the background picture (the saving notice on a 15-twip screen).
    void setBackgroundPictureStyle(bool on);
    // Background 224, 224, 224 and the palette's button text: ready for other uses.
    void resetStyle();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::int16_t &m_abort;
    QLabel *m_msg;
    QLabel *m_back;
};

} // namespace qor::app
