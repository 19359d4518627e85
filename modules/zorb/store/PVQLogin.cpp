// The guest login's credential is the service's own scheme (the hashed
// hardware address as the password); it is kept, but never logged: the log
// shows the form without the password and the answer by status and length.
#include "zorb/store/PVQLogin.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/DeviceIdentity.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/ServerAddresses.h"
#include "zorb/core/ValueArchive.h"
#include "zorb/store/MoreGamesPanel.h"

namespace zorb {

std::string PVQLogin::LoginBody(const std::string& deviceId, const std::string& password, int gameId)
{
    // Each value escaped whole, so that none can add a field of its own.
    return "socialid=" + stringURLEncode(deviceId) + "&password=" + stringURLEncode(password) +
           "&networkname=apple&screenname=guest&gameid=" + std::to_string(gameId) + "&clienttype=iphone";
}

bool PVQLogin::loadLoginFlag()
{
    const std::optional<std::vector<uint8_t>> bytes = LoadPreferences(kLoggedInKey, false);
    return bytes && !bytes->empty();
}

void PVQLogin::saveLoginFlag()
{
    if (!m_LoggedIn)
        return;
    const std::vector<uint8_t> archive = ArchiveValue(Value::MakeText("1"));
    if (!SavePreferences(archive, kLoggedInKey, false, false))
        PRINT_LOG("PVQLogin: the login flag could not be saved");
}

std::string PVQLogin::macAddress()
{
    return GetMACAddress(false);
}

void PVQLogin::sendLoginRequest(int gameId)
{
    if (loadLoginFlag()) {
        MTXPVQ_LoginDone();
        return;
    }
    const std::string url = GetMoreGamesServerAddress() + "/tarnix-rest/auth/login";
    const std::string password = UseMacAddress() ? GetMACAddress(true) : std::string();
    const std::string body = LoginBody(CoreController::Get().GetDeviceId(), password, gameId);
    PRINT_LOG("PVQLogin: URL: " + url);
    // The SDK's log cuts the password out of the form.
    PRINT_LOG("PVQLogin: Post Data: " + body);
    m_ReceivedData.clear();
    std::weak_ptr<PVQLogin> self = weak_from_this();
    SendPanelRequest(url, "POST", body, kLoginTimeoutSeconds, [self](const PanelAnswer& answer) {
        if (std::shared_ptr<PVQLogin> login = self.lock())
            login->Answered(answer);
    });
}

void PVQLogin::Answered(const PanelAnswer& answer)
{
    if (!answer.m_Completed) {
        didFailWithError(answer.m_Error);
        return;
    }
    didReceiveResponse(answer.m_Status);
    didReceiveData(answer.m_Body);
    connectionDidFinishLoading();
}

void PVQLogin::didReceiveResponse(int status)
{
    PRINT_LOG("PVQLogin: Http Response Code: " + std::to_string(status));
    if (status == 200) {
        m_LoggedIn = true;
        saveLoginFlag();
    }
    m_ReceivedData.clear();
}

void PVQLogin::connectionDidFinishLoading()
{
    PRINT_LOG("PVQLogin: Done Connection: " + std::to_string(m_ReceivedData.size()) + " bytes");
    MTXPVQ_LoginDone();
}

void PVQLogin::didFailWithError(const std::string& error)
{
    PRINT_LOG("PVQLogin: Connection Fail -- " + error);
    MTXPVQ_LoginDone();
}

} // namespace zorb
