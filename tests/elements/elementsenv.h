#pragma once
// The element database of a test: UI texts, recorded message boxes, default settings, an
// empty table and its repository working in a temporary folder.
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "elements/acrepository.h"

#include <QTemporaryDir>

namespace qor::test {

struct ElementsEnv {
    QTemporaryDir dir;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages{texts, sink};
    core::ParamStore params;
    core::OrbitalElementTable table;
    elements::ACrepository repo{table, params, messages};
    ElementsEnv() { repo.setWorkFolder(dir.path()); }
};

} // namespace qor::test
