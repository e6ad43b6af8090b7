/*
 * Opens and closes the camera connections on demand and reports a failed open to the user. The
 * in-use flags steer it: an open returns at once when a flag shows the session running, and a
 * close acts only on a flag that is set. Opening does not set the flag, so the caller must do that
 * after a result of -1, or a later close does nothing.
 */
#include "observatory/link/imagesessions.h"

#include "core/settings/paramstore.h"
#include "core/uitexts.h"

namespace qor::observatory {

using core::LngKey;

ImageSessions::ImageSessions(const core::ParamStore &params, const core::UiTexts &texts,
                             const ControllerCapabilityMap &capabilities, ImageSessionServices services)
    : m_params(params), m_texts(texts), m_capabilities(capabilities), m_services(std::move(services))
{
}

std::unique_ptr<FtpSession> ImageSessions::open(Capability camera)
{
    const int index = m_capabilities[std::size_t(camera)];
    // Index 2 and a missing controller both fall to the last port; for the latter the port does
    // not matter, as the empty host is refused.
    const LngKey portKey = index == 0   ? LngKey::Tarv_ftp_port_ctrl1
                           : index == 1 ? LngKey::Tarv_ftp_port_ctrl2
                                        : LngKey::Tarv_ftp_port_pc;
    std::unique_ptr<FtpSession> s = m_services.makeSession ? m_services.makeSession() : std::make_unique<FtpSession>();
    // No managing controller: no host, and the open fails as a refused login does.
    s->setHost(index >= 0 && index <= 2 && m_services.controllerHost ? m_services.controllerHost(index) : QString());
    s->setPort(m_params.get(portKey));
    s->setUserName(m_services.ftpUser ? m_services.ftpUser() : QString());
    s->setPassword(m_services.ftpPassword ? m_services.ftpPassword() : QString());
    s->setPassive(true);
    s->connectToServer();
    return s;
}

std::int16_t ImageSessions::OpenWebcamFtpSession(int webcam)
{
    // Either webcam's flag means the shared session is running, so the second webcam joins it
    // without a new login.
    if (WebcamFtpInUse[0] == -1 || WebcamFtpInUse[1] == -1)
        return -1;
    m_webcam = open(Capability::webcams);
    // A session that failed to connect stays in m_webcam until the next open replaces it, so
    // webcamSession() may return an unconnected one.
    if (m_webcam->connectionStatus() == 1)
        return -1;
    if (m_services.log)
        m_services.log(m_texts.text(7752));
    if (m_services.errorBox)
        m_services.errorBox(7752, 7753);
    if (m_services.showNoImage)
        m_services.showNoImage(webcam == 2 ? QStringLiteral("lblWebcamNoImage2") : QStringLiteral("lblWebcamNoImage1"),
                               m_texts.text(7798));
    return 0;
}

std::int16_t ImageSessions::OpenAllSkyFtpSession()
{
    if (AllSkyFtpInUse == -1)
        return -1;
    m_allSky = open(Capability::vcas);
    if (m_allSky->connectionStatus() == 1)
        return -1;
    if (m_services.log)
        m_services.log(m_texts.text(7996));
    if (m_services.errorBox)
        m_services.errorBox(7996, 7753);
    if (m_services.showNoImage)
        m_services.showNoImage(QStringLiteral("lblAllSkyNoImage"), m_texts.text(7997));
    return 0;
}

void ImageSessions::CloseWebcamFtpSession(int webcam)
{
    const std::size_t mine = webcam == 2 ? 1 : 0;
    if (WebcamFtpInUse[mine] == 0)
        return;
    WebcamFtpInUse[mine] = 0;
    // With both flags at -1, closing webcam 2 clears slot 1 and stops here, since slot 0 still
    // needs the connection.
    if (WebcamFtpInUse[1 - mine] == -1)
        return;
    if (m_webcam && m_webcam->isConnected())
        m_webcam->disconnectFromServer();
    m_webcam.reset();
}

void ImageSessions::CloseAllSkyFtpSession()
{
    if (AllSkyFtpInUse == 0)
        return;
    AllSkyFtpInUse = 0;
    if (m_allSky && m_allSky->isConnected())
        m_allSky->disconnectFromServer();
    m_allSky.reset();
}

} // namespace qor::observatory
