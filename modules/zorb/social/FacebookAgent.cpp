// The SDK's Facebook session over the network's client.
#include "zorb/social/FacebookAgent.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/ValueJson.h"

#include "facebook/Facebook.h"
#include "facebook/FutureDelegate.h"
#include "facebook/IClient.h"

#include "qf/Future.h"
#include "qf/SealedText.h"
#include "qf/UserDefaults.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace zorb {

namespace {

// The token that armed a delegate; the agent reads the delegate's fields.
class AgentAnswer : public qf::Future<AgentAnswer> {
};

// Converts through text: the document is written out as JSON and ParseJson reads it back into a
// Value. A null document, or text that ParseJson refuses, gives a default-constructed Value, so
// OnRequestAnswered handles a missing result and an unreadable one alike.
Value ValueOfDocument(const rapidjson::Document* document)
{
    if (!document)
        return Value();
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    document->Accept(writer);
    Value value;
    if (!ParseJson(std::string_view(text.GetString(), text.GetSize()), value))
        return Value();
    return value;
}

} // namespace

const char* SecretPresence(bool present)
{
    return present ? "(set)" : "(none)";
}

// The client's three answer receivers, each pointing back at the agent.
class FacebookAgent::Delegates {
public:
    explicit Delegates(FacebookAgent& agent) : m_Agent(agent) {}

    // Adds a way back to the owner to one of the client's delegate types. The callbacks below are
    // plain static functions that receive only the base pointer, so they cast it down to this type
    // to reach the agent.
    template <class D>
    struct Of : D {
        explicit Of(Delegates& owner) : D(nullptr), m_Owner(owner) {}
        Delegates& m_Owner;
    };

    // A delegate must be armed before the answer it is to report. Each callback is paired with one
    // member here, and the static_cast in that callback is valid only while this pairing holds.
    void ArmSession() { session.setFuture(new AgentAnswer, &SessionAnswered); }
    void ArmRequest() { request.setFuture(new AgentAnswer, &RequestAnswered); }
    void ArmDialog() { dialog.setFuture(new AgentAnswer, &DialogAnswered); }

    static void SessionAnswered(qf::facebook::FutureDelegate* delegate, qf::FutureBase*)
    {
        static_cast<Of<qf::facebook::SessionDelegate>*>(delegate)->m_Owner.m_Agent.OnSessionAnswered();
    }
    static void RequestAnswered(qf::facebook::FutureDelegate* delegate, qf::FutureBase*)
    {
        static_cast<Of<qf::facebook::RequestDelegate>*>(delegate)->m_Owner.m_Agent.OnRequestAnswered();
    }
    static void DialogAnswered(qf::facebook::FutureDelegate* delegate, qf::FutureBase*)
    {
        static_cast<Of<qf::facebook::DialogDelegate>*>(delegate)->m_Owner.m_Agent.OnDialogAnswered();
    }

    FacebookAgent& m_Agent;
    // The three receivers keep a reference to this object, so it must stay at one address. The
    // agent holds it through a unique_ptr and cannot be copied.
    Of<qf::facebook::SessionDelegate> session{ *this };
    Of<qf::facebook::RequestDelegate> request{ *this };
    Of<qf::facebook::DialogDelegate> dialog{ *this };
};

// Only the reference to the agent is kept here; nothing is called on it before construction ends.
FacebookAgent::FacebookAgent() : m_Delegates(std::make_unique<Delegates>(*this)) {}

FacebookAgent::~FacebookAgent()
{
    // The client goes first: it may still hold the delegates.
    facebook.reset();
}

