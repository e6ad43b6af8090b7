/*
 * Maps a button's object name to one dialog, builds it on the stack and runs it modally, so the
 * call returns only after the dialog has closed. Each dialog gets just the parts of the context it
 * needs.
 */
#include "options/windows/displaysubdialogs.h"

#include "options/windows/advanceddialogs.h"
#include "options/windows/chartdisplaydialogs.h"
#include "options/windows/interfacedialogs.h"

namespace qor::options {

bool OpenDisplaySubDialog(const QString &button, OptionsContext &context, OptionsFlags &flags,
                          const AfterApplyActions &actions, QWidget *parent)
{
    if (button == QLatin1String("cmdOptionsMiscFonts")) {
        MapFontsDialog d(context.params, context.messages, flags, context.locale, parent);
        d.exec();
    } else if (button == QLatin1String("cmdOptionsMiscLines")) {
        MapLinesDialog d(context.params, context.messages.texts(), flags, parent);
        d.exec();
    } else if (button == QLatin1String("cmdOptionsLabelsStars") || button == QLatin1String("cmdOptionsLabelsDeepSky")) {
        // Both label buttons share this branch, so the name is compared again to choose the
        // target.
        LabelOptionsDialog d(button == QLatin1String("cmdOptionsLabelsStars") ? LabelTarget::Stars : LabelTarget::DeepSky,
                             context.params, context.messages, flags, parent);
        d.exec();
    } else if (button == QLatin1String("cmdOptionsMiscWindowsManagement")) {
        WindowOptionsDialog d(context.params, context.messages.texts(), parent);
        d.exec();
    } else if (button == QLatin1String("cmdOptionsDeepSkyAdvancedOptions")) {
        DeepSkyAdvancedDialog d(context.params, context.messages.texts(), flags, parent);
        d.exec();
    } else if (button == QLatin1String("cmdOptionsSolsysAdvancedOptions")) {
        SolarSystemAdvancedDialog d(context.params, context.messages, context.locale, parent);
        // Capturing actions by reference works because exec blocks here, within the reference's
        // lifetime. Either callback may be unset, and the refresh runs only while the visibility
        // window is reported as shown.
        d.refreshVisibility = [&actions] {
            if (actions.visibilityShown && actions.visibilityShown() && actions.refreshVisibility)
                actions.refreshVisibility();
        };
        d.exec();
    } else {
        // Reached with nothing opened, so the caller can try the name elsewhere.
        return false;
    }
    return true;
}

} // namespace qor::options
