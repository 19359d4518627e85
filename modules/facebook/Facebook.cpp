// The social network module: its state object, session, staged login,
// logout, error categories, opened links and start-up facts.
#include "facebook/Facebook.h"

#include "facebook/BatchRequestBuilder.h"
#include "facebook/Module.h"
#include "facebook/RequestQueue.h"
#include "facebook/StagedFuture.h"
#include "facebook/URLParameters.h"

#include "qf/IPlatformDelegate.h"
#include "qf/Platform.h"
#include "qf/SealedText.h"
#include "qf/ThreadLock.h"
#include "qf/serialization/Object.h"

#include <cstdlib>
#include <mutex>

namespace qf::facebook {

namespace {

// Keeps the module's state in one Impl, made by Init or on first use, and runs login and logout as
// queued futures. AddRequest hands the queue a submit function, which sets a delegate's future and
// completion function and then calls the client. A login refreshes the user, permissions and
// invites in one batch, asks for authorisation when the session, the refresh or the permissions
// fall short, and ends in RequestFinished or RequestFailed. Opened links and resumes from the
// platform feed the same state.
const char kGraphErrorDomain[] = "facebookErrDomain";

// The client speaks standard strings; the engine's narrow strings have an
// allocator of their own.
CString ToEngine(const std::string& text) { return CString(text.data(), text.size()); }
std::string FromEngine(const CString& text) { return std::string(text.data(), text.size()); }

// Stands in for a missing client: no session, and every request, dialog
// and authorisation fails at once.
class NoClient : public IClient {
public:
    explicit NoClient(SessionDelegate& session) : m_Session(session) {}
    std::string GetAccessToken() const override { return {}; }
    void SetAccessToken(const std::string&) override {}
    std::optional<double> GetExpirationDate() const override { return std::nullopt; }
    void SetExpirationDate(std::optional<double>) override {}
    bool IsSessionValid() const override { return false; }
    void InvalidateSession() override {}
    void Authorize(const std::vector<std::string>&) override { m_Session.clientDidNotLogin(false); }
    // Still reports a logout, so that a logout can finish without a real client.
    void Logout() override { m_Session.clientDidLogout(); }
    bool HandleOpenURL(const std::string&) override { return false; }
    void ExtendAccessToken(ExtendCompletion done) override { done(false); }
    // The failure reaches the delegate before this returns, and CategoriseError makes it
    // Error_GeneralError.
    void SendRequest(const GraphRequest& request, RequestDelegate* delegate) override
    {
        delegate->requestFailed(request, ClientError{ "NoClient", "", "no client installed" });
    }
    void OpenDialog(const std::string& name, const Parameters&, DialogDelegate* delegate) override
    {
        delegate->dialogFailed(name, ClientError{ "NoClient", "", "no client installed" });
    }
    void SetRequestTimeout(float) override {}
    void ResetRequestTimeout() override {}

private:
    SessionDelegate& m_Session;
};

} // namespace

// The module's state for one environment, registered with the platform for its whole life. Opened
// links, resumes and activations are acted on; the other platform calls are left empty.
class Impl : public IPlatformDelegate {
public:
    // The client needs the session delegate and the delegates need the client. So the delegates
    // start with a null client, the factory gets the finished session delegate, and SetClient then
    // joins them up.
    Impl(int32_t environment, const ClientFactory& factory)
        : m_Environment(environment)
        , m_SessionDelegate(nullptr)
        , m_RequestDelegate(nullptr)
        , m_DialogDelegate(nullptr)
        , m_Permissions(m_Lock)
        , m_Queue(m_Lock, m_Permissions)
    {
        Platform* platform = Platform::GetPlatform();
        const String appId = platform ? platform->GetApplicationPropertyString(
                                 environment == FacebookEnvironment_Stage ? L"FacebookAppID_Stage" : L"FacebookAppID")
                                      : String();
        if (factory)
            m_Client = factory(appId, m_SessionDelegate);
        // Covers both a missing factory and one that returned null, so m_Client is set once
        // construction ends.
        if (!m_Client)
            m_Client = std::make_unique<NoClient>(m_SessionDelegate);
        m_SessionDelegate.SetClient(m_Client.get());
        m_RequestDelegate.SetClient(m_Client.get());
        m_DialogDelegate.SetClient(m_Client.get());
        // Comes last, so that a platform call finds the client and the delegates in place.
        if (platform)
            platform->AddPlatformDelegate(this);
    }

