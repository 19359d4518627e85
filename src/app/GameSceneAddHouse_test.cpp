// A house chosen for another household's empty lot of the town map, run in
// this process over the quiet running game with the town open: the lot's
// house record takes the design, so the house that goes up is the one the
// player picked and the town knows it as that lot's house.
#include "app/AppEngine.h"
#include "app/Application.h"
#include "app/SceneGame.h"

#include "DevServicesProcess.h"
#include "GameSceneRunTestSupport.h"
#include "SeededSave.h"
#include "TestProcess.h"
#include "contextmenus/ui/AddHouseDialog.h"
#include "notifications/NotificationType.h"
#include "notifications/ui/NotificationDirector.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"
#include "savegame/HouseRecord.h"
#include "savegame/SaveGame.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using qf::app::Application;
using qf::app::SceneGame;
using qf::app::Symbol;
using zt::GameSceneRunFramesUntil;

// Both the map object's type and the key by which the save and the world look up the lot's house.
constexpr const char* kEmptyLot = "OBJECT_MM_BRC_NPC_HOUSE_01";

TEST(GameSceneAddHouse, TheDesignChosenForAnEmptyLotBecomesTheLotsHouseRecord)
{
    // The body changes the process-wide platform settings, so it runs in a child process. A failed
    // ASSERT returns from this lambda only.
    zt::RunInChildProcess([] {
        zt::DevServicesProcess services(ZDEVSERVICES_BINARY);
        ASSERT_FALSE(services.GetAddress().empty()) << "the dev services did not start";
        // The resource path is the folder that holds the published content, not that folder
        // itself: for /a/published it is /a.
        const std::string resources = std::filesystem::path(ZT_PUBLISHED_CONTENT_DIR).parent_path().string();
        qf::PlatformSettings& settings = qf::PlatformSettings::Get();
        settings.m_ResourcePath = resources.c_str();
        settings.m_PropertyOverrides.push_back({ "RuckusServerURL", services.GetBaseURL().c_str() });
        // The settings and the save have to be in place before the application below is
        // constructed and booted.
        ASSERT_TRUE(zt::WriteSeededSave(ZT_PUBLISHED_CONTENT_DIR, qf::Platform::GetPlatform()->GetDocumentPath().c_str(),
                                        "GameRunningTownOpen"))
            << "no game was written";
        Application application;
        SceneGame* scene = zt::GameSceneRunBootToPlaying(application);
        ASSERT_NE(scene, nullptr);
        scene->GotoMap();
        // Frames have to run before the map is up. The wait also covers the lot's object, since
        // the map mode alone would not show that it can be found.
        ASSERT_TRUE(GameSceneRunFramesUntil(application, [scene] {
            return scene->IsMapMode() && scene->IsInMainGame() && scene->FindFirstObjectOfType(Symbol(kEmptyLot));
        })) << "the town map never showed the empty lot";

        const std::shared_ptr<qf::app::SaveGame> save = qf::app::SaveGame::GetCurrent();
        ASSERT_TRUE(save);
        qf::app::MapObject* lot = scene->FindFirstObjectOfType(Symbol(kEmptyLot));
        ASSERT_NE(lot, nullptr);
        // State 0 here and 1 after the press together show that the press started the
        // construction.
        EXPECT_EQ(lot->GetStateNumber(), 0);
        // Raises both balances before the dialog is made, so the result does not hang on what the
        // seeded save holds.
        save->AdjustMoneyNoTelemetry(100000);
        save->AdjustLifestylePointsNoTelemetry(1000);

        const auto& director = application.GetNotificationDirector();
        ASSERT_TRUE(director);
        director->AddHouseAddDialog(lot, 0);
        // The cast gives null both when there is no such notification and when it is of another
        // class, so the one assertion below covers both.
        const auto dialog = std::dynamic_pointer_cast<qf::app::AddHouseDialog>(
            director->GetNotificationOfType(qf::app::NOTIFICATION_HOUSE));
        ASSERT_TRUE(dialog) << "no add-house dialog for the empty lot";
        // Calls the button's handler directly. No frame runs between it and the checks, so
        // everything they expect must have happened by the time it returns.
        dialog->OnPressAddHouse(Symbol("HOUSE_01"));

        EXPECT_EQ(lot->GetStateNumber(), 1) << "the construction did not start";
        EXPECT_EQ(save->GetHouseTemplateUnderConstruction(), Symbol("HOUSE_01"));
        // The save finds the record by the lot's type and the world finds a house ID by the same
        // type; equal IDs show that the two agree. In the last check a missing width reads as 0
        // and so fails against 18.
        const auto record = save->GetHouses().GetHouseRecordWithTownObjectType(Symbol(kEmptyLot));
        ASSERT_TRUE(record) << "the lot has no house record";
        ASSERT_NE(scene->GetZebWorld(), nullptr);
        EXPECT_EQ(scene->GetZebWorld()->GetHouseForObject(Symbol(kEmptyLot)), record->GetID());
        // The design's lot, which the empty lot's record had none of.
        EXPECT_EQ(record->GetRecordObject().GetObject("extra").Get<int32_t>("lot_width", 0), 18);
    });
}

} // namespace
