// The registration form over the published layouts, fonts and strings: a
// keystroke in its user-name field (the typing limit asked, the text taken,
// the name's checks with their mark under the field, and the column's
// re-flow around the mark's grown label), against setting the field's text
// alone.
#include "BenchSupport.h"

#include "zorb/core/EventSwitchboard.h"
#include "zorb/overlay/KOTAN_UniversalUtilities.h"
#include "zorb/ui/KOTAN_AutoSizeLabel.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/RegistrationController.h"
#include "zorb/ui/RegistrationFormSdk.h"
#include "zorb/ui/RegistrationSdk.h"
#include "zorb/ui/RegistrationViewController.h"

#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "viewkit/TextField.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// Answers the SDK's questions with fixed values: nobody logged in, the network up, and logged
// events dropped.
class AccountFormTelemetry : public zorb::RegistrationSdk {
public:
    bool IsLoggedIn() override { return false; }
    bool IsConnectedToNetwork() override { return true; }
    void LogEvent(int, int, const std::string&, int, const std::string&) override {}
};

// The requests the form starts, each given an id and never answered.
class AccountFormRequests : public zorb::RegistrationFormSdk {
public:
    int GetDocument(const std::string&) override { return Start(); }
    int GetIPLocation() override { return Start(); }
    int GetOptionalRegistrationFields(const std::string&) override { return Start(); }
    int IsUsernameAvailable(const std::string&) override { return Start(); }
    int RegisterKotanUser(const std::string&, const std::string&, const std::string&, const std::string&,
                          const std::string&, bool) override
    {
        return Start();
    }
    int ChangeUserProfile(const zorb::IdentityUserProfile&) override { return Start(); }
    void SetDefaultPrivacy() override {}
    std::optional<std::string> RegistrationCountry() override { return std::string("FR"); }
    void RegisterPendingRequest(int, int) override {}
    void RemovePendingRequest(int) override {}

private:
    // The id is recorded as the registration owner's latest request before the caller gets it, so
    // the switchboard already knows the number when the request method returns. A later request
    // replaces the recorded id: after two calls the owner's id is 2.
    int Start()
    {
        zorb::SBSetOwnerRequestId(zorb::kSBOwnerRegistration, ++m_LastId);
        return m_LastId;
    }
    // Incremented before use, so the first request gets 1 and none gets 0.
    int m_LastId = 0;
};

// The flow's delegate. Its rectangle matches the 320 by 480 frame that AccountFormOpen gives the
// flow's view, so both describe the same screen.
class AccountFormMain : public zorb::RegistrationControllerDelegate {
public:
    int getKOTANUIMode() override { return 0; }
    void exitFromVelora() override {}
    void authenticationDone(bool) override {}
    qf::ui::Rect getMainRect() override { return qf::ui::MakeRect(0, 0, 320, 480); }
};

// The sign-up form of the account flow, open for an address.
struct AccountFormOpen {
    std::shared_ptr<AccountFormTelemetry> telemetry = std::make_shared<AccountFormTelemetry>();
    std::shared_ptr<AccountFormRequests> requests = std::make_shared<AccountFormRequests>();
    AccountFormMain main;
    std::shared_ptr<zorb::RegistrationController> flow;
    // Points into the flow's current sub-state without owning it, so it is valid only while the
    // flow stands on that screen. Null when another kind of screen opened, which both benchmarks
    // test first.
    zorb::RegistrationViewController* form = nullptr;

