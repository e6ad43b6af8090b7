/*
 * Builds the program's small windows in code and keeps their closing light: Escape and the closing
 * buttons of the welcome and About windows only hide them, so the same object can be shown again.
 * The banner is rendered from one SVG resource for the loading, About and message windows, and
 * each of them copes with a null image. Texts come by number from the shared text table. The
 * message window differs from the others: its Escape leaves it open and raises a flag owned by the
 * caller, which the running operation has to look at.
 */
#include "app/smallwindows.h"

#include "app/launch.h"
#include "options/windows/nightvision.h"
#include "core/folders.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace qor::app {

// The first two digits become the first two parts and the tail is at most two digits, so the
// number is expected to have three or four. A zero in third place is dropped: 2100 gives "2.1.0".
// Fewer than three digits come back unchanged, 21 as "21".
QString releaseText(int version)
{
    const QString d = QString::number(version);
    if (d.size() < 3)
        return d;
    QString tail;
    if (d.size() == 3 || d.at(2) == QLatin1Char('0'))
        tail = d.right(1);
    else
        tail = d.right(2);
    return QString(d.at(0)) + QLatin1Char('.') + d.at(1) + QLatin1Char('.') + tail;
}

std::int16_t toggledWelcomeDisplay(std::int16_t value)
{
    return value == 1 ? 0 : 1;
}

QImage loadingBanner()
{
    QSvgRenderer svg(QStringLiteral(":/qor/images/qorw.svg"));
    if (!svg.isValid())
        return {};
    QImage image(svg.defaultSize(), QImage::Format_ARGB32_Premultiplied);
    // A QImage made from a size holds undefined pixels, so it must be filled before the SVG is
    // drawn over it; transparent parts of the drawing come out black.
    image.fill(Qt::black);
    QPainter p(&image);
    svg.render(&p);
    return image;
}

LoadingWindow::LoadingWindow(const core::UiTexts &texts, core::Messages &messages, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("fmLoading"));
    setWindowTitle(QStringLiteral("Qor"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_img = new QLabel(this);
    m_img->setObjectName(QStringLiteral("imgLoading"));
    m_lbl = new QLabel(this);
    m_lbl->setObjectName(QStringLiteral("lblLoading"));
    m_lbl->clear();
    // A hidden label takes no room in the layout, so with the zero margins the banner fills the
    // window exactly.
    m_lbl->hide();
    layout->addWidget(m_img);
    layout->addWidget(m_lbl);
    const QImage banner = loadingBanner();
    if (banner.isNull()) {
        messages.MsgRes(290, -1);
        resize(360, 120);
    } else {
        m_img->setPixmap(QPixmap::fromImage(banner));
        setFixedSize(banner.size());
    }
    Q_UNUSED(texts);
}

LoadingWindow::~LoadingWindow()
{
    m_img->setPixmap(QPixmap());
}

WelcomeWindow::WelcomeWindow(const core::UiTexts &texts, core::ParamStore &store, core::Messages &messages,
                             QWidget *parent)
    : QDialog(parent), m_store(store)
{
    setObjectName(QStringLiteral("fmWelcome"));
    setWindowTitle(texts.text(224));
    options::SetWindowIcon(this, false);
    auto *layout = new QVBoxLayout(this);
    auto label = [&](const char *name, int text, bool wrap) {
        auto *l = new QLabel(texts.text(text), this);
        l->setObjectName(QString::fromLatin1(name));
        l->setWordWrap(wrap);
        layout->addWidget(l);
        return l;
    };
    QLabel *sub = label("lblWelcomeSubTitle", 114, false);
    QLabel *title = label("lblWelcomeTitle", 3, false);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 2.2);
    big.setBold(true);
    title->setFont(big);
    Q_UNUSED(sub);
    label("lblWelcomeText", 113, true);
    label("lblTrickText", 313, true);
    label("lblSupport", 117, true);
    QLabel *web = label("lblWebSite", 913, false);
    web->setTextInteractionFlags(Qt::TextBrowserInteraction);
    web->setCursor(Qt::PointingHandCursor);
    // The handler keeps a pointer to the messages object, which must therefore outlive the window.
    connect(web, &QLabel::linkActivated, this, [said = &messages](const QString &link) {
        core::ShellOpen(link, [said](const QString &reason) { said->MsgText(reason, 0); });
    });
    // Replaces the plain text set by the helper, because linkActivated is emitted only for an
    // anchor. Escaping keeps characters such as & or quotes in the text from breaking the markup.
    web->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(texts.text(913).toHtmlEscaped()));

    auto *row = new QHBoxLayout;
    auto *check = new QCheckBox(texts.text(115), this);
    check->setObjectName(QStringLiteral("chkWelcomeDisplay"));
    // The stored value is flipped without reading the box, so whoever shows the window has to keep
    // the two in step. The clicked signal, unlike toggled, is not emitted by setChecked, so code
    // can set the box without changing the setting.
    connect(check, &QCheckBox::clicked, this, [this] {
        m_store.set(core::IntKey::Display_welcome_window,
                    toggledWelcomeDisplay(m_store.get(core::IntKey::Display_welcome_window)));
    });
    auto *cont = new QPushButton(texts.text(116), this);
    cont->setObjectName(QStringLiteral("cmdWelcomeContinue"));
    cont->setDefault(true);
    connect(cont, &QPushButton::clicked, this, &QDialog::hide);
    row->addWidget(check, 1);
    row->addWidget(cont);
    layout->addLayout(row);
    setMinimumWidth(520);
}

// Other keys are not passed to QDialog, whose handler would turn Enter into a click on the default
// button; Enter therefore acts only through a button that has the focus. Escape is caught here so
// that QDialog does not call reject().
void WelcomeWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    event->ignore();
}

