#pragma once
// Opens the display and interface sub-dialogs of the options dialog by the name of the
// button that asks for them; false for a button this family does not serve.
#include "options/afterapply.h"
#include "options/optionscontext.h"

#include <QString>
#include <QWidget>

namespace qor::options {

// `actions` gives the visibility window the solar-system page refreshes.
bool OpenDisplaySubDialog(const QString &button, OptionsContext &context, OptionsFlags &flags,
                          const AfterApplyActions &actions, QWidget *parent);

} // namespace qor::options