// Sets up the client, restores the stored token and then takes one of the two ordinary paths,
// fbDidLogin or fbDidLogout. Without an installed factory no client is made here, and the later
// operations answer with a failure or do nothing.
FacebookAgent* FacebookAgent::initWithAppId(const std::string& appId, FacebookAgentDelegate* newDelegate)
{
    fbApplicationId = appId;
    if (const qf::facebook::ClientFactory factory = qf::facebook::GetClientFactory())
        facebook = factory(qf::StringFromCString(appId.c_str()), m_Delegates->session);
    m_Delegates->session.SetClient(facebook.get());
    m_Delegates->request.SetClient(facebook.get());
    m_Delegates->dialog.SetClient(facebook.get());
    // Armed before the token is restored, so that an answer from the client finds a callback
    // waiting.
    m_Delegates->ArmSession();
    // Set before the reports at the end of this method, which go to the new delegate.
    delegate = newDelegate;

    qf::UserDefaults& defaults = qf::UserDefaults::StandardUserDefaults();
    const std::optional<std::string> stored = defaults.StringForKey(kAccessTokenKey);
    std::optional<std::string> token;
    if (stored) {
        // A value that is not sealed was never written by this agent.
        if (qf::SealedText::IsSealed(qf::CString(stored->c_str()))) {
            // A sealed text that does not open, for instance under a different key, leaves the
            // token unset and is treated like no token at all.
            if (const std::optional<qf::CString> opened = qf::SealedText::Open(qf::CString(stored->c_str())))
                token = std::string(opened->c_str());
        }
    }
    // The expiry goes to the client together with the token, because isConnected asks the client
    // whether the session is still valid. A token that ran out ten seconds ago is handed over
    // here, but the check below then takes the logout path.
    if (token && facebook) {
        facebook->SetAccessToken(*token);
        facebook->SetExpirationDate(defaults.DoubleForKey(kExpirationDateKey));
    }
    PRINT_LOG(std::string("Resume: Access Token: ") + SecretPresence(token.has_value()));
    PRINT_LOG(std::string("Resume: Exp Date: ") + SecretPresence(defaults.DoubleForKey(kExpirationDateKey).has_value()));

    if (isConnected()) {
        if (delegate)
            delegate->userLoggingIn();
        // Runs the same steps as a fresh login: the token is sealed and stored again and "me" is
        // requested. The delegate hears userLoggingIn now and userLoggedIn only once that answer
        // arrives.
        fbDidLogin();
    } else {
        // Starting without a session is not a logout the user asked for, so it is not reported.
        // The call still clears both stored keys, which is how an expired, plain or unopenable
        // token gets forgotten.
        bIgnoreCallback = true;
        fbDidLogout();
    }
    return this;
}

bool FacebookAgent::isConnected() const
{
    return facebook && facebook->IsSessionValid();
}

std::optional<std::string> FacebookAgent::getFBAccessToken() const
{
    if (!facebook)
        return std::nullopt;
    const std::string token = facebook->GetAccessToken();
    // The client's empty text means no token, so callers need to test only the optional.
    if (token.empty())
        return std::nullopt;
    return token;
}

void FacebookAgent::fbLogin()
{
    // A live session skips the permission request and goes straight to the login steps, which ask
    // for "me" again. Otherwise the outcome comes back later through OnSessionAnswered; without a
    // client the login fails at once, and not as cancelled.
    if (isConnected()) {
        fbDidLogin();
        return;
    }
    if (!facebook) {
        fbDidNotLogin(false);
        return;
    }
    facebook->Authorize({ "publish_stream", "read_stream" });
}

void FacebookAgent::fbLogout(bool ignoreCallback)
{
    // Must be set before Logout, because the client may answer within that call and fbDidLogout
    // reads the flag then.
    bIgnoreCallback = ignoreCallback;
    if (facebook)
        facebook->Logout();
    else
        fbDidLogout();
}

void FacebookAgent::extendAccessToken()
{
    PRINT_LOG(std::string("Extend: Access Token: ") + SecretPresence(getFBAccessToken().has_value()));
    // Only a live session has a token worth extending; a lapsed one needs
    // a new login.
    if (!isConnected())
        return;
    // The client goes before the agent and drops the completion with it.
    facebook->ExtendAccessToken([this](bool extended) {
        if (!extended) {
            // The stored token stays as it was, good until its own expiry.
            PRINT_LOG("Extend: not extended");
            return;
        }
        // The client already holds the renewed token when it reports success, so both values are
        // read back from it.
        fbDidExtendToken(facebook->GetAccessToken(), facebook->GetExpirationDate());
    });
}