    ~Impl() override
    {
        if (Platform* platform = Platform::GetPlatform())
            platform->RemovePlatformDelegate(this);
    }

    void OnCreate() override {}
    void OnDestroy() override {}
    void OnDestroyThreadUnsafe() override {}
    void OnActivate() override;
    void OnActivateThreadUnsafe() override {}
    void OnDeactivate() override {}
    void OnDeactivateThreadUnsafe() override {}
    void OnSuspend() override {}
    void OnSuspendThreadUnsafe() override {}
    void OnResume() override;
    void OnResumeThreadUnsafe() override {}
    void OnMemoryWarning() override {}
    void OnOrientationChange() override {}
    void OnMusicPlayerStateChange() override {}
    void OnRegisterDeviceToken() override {}
    void OnRunLoopTick() override {}
    void OnOpenURL(const String& url) override;

    // Declared first because m_Permissions and m_Queue are constructed with it, and members are
    // built in declaration order.
    ThreadLock m_Lock;
    int32_t m_Environment;
    std::unique_ptr<IClient> m_Client;
    SessionDelegate m_SessionDelegate;
    RequestDelegate m_RequestDelegate;
    DialogDelegate m_DialogDelegate;
    Ref<FacebookUser> m_User;
    // Invites counted since GetInviteCount last read them; a logout sets it back to 0.
    int32_t m_InviteCount = 0;
    bool m_StartedFromFacebook = false;
    String m_StartupContext;
    String m_StartupContextExtra;
    PermissionManager m_Permissions;
    RequestQueue m_Queue;
    // True from a resume until the next opened link or activation.
    bool m_Resumed = false;
};

namespace {

ClientFactory s_ClientFactory;
// Lives until the process ends (never destroyed at exit, when the platform
// it is registered with may already be gone); a new Init replaces it.
Impl* s_Impl = nullptr;
std::mutex s_InitMutex;

// The reference holds until the next Init, which deletes the object behind it.
Impl& State()
{
    if (!s_Impl) {
        // A call before Init gets the defaults rather than a crash.
        Init(FacebookEnvironment_Live);
    }
    return *s_Impl;
}

// Gives null for a missing member and for a value that is not an object, on which FindMember must
// not be called. The pointer reaches into the document and lasts no longer than it does.
const rapidjson::Value* Member(const rapidjson::Value& object, const char* name)
{
    if (!object.IsObject())
        return nullptr;
    const auto found = object.FindMember(name);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

String WideText(const rapidjson::Value* value)
{
    if (!value || !value->IsString())
        return String();
    return StringFromCString(CString(value->GetString(), value->GetStringLength()));
}

// Accepts true or the integer 1; the string "1", the number 1.0 and a missing value all count as
// false.
bool IsTrue(const rapidjson::Value* value)
{
    return value && ((value->IsBool() && value->GetBool()) || (value->IsInt64() && value->GetInt64() == 1));
}

std::vector<std::string> GetPermissionsArray()
{
    std::vector<std::string> names;
    const uint32_t wanted = GetPermissions().GetPermissionFlags();
    for (Permission permission : { Permission_PublishStream, Permission_PublishActions }) {
        if (IsPermissionFlagSet(wanted, permission))
            names.push_back(Permission_ToCString(permission));
    }
    return names;
}

// --- the staged login --------------------------------------------------

void Login_Done(FutureBase* parent)
{
    // The user is set before the future is finished, so whoever sees it finished finds the user
    // there. The cast relies on Login_Submit being queued with a LoginFuture, as Login does.
    static_cast<LoginFuture*>(parent)->m_User = GetUser();
    RequestFinished(parent);
}

// A failed login drops the client's session whatever the cause. The lock is released before the
// future is failed.
void Login_Failed(FutureBase* parent)
{
    {
        ScopedThreadLock hold(State().m_Lock);
        State().m_Client->InvalidateSession();
    }
    RequestFailed(parent);
}

// Declared early because the stage functions below name them before their definitions.
void Authorize(StagedFuture* staged);
void RefreshLogin(StagedFuture* staged);

// After authorising, a good refresh ends the login without another permission check, so a player
// who declines a permission is not asked again in a loop.
void ReLogin_AfterAuthorise(StagedFuture* staged)
{
    staged->StartStage(RefreshLogin, StagedFuture::Succeed, StagedFuture::Fail);
}

void StartAuthorise(StagedFuture* staged)
{
    staged->StartStage(Authorize, ReLogin_AfterAuthorise, StagedFuture::Fail);
}

// Runs after a session that was already valid has been refreshed, so the granted permissions are
// fresh. A missing one leads to authorisation and a second refresh.
void Login_CheckPermissions(StagedFuture* staged)
{
    if (GetPermissions().ArePermissionsGranted())
        staged->OnSucceed();
    else
        StartAuthorise(staged);
}

// Runs for any failed refresh of a valid session, not just a permissions error: a transport
// failure also leads to Authorize, where m_NoAuthorise can stop it.
void Login_PermissionsError(StagedFuture* staged)
{
    StartAuthorise(staged);
}

void Authorize_Done(FutureDelegate* delegate, FutureBase* future)
{
    auto* staged = static_cast<StagedFuture*>(future);
    const auto* session = static_cast<SessionDelegate*>(delegate);
    switch (session->m_ResultType) {
    case SessionDelegate::Result_LoginFinished:
        staged->OnStageSuccess();
        return;
    case SessionDelegate::Result_LoginFailed:
        if (ResultInfo* info = staged->GetResultInfo()) {
            // A cancel and a resume without an answer have errors of their own; other reasons
            // become Error_GeneralError.
            info->m_Error = session->m_FailReason == SessionDelegate::Fail_Cancelled ? Error_UserCancelled
                : session->m_FailReason == SessionDelegate::Fail_ResumedWithoutAnswer ? Error_LoginIncomplete
                                                                                       : Error_GeneralError;
        }
        staged->OnStageFailure();
        return;
    default:
        staged->OnStageFailure();
        return;
    }
}

// Asks the client for authorisation, or with m_NoAuthorise fails the stage without calling it. In
// that case an Error_GeneralError from the refresh stays, while an Error_TokenInvalid becomes
// Error_LoginIncomplete.
void Authorize(StagedFuture* staged)
{
    ResultInfo* info = staged->GetResultInfo();
    if (info && info->m_NoAuthorise) {
        // A refresh that met a transport failure or an answer that did not
        // read said nothing of the token: that error stands, so that the
        // caller keeps its saved token for the next try. Otherwise only the
        // screen we may not show is missing.
        if (info->m_Error != Error_GeneralError)
            info->m_Error = Error_LoginIncomplete;
        staged->OnStageFailure();
        return;
    }
    Impl& state = State();
    // The future goes in before the client is called, as a client may answer within the call;
    // NoClient does.
    state.m_SessionDelegate.setFuture(staged, Authorize_Done);
    state.m_Client->Authorize(GetPermissionsArray());
}

void DeleteInvites_Done(FutureDelegate*, FutureBase* future)
{
    // The deletion's answer cannot fail the login.
    static_cast<StagedFuture*>(future)->OnStageSuccess();
}

// Replaces the granted set instead of adding to it, so a permission withdrawn since the last
// refresh disappears. A null dictionary leaves the set empty, and names that
// Permission_FromCString does not know are skipped.
void GrantPermissionsFromDictionary(const rapidjson::Value* dictionary)
{
    PermissionManager& permissions = GetPermissions();
    permissions.ClearGrantedPermissions();
    if (!dictionary || !dictionary->IsObject())
        return;
    for (const auto& entry : dictionary->GetObject()) {
        if (!IsTrue(&entry.value))
            continue;
        const Permission permission = Permission_FromCString(
            std::string_view(entry.name.GetString(), entry.name.GetStringLength()));
        if (permission != Permission_None)
            permissions.AddGrantedPermission(permission);
    }
}

// Checks the whole answer before touching the state, so an unusable refresh leaves the previous
// user, permissions and invite count as they were.
void RefreshLogin_Done(FutureDelegate* delegate, FutureBase* future)
{
    auto* staged = static_cast<StagedFuture*>(future);
    auto* request = static_cast<RequestDelegate*>(delegate);
    BatchRequestBuilder::Bodies bodies;
    if (request->m_ResultType == RequestDelegate::Result_Loaded && request->m_Result)
        bodies = BatchRequestBuilder::parseResultBodies(request->m_Result.get());
    // A failed request leaves the list empty and so fails the size test; a body that is JSON null
    // is refused as well.
    bool usable = bodies.size() == 3;
    for (const auto& body : bodies)
        usable = usable && !IsNull(body.get());
    if (!usable) {
        // Without a client error a null is passed, which gives Error_GeneralError.
        SetErrorState(request->m_Error ? &*request->m_Error : nullptr, staged->GetResultInfo());
        staged->OnStageFailure();
        return;
    }

    Impl& state = State();
    BatchRequestBuilder deletions;
    {
        ScopedThreadLock hold(state.m_Lock);
        Ref<FacebookUser> user(new FacebookUser);
        SetupUserFromDictionary(*user, *bodies[0]);
        state.m_User = user;

        // Stays null when the list is missing or empty, which then clears the granted permissions.
        const rapidjson::Value* granted = nullptr;
        if (const rapidjson::Value* data = Member(*bodies[1], "data"); data && data->IsArray() && !data->Empty())
            granted = &(*data)[0];
        GrantPermissionsFromDictionary(granted);

        if (const rapidjson::Value* data = Member(*bodies[2], "data"); data && data->IsArray()) {
            for (const rapidjson::Value& entry : data->GetArray()) {
                const rapidjson::Value* payload = Member(entry, "data");
                // An entry whose data is missing, null or an empty string is an invite. Of three
                // entries with no data, "" and "abc", the first two are counted and the third is
                // neither counted nor deleted.
                const bool invite = !payload || payload->IsNull()
                    || (payload->IsString() && payload->GetStringLength() == 0);
                if (!invite)
                    continue;
                ++state.m_InviteCount;
                // An invite without a usable id is still counted, but no deletion is sent for it.
                const rapidjson::Value* id = Member(entry, "id");
                if (id && id->IsString() && id->GetStringLength() > 0)
                    deletions.addRequestWithGraphPath(std::string(id->GetString(), id->GetStringLength()), "DELETE");
            }
        }
        // With deletions to send, the stage stays open until DeleteInvites_Done reports success;
        // the return keeps it from being reported here as well.
        if (!deletions.IsEmpty()) {
            state.m_RequestDelegate.setFuture(staged, DeleteInvites_Done);
            deletions.sendWithDelegate(*state.m_Client, &state.m_RequestDelegate);
            return;
        }
    }
    staged->OnStageSuccess();
}

void RefreshLogin(StagedFuture* staged)
{
    BatchRequestBuilder batch;
    // RefreshLogin_Done reads the bodies by index: 0 the user, 1 the permissions, 2 the app
    // requests. Change the order in both places together.
    batch.addRequestWithGraphPath("me");
    batch.addRequestWithGraphPath("me/permissions");
    batch.addRequestWithGraphPath("me/apprequests");
    Impl& state = State();
    state.m_RequestDelegate.setFuture(staged, RefreshLogin_Done);
    batch.sendWithDelegate(*state.m_Client, &state.m_RequestDelegate);
}

// A valid session is refreshed first, and authorisation follows only if that falls short; an
// invalid one goes straight to authorisation. The lock covers just the check and is released
// before a stage starts.
void Login_Submit(FutureBase* future)
{
    Ref<StagedFuture> staged(new StagedFuture(future, Login_Done, Login_Failed));
    bool valid;
    {
        ScopedThreadLock hold(State().m_Lock);
        valid = State().m_Client->IsSessionValid();
    }
    if (valid)
        staged->StartStage(RefreshLogin, Login_CheckPermissions, Login_PermissionsError);
    else
        StartAuthorise(staged.get());
}

// --- logout --------------------------------------------------------------

void Logout_Done(FutureDelegate*, FutureBase* future)
{
    Impl& state = State();
    ScopedThreadLock hold(state.m_Lock);
    // Session, user and unread invites go before the future is finished, so a caller that sees it
    // finished no longer gets the old user.
    state.m_Client->InvalidateSession();
    state.m_User.reset();
    state.m_InviteCount = 0;
    RequestFinished(future);
}

void Logout_Submit(FutureBase* future)
{
    Impl& state = State();
    state.m_SessionDelegate.setFuture(future, Logout_Done);
    state.m_Client->Logout();
}

} // namespace

// --- the platform's calls --------------------------------------------------

void Impl::OnOpenURL(const String& url)
{
    ScopedThreadLock hold(m_Lock);
    // Read before the client handles the link, since handling it may complete the pending login.
    const bool loginPending = m_SessionDelegate.hasFuture();
    const std::string text = FromEngine(StringToCString(url));
    const bool own = m_Client->HandleOpenURL(text);
    // Any opened link, even one the client does not own, clears the noted resume, so the next
    // OnActivate does not report a return without a redirect.
    m_Resumed = false;
    // A link that arrives while a login is pending belongs to that login, so the start-up facts
    // stay untouched.
    if (!own || loginPending)
        return;
    const std::optional<URLParameterMap> parameters = ParseURLParameters(text);
    m_StartedFromFacebook = true;
    // Cleared first, so that a link without fb_ref or fb_message, or one that does not parse,
    // keeps no text from an earlier link.
    m_StartupContext.clear();
    m_StartupContextExtra.clear();
    if (parameters) {
        if (const auto ref = parameters->find("fb_ref"); ref != parameters->end())
            m_StartupContext = StringFromCString(ToEngine(ref->second));
        if (const auto message = parameters->find("fb_message"); message != parameters->end())
            m_StartupContextExtra = StringFromCString(ToEngine(message->second));
    }
}

void Impl::OnResume()
{
    ScopedThreadLock hold(m_Lock);
    m_Resumed = true;
}

// Resume then activate tells the session delegate that no redirect came; resume, link, activate
// tells it nothing, as does an activation without a resume.
void Impl::OnActivate()
{
    ScopedThreadLock hold(m_Lock);
    if (m_Resumed)
        m_SessionDelegate.appResumedNoRedirect();
    m_Resumed = false;
}

// --- module operations ------------------------------------------------------

void SetClientFactory(ClientFactory factory)
{
    // Takes effect at the next Init; a client already made stays in use.
    std::lock_guard<std::mutex> hold(s_InitMutex);
    s_ClientFactory = std::move(factory);
}

ClientFactory GetClientFactory()
{
    std::lock_guard<std::mutex> hold(s_InitMutex);
    return s_ClientFactory;
}

// The old state is deleted first, so it leaves the platform's delegates before the new one joins.
// The factory runs while s_InitMutex is held, and that mutex is not recursive, so a factory must
// not call Init, SetClientFactory, GetClientFactory or GetEnvironment.
void Init(int32_t environment)
{
    std::lock_guard<std::mutex> hold(s_InitMutex);
    delete s_Impl;
    // Cleared so that a throwing constructor does not leave a pointer to the deleted object.
    s_Impl = nullptr;
    s_Impl = new Impl(environment, s_ClientFactory);
}

// Gives -1 before the first Init and, unlike State, does not create the state.
int32_t GetEnvironment()
{
    std::lock_guard<std::mutex> hold(s_InitMutex);
    return s_Impl ? s_Impl->m_Environment : -1;
}

Ref<LoginFuture> Login(bool noAuthorise)
{
    Ref<LoginFuture> future(new LoginFuture);
    // Set before the request is queued, because Authorize reads it once the login runs.
    future->m_NoAuthorise = noAuthorise;
    AddRequest(future.get(), Login_Submit);
    return future;
}

Ref<FacebookFuture> Logout()
{
    Ref<FacebookFuture> future(new FacebookFuture);
    AddRequest(future.get(), Logout_Submit);
    return future;
}

bool IsAuthenticated()
{
    ScopedThreadLock hold(State().m_Lock);
    return State().m_Client->IsSessionValid();
}

std::string GetAuthToken()
{
    ScopedThreadLock hold(State().m_Lock);
    return State().m_Client->GetAccessToken();
}

Ref<FacebookUser> GetUser()
{
    ScopedThreadLock hold(State().m_Lock);
    return State().m_User;
}

// Reading takes the invites: after 3 were counted, the first call gives 3 and the next 0.
int32_t GetInviteCount()
{
    ScopedThreadLock hold(State().m_Lock);
    const int32_t count = State().m_InviteCount;
    State().m_InviteCount = 0;
    return count;
}

void SaveAccessToken(serialization::Object& object)
{
    Impl& state = State();
    ScopedThreadLock hold(state.m_Lock);
    const std::string token = state.m_Client->GetAccessToken();
    // The token is a secret: kept only sealed, never plain.
    std::optional<CString> sealed;
    if (!token.empty())
        sealed = SealedText::Seal(ToEngine(token));
    // An empty token and a failed seal both remove the field, so the object does not keep an older
    // token.
    if (sealed)
        object.Set("accessToken", StringFromCString(*sealed));
    else
        object.Unset("accessToken");
    if (const std::optional<double> expiry = state.m_Client->GetExpirationDate())
        object.Set("expirationDate", *expiry);
    else
        object.Unset("expirationDate");
}

void LoadAccessToken(const serialization::Object& object)
{
    Impl& state = State();
    ScopedThreadLock hold(state.m_Lock);
    // Comes before the stored values are set; done afterwards, it would drop those instead of the
    // old session.
    state.m_Client->InvalidateSession();
    const CString stored = StringToCString(object.Get<String>("accessToken", String()));
    std::optional<CString> token;
    if (!stored.empty())
        token = SealedText::Open(stored);
    // A missing token and one that does not open both end as an empty token, with no error
    // reported.
    state.m_Client->SetAccessToken(token ? FromEngine(*token) : std::string());
    if (object.HasField("expirationDate"))
        state.m_Client->SetExpirationDate(object.Get<double>("expirationDate", 0.0));
}

void ClearAdditionalPermissions()
{
    GetPermissions().ClearAdditionalPermissions();
}

void AddAdditionalPermission(Permission permission)
{
    GetPermissions().AddAdditionalPermission(permission);
}

// Reports a start once, as reading clears the flag.
bool StartedFromFacebook()
{
    ScopedThreadLock hold(State().m_Lock);
    const bool started = State().m_StartedFromFacebook;
    State().m_StartedFromFacebook = false;
    return started;
}

// Hands the text over and leaves an empty one behind, so a second call gets nothing until another
// link or SetStartup fills it.
String GetStartupContext()
{
    ScopedThreadLock hold(State().m_Lock);
    String context;
    std::swap(context, State().m_StartupContext);
    return context;
}

String GetStartupContextExtra()
{
    ScopedThreadLock hold(State().m_Lock);
    String extra;
    std::swap(extra, State().m_StartupContextExtra);
    return extra;
}

// Sets the same facts as an opened link does, replacing any not yet read.
void SetStartup(bool startedFromFacebook, const String& context, const String& extra)
{
    ScopedThreadLock hold(State().m_Lock);
    State().m_StartedFromFacebook = startedFromFacebook;
    State().m_StartupContext = context;
    State().m_StartupContextExtra = extra;
}

String FacebookIdToString(const int64_t& id)
{
    return StringFromCString(ToEngine(std::to_string(id)));
}

// --- shared with the module's other operations -------------------------------

IClient& GetFacebookObject() { return *State().m_Client; }
PermissionManager& GetPermissions() { return State().m_Permissions; }
SessionDelegate& GetSessionDelegate() { return State().m_SessionDelegate; }
RequestDelegate& GetRequestDelegate() { return State().m_RequestDelegate; }
DialogDelegate& GetDialogDelegate() { return State().m_DialogDelegate; }
FutureQueue& GetGameThreadQueue() { return State().m_Queue.GetGameThreadQueue(); }

// The submit function must lead to RequestFinished or RequestFailed on the same future, as login
// and logout do.
void AddRequest(FutureBase* future, FutureFunction submit) { State().m_Queue.Add(future, submit); }
void RequestFinished(FutureBase* future) { State().m_Queue.Finish(future); }
void RequestFailed(FutureBase* future) { State().m_Queue.Fail(future); }

// Only an OAuthException of the Graph domain is looked at more closely, by how its message starts:
// "(#200) text" gives Error_PermissionDenied, while "text (#200)" gives Error_OAuth. A null error
// is Error_GeneralError.
Error CategoriseError(const ClientError* error)
{
    if (!error || error->m_Domain != kGraphErrorDomain || error->m_Type != "OAuthException")
        return Error_GeneralError;
    if (error->m_Message.rfind("Error validating access token", 0) == 0)
        return Error_TokenInvalid;
    if (error->m_Message.rfind("(#200)", 0) == 0)
        return Error_PermissionDenied;
    return Error_OAuth;
}

void SetErrorState(const ClientError* error, ResultInfo* info)
{
    ScopedThreadLock hold(State().m_Lock);
    if (info)
        info->m_Error = CategoriseError(error);
}

// Records the category before failing the future, so whoever sees the failure can read its cause.
// A denied permission keeps the session, since the token itself still works; other categories, a
// null error included, drop it.
void HandleError(const ClientError* error, FutureBase* future)
{
    Impl& state = State();
    ScopedThreadLock hold(state.m_Lock);
    const Error category = CategoriseError(error);
    if (category != Error_PermissionDenied)
        state.m_Client->InvalidateSession();
    // A future that carries no ResultInfo is failed without a category.
    if (auto* info = dynamic_cast<ResultInfo*>(future))
        info->m_Error = category;
    RequestFailed(future);
}

// The id may be a number or a decimal string: 123 and "123" both give 123. A missing id, or text
// that does not start with a number, gives 0. Missing names become empty texts.
void SetupUserFromDictionary(FacebookUser& user, const rapidjson::Value& dictionary)
{
    user.m_Id = 0;
    if (const rapidjson::Value* id = Member(dictionary, "id")) {
        if (id->IsInt64())
            user.m_Id = id->GetInt64();
        else if (id->IsString())
            user.m_Id = std::strtoll(id->GetString(), nullptr, 10);
    }
    user.m_Name = WideText(Member(dictionary, "name"));
    user.m_FirstName = WideText(Member(dictionary, "first_name"));
    user.m_Installed = IsTrue(Member(dictionary, "installed"));
}

// True for a null pointer as well as a JSON null, so a body that failed to parse and one that says
// null are treated alike.
bool IsNull(const rapidjson::Value* value)
{
    return !value || value->IsNull();
}

} // namespace qf::facebook
