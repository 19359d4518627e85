// The social network module over a scripted client for the tests of the
// code above it: installs the client and a device key, starts the module,
// and puts both back when it goes. This thread must be the main thread.
#pragma once

#include "ScriptedFacebookClient.h"

#include "facebook/Facebook.h"
#include "facebook/Module.h"

#include "qf/SealedText.h"
#include "qf/serialization/Object.h"

#include <ctime>
#include <string>

namespace qf::facebook::scripted {

class ScriptedFacebookSession {
public:
    ScriptedFacebookSession()
    {
        SealedText::SetKeySource([] { return std::optional<SealedText::Key>(SealedText::Key{ 9 }); });
        SetClientFactory([this](const String& appId, SessionDelegate& session) {
            auto client = std::make_unique<ScriptedFacebookClient>(StringToCString(appId).c_str(), session);
            m_Client = client.get();
            return client;
        });
        Init(FacebookEnvironment_Live);
    }
    ~ScriptedFacebookSession()
    {
        SetClientFactory(nullptr);
        Init(FacebookEnvironment_Live);
        SealedText::SetKeySource(nullptr);
    }
    ScriptedFacebookSession(const ScriptedFacebookSession&) = delete;
    ScriptedFacebookSession& operator=(const ScriptedFacebookSession&) = delete;

    ScriptedFacebookClient& Client() { return *m_Client; }

    // The token record of `token`, valid ten minutes more, as the module
    // saves it into `extra` (an empty token: a record without one).
    void SaveToken(serialization::Object extra, const std::string& token)
    {
        m_Client->m_Token = token;
        m_Client->m_Expiry = static_cast<double>(std::time(nullptr)) + 600.0;
        SaveAccessToken(extra);
        m_Client->InvalidateSession();
    }
    // Runs the module's completions, as the run-loop tick does.
    void Flush() { GetGameThreadQueue().Flush(); }

private:
    ScriptedFacebookClient* m_Client = nullptr;
};

} // namespace qf::facebook::scripted
