// Any bytes as the SDK's events for the account screens' requests, each
// played to the account flow with every screen current: on show, and after
// the screen's own button sent its request. Each line of the input is one
// event: its id, then optionally "@N" to answer the request N before the
// latest one handed out (default the latest), then its payload, JSON or
// else the bare text. A line "login" or "offline" switches the SDK's login
// or network state. Whatever the payload holds, the flow shows a screen for
// the screen id it says is current (until the overlay closed it), waits
// only on a request it sent, and goes on to e-mail entry afterwards; it
// never crashes or hangs.
#include "zorb/core/EventSwitchboard.h"
#include "zorb/core/ValueJson.h"
#include "zorb/ui/AccountLoginSdk.h"
#include "zorb/ui/EnterEmailViewController.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/RecoverPasswordViewController.h"
#include "zorb/ui/RegistrationController.h"
#include "zorb/ui/RegistrationFormSdk.h"
#include "zorb/ui/RegistrationSdk.h"
#include "zorb/ui/RegistrationViewController.h"
#include "zorb/ui/SetupAccountViewController.h"
#include "zorb/ui/SignInViewController.h"

#include "qf/MainThreadQueue.h"
#include "viewkit/TextField.h"
#include "viewkit/View.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The request ids every scripted SDK hands out, as the SDK numbers them for
// the account flow's owner id.
std::vector<int> g_AccountFuzzIds;

int AccountFuzzStart()
{
    const int id = static_cast<int>(g_AccountFuzzIds.size()) + 1;
    g_AccountFuzzIds.push_back(id);
    zorb::SBSetOwnerRequestId(zorb::kSBOwnerRegistration, id);
    return id;
}

struct AccountFuzzFlowSdk : zorb::RegistrationSdk {
    bool loggedIn = false;
    bool connected = true;
    bool IsLoggedIn() override { return loggedIn; }
    bool IsConnectedToNetwork() override { return connected; }
    bool IsLoginDisabled() override { return false; }
    void CancelNetworkRequest(int) override {}
    void LogEvent(int, int, const std::string&, int, const std::string&) override {}
    int GetRegistrationMessages(const std::string&) override { return AccountFuzzStart(); }
    int GetRegisteredUsersByEmail(const std::vector<std::string>&) override { return AccountFuzzStart(); }
    int ForgotPassword(const std::string&) override { return AccountFuzzStart(); }
};

struct AccountFuzzFormSdk : zorb::RegistrationFormSdk {
    int GetDocument(const std::string&) override { return AccountFuzzStart(); }
    int GetIPLocation() override { return AccountFuzzStart(); }
    int GetOptionalRegistrationFields(const std::string&) override { return AccountFuzzStart(); }
    int IsUsernameAvailable(const std::string&) override { return AccountFuzzStart(); }
    int RegisterKotanUser(const std::string&, const std::string&, const std::string&, const std::string&,
                          const std::string&, bool) override
    {
        return AccountFuzzStart();
    }
    int ChangeUserProfile(const zorb::IdentityUserProfile&) override { return AccountFuzzStart(); }
    void SetDefaultPrivacy() override {}
    std::optional<std::string> RegistrationCountry() override { return std::nullopt; }
    void RegisterPendingRequest(int, int) override {}
    void RemovePendingRequest(int) override {}
};

struct AccountFuzzLoginSdk : zorb::AccountLoginSdk {
    int AuthenticateKotanUser(const std::string&, const std::string&) override { return AccountFuzzStart(); }
    int AuthenticateNodusOnlyUser(const std::string&, const std::string&, const std::string&) override
    {
        return AccountFuzzStart();
    }
    int GetAvailableUsername(const std::string&) override { return AccountFuzzStart(); }
    int IsUsernameAvailable(const std::string&) override { return AccountFuzzStart(); }
    int GetDocument(const std::string&) override { return AccountFuzzStart(); }
    void RegisterRequestWithErrorCallback(int, int) override {}
    void RemovePendingRequest(int) override {}
};

