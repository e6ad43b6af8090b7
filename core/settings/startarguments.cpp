#include "core/settings/startarguments.h"
#include "core/unwired.h"

#include "core/imagefiletypes.h"

#include <QFileInfo>

namespace qor::core {

namespace {


QString unquoted(QString token)
{
    if (token.startsWith(u'"'))
        token.remove(0, 1);
    if (token.endsWith(u'"'))
        token.chop(1);
    return token;
}

// A name longer than 4 characters whose extension names an image kind the program opens.
bool isImagePath(const QString &token)
{
    return token.size() > 4 && ImageTypeOfFile(token) > 0;
}

bool isConfigurationPath(const QString &token)
{
    return token.size() > 3 && token.toLower().endsWith(QStringLiteral(".ccf"));
}

// A file named on the command line relative to the folder the program was started in, as
// the whole path from that folder: outside programs started in folders of their own and the
// settings of a later session must find the same file.
QString wholePath(const QString &token)
{
    return QFileInfo(token).absoluteFilePath();
}

// "/ow" alone, or a single token that carries the whole command ("/ow ra=…;").
bool isOwSwitch(const QString &token)
{
    return token == u"/ow" || token.startsWith(QStringLiteral("/ow "));
}

} // namespace

StartArgument classifyStartArguments(const QStringList &arguments)
{
    QStringList tokens;
    tokens.reserve(arguments.size());
    for (const QString &a : arguments)
        tokens << unquoted(a);

    StartArgument result;
    if (tokens.contains(QStringLiteral("/update_orbel"))) {
        result.kind = StartArgumentKind::UpdateElements;
        return result;
    }
    if (tokens.contains(QStringLiteral("/image_processing"))) {
        result.kind = StartArgumentKind::ImageProcessing;
        return result;
    }
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (isOwSwitch(tokens[i])) {
            result.kind = StartArgumentKind::OwCommand;
            result.owText = tokens.mid(i).join(u' ');
            return result;
        }
    }
    if (tokens.contains(QStringLiteral("/tarv"))) {
        result.kind = StartArgumentKind::Console;
        return result;
    }
    for (const QString &t : tokens) {
        if (isImagePath(t)) {
            result.kind = StartArgumentKind::ImageFile;
            result.path = wholePath(t);
            result.imageExtension = QFileInfo(t).suffix().toLower();
            return result;
        }
    }
    for (const QString &t : tokens) {
        if (isConfigurationPath(t)) {
            result.kind = StartArgumentKind::ConfigurationFile;
            result.path = wholePath(t);
            return result;
        }
    }
    return result;
}

bool IsImageProcessingStart(const QStringList &arguments)
{
    for (const QString &a : arguments) {
        const QString t = unquoted(a);
        if (t == u"/image_processing" || isImagePath(t))
            return true;
    }
    return false;
}

bool IsTarvStart(const QStringList &arguments)
{
    for (const QString &a : arguments) {
        if (unquoted(a) == u"/tarv")
            return true;
    }
    return false;
}

bool IsImageProcessingStart(const QStringList &arguments, const StartArgumentHandlers &handlers)
{
    return IsImageProcessingStart(arguments) && handlers.imageProcessing && handlers.openImage;
}

bool IsTarvStart(const QStringList &arguments, const StartArgumentHandlers &handlers)
{
    return IsTarvStart(arguments) && handlers.console;
}

StartArgumentKind ProcessStartArguments(const QStringList &arguments, const StartArgumentHandlers &handlers,
                                        Messages &messages)
{
    const StartArgument arg = classifyStartArguments(arguments);
    // The program's wiring sets every handler: one found unset is a fault of the program.
    auto notAvailable = [&](const QString &what) { MsgUnwired(messages, what); };
    switch (arg.kind) {
    case StartArgumentKind::None: break;
    case StartArgumentKind::UpdateElements:
        handlers.updateElements ? handlers.updateElements() : notAvailable(QStringLiteral("/update_orbel"));
        break;
    case StartArgumentKind::ImageProcessing:
        handlers.imageProcessing ? handlers.imageProcessing() : notAvailable(QStringLiteral("/image_processing"));
        break;
    case StartArgumentKind::OwCommand:
        handlers.owCommand ? handlers.owCommand(arg.owText) : notAvailable(QStringLiteral("/ow"));
        break;
    case StartArgumentKind::Console:
        handlers.console ? handlers.console() : notAvailable(QStringLiteral("/tarv"));
        break;
    case StartArgumentKind::ImageFile:
        handlers.openImage ? handlers.openImage(arg.path, arg.imageExtension) : notAvailable(arg.path);
        break;
    case StartArgumentKind::ConfigurationFile:
        handlers.loadConfiguration ? handlers.loadConfiguration(arg.path) : notAvailable(arg.path);
        break;
    }
    return arg.kind;
}

} // namespace qor::core
