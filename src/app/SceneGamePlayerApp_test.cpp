// The player's person in the running application: a new player is not chosen
// while the action progress dialog shows, and renaming a person opens the text
// entry just below the fade. Each test starts the application in a process of
// its own, as the platform reads its settings once.
#include "app/AppEngine.h"
#include "app/Application.h"
#include "app/SceneGame.h"

#include "savegame/SaveGame.h"
#include "toolkit/TextInputLayer.h"
#include "savegame/ZebRecord.h"
#include "TestProcess.h"
#include "notifications/ui/FadeLayer.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/NotificationDirector.h"
#include "notifications/ui/NotificationLayer.h"
#include "notifications/ui/NotificationWidget.h"
#include "people/live/ZebObject.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"
#include "qf/TextInputEvents.h"
#include "qf/layer/LayerStack.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace qf::app {
namespace {

// Frames until `done` holds; false after a minute.
template <class Done>
bool PlayerAppFramesUntil(Application& application, Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        application.OnUpdate();
        if (const std::shared_ptr<FadeLayer>& fade = application.GetFadeLayer())
            fade->OnDraw(nullptr);
        std::this_thread::yield();
    }
    return true;
}

// Frames until the game layer host is in the stack.
bool PlayerAppFramesUntilPlaying(Application& application)
{
    return PlayerAppFramesUntil(application, [&] { return application.GetAppEngine()->GetStack() != nullptr; });
}

// The application started and playing in this process.
void PlayerAppStart(Application& application)
{
    PlatformSettings::Get().m_ResourcePath =
        std::filesystem::path(ZT_PUBLISHED_CONTENT_DIR).parent_path().string().c_str();
    Platform::GetPlatform();
    application.OnCreate();
}

// The names of the stack's layers from the bottom.
std::vector<std::string> PlayerAppStackNames(const Application& application)
{
    std::vector<std::string> names;
    for (const auto& layer : application.GetLayerStack()->GetLayers())
        names.push_back(layer->GetName());
    return names;
}

// A second person of the player's type in the save and the Zeb map, named Zed.
ZebObject* PlayerAppAddPerson(Application& application, SceneGame& scene)
{
    const auto save = std::dynamic_pointer_cast<SaveGame>(application.GetAppEngine()->GetSaveGame());
    const std::shared_ptr<ZebRecord> player = scene.GetPlayerZebRecord();
    if (!save || !player)
        return nullptr;
    std::shared_ptr<ZebRecord> record = save->CreateZebRecord(Symbol("ZEB_ZED"), player->GetObjectType());
    if (!record)
        return nullptr;
    record->SetFirstName(String(L"Zed"));
    return scene.InitZeb(record);
}

TEST(SceneGamePlayerApp, NoNewPlayerIsChosenWhileTheActionProgressDialogShows)
{
    zt::RunInChildProcess([] {
        Application application;
        PlayerAppStart(application);
        ASSERT_TRUE(PlayerAppFramesUntilPlaying(application));
        SceneGame* scene = application.GetAppEngine()->GetGameScene();
        ASSERT_NE(scene, nullptr);
        ZebObject* player = scene->GetPlayerZebObject();
        ASSERT_NE(player, nullptr);

        // Another idle, controllable person in the lot, and the player's
        // models not in the scene: without the dialog, control would pass.
        ZebObject* other = PlayerAppAddPerson(application, *scene);
        ASSERT_NE(other, nullptr);
        for (ZebObject* zeb : { player, other }) {
            zeb->m_InScene = true;
            if (!scene->GetZebRegistry().IsActive(zeb->GetID())) {
                scene->AddObject(zeb, false);
                scene->AddToActiveZebs(zeb);
            }
        }
        ASSERT_TRUE(other->IsControllable());
        ASSERT_FALSE(other->IsBusy());
        player->m_InScene = false;

        NotificationDirector& director = *application.GetNotificationDirector();
        const auto layer =
            std::make_shared<NotificationLayer>(application.GetNotificationDirector(), NOTIFICATION_FLAG_APP_LAYER);
        // No fade holds the dialog back, and whatever the start put up is
        // out of the way.
        ASSERT_TRUE(PlayerAppFramesUntil(application, [] {
            const GameLayer* game = GameLayer::GetInstance();
            return game != nullptr && !game->IsChangingGameMode();
        }));
        director.RemoveAllNotifications();
        director.AddNotification(std::make_shared<NotificationWidget>(
            nullptr, NOTIFICATION_ACTION_PROGRESS, NOTIFICATION_PRIORITY_TOP, NOTIFICATION_FLAG_APP_LAYER));
        director.CheckForNotification(layer.get());
        ASSERT_TRUE(director.IsDisplayingNotificationOfType(NOTIFICATION_ACTION_PROGRESS));
        scene->MakeActiveZebPlayer();
        EXPECT_EQ(scene->GetPlayerZebObject(), player);

        director.CloseNotificationOfType(NOTIFICATION_ACTION_PROGRESS);
        ASSERT_FALSE(director.IsDisplayingNotification());
        scene->MakeActiveZebPlayer();
        EXPECT_NE(scene->GetPlayerZebObject(), player);
    });
}

TEST(SceneGamePlayerApp, RenamingOpensTheTextEntryBelowTheFadeAndChangesOnlyThatFirstName)
{
    zt::RunInChildProcess([] {
        Platform::SetMainThread();
        Application application;
        PlayerAppStart(application);
        ASSERT_TRUE(PlayerAppFramesUntilPlaying(application));
        SceneGame* scene = application.GetAppEngine()->GetGameScene();
        ASSERT_NE(scene, nullptr);
        const std::shared_ptr<ZebRecord> player = scene->GetPlayerZebRecord();
        ASSERT_NE(player, nullptr);
        ZebObject* zed = PlayerAppAddPerson(application, *scene);
        ASSERT_NE(zed, nullptr);
        const std::shared_ptr<ZebRecord> other = zed->GetRecordPointer();
        ASSERT_NE(other, nullptr);
        const String playerName = player->GetFirstName();
        const String otherName = other->GetFirstName();

        scene->NameSelectedZeb(nullptr);
        const std::vector<std::string> before = PlayerAppStackNames(application);
        scene->NameSelectedZeb(other.get());
        std::vector<std::string> names = PlayerAppStackNames(application);
        ASSERT_EQ(names.size(), before.size() + 1);
        std::shared_ptr<TextInputLayer> entry;
        size_t at = 0;
        for (const auto& layer : application.GetLayerStack()->GetLayers()) {
            if ((entry = std::dynamic_pointer_cast<TextInputLayer>(layer)))
                break;
            ++at;
        }
        ASSERT_NE(entry, nullptr);
        ASSERT_LT(at + 1, names.size());
        EXPECT_EQ(names[at + 1], "FadeLayer");
        EXPECT_EQ(entry->GetText(), otherName);

        ITextInputView* field = entry->GetView().get();
        entry->OnEvent(TextInputEvent(field, L"Quincy"));
        entry->OnEvent(TextDismissEvent(field));
        EXPECT_EQ(other->GetFirstName(), String(L"Quincy"));
        EXPECT_EQ(player->GetFirstName(), playerName);
        EXPECT_EQ(PlayerAppStackNames(application), before);
    });
}

} // namespace
} // namespace qf::app
