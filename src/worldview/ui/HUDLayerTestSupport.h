// A HUD over the published "hud_maingame" with what it asks of the game: a
// scene (town map or lot) with a goal keeper whose parallel-goal button and
// force-spend goal a test sets, a world with the player's Zeb, the game
// layer's modes, the tutorial and a save game. Shared by the HUD's tests, its
// fuzz target and its benchmark.
#pragma once

#include "worldview/ui/HUDLayer.h"

#include "LayoutFactoryTestSupport.h"
#include "RecordingSoundManager.h"
#include "TestAppEngine.h"
#include "WorldspaceTestScene.h"

#include "game/ISceneGame.h"
#include "game/Time.h"
#include "goals/IGoalKeeper.h"
#include "notifications/IGameLayer.h"
#include "qf/Event.h"
#include "qf/LayerEvents.h"
#include "qf/Timestep.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "savegame/ObjectRecord.h"
#include "savegame/SaveGame.h"
#include "symbols/ZebSymbol.h"
#include "toolkit/ExpandablePanel.h"
#include "toolkit/HUDTutorial.h"
#include "toolkit/LayoutWidget.h"
#include "toolkit/MAZPanelTab.h"
#include "toolkit/ProgressBar.h"
#include "toolkit/TextBox.h"
#include "toolkit/UIButton.h"
#include "toolkit/UILayoutFactory.h"
#include "toolkit/UITabList.h"
#include "worldgrid/Tile.h"
#include "worldview/ui/CareerInfoPanel.h"
#include "worldview/ui/CupcakeButton.h"
#include "worldview/ui/HUDGoalButton.h"
#include "worldview/ui/HUDZebTrackerExpander.h"
#include "worldview/ui/HUDZebTrackerPanel.h"
#include "worldview/ui/InfoPanelController.h"
#include "worldview/ui/LevelProgress.h"
#include "worldview/ui/ManagementMenu.h"
#include "worldview/ui/Portrait.h"
#include "worldview/ui/PortraitMotivePanel.h"
#include "worldview/ui/ProgressBarLagging.h"
#include "worldview/ui/RadialMenu.h"
#include "worldview/ui/RadialMenuGoToTown.h"
#include "worldview/ui/RelationshipInfoPanel.h"

#include <memory>

namespace qf::app {

inline const wchar_t kTestSceneChangedName[] = L"SceneChanged";
inline const wchar_t kTestNotificationChangedName[] = L"NotificationChanged";
inline const wchar_t kTestGoalChangedName[] = L"GoalChanged";

// The goal keeper's answers the HUD reads.
class HUDTestGoals final : public IGoalKeeper {
public:
    void CheckGoalComplete(const Symbol&, GoalType) override {}
    bool IsTriggered(const Symbol&) const override { return false; }
    bool IsWithinFocusTime(const Goal&) const override { return true; }
    int GetWatcherSetupValue(const Watcher&) const override { return 0; }
    bool IsCompleted(const Symbol&) const override { return true; }
    bool IsForceSpendLPGoalActive() const override { return m_ForceSpend; }
    bool IsParallelGoalButtonAvailable() const override { return m_Parallel; }

    bool m_ForceSpend = false;
    bool m_Parallel = true;
};

// The scene's mode and goal keeper.
class HUDLayerTestScene final : public ISceneGame {
public:
    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    void Save() override {}
    MapObject* CreateObjectOnWorldTile(const Symbol&, const Tile&, int32_t, Symbol, ObjectRecord, bool) override
    {
        return nullptr;
    }
    IGoalKeeper* GetGoalKeeper() override { return m_Goals; }
    bool IsMapMode() const override { return m_MapMode; }
    bool IsHouseMode() const override { return !m_MapMode; }

    IGoalKeeper* m_Goals = nullptr;
    bool m_MapMode = false;
};

// The game layer's shown and requested modes.
class HUDTestGameLayer final : public IGameLayer {
public:
    HUDTestGameLayer() { Register(this); }
    ~HUDTestGameLayer() { Deregister(this); }
    uint32_t GetGameMode() const override { return m_Shown; }
    uint32_t GetTargetGameMode() const override { return m_Target; }
    bool SendEventToHUD(const Event&) override { return false; }
    void SendEventToGameLayers(const Event&) override {}

