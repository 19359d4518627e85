// Any bytes as the network's answers: as the refresh batch's answer of a
// login, as the friends answer, as a batch to split into bodies, and as an
// opened link; each ends in a finished or failed future, never a crash.
#include "facebook/BatchRequestBuilder.h"
#include "facebook/Facebook.h"
#include "facebook/GraphOperations.h"
#include "facebook/Module.h"
#include "facebook/URLParameters.h"
#include "ScriptedFacebookClient.h"

#include "qf/Platform.h"

#include <cstddef>
#include <cstdint>
#include <string>

using qf::facebook::scripted::ScriptedFacebookClient;

namespace {

ScriptedFacebookClient* s_Client = nullptr;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = [] {
        qf::Platform::GetPlatform();
        qf::Platform::SetMainThread();
        qf::facebook::SetClientFactory([](const qf::String&, qf::facebook::SessionDelegate& session) {
            auto client = std::make_unique<ScriptedFacebookClient>("1", session);
            s_Client = client.get();
            return client;
        });
        qf::facebook::Init(qf::facebook::FacebookEnvironment_Live);
        return true;
    }();
    (void)started;
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // The refresh of a login with a valid token, and the second refresh
    // after an authorisation; the deletion batch, when asked, gets the same.
    s_Client->m_Token = "t";
    s_Client->m_Expiry = 4e9;
    s_Client->m_Answers = { ScriptedFacebookClient::Loaded(bytes), ScriptedFacebookClient::Loaded(bytes),
                            ScriptedFacebookClient::Loaded(bytes) };
    qf::Ref<qf::facebook::LoginFuture> login = qf::facebook::Login(false);
    s_Client->AnswerPending(ScriptedFacebookClient::Loaded(bytes));
    s_Client->m_Answers.clear();
    (void)qf::facebook::GetInviteCount();

    s_Client->m_Answers = { ScriptedFacebookClient::Loaded(bytes) };
    qf::Ref<qf::facebook::GetFriendsFuture> friends = qf::facebook::GetFriends();
    s_Client->m_Answers.clear();

    rapidjson::Document batch;
    batch.Parse(bytes.c_str(), bytes.size());
    (void)qf::facebook::BatchRequestBuilder::parseResultBodies(&batch);

    (void)qf::facebook::ParseURLParameters(bytes);
    qf::Platform::GetPlatform()->OnPlatformEvent(&qf::IPlatformDelegate::OnOpenURL,
                                                 qf::StringFromCString(qf::CString(bytes.data(), bytes.size())));
    (void)qf::facebook::StartedFromFacebook();
    (void)qf::facebook::GetStartupContext();
    (void)qf::facebook::GetStartupContextExtra();
    qf::facebook::GetGameThreadQueue().Flush();
    s_Client->m_Requests.clear();
    s_Client->m_Authorisations.clear();
    return 0;
}
