// The social identity module as the SDK core reaches it: the core's social
// interface, installed by the bridge at start-up. It starts the module once
// and hands the module's own requests to it; the flat interface's
// log-in state, token and the social cache answer through the same object.
#pragma once

#include "zorb/core/ZorbSocial.h"
#include "zorb/social/VNMTX_KOTANModule.h"

namespace zorb {

// The module was started; the module, made at start.
extern bool g_Initialized;
extern VNMTX_KOTANModule* g_KOTANModule;

class KotanSocial : public DefaultZorbSocial {
public:
    static KotanSocial& Get();

    bool MTXKOTAN_IsStarted() override { return g_Initialized; }
    // Once per process: the module made and registered with its event
    // callback, the social cache loaded (saved once when it could not be),
    // the parked requests' handler set, the log-in counter reset. 0.
    int MTXKOTAN_Start() override;

    // The module's own requests, which the core's public functions send
    // after starting it; -1 before the start.
    int SearchUsersByEmail(const std::vector<std::string>& emails) override;
    int ForgotPassword(const std::string& email) override;
    int SearchUser(const std::string& text, int page) override;
    int IsUsernameAvailable(const std::string& name, const std::string& nameSpace) override;
    int GetDocument(const std::string& documentType, const std::string& languageCode) override;
    int GetRegisteredUsersByFacebookId(const std::vector<std::string>& facebookIds) override;
    int GetRegisteredUsersByEmail(const std::vector<std::string>& emails) override;
    int GetUserInfo(const std::vector<std::string>& nodusIds, const std::vector<std::string>& confluoIds) override;
};

} // namespace zorb
