// The overlay's account screens in the booted game against its own dev
// services, each screen driven where its player would touch it: the text
// typed into its fields and the action of the button pressed (the input
// scripts type letters and digits only, no e-mail address). A new address
// is registered and the flow ends as a new account's; an identity-only
// account signs in, is set up and ends as a known one's; a known address
// recovers its password and an unknown one is told it has no account.
#include "ProgramGame.h"
#include "TestProcess.h"
#include "TestSupport.h"

#include "zorb/core/SwitchboardCalls.h"
#include "zorb/ui/EnterEmailViewController.h"
#include "zorb/ui/KOTANUIMainViewController.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_Texts.h"
#include "zorb/ui/RecoverPasswordViewController.h"
#include "zorb/ui/RegistrationController.h"
#include "zorb/ui/RegistrationViewController.h"
#include "zorb/ui/SetupAccountViewController.h"
#include "zorb/ui/SignInViewController.h"

#include "viewkit/TextField.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace {

constexpr std::chrono::seconds kAccountScreensLimit { 180 };

::zorb::KOTANUIMainViewController* AccountScreensOverlay()
{
    return dynamic_cast<::zorb::KOTANUIMainViewController*>(::zorb::GetKOTANUIMainViewController());
}

::zorb::RegistrationController* AccountScreensFlow()
{
    ::zorb::KOTANUIMainViewController* overlay = AccountScreensOverlay();
    return overlay ? overlay->mRegViewController().get() : nullptr;
}

// The current screen as the given kind, once the flow shows it.
template <class Screen>
Screen* AccountScreensCurrent(int screenId)
{
    ::zorb::RegistrationController* flow = AccountScreensFlow();
    if (!flow || flow->getCurrentScreen() != screenId || flow->isLoading())
        return nullptr;
    return dynamic_cast<Screen*>(flow->getSubState());
}

// The main controller as the flow's delegate, with the outcome heard.
class AccountScreensOutcome : public ::zorb::RegistrationControllerDelegate {
public:
    explicit AccountScreensOutcome(::zorb::KOTANUIMainViewController& overlay) : m_Overlay(overlay) {}
    int getKOTANUIMode() override { return m_Overlay.getKOTANUIMode(); }
    void exitFromVelora() override { m_Overlay.exitFromVelora(); }
    void authenticationDone(bool newAccount) override
    {
        m_NewAccount = newAccount;
        m_Overlay.authenticationDone(newAccount);
    }
    void showLogoMessageEnterPassword() override { m_Overlay.showLogoMessageEnterPassword(); }
    qf::ui::Rect getMainRect() override { return m_Overlay.getMainRect(); }
    std::optional<bool> m_NewAccount;

private:
    ::zorb::KOTANUIMainViewController& m_Overlay;
};

void AccountScreensType(const std::shared_ptr<qf::ui::TextField>& field, const std::string& text)
{
    ASSERT_NE(field, nullptr);
    field->setText(::zorb::KOTAN_ShownText(text));
}

// Boots the game on the login link and waits for the e-mail entry of the
// logged-out flow; the outcome then hears the flow's end.
void AccountScreensOpen(zt::ProgramGame& game, std::unique_ptr<AccountScreensOutcome>& outcome)
{
    ASSERT_TRUE(game.IsReady()) << game.Log();
    ASSERT_TRUE(game.RunUntil(kAccountScreensLimit, [] {
        return AccountScreensOverlay() && AccountScreensOverlay()->isKOTANUIShowing() && !::zorb::SBIsLoggingIn() &&
               AccountScreensCurrent<::zorb::EnterEmailViewController>(::zorb::RegistrationController::kEnterEmailScreen);
    })) << game.Log();
    outcome = std::make_unique<AccountScreensOutcome>(*AccountScreensOverlay());
    AccountScreensFlow()->setDelegate(outcome.get());
}

// Types the address into the e-mail entry and presses its button.
void AccountScreensEnterEmail(zt::ProgramGame& game, const std::string& email)
{
    ASSERT_TRUE(game.RunUntil(kAccountScreensLimit, [] {
        return AccountScreensCurrent<::zorb::EnterEmailViewController>(::zorb::RegistrationController::kEnterEmailScreen);
    })) << game.Log();
    auto* entry =
        AccountScreensCurrent<::zorb::EnterEmailViewController>(::zorb::RegistrationController::kEnterEmailScreen);
    AccountScreensType(entry->m_txfEmail(), email);
    entry->actionOk();
}