// The texts and messages are kept as references and must outlive the window; the system text is
// the window's own copy, fixed at construction.
AboutWindow::AboutWindow(const core::UiTexts &texts, core::Messages &messages, QString systemText, QWidget *parent)
    : QDialog(parent), m_texts(texts), m_messages(messages), m_systemText(std::move(systemText))
{
    setObjectName(QStringLiteral("fmAbout"));
    options::SetWindowIcon(this, false);
    auto *layout = new QVBoxLayout(this);
    auto *img = new QLabel(this);
    img->setObjectName(QStringLiteral("imgAbout"));
    const QImage banner = loadingBanner();
    if (!banner.isNull())
        img->setPixmap(QPixmap::fromImage(banner));
    layout->addWidget(img);
    auto label = [&](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setWordWrap(true);
        layout->addWidget(l);
        return l;
    };
    m_productName = label("lblAboutProductName");
    QFont bold = m_productName->font();
    bold.setBold(true);
    m_productName->setFont(bold);
    m_productDate = label("lblAboutProductDate");
    m_releaseId = label("lblAboutReleaseID");
    m_credits = label("lblAboutCredits");
    m_support = label("lblSupport");
    m_webSite = label("lblWebSite");
    m_webSite->setTextInteractionFlags(Qt::TextBrowserInteraction);
    connect(m_webSite, &QLabel::linkActivated, this, [this](const QString &link) {
        core::ShellOpen(link, [this](const QString &reason) { m_messages.MsgText(reason, 0); });
    });
    m_webSite->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(texts.text(913).toHtmlEscaped()));

    auto *row = new QHBoxLayout;
    m_systemInfo = new QPushButton(this);
    m_systemInfo->setObjectName(QStringLiteral("cmdSystemInfo"));
    connect(m_systemInfo, &QPushButton::clicked, this, [this] {
        m_messages.sink().show(core::MessageIcon::Information, m_texts.text(5725),
                               m_texts.text(5726) + m_systemText);
    });
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdAboutOk"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::hide);
    row->addWidget(m_systemInfo);
    row->addStretch(1);
    row->addWidget(ok);
    layout->addLayout(row);
    // Comes last because it writes to the labels and the button made above.
    applyCaptions();
}

void AboutWindow::applyCaptions()
{
    // Both captions come from one release text: for 2115 it is "2.1.15", of which the product name
    // takes the first three characters, "2.1".
    const QString v = releaseText(kProgramVersion);
    m_productName->setText(m_texts.text(2) + v.left(3));
    m_productDate->setText(QStringLiteral("9 janvier 2025"));
    m_releaseId->setText(m_texts.text(155) + v + QStringLiteral(" (Production Release)"));
    m_credits->setText(m_texts.text(42));
    m_support->setText(m_texts.text(981));
    m_systemInfo->setText(m_texts.text(5725));
    setWindowTitle(m_texts.text(118));
}

bool AboutWindow::event(QEvent *event)
{
    // The captions are read again at each activation, so a change in the text table shows when the
    // window next comes to the front. The event still goes on to QDialog.
    if (event->type() == QEvent::WindowActivate)
        applyCaptions();
    return QDialog::event(event);
}

void AboutWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    // Enter reaches QDialog here and presses the default OK button, unlike in the welcome window.
    QDialog::keyPressEvent(event);
}

MessageWindow::MessageWindow(const core::UiTexts &texts, std::int16_t &abortRequested, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_abort(abortRequested)
{
    setObjectName(QStringLiteral("fmMessage"));
    setWindowTitle(texts.text(3));
    setAutoFillBackground(true);
    // The notice lies over the background picture when the picture is shown.
    auto *layout = new QGridLayout(this);
    m_back = new QLabel(this);
    m_back->setObjectName(QStringLiteral("imgBack"));
    m_back->hide();
    m_msg = new QLabel(this);
    m_msg->setObjectName(QStringLiteral("lblMsg"));
    m_msg->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    m_msg->setMinimumWidth(360);
    m_msg->setMargin(8);
    layout->addWidget(m_back, 0, 0);
    layout->addWidget(m_msg, 0, 0);
    resetStyle();
}

// Switching off only hides the picture; the dark label style stays until resetStyle() is called.
void MessageWindow::setBackgroundPictureStyle(bool on)
{
    if (on) {
        const QImage banner = loadingBanner();
        // The width of 360 matches the notice's minimum width, and the height follows in
        // proportion: a banner of 720 by 400 becomes 360 by 200.
        if (!banner.isNull())
            m_back->setPixmap(QPixmap::fromImage(banner.scaledToWidth(360, Qt::SmoothTransformation)));
        m_back->setVisible(true);
        // Both labels share one grid cell, so the notice must be on top; its background, 140 of
        // 255 opaque, lets the picture show through.
        m_msg->raise();
        m_msg->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 140); color: rgb(192, 192, 192);"));
    } else {
        m_back->setVisible(false);
    }
}

void MessageWindow::resetStyle()
{
    m_back->hide();
    QPalette p = palette();
    // The window colour is painted because the constructor turned on autoFillBackground. The label
    // needs its own style sheet, which also replaces the light text colour of the picture style.
    p.setColor(QPalette::Window, QColor(224, 224, 224));
    setPalette(p);
    m_msg->setStyleSheet(QStringLiteral("background: rgb(224, 224, 224);"));
}

void MessageWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // The flag is only raised here, never cleared, so an operation must reset it before it
        // starts. The key arrives only if the operation lets Qt process events while it runs.
        m_abort = -1;
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace qor::app
