#pragma once
// The rules of the picture window's commands that do not need the window: the filters and
// names of the open and save dialogs, and the walk through the current object's files.
#include <QString>
#include <vector>

namespace qor::core {
class UiTexts;
}

namespace qor::images {

// The open dialog's filter: the nine image kinds and all files, as the UI texts give them
// ("name (*.ext)|*.ext" pairs joined by "|"); indexes 1..9.
QString OpenDialogFilter(const core::UiTexts &texts);
// The save dialog's filter: BMP (1) and PIC (2).
QString SaveDialogFilter(const core::UiTexts &texts);
// The stored filter indexes as the dialogs use them: open 1..9 (else 9, all files), save 1
// or 2 (else 1, BMP).
int OpenFilterIndex(int stored);
int SaveFilterIndex(int stored);
// The name proposed by the save dialog: the folder of the PIC file and its name up to its
// first point; empty when the name has no point.
QString ProposedSaveName(const QString &picFilePath);
// A chosen name of four characters or fewer opens nothing.
bool OpenableName(const QString &fileName);

// The star profile's rectangle. A left-button release within 3 screen pixels of its press
// in both directions is a click: it measures nothing and empties the profile.
bool IsClickWithoutDrag(int pressX, int pressY, int releaseX, int releaseY);
// A rectangle of image pixels (corners ordered) is measured only when it spans more than 3
// pixels in both directions (5 x 5 pixels is measured, 4 x 10 is not and empties the profile).
bool IsMeasurableStarRectangle(int x1, int y1, int x2, int y2);

// The files of the current object (its user images and observations): the object's name is
// the title of each, the comment file is the file's name with the extension "txt".
struct UserFileEntry {
    QString path;
    int type = 0;
    QString commentPath;
};
struct UserFileList {
    QString objectName;
    std::vector<UserFileEntry> entries;
    int index = 0; // 1-based index of the shown entry; 0 when none is shown
    int count() const { return int(entries.size()); }
    bool active() const { return index >= 1 && index <= count(); }
};
// The index Previous (-1) or Next (+1) moves to, or 0 when it does nothing (first or last
// entry: no wrap).
int StepUserFile(const UserFileList &list, int direction);

} // namespace qor::images