    AccountFormOpen()
    {
        // Runs once per process, although a form is opened each time a benchmark function is
        // called. The mount comes first because the layouts are read through the /published path
        // it creates.
        static const bool s_Loaded = [] {
            qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR,
                                     "/published");
            qf::scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts("/published/layouts/layouts.sb",
                                                                                 false);
            return true;
        }();
        (void)s_Loaded;
        // The factory is emptied first, then the form's screen is installed, so every opening
        // starts from the same set-up.
        zorb::RegistrationController::setScreenFactory(nullptr);
        zorb::InstallRegistrationFormScreen();
        // The switchboard is cleared and both SDK objects are put in place before the controller
        // exists, so that whatever it asks while starting or changing screen reaches them.
        zorb::SBResetSwitchboard();
        zorb::SetRegistrationSdk(telemetry);
        zorb::SetRegistrationFormSdk(requests);
        zorb::KOTAN_UniversalUtilities::sharedInstance()->setOrientation(1);
        flow = std::make_shared<zorb::RegistrationController>();
        flow->view()->setFrame(qf::ui::MakeRect(0, 0, 320, 480));
        flow->setDelegate(&main);
        flow->start("Logo");
        zorb::Value parameters = zorb::Value::MakeDictionary();
        parameters.SetText("email", "ann.lee@mail.example.com");
        flow->gotoScreen(zorb::RegistrationController::kRegistrationScreen, &parameters);
        form = dynamic_cast<zorb::RegistrationViewController*>(flow->getSubState());
    }
    ~AccountFormOpen()
    {
        // The flow goes first, while the SDK objects are still installed and the delegate, handed
        // over by address, is still alive. The globals are cleared after it, so the next form
        // finds nothing of this one.
        flow.reset();
        zorb::SetRegistrationFormSdk(nullptr);
        zorb::SetRegistrationSdk(nullptr);
        zorb::SBResetSwitchboard();
    }
};

// The two texts the keystrokes go between: a letter typed onto a name too
// short, and an awkward letter typed onto a long enough one; each shows its
// own mark under the field.
const char* const kAccountFormTexts[] = {"ann", "annl!"};

// Each pass types the last letter of one of the two texts, alternating between them, so the name
// and its mark change every time. Opening the form and converting the texts happen before the loop
// and are not timed.
void BM_UserNameKeystroke(benchmark::State& state)
{
    AccountFormOpen open;
    // SkipWithError does not leave the function, so the return is needed to keep the null form
    // from being dereferenced below.
    if (open.form == nullptr) {
        state.SkipWithError("the form did not open");
        return;
    }
    zorb::RegistrationViewController& form = *open.form;
    qf::ui::TextField& field = *form.m_txfUsername();
    const qf::String texts[] = {zorb::KOTAN_ShownText(kAccountFormTexts[0]), zorb::KOTAN_ShownText(kAccountFormTexts[1])};
    int next = 0;
    for (auto _ : state) {
        const qf::String& text = texts[next];
        // Asks as typing does: a range of length 0 replaces nothing, and the position is the index
        // of the new text's last letter, 2 for "ann" and 4 for "annl!". A refusal leaves the
        // field's text as it was, but the checks below still run.
        if (form.textFieldShouldChangeCharacters(field, text.size() - 1, 0, next == 0 ? "n" : "!"))
            field.setText(text);
        form.actionUsernameEditDidFinish();
        benchmark::DoNotOptimize(form.m_lblUsernameOk()->frame());
        next = 1 - next;
    }
    // An empty label after the loop means the checks left no mark, so the times would not cover
    // the work this benchmark is for. The run is then reported as an error.
    if (form.m_lblUsernameOk()->text().empty())
        state.SkipWithError("the name's checks showed no mark");
}
BENCHMARK(BM_UserNameKeystroke);

// The baseline opens the same form and alternates the same two texts, so the difference from
// BM_UserNameKeystroke is the limit question, the name's checks and the mark's layout.
void BM_UserNameTextSetAlone(benchmark::State& state)
{
    AccountFormOpen open;
    if (open.form == nullptr) {
        state.SkipWithError("the form did not open");
        return;
    }
    qf::ui::TextField& field = *open.form->m_txfUsername();
    const qf::String texts[] = {zorb::KOTAN_ShownText(kAccountFormTexts[0]), zorb::KOTAN_ShownText(kAccountFormTexts[1])};
    int next = 0;
    for (auto _ : state) {
        field.setText(texts[next]);
        benchmark::DoNotOptimize(field.text());
        next = 1 - next;
    }
}
BENCHMARK(BM_UserNameTextSetAlone);

// The benchmarks are named by strings, so renaming either function means changing them here too.
// With a limit of 3, a text set in 1 microsecond allows a keystroke of 3.
const zt::bench::RegisterRatio s_AccountFormRatio("a keystroke in the registration form's user name / the text set alone",
                                                  "BM_UserNameKeystroke", "BM_UserNameTextSetAlone",
                                                  zt::bench::AtMost(3.0));

} // namespace