// As the overlay does: a finished or cancelled flow is dropped at once,
// while the call that finished it is still on the stack.
struct AccountFuzzMain : zorb::RegistrationControllerDelegate {
    std::shared_ptr<zorb::RegistrationController> flow;
    int getKOTANUIMode() override { return 0; }
    void exitFromVelora() override { flow.reset(); }
    void authenticationDone(bool) override { flow.reset(); }
    qf::ui::Rect getMainRect() override { return qf::ui::MakeRect(0, 0, 320, 416); }
};

struct AccountFuzzEvent {
    int event = 0;
    size_t back = 0;
    zorb::Value payload;
    std::optional<std::string> toggle;
};

std::vector<AccountFuzzEvent> AccountFuzzEvents(std::string_view input)
{
    std::vector<AccountFuzzEvent> events;
    while (!input.empty()) {
        const size_t end = std::min(input.find('\n'), input.size());
        std::string_view line = input.substr(0, end);
        input.remove_prefix(std::min(end + 1, input.size()));
        if (line == "login" || line == "offline") {
            events.push_back({0, 0, zorb::Value(), std::string(line)});
            continue;
        }
        AccountFuzzEvent event;
        size_t at = 0;
        while (at < line.size() && at < 6 && line[at] >= '0' && line[at] <= '9')
            event.event = event.event * 10 + (line[at++] - '0');
        if (at == 0)
            continue;
        if (at < line.size() && line[at] == '@') {
            ++at;
            while (at < line.size() && line[at] >= '0' && line[at] <= '9' && event.back < 1000)
                event.back = event.back * 10 + static_cast<size_t>(line[at++] - '0');
        }
        while (at < line.size() && line[at] == ' ')
            ++at;
        const std::string text(line.substr(at));
        if (!zorb::ParseJson(text, event.payload))
            event.payload = zorb::Value::MakeText(text);
        events.push_back(std::move(event));
    }
    return events;
}

void AccountFuzzType(const std::shared_ptr<qf::ui::TextField>& field, const char* text)
{
    if (field)
        field->setText(zorb::KOTAN_ShownText(text));
}

// The current screen's own button, with what it needs typed in.
void AccountFuzzPress(zorb::RegistrationScreen* screen)
{
    if (auto* email = dynamic_cast<zorb::EnterEmailViewController*>(screen)) {
        AccountFuzzType(email->m_txfEmail(), "ann@mail.example.com");
        email->actionOk();
    } else if (auto* form = dynamic_cast<zorb::RegistrationViewController*>(screen)) {
        AccountFuzzType(form->m_txfUsername(), "annlee");
        AccountFuzzType(form->m_txfPassword(), "secret1");
        AccountFuzzType(form->m_txfPasswordVerify(), "secret1");
        AccountFuzzType(form->m_txfDateofBirth(), "20");
        if (!form->tosOn())
            form->tosClicked();
        form->actionSignIn();
    } else if (auto* signIn = dynamic_cast<zorb::SignInViewController*>(screen)) {
        AccountFuzzType(signIn->m_txfPassword(), "secret1");
        signIn->actionContinue();
    } else if (auto* recovery = dynamic_cast<zorb::RecoverPasswordViewController*>(screen)) {
        recovery->actionRecoverPassword();
    } else if (auto* setup = dynamic_cast<zorb::SetupAccountViewController*>(screen)) {
        setup->actionSetupAccount();
    }
}

bool AccountFuzzShowsScreen(int screenId)
{
    using zorb::RegistrationController;
    return screenId == RegistrationController::kEnterEmailScreen ||
           screenId == RegistrationController::kRegistrationScreen ||
           screenId == RegistrationController::kSignInScreen ||
           screenId == RegistrationController::kRecoverPasswordScreen ||
           screenId == RegistrationController::kSetupAccountScreen;
}