    uint32_t m_Shown = 0x6E;
    uint32_t m_Target = 0x6E;
};

// The published content, the widget classes "hud_maingame" names that the
// world view and the toolkit hold, and the game around a HUD.
class HUDTestWorld {
public:
    HUDTestWorld()
        : m_Application({
              {"LevelProgress", &UILayoutFactory::CreateWidgetOfType<LevelProgress>},
              {"ProgressBarLagging", &UILayoutFactory::CreateWidgetOfType<ProgressBarLagging>},
              {"ProgressBar", &UILayoutFactory::CreateWidgetOfType<ProgressBar>},
              {"TextBox", &UILayoutFactory::CreateWidgetOfType<TextBox>},
              {"UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton>},
              {"InfoPanelController", &UILayoutFactory::CreateWidgetOfType<InfoPanelController>},
              {"MAZPanelTab", &UILayoutFactory::CreateWidgetOfType<MAZPanelTab>},
              {"CareerInfoPanel", &UILayoutFactory::CreateWidgetOfType<CareerInfoPanel>},
              {"RelationshipInfoPanel", &UILayoutFactory::CreateWidgetOfType<RelationshipInfoPanel>},
              {"HUDZebTrackerPanel", &UILayoutFactory::CreateWidgetOfType<HUDZebTrackerPanel>},
              {"HUDZebTrackerExpander", &UILayoutFactory::CreateWidgetOfType<HUDZebTrackerExpander>},
              {"ExpandablePanel", &UILayoutFactory::CreateWidgetOfType<ExpandablePanel>},
              {"ManagementMenu", &UILayoutFactory::CreateWidgetOfType<ManagementMenu>},
              {"PortraitMotivePanel", &UILayoutFactory::CreateWidgetOfType<PortraitMotivePanel>},
              {"Portrait", &UILayoutFactory::CreateWidgetOfType<Portrait>},
              {"CupcakeButton", &UILayoutFactory::CreateWidgetOfType<CupcakeButton>},
              {"HUDGoalButton", &UILayoutFactory::CreateWidgetOfType<HUDGoalButton>},
              {"RadialMenu", &UILayoutFactory::CreateWidgetOfType<RadialMenu>},
              {"RadialMenuGoToTown", &UILayoutFactory::CreateWidgetOfType<RadialMenuGoToTown>},
              {"ScrollH", &UILayoutFactory::ScrollerWidgetFactory},
              {"ScrollV", &UILayoutFactory::ScrollerWidgetFactory},
          })
    {
    }

    // Mounts the published tree at `published` and loads its layouts.
    void Mount(const char* published)
    {
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), published, "/published");
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts("/published/layouts/layouts.sb", false);
        m_Scene.m_Goals = &m_Goals;
        m_Engine.SetSceneGame(&m_Scene);
        m_World.m_PlayerZeb = m_Player.AsZebObject();
    }
    void Unmount()
    {
        m_HUD.reset();
        m_Tutorial.reset();
        VFS::GetVFS()->Clear();
    }

    // A fresh HUD, tutorial and save; the lot with the player's Zeb on it and
    // a parallel goal.
    std::shared_ptr<HUDLayer> MakeHUD(bool tablet)
    {
        m_HUD.reset();
        m_Tutorial.reset();
        m_Tutorial = std::make_unique<HUDTutorial>();
        m_Save = std::make_shared<SaveGame>();
        m_Engine.SetSaveGame(m_Save);
        m_Goals = HUDTestGoals();
        m_Scene.m_MapMode = false;
        m_World.m_MapMode = false;
        m_World.m_NotificationFlags = 0;
        m_Player.m_Active = true;
        m_GameLayer.m_Shown = m_GameLayer.m_Target = 0x6E;
        m_HUD = std::make_shared<HUDLayer>(tablet);
        if (tablet)
            m_HUD->SetSize(1024, 768);
        else
            m_HUD->SetSize(480, 320);
        return m_HUD;
    }
    void Insert() { m_HUD->OnEvent(LayerInsertEvent()); }
    // Built, snapped hidden and then shown whole, the nodes at rest.
    void MakeReadyHUD(bool tablet)
    {
        MakeHUD(tablet);
        Insert();
        m_HUD->Show(HUDLayer::kHideTransitionedOut);
        m_HUD->OnUpdate(Timestep(16));
        m_HUD->Show(~0u);
        m_HUD->UpdateHUDType();
        for (int frame = 0; frame < 4; ++frame)
            m_HUD->OnUpdate(Timestep(200));
    }
    // The node bits whose controllers head anywhere but HIDDEN.
    uint32_t ShownNodes() const
    {
        uint32_t shown = 0;
        for (uint32_t bit = 1; bit <= 1024; bit <<= 1) {
            const WidgetTransitionController* controller = m_HUD->GetNodeTransition(bit);
            if (controller != nullptr && controller->GetTargetState() != Symbol(HIDDEN))
                shown |= bit;
        }
        return shown;
    }
    // The info panel's chosen tab; empty for none.
    Symbol SelectedTab() const
    {
        InfoPanelController* controller = m_HUD->GetInfoPanelController();
        if (controller == nullptr || !controller->GetTabs())
            return Symbol();
        const auto item = controller->GetTabs()->GetSelectedItem();
        return item ? Symbol(item->GetIdentifier()) : Symbol();
    }

    LayoutFactoryTestApplication m_Application;
    TestAppEngine m_Engine;
    HUDTestGoals m_Goals;
    HUDLayerTestScene m_Scene;
    HUDTestGameLayer m_GameLayer;
    WorldspaceTestScene m_World;
    WorldspaceTestObject m_Player;
    sound::RecordingSoundManager m_Sounds;
    std::shared_ptr<SaveGame> m_Save;
    std::unique_ptr<HUDTutorial> m_Tutorial;
    std::shared_ptr<HUDLayer> m_HUD;
};


} // namespace qf::app
