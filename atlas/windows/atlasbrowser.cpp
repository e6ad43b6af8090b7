/*
 * Lets the user pick an atlas object by catalogue or number and hands its picture to the display
 * callback. Choosing a catalogue or typing a number refills the object list through queryList.
 * displayImage then turns the choice into a position with searchObject, reads the entry at that
 * position with atlasEntry, and calls display. These steps are replaceable function members; the
 * constructor gives the first three library versions, while display and status stay unset until
 * the owner sets them.
 */
#include "atlas/windows/atlasbrowser.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/textcodec.h"
#include "core/uitexts.h"
#include "core/windowplacement.h"
#include "vur/imageatlas.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <vector>

namespace qor::atlas {

using core::SngKey;

namespace {

// Reads up to the terminating zero, so the buffer must hold one.
QString ansi(const char *s) { return core::decodeWindows1252(QByteArray(s)); }

// A negative library result becomes nullopt, which callers keep apart from an empty list: an empty
// list clears the object list, a failure does not.
std::optional<QStringList> libraryList(const QString &catalogue, const QString &filter)
{
    std::vector<char> buffer(vur::kAtlasListBufferSize, '\0');
    std::int16_t count = 0;
    std::int32_t error = 0;
    if (vur::QueryBTObjectList(core::encodeWindows1252(catalogue).toStdString(), 0, count, buffer.data(), error,
                               core::encodeWindows1252(filter).toStdString()) < 0)
        return std::nullopt;
    QStringList out;
    for (const std::string &n : vur::AtlasListNames(buffer.data(), count))
        out << core::decodeWindows1252(QByteArray::fromStdString(n));
    return out;
}

} // namespace

AtlasBrowser::AtlasBrowser(core::ParamStore &params, core::Messages &messages, const core::UiTexts &texts,
                           double twipsPerPixel, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_params(params), m_messages(messages), m_texts(texts),
      m_tpp(twipsPerPixel > 0 ? twipsPerPixel : 15)
{
    setObjectName(QStringLiteral("fmBrowseBT"));
    setWindowTitle(m_texts.text(5045));
    m_catalogues = new QListWidget;
    m_catalogues->setObjectName(QStringLiteral("lstBTName"));
    m_objects = new QListWidget;
    m_objects->setObjectName(QStringLiteral("lstBTpredef"));
    m_number = new QLineEdit;
    m_number->setObjectName(QStringLiteral("txtBTNumber"));
    m_image = new QPushButton(m_texts.text(5047));
    m_image->setObjectName(QStringLiteral("cmdDisplayDEzuzivImage"));
    m_close = new QPushButton(m_texts.text(5046));
    m_close->setObjectName(QStringLiteral("cmdClose"));
    for (QPushButton *b : {m_image, m_close})
        b->setAutoDefault(false);
    auto *root = new QHBoxLayout(this);
    root->addWidget(m_catalogues, 3);
    auto *right = new QVBoxLayout;
    right->addWidget(m_number);
    right->addWidget(m_objects, 1);
    root->addLayout(right, 2);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_image);
    buttons->addWidget(m_close);
    buttons->addStretch(1);
    root->addLayout(buttons);
    m_catalogues->setMinimumWidth(260);
    m_objects->setMinimumWidth(120);
    m_number->setMaximumWidth(160);
    resize(620, 320);

    // The defaults must be in place before the first row is selected at the end of the
    // constructor, since that selection already queries a list. A queryList set by the owner later
    // serves the following choices.
    queryList = libraryList;
    searchObject = [](const QString &number, const QString &catalogue, const QString &object, double &ra,
                      double &dec) {
        std::int32_t error = 0;
        return vur::SearchBTobject(core::encodeWindows1252(number).toStdString(),
                                   core::encodeWindows1252(catalogue).toStdString(),
                                   core::encodeWindows1252(object).toStdString(), 0, ra, dec, error) == 0;
    };
    atlasEntry = [](double ra, double dec, AtlasBrowserEntry &e, int &error) {
        char a[9], b[10], c[14], img[9];
        std::int32_t unused = 0, err = 0;
        // Only -1 counts as failure here, whereas the list query fails on any negative value and
        // the search succeeds only on 0. The position is narrowed to float for this call.
        if (vur::InfoBTinCatalog(float(ra), float(dec), a, b, c, img, unused, err) == -1) {
            error = int(err);
            return false;
        }
        e.names[0] = ansi(a);
        e.names[1] = ansi(b);
        e.names[2] = ansi(c);
        e.image = ansi(img);
        return true;
    };

    for (const vur::AtlasCatalogue &c : vur::AtlasCatalogues())
        m_catalogues->addItem(QString::fromLatin1(c.name));
    // The list receives its own key presses, so Return has to be caught by a filter rather than in
    // keyPressEvent.
    m_objects->installEventFilter(this);
    connect(m_catalogues, &QListWidget::currentRowChanged, this, [this] { catalogueChosen(); });
    // textEdited reports typing only, so clearing the box from code in catalogueChosen does not
    // start a number query.
    connect(m_number, &QLineEdit::textEdited, this, [this] { numberTyped(); });
    connect(m_objects, &QListWidget::itemDoubleClicked, this, [this] { displayImage(); });
    connect(m_image, &QPushButton::clicked, this, &AtlasBrowser::displayImage);
    connect(m_close, &QPushButton::clicked, this, &AtlasBrowser::closeWindow);

    core::RestoreWindowPlace(*this, params, SngKey::Browse_bt_left, SngKey::Browse_bt_top, m_tpp);
    // Runs last because it fires currentRowChanged, which needs the connection, the filled
    // catalogue list and queryList. No status callback is set yet, so the status codes of this
    // first fill go nowhere.
    m_catalogues->setCurrentRow(0); // Abell, which fills its list
}

void AtlasBrowser::setStatus(int code)
{
    if (status)
        status(code);
}

// Also false when no catalogue is current, so callers that must tell the two cases apart test the
// current item as well.
bool AtlasBrowser::ngcChosen() const
{
    const QListWidgetItem *i = m_catalogues->currentItem();
    return i && i->text() == QLatin1String(vur::kNgcCatalogue);
}

void AtlasBrowser::fill(const QStringList &names)
{
    m_objects->clear();
    m_objects->addItems(names);
    // Selecting the first row lets the Image button work at once. An empty list has no current
    // item, which displayImage treats as nothing chosen.
    if (m_objects->count() > 0)
        m_objects->setCurrentRow(0);
}

// Switches between two ways of input: a named catalogue enables the list and empties and locks the
// number box, while NGC or no catalogue does the reverse and waits for typing.
void AtlasBrowser::catalogueChosen()
{
    const QListWidgetItem *item = m_catalogues->currentItem();
    if (!item || ngcChosen()) {
        m_objects->clear();
        m_objects->setEnabled(false);
        m_number->setEnabled(true);
        m_number->setFocus();
        return;
    }
    // Override cursors stack, so each set needs its restore; a return added between the two would
    // leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setStatus(6);
    m_objects->setEnabled(true);
    m_number->clear();
    m_number->setEnabled(false);
    const std::optional<QStringList> names = queryList ? queryList(item->text(), QString()) : std::nullopt;
    if (names)
        fill(*names);
    QApplication::restoreOverrideCursor();
    setStatus(1);
}

void AtlasBrowser::numberTyped()
{
    if (!ngcChosen())
        return;
    // An emptied box clears the list without asking the library.
    if (m_number->text().isEmpty()) {
        m_objects->clear();
        m_objects->setEnabled(false);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setStatus(6);
    m_objects->setEnabled(true);
    const std::optional<QStringList> names =
        queryList ? queryList(QLatin1String(vur::kNgcCatalogue), m_number->text()) : std::nullopt;
    if (names) {
        fill(*names);
        // Disabling the list on no match makes displayImage see no object and report message 90,
        // and sends the focus back to the number box.
        m_objects->setEnabled(!names->isEmpty());
    }
    QApplication::restoreOverrideCursor();
    setStatus(1);
}

void AtlasBrowser::focusAfterMessage()
{
    if (m_objects->isEnabled())
        m_objects->setFocus();
    else
        m_number->setFocus();
}

// Sends the search either a catalogue with an object or a bare number, leaving the other arguments
// empty. Each failed step ends the method after its own message or status code.
void AtlasBrowser::displayImage()
{
    const QListWidgetItem *cat = m_catalogues->currentItem();
    // A disabled list counts as having no choice, even if a row is still current.
    const QListWidgetItem *obj = m_objects->isEnabled() ? m_objects->currentItem() : nullptr;
    QString number, catalogue, object;
    if (cat && !ngcChosen()) {
        if (!obj) {
            m_messages.MsgRes(91, 0);
            focusAfterMessage();
            return;
        }
        catalogue = cat->text();
        object = obj->text();
    } else if (cat) {
        if (!obj) {
            // Message 89 is for an empty number box, 90 for a typed number with no object
            // selected.
            m_messages.MsgRes(m_number->text().isEmpty() ? 89 : 90, 0);
            focusAfterMessage();
            return;
        }
        setStatus(10);
        catalogue = cat->text();
        object = obj->text();
    } else {
        // With no catalogue current, numberTyped fills no list, so the typed number itself goes to
        // the search.
        if (m_number->text().isEmpty()) {
            m_messages.MsgRes(91, 0);
            focusAfterMessage();
            return;
        }
        number = m_number->text();
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    double ra = 0, dec = 0;
    const bool found = searchObject && searchObject(number, catalogue, object, ra, dec);
    // Restored before the outcome is examined, so messages appear under the normal cursor.
    QApplication::restoreOverrideCursor();
    setStatus(1);
    if (!found) {
        m_messages.MsgRes(92, 0);
        if (m_objects->isEnabled())
            m_objects->setFocus();
        return;
    }
    AtlasBrowserEntry e;
    int error = 0;
    // The entry is looked up by the position just found, not by the object's name.
    if (!atlasEntry || !atlasEntry(ra, dec, e, error)) {
        m_messages.MsgRes2(162, error, -1);
        return;
    }
    QString name;
    // The first non-empty designation becomes the title: "", "NGC 224", "M 31" gives "NGC 224". If
    // all three are empty, the name stays empty.
    for (const QString &n : e.names)
        if (!n.isEmpty()) {
            name = n;
            break;
        }
    if (e.image.isEmpty()) {
        // Returns without going back to status 1, so code 9 remains as the last one reported.
        setStatus(9);
        return;
    }
    setStatus(14);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (display)
        display(name, e.image, ra);
    QApplication::restoreOverrideCursor();
    setStatus(1);
}

void AtlasBrowser::storePosition()
{
    core::StoreWindowPlace(*this, m_params, SngKey::Browse_bt_left, SngKey::Browse_bt_top, m_tpp);
}

// hide() raises no close event, so the position is stored here as well as in closeEvent. The
// widget lives on with its lists and selection.
void AtlasBrowser::closeWindow()
{
    storePosition();
    hide();
}

void AtlasBrowser::closeEvent(QCloseEvent *e)
{
    storePosition();
    e->accept();
}

void AtlasBrowser::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        closeWindow();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool AtlasBrowser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_objects && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Return only moves the focus to the Image button; the picture waits until that button
            // is pressed. Returning true keeps the key from the list.
            m_image->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qor::atlas
