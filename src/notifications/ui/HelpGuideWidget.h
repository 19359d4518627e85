// The tutorial's pointing guides: each guide is an animated "hud_guide"
// pointer over the part of the interface the player should press next (a
// HUD button, a radial-menu entry, a town-map building, a build-mode tab).
// The widget finds each guide's node for the screen the game shows, places
// the guides again whenever that screen changes and keeps every pointer over
// its node each frame, hidden while the node is not there or not visible.
#pragma once

#include "savegame/BuyCategory.h"
#include "symbols/ZebSymbol.h"
#include "toolkit/LayoutWidget.h"

#include <functional>
#include <memory>
#include <vector>

namespace qf {
class Timestep;
}

namespace qf::app {

class NotificationWidget;

class HelpGuideWidget : public LayoutWidget {
public:
    // What the widget knows of the screen the game shows.
    enum GameScreen : int {
        GUIDE_SCREEN_NONE = 0,
        GUIDE_SCREEN_HOUSE = 1,
        GUIDE_SCREEN_MAP_COVERED = 2,
        GUIDE_SCREEN_MAP = 3,
        GUIDE_SCREEN_ADD_HOUSE = 4,
        GUIDE_SCREEN_BUILD_MODE = 5,
    };

    // One guide: its pointer, what it points at and the node found for it.
    struct GuideWidget {
        GuideWidget() = default;
        GuideWidget(const Symbol& guideID, const Symbol& target, const BuyCategory& category)
            : m_GuideID(guideID), m_Target(target), m_Category(category)
        {
        }

        // The "hud_guide" pointer, a child of the widget; empty when the
        // layout could not be made (the guide still counts as shown to the
        // tutorial, it only draws nothing).
        std::shared_ptr<LayoutWidget> m_Node;
        Symbol m_GuideID;
        // A node symbol, a node name or an object type, by guide id.
        Symbol m_Target;
        BuyCategory m_Category;
        // The node pointed at, and the one whose box the pointer covers (its
        // GUIDE descendant, or the node itself); empty while none.
        scene2d_new::NodePtr m_TargetNode;
        scene2d_new::NodePtr m_BoundsNode;
    };

    static constexpr const char* kGuideLayout = "hud_guide";

    HelpGuideWidget();
    ~HelpGuideWidget() override;

    void OnDraw(SpriteGraphics& graphics) override;
    void OnUpdate(const Timestep& timestep) override;

    void AddGuide(const Symbol& guideID, const Symbol& target, const BuyCategory& category);
    void AddGuide(const Symbol& guideID, const Symbol& target) { AddGuide(guideID, target, BuyCategory()); }
    void ClearGuides();
    // Removes every guide of the id, pointers included.
    void RemoveGuide(const Symbol& guideID);
    // The first guide of the id; null when there is none.
    GuideWidget* GetGuide(const Symbol& guideID);
    const GuideWidget* GetGuide(const Symbol& guideID) const;
    bool HasGuide(const Symbol& guideID) const { return GetGuide(guideID) != nullptr; }
    const std::vector<GuideWidget>& GetGuides() const { return m_Guides; }

    // Points the guide at the node (the GUIDE descendant's box when it has
    // one); without a node the guide is hidden.
    void DisplayGuideAtNode(GuideWidget& guide, const scene2d_new::NodePtr& node);
    GameScreen GetGameScreen() const;
    GameScreen GetScreen() const { return m_Screen; }
    int GetContext() const { return m_Context; }

    // The add-house dialog is above this target: the context menus install
    // how a guide points at a house template inside the shown dialog (empty:
    // the template guide shows nothing).
    using AddHouseGuide = std::function<void(NotificationWidget& shown, const Symbol& templateId)>;
    static void SetAddHouseGuide(AddHouseGuide guide);
    // The game scene's camera is above this target too: the application
    // installs how it is snapped and brought up to date (100 ms), then, for
    // a type other than the empty symbol, turned to a random placed object
    // of that type (empty: the town-map guides leave the camera alone).
    using TownMapCamera = std::function<void(const Symbol& objectType)>;
    static void SetTownMapCamera(TownMapCamera camera);

private:
    // Finds the guide's node for the current screen, or hides the guide.
    void InitBounds(GuideWidget& guide);
    // Keeps the pointer over its node for this frame.
    void UpdateBounds(GuideWidget& guide);
    static void HideGuide(GuideWidget& guide);
    // The town-map icon of the building type while it shows its vacant lot.
    static scene2d_new::NodePtr VacantLotIcon(const Symbol& buildingType);
    static scene2d_new::NodePtr BuildModeNode(const CString& name);

    std::vector<GuideWidget> m_Guides;
    // 1 once an add-Zeb guide was added, 2 once a build-mode tab guide was.
    int m_Context = 0;
    GameScreen m_Screen = GUIDE_SCREEN_NONE;
};

} // namespace qf::app
