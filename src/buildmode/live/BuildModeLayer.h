// The base of the build-mode screen: the 2D layer that shows the catalogue
// while the player edits a lot. It registers with the controller, restricts
// and highlights the catalogue while a tutorial guides the player, answers
// the lock, cap and disable rules of the item list and the tabs, pushes and
// pops the construction state of a construction category, turns catalogue
// taps into states, keeps the requested show and hide transitions of the
// screen and its main panel, and blocks input over its panel. The tablet and
// phone screens derive from it and play the transitions.
#pragma once

#include "buildmode/IBuildModeScreen.h"
#include "buildmode/ui/BuildModeData.h"
#include "buildmode/ui/IBuildModeTabLayer.h"
#include "savegame/BuyCategory.h"
#include "symbols/ZebSymbol.h"
#include "toolkit/LayoutLayer.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_set>

namespace qf::app {

class BuildMode;
class BuildModeState;
class HelpGuideWidget;
class ISceneGame;
class LayoutWidget;
class ObjectType;
class Scrollable;
class Surface;
class ZebWorld;

class BuildModeLayer : public LayoutLayer, public IBuildModeTabLayer, public IBuildModeScreen {
public:
    enum BuildModeTransition : int32_t {
        Hidden = 0,
        TransitioningIn = 1,
        Shown = 2,
        TransitioningOut = 3,
    };
    // The two parts whose transitions are kept: the whole screen and its
    // main panel.
    static constexpr int kScreen = 0;
    static constexpr int kMainPanel = 1;

    // A screen rectangle (the inventory tab's, the target of the flights to
    // the inventory).
    struct Bounds {
        int32_t m_X = 0;
        int32_t m_Y = 0;
        int32_t m_Width = 0;
        int32_t m_Height = 0;
    };

    // The notification flag that hides the whole screen, and the event the
    // game layers get when a notification comes or goes.
    static constexpr int32_t kHidingNotificationFlag = 64;
    static constexpr int32_t kNotificationChangedEvent = 1008;

    // Registers with the controller (the scene's build mode when null) and
    // builds the layer's guide list.
    explicit BuildModeLayer(BuildMode* buildMode = nullptr);
    ~BuildModeLayer() override;
    BuildModeLayer(const BuildModeLayer&) = delete;
    BuildModeLayer& operator=(const BuildModeLayer&) = delete;

    bool OnEvent(const Event& event) override;
    bool OnUpdate(const Timestep& timestep) override;

    // ---- what each screen provides ----
    // Whether the tab with this name, or of this kind, is the active one.
    virtual bool IsInMode(const Symbol& tab) const = 0;
    virtual bool IsInMode(BuildModeData::BuildModeCategory kind) const = 0;
    // The category whose items or tool is shown.
    virtual BuyCategory GetCurrentCategory() const = 0;
    // Brings the inventory into view after an object was moved there.
    virtual void GotoInventory(BuyCategory category) = 0;
    // The screen rectangle of the inventory tab.
    virtual const Bounds& GetInventoryButtonBounds() const = 0;
    // A catalogue category was chosen.
    void OnCategoryClick(BuyCategory category) override = 0;
    // Each screen's set-up runs this base part last.
    virtual void OnSetup();
    // Leaves build mode.
    virtual void OnClose(bool force) = 0;
    // Rebuilds the visible catalogue; clears m_RefreshPending.
    virtual void RefreshInternal() = 0;
    bool IsTransitioning() const override;
    virtual bool IsHidden() const;
    // Drives the screen's transition animations once per frame.
    virtual void UpdateTransitions() = 0;

    // ---- transitions: each request overwrites the current state ----
    void HideEverything() override { SetTransition(kScreen, Shown, TransitioningOut); }
    void ShowEverything() override { SetTransition(kScreen, Hidden, TransitioningIn); }
    void HideMainPanel() { SetTransition(kMainPanel, Shown, TransitioningOut); }
    void ShowMainPanel() { SetTransition(kMainPanel, Hidden, TransitioningIn); }
    BuildModeTransition GetTransitionState(int part) const { return m_TransitionState[part]; }
    BuildModeTransition GetTransitionTarget(int part) const { return m_TransitionTarget[part]; }

    // ---- input ----
    // Whether a touch at the point stays with the screen: over the panel's
    // blocker while the panel shows, or anywhere while a transition plays.
    bool BlockInput(int32_t x, int32_t y) const;
    // Plays the widget's clip again from where it is, so that pressing the
    // active tab again does not restart its highlight.
    static void SuppressAnimation(const std::shared_ptr<LayoutWidget>& widget, const Symbol& clip);

