// The platform SDK's corner logo in the booted game on a root logged in to
// the dev services' test identity (content/fixtures/kotan-login): put up
// through the developer menu's entry, as a game would, it stands over the
// lot once the automatic log-in has ended, with the badge of the account's
// pending invitation.
#include "ProgramGame.h"
#include "TestProcess.h"
#include "TestSupport.h"

#include "zorb/Velora.h"
#include "zorb/core/SwitchboardCalls.h"
#include "zorb/ui/KOTANUIMainViewController.h"
#include "zorb/ui/KOTAN_CounterView.h"
#include "zorb/ui/KOTAN_Texts.h"

#include "viewkit/Label.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

constexpr std::chrono::seconds kCornerLogoLimit { 180 };

::zorb::KOTANUIMainViewController* CornerLogoOverlay()
{
    return dynamic_cast<::zorb::KOTANUIMainViewController*>(::zorb::GetKOTANUIMainViewController());
}

// The SDK's files of the logged-in root, copied into the game's root.
bool CornerLogoCopyLogin(const std::string& root)
{
    std::error_code error;
    for (const char* file : {"caches/zorb/kotanCache", "documents/zorb/VNDeviceId"}) {
        const std::filesystem::path to = std::filesystem::path(root) / file;
        std::filesystem::create_directories(to.parent_path(), error);
        if (!std::filesystem::copy_file(std::filesystem::path(ZT_KOTAN_LOGIN_FIXTURE) / file, to,
                                        std::filesystem::copy_options::overwrite_existing, error))
            return false;
    }
    return true;
}

// The badge's number as shown, empty while it is hidden.
std::string CornerLogoBadge()
{
    ::zorb::KOTANUIMainViewController* overlay = CornerLogoOverlay();
    if (!overlay || !overlay->isLogoButtonShowing() || !overlay->mKOTANLogoCounter())
        return {};
    const std::shared_ptr<::zorb::KOTAN_CounterView>& badge = overlay->mKOTANLogoCounter();
    if (badge->isHidden() || !badge->mCounterLbl() || badge->mCounterLbl()->isHidden())
        return {};
    return ::zorb::KOTAN_Utf8(badge->mCounterLbl()->text());
}

TEST(ProgramCornerLogo, TheMenusLogoStandsOverTheLotWithThePendingInvitationAfterTheAutomaticLogin)
{
    const std::string dir = zt::MakeTempDir("program-corner-logo");
    ASSERT_TRUE(CornerLogoCopyLogin(dir + "/root"));
    zt::RunInChildProcess([&dir] {
        zt::ProgramGame game(dir, {}, [](HostOptions& options) {
            options.m_Properties.emplace_back(HostOptions::kDebugMenuProperty, "1");
            options.m_DebugMenuChoose.emplace_back("ZORB/Show corner logo");
        });
        ASSERT_TRUE(game.IsReady()) << game.Log();
        ASSERT_TRUE(game.RunUntil(kCornerLogoLimit, [] {
            return ::zorb::SBIsLoggedIn() && !::zorb::SBIsLoggingIn() && CornerLogoBadge() == "1";
        })) << "badge \"" << CornerLogoBadge() << "\"\n" << game.Log();
        EXPECT_TRUE(qf::zorb::IsVeloraLogoShown());
        // Over the game, not inside the overlay.
        EXPECT_FALSE(CornerLogoOverlay()->isKOTANUIShowing());
        const std::optional<::zorb::SocialUser> user = ::zorb::SBGetCurrentUser();
        ASSERT_TRUE(user.has_value());
        // The dev account store's ann, whose one received invitation the
        // badge counts.
        EXPECT_EQ(user->nodusId, "1001");
    });
}

} // namespace
