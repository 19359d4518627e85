// The HUD tutorial and the store ask the help layer's guide widget through
// the functions the application installs with its singletons.
#include "app/Application.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/HelpGuideWidget.h"
#include "notifications/ui/HelpLayer.h"
#include "symbols/SymbolConstant.h"
#include "toolkit/HUDTutorial.h"

#include "TestProcess.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace qf::app {
namespace {

TEST(HUDTutorialHelpGuide, TheApplicationInstallsTheHelpLayersGuideAsTheTutorialsAnswer)
{
    zt::RunInChildProcess([] {
        PlatformSettings::Get().m_ResourcePath =
            std::filesystem::path(ZT_PUBLISHED_CONTENT_DIR).parent_path().string().c_str();
        Platform::GetPlatform();
        Application application;
        application.SetupVFSMounts();
        application.Init();
        application.InitSingletonData();
        const Symbol guide(GUIDE_DISABLE_HOUSE_TO_TOWN);

        // No game layer, then one without a help layer, then one whose help
        // layer has no guide widget yet.
        EXPECT_FALSE(HUDTutorial::IsHelpGuideShown(guide));
        GameLayer gameLayer;
        EXPECT_FALSE(HUDTutorial::IsHelpGuideShown(guide));
        auto help = std::make_shared<HelpLayer>();
        gameLayer.SetHelpLayer(help);
        EXPECT_FALSE(HUDTutorial::IsHelpGuideShown(guide));

        HelpGuideWidget* widget = help->GetOrCreateGuideWidget();
        EXPECT_FALSE(HUDTutorial::IsHelpGuideShown(guide));
        widget->AddGuide(guide, Symbol());
        EXPECT_TRUE(HUDTutorial::IsHelpGuideShown(guide));
        widget->RemoveGuide(guide);
        EXPECT_FALSE(HUDTutorial::IsHelpGuideShown(guide));

        // The store's guide: the target of the last one of its id.
        const Symbol storeGuide(GUIDE_MTX_TAB);
        Symbol target;
        EXPECT_FALSE(HUDTutorial::FindHelpGuideTarget(storeGuide, target));
        widget->AddGuide(storeGuide, Symbol(MTX_CATEGORY_LP));
        widget->AddGuide(guide, Symbol(MTX_CATEGORY_ZEBCOIN));
        widget->AddGuide(storeGuide, Symbol(MTX_CATEGORY_SPECIALS));
        EXPECT_TRUE(HUDTutorial::FindHelpGuideTarget(storeGuide, target));
        EXPECT_EQ(target, Symbol(MTX_CATEGORY_SPECIALS));
    });
}

} // namespace
} // namespace qf::app