    // ---- construction states ----
    // Remembers the state and pushes it.
    void PushConstructionState(BuildModeState* state);
    // Pops every state above the remembered construction state and that
    // state itself, and nothing more.
    void PopConstructionState();
    // The construction state as above when one is remembered; otherwise the
    // top state alone.
    void SafePopState();
    BuildModeState* GetConstructionState() const { return m_ConstructionState; }

    // ---- catalogue taps (ignored while transitioning or hidden) ----
    void OnSurfaceClick(const Surface* surface);
    void OnObjectClick(const ObjectType* type, bool fromInventory);

    // ---- rules of the item list and the tabs ----
    bool IsLocked(const Surface* surface) const;
    bool IsLocked(const ObjectType* type) const;
    // A surface already applied to the whole house.
    bool IsDisabled(const Surface* surface) const;
    // A type that no object-type guide names (or derives from one named).
    bool IsDisabled(const ObjectType* type) const;
    // A category that no category guide names; Move and Inventory never.
    bool IsDisabled(const BuyCategory& category) const override;
    // With the lot at its limit of distinct surfaces (types), the set of
    // those used: anything outside it is capped. A null set caps nothing.
    static bool IsSurfaceCapLimited(const Surface* surface, const std::unordered_set<Symbol>* used);
    static bool IsObjectCapLimited(const ObjectType* type, const std::unordered_set<Symbol>* used);
    // Whether another garden stake needs another Zeb in town.
    bool NeedsMoreZebs(const ObjectType* type) const;
    // Whether the inventory holds a selectable object of the category.
    bool HasInventoryItem(const BuyCategory& category) const override;
    bool ShouldPulseCategory(BuyCategory category) const;
    bool ShouldPulseTabs() const override;
    // The controller's catalogue.
    const BuildModeData& GetBuildModeData() const override;
    // The guides that restrict build mode: the layer's own list while a tab
    // guide or the save's persistent locks apply it, else an empty list.
    std::shared_ptr<HelpGuideWidget> GetHelperGuide() const;
    BuyCategory GetHelpGuideCategoryTab() const;
    Symbol GetHelpGuideMenuTab() const;
    // Rebuilds the layer's guides from the HUD's; whether a tab guide made
    // them persistent.
    bool UpdateHelperGuide();

    // ---- category set-up ----
    // The exterior categories show the house from outside, zoomed out.
    void SetupHouseAndCamera(BuyCategory category);
    bool IsCurrentCategoryZoomOutOnly() const;
    // The two hint texts of a construction category; other categories leave
    // both outputs as they are.
    void GetConstructionHints(BuyCategory category, Symbol& first, Symbol& second) const;

    BuildMode* GetBuildMode() const { return m_BuildMode; }

    // The tab and category the tablet screen opens first.
    static std::string s_DefaultTab;
    static BuyCategory s_DefaultCategory;
    // Set by the developer cheat that completes goals up to a given one:
    // from then on no guide restricts build mode.
    static bool s_UsedAutoCompleteUntil;

    // The catalogue is rebuilt at the next update.
    bool m_RefreshPending = false;

protected:
    // The end of every screen's close: the controller is deactivated (every
    // edit of this visit stays applied and paid), the game layer lets the
    // screen go (kept alive until this is done), the world takes its
    // day-night tint again, a save is asked for, the exit sound plays and
    // the scrollers let go of their lists and arrows.
    void FinishClose(std::initializer_list<Scrollable*> scrollers);
    // "MTXSTORE" opens the currency store from build mode.
    void SetStoreButton();

    std::shared_ptr<LayoutWidget> m_ScreenWidget;
    scene2d_new::NodePtr m_PointerBlocker;
    BuildMode* m_BuildMode = nullptr;
    ISceneGame* m_Scene = nullptr;
    ZebWorld* m_World = nullptr;
    bool m_PersistentGuide = false;
    std::shared_ptr<HelpGuideWidget> m_HelpGuide;
    BuildModeTransition m_TransitionState[2] = {Hidden, Hidden};
    BuildModeTransition m_TransitionTarget[2] = {TransitioningIn, TransitioningIn};
    bool m_NotificationShowing = false;
    BuildModeState* m_ConstructionState = nullptr;

private:
    mutable std::unique_ptr<BuildModeData> m_OwnData;
    // The list GetHelperGuide gives while no guides apply.
    mutable std::shared_ptr<HelpGuideWidget> m_NoGuides;

    void SetTransition(int part, BuildModeTransition state, BuildModeTransition target)
    {
        m_TransitionState[part] = state;
        m_TransitionTarget[part] = target;
    }
};

} // namespace qf::app
