#pragma once
// The file dialogs' filters are stored as UI texts in the form "name (*.ext)|*.ext", pairs
// joined by "|"; Qt's dialogs take the names alone, joined by ";;".
#include <QString>

namespace qor::output {

// "Fichiers texte (*.txt)|*.txt|Tous les fichiers (*.*)|*.*" gives
// "Fichiers texte (*.txt);;Tous les fichiers (*)": "*.*" matches every file, as on Windows.
QString QtFileDialogFilter(const QString &filter);

} // namespace qor::output
