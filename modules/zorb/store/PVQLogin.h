// The device's one-time guest login with the more-games service: a form
// POST with the SDK's device id and, when the SDK may send it, the hashed
// hardware address; a 200 answer writes the "loggedIn" flag so it is never
// sent again. Main thread only.
#pragma once

#include "zorb/store/PanelTransfer.h"

#include <memory>
#include <string>

namespace zorb {

inline constexpr long kLoginTimeoutSeconds = 120;
inline constexpr const char* kLoggedInKey = "loggedIn";

class PVQLogin : public std::enable_shared_from_this<PVQLogin> {
public:
    // Ends in `MTXPVQ_LoginDone` (at once when the flag is already there).
    void sendLoginRequest(int gameId);
    // Whether the "loggedIn" file has content.
    static bool loadLoginFlag();
    // Writes the flag, but only once this login was answered with 200: a
    // login still under way has not succeeded.
    void saveLoginFlag();
    static std::string macAddress();

    static std::string LoginBody(const std::string& deviceId, const std::string& password, int gameId);

    void didReceiveResponse(int status);
    void didReceiveData(const std::string& bytes) { m_ReceivedData += bytes; }
    void connectionDidFinishLoading();
    void didFailWithError(const std::string& error);

    bool IsLoggedIn() const { return m_LoggedIn; }

private:
    void Answered(const PanelAnswer& answer);

    std::string m_ReceivedData;
    bool m_LoggedIn = false;
};

} // namespace zorb