// The flow is whole: the screen it names shows (none for the others), and
// a popup waits on a request that was sent.
void AccountFuzzCheck(zorb::RegistrationController& flow)
{
    // The decision (0) shows e-mail entry when no one is logged in.
    const int current = flow.getCurrentScreen();
    if (current != zorb::RegistrationController::kDecisionScreen &&
        AccountFuzzShowsScreen(current) != (flow.getSubState() != nullptr))
        std::abort();
    if (flow.isLoading() &&
        std::find(g_AccountFuzzIds.begin(), g_AccountFuzzIds.end(), flow.waitingRequestId()) == g_AccountFuzzIds.end())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const auto flowSdk = std::make_shared<AccountFuzzFlowSdk>();
    static const bool installed = [] {
        qf::MainThreadQueue::Get().SetMainThreadIfUnset();
        zorb::SetRegistrationSdk(flowSdk);
        zorb::SetRegistrationFormSdk(std::make_shared<AccountFuzzFormSdk>());
        zorb::SetAccountLoginSdk(std::make_shared<AccountFuzzLoginSdk>());
        zorb::InstallRegistrationFormScreen();
        return true;
    }();
    (void)installed;
    const std::vector<AccountFuzzEvent> events =
        AccountFuzzEvents(std::string_view(reinterpret_cast<const char*>(data), size));

    struct Start {
        int screen;
        const char* parameters;
    };
    static const Start kStarts[] = {
        {zorb::RegistrationController::kEnterEmailScreen, nullptr},
        {zorb::RegistrationController::kRegistrationScreen, R"({"email":"ann@mail.example.com"})"},
        {zorb::RegistrationController::kSignInScreen,
         R"({"email":"ann@mail.example.com","nodusId":"42","isNodusOnly":false})"},
        {zorb::RegistrationController::kRecoverPasswordScreen, R"({"email":"ann@mail.example.com"})"},
        {zorb::RegistrationController::kSetupAccountScreen,
         R"({"email":"ann@mail.example.com","password":"secret1","nodusId":"42"})"},
        {zorb::RegistrationController::kNoScreen, nullptr},
    };
    for (const Start& start : kStarts) {
        for (const bool press : {false, true}) {
            zorb::SBResetSwitchboard();
            g_AccountFuzzIds.clear();
            flowSdk->loggedIn = false;
            flowSdk->connected = true;
            AccountFuzzMain main;
            main.flow = std::make_shared<zorb::RegistrationController>();
            main.flow->view()->setFrame(qf::ui::MakeRect(0, 0, 320, 480));
            main.flow->setDelegate(&main);
            main.flow->start("Logo");
            std::optional<zorb::Value> parameters;
            if (start.parameters != nullptr) {
                parameters.emplace();
                zorb::ParseJson(start.parameters, *parameters);
            }
            main.flow->gotoScreen(start.screen, parameters ? &*parameters : nullptr);
            if (press)
                AccountFuzzPress(main.flow->getSubState());
            for (const AccountFuzzEvent& event : events) {
                if (event.toggle) {
                    bool& state = *event.toggle == "login" ? flowSdk->loggedIn : flowSdk->connected;
                    state = !state;
                    continue;
                }
                const int requestId = event.back < g_AccountFuzzIds.size()
                                          ? g_AccountFuzzIds[g_AccountFuzzIds.size() - 1 - event.back]
                                          : 0;
                zorb::SBDispatchEvents(event.event, requestId, event.payload);
                if (main.flow)
                    AccountFuzzCheck(*main.flow);
                else if (zorb::GetGlobalViewController() != nullptr)
                    std::abort();
            }
            qf::MainThreadQueue::Get().Pump();
            if (!main.flow)
                continue;
            // Whatever came, the flow goes on.
            main.flow->closeLoadingView();
            main.flow->closeErrorView();
            flowSdk->loggedIn = false;
            main.flow->gotoScreen(zorb::RegistrationController::kEnterEmailScreen, nullptr);
            if (dynamic_cast<zorb::EnterEmailViewController*>(main.flow->getSubState()) == nullptr)
                std::abort();
            main.flow.reset();
            if (zorb::GetGlobalViewController() != nullptr)
                std::abort();
        }
    }
    zorb::SBResetSwitchboard();
    return 0;
}