bool FacebookAgent::handleOpenURL(const std::string& url)
{
    return facebook && facebook->HandleOpenURL(url);
}

void FacebookAgent::storeAuthData(const std::string& token, std::optional<double> expirationDate)
{
    qf::UserDefaults& defaults = qf::UserDefaults::StandardUserDefaults();
    const std::optional<qf::CString> sealed = qf::SealedText::Seal(qf::CString(token.c_str()));
    // Token and expiry are stored as a pair or not at all. If sealing fails or the expiry is
    // missing, both keys are removed, including any left by an earlier session, so a new expiry
    // never sits beside an old token.
    if (!sealed || !expirationDate) {
        // Without a device key the token is not kept at all: plain would
        // leave it readable to anyone with the file.
        defaults.RemoveObjectForKey(kAccessTokenKey);
        defaults.RemoveObjectForKey(kExpirationDateKey);
    } else {
        defaults.SetString(kAccessTokenKey, sealed->c_str());
        defaults.SetDouble(kExpirationDateKey, *expirationDate);
    }
    defaults.Synchronize();
}

void FacebookAgent::clearAuthData()
{
    qf::UserDefaults& defaults = qf::UserDefaults::StandardUserDefaults();
    defaults.RemoveObjectForKey(kAccessTokenKey);
    defaults.RemoveObjectForKey(kExpirationDateKey);
    defaults.Synchronize();
}

void FacebookAgent::tokenExpired()
{
    if (delegate)
        delegate->fbTokenExpired();
}

// --- the session's reports ---------------------------------------------------

void FacebookAgent::fbDidLogin()
{
    // The delegate is not told of the login here. That report waits for the answer to getMyInfo,
    // because userLoggedIn carries the user's own data along with the token.
    const std::optional<std::string> token = getFBAccessToken();
    const std::optional<double> expiry = facebook ? facebook->GetExpirationDate() : std::nullopt;
    PRINT_LOG(std::string("Login: Access Token: ") + SecretPresence(token.has_value()));
    PRINT_LOG(std::string("Login: Exp Date: ") + SecretPresence(expiry.has_value()));
    storeAuthData(token.value_or(std::string()), expiry);
    getMyInfo();
}

void FacebookAgent::fbDidNotLogin(bool cancelled)
{
    fbRequestState = State_None;
    if (!delegate)
        return;
    if (cancelled)
        delegate->userLogInCancelled();
    else
        delegate->userLogInFailed();
}

void FacebookAgent::fbDidExtendToken(const std::string& token, std::optional<double> expirationDate)
{
    storeAuthData(token, expirationDate);
}

void FacebookAgent::fbDidLogout()
{
    // The stored data goes first and in every case; the flag silences only the report.
    clearAuthData();
    if (!bIgnoreCallback && delegate)
        delegate->userLoggedOut();
}

void FacebookAgent::fbSessionInvalidated()
{
    // The flag stays set afterwards, until the next fbLogout chooses its value again.
    bIgnoreCallback = true;
    fbDidLogout();
}

void FacebookAgent::OnSessionAnswered()
{
    const qf::facebook::SessionDelegate& session = m_Delegates->session;
    // The outcome is copied and the delegate armed again before anything is handled, because
    // handling can bring on another session answer. If "me" fails inside fbDidLogin, for example,
    // OnRequestAnswered calls fbLogout, and the client's logout answer may arrive while this call
    // is still running.
    const int result = session.m_ResultType;
    const bool cancelled = session.m_FailReason == qf::facebook::SessionDelegate::Fail_Cancelled;
    m_Delegates->ArmSession();
    switch (result) {
    case qf::facebook::SessionDelegate::Result_LoginFinished:
        fbDidLogin();
        break;
    case qf::facebook::SessionDelegate::Result_LoginFailed:
        fbDidNotLogin(cancelled);
        break;
    // Whatever is neither a finished nor a failed login counts as a logout.
    default:
        fbDidLogout();
        break;
    }
}

