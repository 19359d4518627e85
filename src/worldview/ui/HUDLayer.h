// The in-game heads-up display: a screen layer built from "hud_maingame" whose
// eleven areas slide in and out through their own transition controllers, as
// a word of hide flags, the device, the game mode, the tutorial and the open
// notification decide. It also hosts the info panel's tutorial pop-ups, the
// photo button and, on phones, the store button.
#pragma once

#include "toolkit/LayoutLayer.h"
#include "toolkit/WidgetTransitionController.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace qf {
class Event;
class PointerEvent;
class Timestep;
}

namespace qf::app {

class ExpandablePanel;
class HUDZebTrackerExpander;
class IZebObject;
class InfoPanelController;
class LevelProgress;
class ManagementMenu;
class PortraitMotivePanel;
class RadialMenu;

class HUDLayer : public LayoutLayer {
public:
    // Reasons for hiding parts of the HUD.
    static constexpr uint32_t kHideNoHUD = 0x001;          // the game mode has no HUD
    static constexpr uint32_t kHideTransitionedOut = 0x002; // the HUD left with the mode
    static constexpr uint32_t kHideAllNodes = 0x004;        // every node, animated
    static constexpr uint32_t kHideAllButDetails = 0x008;   // only the player details
    static constexpr uint32_t kHideNotification = 0x010;    // a notice covers the HUD
    static constexpr uint32_t kHideDebug = 0x040;           // the developer toggle
    static constexpr uint32_t kHideBuildMode = 0x080;       // only build mode's nodes
    static constexpr uint32_t kHideNotificationDetails = 0x100; // a notice that keeps the details
    static constexpr uint32_t kHideNewZeb = 0x200;          // only the store node
    static constexpr uint32_t kInitialHideFlags = kHideNoHUD | kHideTransitionedOut;

    // The areas, one bit each.
    static constexpr uint32_t kNodeStatusPanel = 1;
    static constexpr uint32_t kNodePlayerDetails = 2;
    static constexpr uint32_t kNodeRadial = 4;
    static constexpr uint32_t kNodeRadialTownMap = 8;
    static constexpr uint32_t kNodeMagnify = 16;
    static constexpr uint32_t kNodeInfoPanel = 32;
    static constexpr uint32_t kNodeStore = 64;
    static constexpr uint32_t kNodeAdSquare = 128;
    static constexpr uint32_t kNodePhoto = 256;
    static constexpr uint32_t kNodeParallelGoal = 512;
    static constexpr uint32_t kNodeFloorSelect = 1024;
    static constexpr uint32_t kAllNodes = 2047;
    // What build mode shows on a tablet: details, magnify and floor select.
    static constexpr uint32_t kBuildModeTabletNodes = 1042;
    // Display-only masks: only magnify; only the radial menus and the store;
    // the town map while the lifestyle points must be spent.
    static constexpr int32_t kMagnifyOnlyMask = 2031;
    static constexpr int32_t kRadialOnlyMask = 1971;
    static constexpr int32_t kForceSpendMask = 1972;
    // On a phone the expanded info panel leaves only itself.
    static constexpr uint32_t kPhoneExpandedInfoMask = 2015;
    // The expanders' collapse reason that the HUD owns.
    static constexpr int32_t kForceCollapseReason = 256;
    // The longest frame the widgets are told of.
    static constexpr int32_t kMaxFrameMilliseconds = 200;

    // The device the platform reports.
    HUDLayer();
    // A HUD laid out for a tablet or a phone.
    explicit HUDLayer(bool tablet);
    ~HUDLayer() override;

    // Besides the HUD's own events: a pointer press that lands on a shown
    // part of the HUD is taken, enabled widget there or not, so that no tap
    // on the HUD reaches the world.
    bool OnEvent(const Event& event) override;
    bool OnUpdate(const Timestep& timestep) override;

    // Clear, set or replace hide flags; each refreshes the nodes only when
    // the word changed. SetFlags: set OR (old AND NOT clear).
    void Show(uint32_t flags);
    void Hide(uint32_t flags);
    void SetFlags(uint32_t clear, uint32_t set);
    // Flips the flags and always refreshes.
    void ToggleShow(uint32_t flags);

    // The display-only masks; the nodes follow at the next refresh.
    void DisplayAll();
    void DisplayRadialOnly();
    void DisplayMagnifyOnly();

    // The HUD type (TOWN or HOME) and the status panel's state from the scene.
    void UpdateHUDType();
    // Applies the flags and masks to the nodes.
    void RefreshHideFlags();

