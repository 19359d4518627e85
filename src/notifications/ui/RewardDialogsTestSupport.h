// Test support for the reward dialogs over the published layouts,
// definitions and a real save: an application with a queue and the widget
// classes the dialogs' layouts use, a scene that hands out the Zebs a test
// registers and records the game events it completes, and a Zeb that
// records the actions it is interrupted with.
#pragma once

#include "definitions/ZebObjectTestSupport.h"
#include "game/IGameApplication.h"
#include "game/ISceneGame.h"
#include "notifications/ui/NotificationDirector.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/GameDefinitionsTestSupport.h"
#include "savegame/ObjectRecord.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecordTestSupport.h"
#include "toolkit/ProgressBar.h"
#include "toolkit/Scrollable.h"
#include "toolkit/TextBox.h"
#include "toolkit/Thumbnail.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"
#include "worldgrid/Tile.h"
#include "worldview/ui/Portrait.h"

#include "RewardTestLayouts.h"
#include "TestAppEngine.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qf::app::test {

class RewardDialogsApplication final : public IGameApplication {
public:
    RewardDialogsApplication()
        : m_Factory({
              { "Auto", &UILayoutFactory::CreateWidgetOfType<LayoutWidget> },
              { "ScrollH", &UILayoutFactory::CreateWidgetOfType<Scrollable> },
              { "TextBox", &UILayoutFactory::CreateWidgetOfType<TextBox> },
              { "Thumbnail", &UILayoutFactory::CreateWidgetOfType<Thumbnail> },
              { "UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton> },
              { "ProgressBar", &UILayoutFactory::CreateWidgetOfType<ProgressBar> },
              { "Portrait", &UILayoutFactory::CreateWidgetOfType<Portrait> },
          })
    {
        RegisterApplication(this);
    }
    ~RewardDialogsApplication() { DeregisterApplication(this); }
    RewardDialogsApplication(const RewardDialogsApplication&) = delete;
    RewardDialogsApplication& operator=(const RewardDialogsApplication&) = delete;

    MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    UILayoutFactory* GetLayoutFactory() override { return &m_Factory; }
    const std::shared_ptr<NotificationDirector>& GetNotificationDirector() const override { return m_Director; }
    int GetWidth() const override { return 480; }
    int GetHeight() const override { return 320; }

    std::shared_ptr<NotificationDirector> m_Director = std::make_shared<NotificationDirector>();

private:
    UILayoutFactory m_Factory;
};

// Hands out the Zebs registered with it; records the events completed.
class RewardDialogsScene final : public ISceneGame {
public:
    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    void Save() override {}
    MapObject* CreateObjectOnWorldTile(const Symbol&, const Tile&, int32_t, Symbol, ObjectRecord, bool) override
    {
        return nullptr;
    }
    IGoalKeeper* GetGoalKeeper() override { return m_GoalKeeper; }
    IZebObject* GetZeb(const Symbol& id) const override
    {
        const auto found = m_Zebs.find(id.c_str());
        return found == m_Zebs.end() ? nullptr : found->second;
    }
    void CompleteEvent(const Symbol& event, ZebObject* zeb) override
    {
        m_Events.push_back(std::string(event.c_str()) + (zeb ? " with a Zeb" : ""));
    }
    std::map<std::string, IZebObject*> m_Zebs;
    std::vector<std::string> m_Events;
    IGoalKeeper* m_GoalKeeper = nullptr;
};

class InterruptedZeb final : public FakeZebObject {
public:
    using FakeZebObject::FakeZebObject;
    void InterruptWithActionForUI(const Symbol& action) override { m_Interrupts.push_back(action.c_str()); }
    std::vector<std::string> m_Interrupts;
};

// The save, the definitions, the published layouts and the scene, for one
// test.
class RewardDialogsTest : public ZebRecordTest {
protected:
    void SetUp() override
    {
        ZebRecordTest::SetUp();
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts("/published/layouts/layouts.sb", false);
        m_Definitions = std::make_unique<ScopedGameDefinitions>();
        m_Engine.SetSaveGame(std::shared_ptr<SaveGame>(std::shared_ptr<SaveGame>(), &Game()));
        m_Engine.SetSceneGame(&m_Scene);
    }
    void TearDown() override
    {
        m_Engine.SetSceneGame(nullptr);
        m_Engine.SetSaveGame(nullptr);
        m_Definitions.reset();
        ZebRecordTest::TearDown();
        // Later tests of the process read their layouts and texts from the
        // test folder again.
        RestoreRewardTestFiles();
    }
    // The text a text node of the dialog shows; empty without the node.
    static std::string TextOf(LayoutWidget& dialog, const char* node)
    {
        const auto text = dialog.GetCastNodeNoCreate<scene2d_new::Text>(CString(node));
        if (!text)
            return std::string();
        const String value = text->GetText();
        return std::string(value.begin(), value.end());
    }

    RewardDialogsApplication m_Application;
    TestAppEngine m_Engine;
    RewardDialogsScene m_Scene;
    std::unique_ptr<ScopedGameDefinitions> m_Definitions;
};

} // namespace qf::app::test
