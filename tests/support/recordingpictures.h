#pragma once
// The picture window as a service reaches it, over a real picture model: the loads go
// through the model; the window's showing, drawing and openings are counted.
#include "images/picturedisplay.h"
#include "images/picturemodel.h"

#include <QStringList>

namespace qor::test {

class RecordingPictures : public images::PictureDisplay {
public:
    RecordingPictures(core::Messages &messages, core::ParamStore &params, const QString &workFolder)
        : m_model(messages, params, images::PictureEnvironment{workFolder, QString(), 0, 20000})
    {
    }
    images::PictureModel &model() override { return m_model; }
    void ShowImageProcessing() override { ++shown; }
    void OpenImage(const QString &path) override { opened << path; }
    void RefreshPicture() override { ++refreshed; }

    int shown = 0;
    int refreshed = 0;
    QStringList opened;

private:
    images::PictureModel m_model;
};

} // namespace qor::test
