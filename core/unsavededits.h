#pragma once
// A window that holds edits not yet written to their file (a program in its editor, a changed
// element database). The program's end closes such a window even when it is hidden, so that
// its own close asks whether to save: a hidden window's close handler would otherwise never
// run, and the edits would go with the program without a word.
namespace qor::core {

class UnsavedEdits {
public:
    virtual ~UnsavedEdits() = default;
    virtual bool hasUnsavedEdits() = 0;
};

} // namespace qor::core