TEST(ProgramAccountScreens, ANewAddressRegistersAndTheFlowEndsAsANewAccount)
{
    const std::string dir = zt::MakeTempDir("program-account-new");
    zt::RunInChildProcess([&dir] {
        zt::ProgramGame game(dir, {"vnvelora://login"});
        std::unique_ptr<AccountScreensOutcome> outcome;
        AccountScreensOpen(game, outcome);
        AccountScreensEnterEmail(game, "kit@zebtown.test");
        ASSERT_TRUE(game.RunUntil(kAccountScreensLimit, [] {
            return AccountScreensCurrent<::zorb::RegistrationViewController>(
                ::zorb::RegistrationController::kRegistrationScreen);
        })) << game.Log();
        auto* form = AccountScreensCurrent<::zorb::RegistrationViewController>(
            ::zorb::RegistrationController::kRegistrationScreen);
        AccountScreensType(form->m_txfUsername(), "kitknits");
        form->actionUsernameEditDidFinish();
        AccountScreensType(form->m_txfPassword(), "kit-knits");
        AccountScreensType(form->m_txfPasswordVerify(), "kit-knits");
        AccountScreensType(form->m_txfDateofBirth(), "30");
        if (!form->tosOn())
            form->tosClicked();
        form->actionSignIn();
        ASSERT_TRUE(game.RunUntil(kAccountScreensLimit, [&outcome] { return outcome->m_NewAccount.has_value(); }))
            << game.Log();
        EXPECT_TRUE(*outcome->m_NewAccount);
        EXPECT_TRUE(::zorb::SBIsLoggedIn());
        const std::optional<::zorb::SocialUser> user = ::zorb::SBGetCurrentUser();
        ASSERT_TRUE(user.has_value());
        EXPECT_EQ(user->username, "kitknits");
        EXPECT_FALSE(AccountScreensOverlay()->isRegUIShowing());
        // A new account has no friends yet: the category bar's Add Friends.
        EXPECT_EQ(AccountScreensOverlay()->getCurrentScreen(), 2);
        // The flow is let go once it ended; one kept would forget the outcome.
        if (::zorb::RegistrationController* flow = AccountScreensFlow())
            flow->setDelegate(AccountScreensOverlay());
    });
}

TEST(ProgramAccountScreens, AKnownAddressRecoversItsPasswordAndAnIdentityOnlyAccountIsSetUp)
{
    const std::string dir = zt::MakeTempDir("program-account-known");
    zt::RunInChildProcess([&dir] {
        zt::ProgramGame game(dir, {"vnvelora://login"});
        std::unique_ptr<AccountScreensOutcome> outcome;
        AccountScreensOpen(game, outcome);

        // The sign-in's forgotten-password link, for a known address and then
        // an unknown one.
        AccountScreensEnterEmail(game, "bo@zebtown.test");
        ASSERT_TRUE(game.RunUntil(kAccountScreensLimit, [] {
            return AccountScreensCurrent<::zorb::SignInViewController>(::zorb::RegistrationController::kSignInScreen);
        })) << game.Log();
        AccountScreensCurrent<::zorb::SignInViewController>(::zorb::RegistrationController::kSignInScreen)
            ->actionRecoverPassword();
        using Recovery = ::zorb::RecoverPasswordViewController;
        ASSERT_TRUE(game.RunUntil(kAccountScreensLimit, [] {
            return AccountScreensCurrent<Recovery>(::zorb::RegistrationController::kRecoverPasswordScreen);
        })) << game.Log();
        auto* recovery = AccountScreensCurrent<Recovery>(::zorb::RegistrationController::kRecoverPasswordScreen);
        EXPECT_EQ(::zorb::KOTAN_Utf8(recovery->m_txtEmail()->text()), "bo@zebtown.test");
        recovery->actionRecoverPassword();
        ASSERT_TRUE(game.RunUntil(kAccountScreensLimit, [] {
            Recovery* shown = AccountScreensCurrent<Recovery>(::zorb::RegistrationController::kRecoverPasswordScreen);
            return shown && shown->layout() == Recovery::Layout::EmailSent;
        })) << game.Log();
        recovery->actionEnterNewEmail();
        AccountScreensType(recovery->m_txtEmail(), "nobody@zebtown.test");
        recovery->actionRecoverPassword();
        ASSERT_TRUE(game.RunUntil(kAccountScreensLimit, [] {
            Recovery* shown = AccountScreensCurrent<Recovery>(::zorb::RegistrationController::kRecoverPasswordScreen);
            return shown && shown->layout() == Recovery::Layout::AccountDoesNotExist;
        })) << game.Log();
        EXPECT_FALSE(outcome->m_NewAccount.has_value());

        // The identity-only account: sign-in, then set-up with the first
        // suggested name.
        AccountScreensFlow()->gotoScreen(::zorb::RegistrationController::kEnterEmailScreen, nullptr);
        AccountScreensEnterEmail(game, "fay@zebtown.test");
        ASSERT_TRUE(game.RunUntil(kAccountScreensLimit, [] {
            return AccountScreensCurrent<::zorb::SignInViewController>(::zorb::RegistrationController::kSignInScreen);
        })) << game.Log();
        auto* signIn =
            AccountScreensCurrent<::zorb::SignInViewController>(::zorb::RegistrationController::kSignInScreen);
        AccountScreensType(signIn->m_txfPassword(), "fay-ferns");
        signIn->actionContinue();
        using Setup = ::zorb::SetupAccountViewController;
        ASSERT_TRUE(game.RunUntil(kAccountScreensLimit, [] {
            Setup* shown = AccountScreensCurrent<Setup>(::zorb::RegistrationController::kSetupAccountScreen);
            return shown && shown->usernameMark() == Setup::kAvailableMark;
        })) << game.Log();
        auto* setup = AccountScreensCurrent<Setup>(::zorb::RegistrationController::kSetupAccountScreen);
        EXPECT_EQ(setup->username(), "fay01");
        ASSERT_TRUE(setup->tosOn());
        setup->actionSetupAccount();
        ASSERT_TRUE(game.RunUntil(kAccountScreensLimit, [&outcome] { return outcome->m_NewAccount.has_value(); }))
            << game.Log();
        EXPECT_FALSE(*outcome->m_NewAccount);
        EXPECT_TRUE(::zorb::SBIsLoggedIn());
        const std::optional<::zorb::SocialUser> user = ::zorb::SBGetCurrentUser();
        ASSERT_TRUE(user.has_value());
        EXPECT_EQ(user->username, "fay01");
        EXPECT_EQ(user->nodusId, "1006");
        // The flow is let go once it ended; one kept would forget the outcome.
        if (::zorb::RegistrationController* flow = AccountScreensFlow())
            flow->setDelegate(AccountScreensOverlay());
        // Nothing the player typed as a password is in the log.
        EXPECT_EQ(game.Log().find("fay-ferns"), std::string::npos);
    });
}

