#pragma once
// The picture window as the other parts of the program reach it (the sky surveys, the user's
// files, the background images, the logbook): its model, which loads every kind of image,
// the window shown, and the window drawn again after a load.
#include <QString>

namespace qor::images {

class PictureModel;

class PictureDisplay {
public:
    virtual ~PictureDisplay() = default;

    virtual PictureModel &model() = 0;
    // The image-processing command: the window shown, with the last image opened again when
    // the window was closed since.
    virtual void ShowImageProcessing() = 0;
    // An image file opened alone in the window; an unknown kind is reported.
    virtual void OpenImage(const QString &path) = 0;
    // The window shows the model's image after a load (picture, thresholds, title).
    virtual void RefreshPicture() = 0;
};

} // namespace qor::images
