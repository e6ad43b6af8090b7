#pragma once
// The console's two FTP sessions to the controllers' image servers: one shared by the two
// webcams, one for the all-sky camera, each connected to the controller that the capability
// handshake names for that camera. The console opens a session when it switches a camera on
// and closes it when it switches it off or its lamp leaves green; the webcam session ends with
// its last user.
#include "core/settings/paramkeys.h"
#include "observatory/link/consolestate.h"
#include "observatory/link/ftpsession.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>

namespace qor::core {
class ParamStore;
class UiTexts;
} // namespace qor::core

namespace qor::observatory {

struct ImageSessionServices {
    // The host name or address the link connected controller index (0..2) at.
    std::function<QString(int index)> controllerHost;
    std::function<QString()> ftpUser, ftpPassword;
    std::function<void(const QString &text)> log;
    // The error box of two UI texts on two lines.
    std::function<void(int first, int second)> errorBox;
    // A camera's image box is cleared and its label shows the text (label names of the console:
    // lblWebcamNoImage1, lblWebcamNoImage2, lblAllSkyNoImage).
    std::function<void(const QString &label, const QString &text)> showNoImage;
    // A new FTP client (tests may count them); the default makes an FtpSession.
    std::function<std::unique_ptr<FtpSession>()> makeSession;
};

class ImageSessions {
public:
    ImageSessions(const core::ParamStore &params, const core::UiTexts &texts, const ControllerCapabilityMap &capabilities,
                  ImageSessionServices services);

    // -1 when the session is ready, 0 when it could not be opened (reported to the user).
    std::int16_t OpenWebcamFtpSession(int webcam);
    std::int16_t OpenAllSkyFtpSession();
    void CloseWebcamFtpSession(int webcam);
    void CloseAllSkyFtpSession();

    // -1 while the camera's images come through its session (set by the console after a
    // successful open), else 0.
    std::array<std::int16_t, 2> WebcamFtpInUse{};
    std::int16_t AllSkyFtpInUse = 0;

    FtpSession *webcamSession() const { return m_webcam.get(); }
    FtpSession *allSkySession() const { return m_allSky.get(); }

private:
    std::unique_ptr<FtpSession> open(Capability camera);

    const core::ParamStore &m_params;
    const core::UiTexts &m_texts;
    const ControllerCapabilityMap &m_capabilities;
    ImageSessionServices m_services;
    std::unique_ptr<FtpSession> m_webcam, m_allSky;
};

} // namespace qor::observatory