// --- requests and dialogs ------------------------------------------------------

void FacebookAgent::Serially(std::function<void()> start)
{
    // The queue is first in, first out, and what waits has not yet touched fbRequestState or the
    // delegates.
    if (m_InFlight) {
        m_Waiting.push_back(std::move(start));
        return;
    }
    // Set before the start, since the answer may come inside start() and reach Finished. Setting
    // it afterwards would mark the agent busy with nothing left to clear the mark.
    m_InFlight = true;
    start();
}

void FacebookAgent::Finished()
{
    m_InFlight = false;
    if (m_Waiting.empty())
        return;
    // Taken out of the queue before it runs, because it may finish at once and enter this method
    // again. With A in flight and B and C waiting, A's answer starts B and leaves C alone in the
    // queue.
    std::function<void()> next = std::move(m_Waiting.front());
    m_Waiting.pop_front();
    m_InFlight = true;
    next();
}

void FacebookAgent::SendGraph(const std::string& path,
                              const std::vector<std::pair<std::string, std::string>>& parameters,
                              const std::string& method, int32_t state)
{
    // Everything is captured by value, since the request may start long after the caller's
    // arguments are gone. The state is set only at the start, so a waiting request cannot change
    // the state under which the current one is reported.
    Serially([this, path, parameters, method, state] {
        if (state != State_None)
            fbRequestState = state;
        m_Delegates->ArmRequest();
        qf::facebook::GraphRequest request{ path, parameters, method };
        // Without a client the failure is sent through the same delegate, so it follows the path
        // of any failed request and the queue moves on.
        if (facebook)
            facebook->SendRequest(request, &m_Delegates->request);
        else
            m_Delegates->request.requestFailed(request, { "FacebookAgent", "", "no session" });
    });
}

bool FacebookAgent::getMyInfo()
{
    // The returned true says only that the request was sent or queued; the outcome comes through
    // the delegate.
    SendGraph("me", { { "fields", kFields } }, "", State_MyInfo);
    return true;
}

bool FacebookAgent::getFriends()
{
    SendGraph("me/friends", { { "fields", kFields } }, "", State_Friends);
    return true;
}

void FacebookAgent::publishFeed(const std::string& attachment, const Value& actionLinks,
                                const std::optional<std::string>& targetId)
{
    qf::facebook::Parameters parameters{ { "user_message_prompt", "Share on Facebook" },
                                         { "attachment", attachment } };
    // Null or empty text leaves the parameter out. Other text is passed on as it stands, and any
    // other value is written as JSON first.
    if (!actionLinks.IsNull() && !(actionLinks.IsText() && actionLinks.AsText().empty()))
        parameters.emplace_back("action_links", actionLinks.IsText() ? actionLinks.AsText() : ToJson(actionLinks));
    if (targetId && !targetId->empty())
        parameters.emplace_back("target_id", *targetId);
    Serially([this, parameters] {
        // The state, the arming and dialogWillAppear all belong to the moment the dialog starts,
        // not to the call, so a queued dialog announces itself only when its turn comes.
        fbRequestState = State_PublishFeed;
        m_Delegates->ArmDialog();
        if (delegate)
            delegate->dialogWillAppear();
        if (facebook)
            facebook->OpenDialog("stream.publish", parameters, &m_Delegates->dialog);
        else
            m_Delegates->dialog.dialogFailed("stream.publish", { "FacebookAgent", "", "no session" });
    });
}

void FacebookAgent::publishFeedDirectly(const std::string& attachment, const Value& actionLinks)
{
    std::vector<std::pair<std::string, std::string>> parameters{ { "attachment", attachment } };
    if (!actionLinks.IsNull() && !(actionLinks.IsText() && actionLinks.AsText().empty()))
        parameters.emplace_back("action_links", actionLinks.IsText() ? actionLinks.AsText() : ToJson(actionLinks));
    SendGraph("method/stream.publish", parameters, "POST", State_PublishFeed);
}