TEST(ProgramAccountScreens, AKnownAccountSignsInAfterAWrongPassword)
{
    const std::string dir = zt::MakeTempDir("program-account-signin");
    zt::RunInChildProcess([&dir] {
        zt::ProgramGame game(dir, {"vnvelora://login"});
        std::unique_ptr<AccountScreensOutcome> outcome;
        AccountScreensOpen(game, outcome);
        AccountScreensEnterEmail(game, "bo@zebtown.test");
        using SignIn = ::zorb::SignInViewController;
        ASSERT_TRUE(game.RunUntil(kAccountScreensLimit, [] {
            return AccountScreensCurrent<SignIn>(::zorb::RegistrationController::kSignInScreen);
        })) << game.Log();
        auto* signIn = AccountScreensCurrent<SignIn>(::zorb::RegistrationController::kSignInScreen);
        AccountScreensType(signIn->m_txfPassword(), "bo-weeds");
        signIn->actionContinue();
        ASSERT_TRUE(game.RunUntil(kAccountScreensLimit, [] {
            SignIn* shown = AccountScreensCurrent<SignIn>(::zorb::RegistrationController::kSignInScreen);
            return shown && shown->layout() == SignIn::Layout::BadPassword;
        })) << game.Log();
        EXPECT_FALSE(::zorb::SBIsLoggedIn());
        signIn->actionReenterPassword();
        AccountScreensType(signIn->m_txfPassword(), "bo-garden");
        signIn->actionContinue();
        ASSERT_TRUE(game.RunUntil(kAccountScreensLimit, [&outcome] { return outcome->m_NewAccount.has_value(); }))
            << game.Log();
        EXPECT_FALSE(*outcome->m_NewAccount);
        EXPECT_TRUE(::zorb::SBIsLoggedIn());
        const std::optional<::zorb::SocialUser> user = ::zorb::SBGetCurrentUser();
        ASSERT_TRUE(user.has_value());
        EXPECT_EQ(user->nodusId, "1002");
        // News or Add Friends, by the friends known as the log-in ends.
        const int screen = AccountScreensOverlay()->getCurrentScreen();
        EXPECT_TRUE(screen == 1 || screen == 2) << screen;
        if (::zorb::RegistrationController* flow = AccountScreensFlow())
            flow->setDelegate(AccountScreensOverlay());
    });
}

} // namespace