    // Pops the info panel open on the tutorial's tab once.
    virtual void DoInfoPanelTutorial(const Symbol& tutorial, IZebObject* zeb);
    // Opens the career tab as the player would.
    virtual void ShowCareerPanel();
    // Shows the named layout in place of the whole HUD (the intro steps).
    virtual void DisplaySpecificLayoutOnly(const std::string& layout);
    // The layout shown in place of the HUD; empty while the HUD shows.
    const std::string& GetSpecificLayout() const { return m_SpecificLayout; }

    // The radial menu's top edge in screen units; 0 without one.
    int GetRadialMenuTop() const;

    LevelProgress* GetLevelProgress() const { return m_LevelProgress.get(); }
    RadialMenu* GetRadialMenu() const { return m_RadialMenu.get(); }
    RadialMenu* GetTownMapRadialMenu() const { return m_TownMapRadialMenu.get(); }
    PortraitMotivePanel* GetMotivesPanel() const { return m_MotivesPanel.get(); }
    ExpandablePanel* GetInfoPanelExpander() const { return m_InfoPanelExpander.get(); }
    HUDZebTrackerExpander* GetTrackerExpander() const { return m_TrackerExpander.get(); }
    InfoPanelController* GetInfoPanelController() const { return m_InfoPanelController.get(); }
    ManagementMenu* GetManagementMenu() const { return m_ManagementMenu.get(); }
    const std::shared_ptr<LayoutWidget>& GetHUDRoot() const { return m_HUDRoot; }

    uint32_t GetHideFlags() const { return m_HideFlags; }
    const Symbol& GetHUDType() const { return m_HUDType; }
    const Symbol& GetStatusPanelState() const { return m_StatusPanelState; }
    int32_t GetDisplayOnlyMask() const { return m_DisplayOnlyMask; }
    bool IsTablet() const { return m_Tablet; }
    bool NeedsSetup() const { return m_NeedsSetup; }
    bool AreTransitionsReady() const { return m_TransitionsReady; }
    // The controller of a node bit; null for a bit without one.
    const WidgetTransitionController* GetNodeTransition(uint32_t bit) const;
    // The requested node set that the flags alone ask for, and whether it
    // snaps; the device's and the tutorial's masks come after.
    static uint32_t RequestedNodes(uint32_t hideFlags, bool tablet, bool& snap);
    // The nodes the masks hide from a request.
    uint32_t ModifyVisibleNodeFlags(uint32_t requested) const;

private:
    void Setup();
    void SetupTransitions();
    void BindTransition(uint32_t bit, const std::shared_ptr<LayoutWidget>& widget);
    void UpdateSpecificNodeTransitions(uint32_t nodes, uint32_t visible, bool snap);
    void Refresh();
    void OnNotificationChangedEvent();
    // Whether the force-spend goal holds the town map's mask.
    static bool IsForceSpendMaskDue();
    // Whether pointer presses and moves belong to a running mode change.
    static bool IsGameModeChanging();
    // Whether the press lands on a shown part of the HUD itself.
    bool IsOnShownPart(const PointerEvent& press);

    uint32_t m_HideFlags = kInitialHideFlags;
    std::shared_ptr<LayoutWidget> m_MainLayout;
    std::shared_ptr<LayoutWidget> m_HUDRoot;
    std::shared_ptr<LevelProgress> m_LevelProgress;
    std::shared_ptr<PortraitMotivePanel> m_MotivesPanel;
    std::shared_ptr<RadialMenu> m_RadialMenu;
    std::shared_ptr<RadialMenu> m_TownMapRadialMenu;
    Symbol m_HUDType;
    std::shared_ptr<LayoutWidget> m_StatusPanel;
    std::shared_ptr<HUDZebTrackerExpander> m_TrackerExpander;
    std::shared_ptr<ExpandablePanel> m_InfoPanelExpander;
    std::shared_ptr<InfoPanelController> m_InfoPanelController;
    std::shared_ptr<ManagementMenu> m_ManagementMenu;
    bool m_NeedsSetup = true;
    Symbol m_StatusPanelState;
    int32_t m_DisplayOnlyMask = 0;
    bool m_TransitionsReady = false;
    // Whether the HUD was last seen slid in (its status panel shown, no part
    // moving).
    bool m_ShownLogged = false;
    std::unordered_map<uint32_t, WidgetTransitionController> m_NodeTransitions;
    bool m_Tablet = false;
    std::string m_SpecificLayout;
    // The developer camera's magnifier, "MAGNIFY" anywhere on the screen.
    scene2d_new::NodePtr m_Magnifier;
};

} // namespace qf::app