void FacebookAgent::uploadPhoto(const std::vector<uint8_t>& image)
{
    // The image travels as a string built from its whole range, so zero bytes are kept. With
    // State_None its answer matches no case in OnRequestAnswered and the delegate hears nothing of
    // it.
    SendGraph("method/photos.upload", { { "picture", std::string(image.begin(), image.end()) } }, "POST",
              State_None);
}

void FacebookAgent::OnRequestAnswered()
{
    const qf::facebook::RequestDelegate& answer = m_Delegates->request;
    const bool loaded = answer.m_ResultType == qf::facebook::RequestDelegate::Result_Loaded;
    // The state is copied and reset before any report, so the delegate finds the agent in
    // State_None. The agent still counts as busy until Finished, so a request made from within a
    // report is queued and cannot disturb the answer being read here.
    const int32_t state = fbRequestState;
    fbRequestState = State_None;
    if (loaded) {
        Value result = ValueOfDocument(answer.m_Result.get());
        switch (state) {
        case State_MyInfo: {
            // A list stands for its first element, so [{"id":"501"}] reports that entry and []
            // reports an empty dictionary.
            if (result.IsArray())
                result = result.Elements().empty() ? Value::MakeDictionary() : result.Elements().front();
            PRINT_LOG("Result: " + std::to_string(result.Entries().size()) + " entries");
            if (delegate)
                delegate->userLoggedIn(result, getFBAccessToken().value_or(std::string()));
            break;
        }
        case State_Friends: {
            // The friends are expected under "data"; if it is absent or not a list, an empty list
            // is reported as a success.
            const Value* data = result.Find("data");
            if (delegate)
                delegate->getFriendsFinished(data && data->IsArray() ? *data : Value::MakeArray());
            break;
        }
        case State_PublishFeed:
            if (delegate)
                delegate->postStreamFBFinished(true);
            break;
        default:
            break;
        }
    } else {
        // Only the error's domain and type are put together for the log, not its message.
        const std::string type = answer.m_Error ? answer.m_Error->m_Domain + " " + answer.m_Error->m_Type : "";
        switch (state) {
        case State_MyInfo:
            PRINT_LOG("Facebook Agent: didFailWithError: " + type);
            if (delegate) {
                // No half-logged-in session stays behind.
                fbLogout(true);
                delegate->userLogInFailed();
            }
            break;
        case State_Friends:
            if (delegate)
                delegate->getFriendsFailed();
            break;
        case State_PublishFeed:
            if (delegate)
                delegate->postStreamFBFinished(false);
            break;
        default:
            break;
        }
    }
    // Comes after the reports, because it may start the next request at once, which takes over the
    // shared delegate and fbRequestState.
    Finished();
}

void FacebookAgent::OnDialogAnswered()
{
    const int result = m_Delegates->dialog.m_ResultType;
    const int32_t state = fbRequestState;
    fbRequestState = State_None;
    if (delegate) {
        // A failed dialog gets no dialogWillDisappear, so the delegate must take the failure
        // report itself as the end of dialogWillAppear.
        if (result != qf::facebook::DialogDelegate::Result_Failed)
            delegate->dialogWillDisappear();
        if (state == State_PublishFeed) {
            if (result == qf::facebook::DialogDelegate::Result_Completed)
                delegate->postStreamFBFinished(true);
            else if (result == qf::facebook::DialogDelegate::Result_NotCompleted)
                delegate->postStreamFBCancelled();
            else
                delegate->postStreamFBFinished(false);
        } else if (result == qf::facebook::DialogDelegate::Result_NotCompleted) {
            // Outside the feed state the general dialog reports are used, and a completed dialog
            // gives nothing beyond dialogWillDisappear.
            delegate->fbDialogCancelled();
        } else if (result == qf::facebook::DialogDelegate::Result_Failed) {
            delegate->fbDialogFailed();
        }
    }
    Finished();
}

} // namespace zorb
