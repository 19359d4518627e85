// The icon layer of the town map: it holds the buildings' icons as children
// of its root, reveals them step by step with the intro level during the
// player's first steps on the map, tells each icon how visible its screen
// position is (icons fade towards the screen's edges), and lets the scene
// show, hide and find them.
#pragma once

#include "worldview/ui/IconLayer.h"
#include "worldview/ui/ViewStampTracker.h"

#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qf::app {

class IWorldspaceScene;
class TownMapIcon;

class TownMapIconLayer : public IconLayer {
public:
    // The intro levels and what reaches them.
    enum TownMapIconIntroLevel : int {
        IntroStarted = 1,        // the scene starts the intro
        IntroHome = 2,           // the home shows
        IntroFirstNPCHouse = 3,  // the player's level reaches the first town house's
        IntroAddZebDone = 4,     // the add-a-Zeb lesson is done
        IntroBuildWorkStarted = 5,
        IntroBuildWorkDone = 6,
        IntroBusinessStarted = 7,
        IntroComplete = 8,
    };
    // Off tablets every icon is drawn at this scale.
    static constexpr float kPhoneIconScale = 0.49f;

    TownMapIconLayer() = default;
    ~TownMapIconLayer() override;

    bool OnEvent(const Event& event) override;
    bool OnUpdate(const Timestep& timestep) override;

    // The intro level (1 while the intro runs, 2 once the home shows, up to
    // 8); setting it refreshes the icons.
    void SetTownMapIconIntroLevel(int level);
    int GetTownMapIconIntroLevel() const { return m_IntroLevel; }
    // Asks the next update to work the intro level out again.
    virtual void SetCheckIntroLevel() { m_CheckIntroLevel = true; }
    bool IsIntroLevelCheckPending() const { return m_CheckIntroLevel; }
    // One step up the intro levels when its condition holds.
    void UpdateTownMapIntroLevel();

    // Takes a building's icon: held back until the layer is in the layer
    // stack, then a child of the root.
    virtual void AddTownMapIcon(const std::shared_ptr<TownMapIcon>& icon);
    // Takes every added icon off the root (the held-back ones stay).
    void RemoveTownMapIcons();
    const std::vector<std::shared_ptr<TownMapIcon>>& GetIcons() const { return m_Icons; }
    const std::vector<std::shared_ptr<TownMapIcon>>& GetPendingIcons() const { return m_PendingIcons; }

    // Show or hide every icon of the root.
    void ShowTownMapIcons();
    void HideTownMapIcons();
    // Hides every icon but that of the building with this id.
    virtual void HideTownMapIconsExcept(const Symbol& building);
    // Whether the last of the calls above hid icons.
    bool AreTownMapIconsHidden() const { return m_IconsHidden; }

    // The first icon over the player's home, or over a building of the type;
    // empty when there is none.
    std::shared_ptr<TownMapIcon> GetHomeIcon() const;
    std::shared_ptr<TownMapIcon> GetIconWithObjectType(const Symbol& type) const;

    // The counters, then the pictures, of every icon.
    virtual void UpdateTownMapIconZebCounts();

    // Sends a pointer cancel for that pointer to the root.
    virtual void CancelPointer(int id);

    // How visible a point of the layer is: 1 in the focal area, 0 off the
    // layer, falling off linearly towards the edges in between.
    float CalcAlphaAtPoint(float x, float y);
    // A stamp that stays the same only while CalcAlphaAtPoint answers as it
    // did when it was handed out (the layer's size and focal area stay), so
    // an icon may keep the alpha it was given at an unchanged point. 0
    // promises nothing: the focal area is not worked out yet. Read in line
    // by every icon every frame; the layer renews it whenever the size or
    // the focal area may have changed.
    uint64_t GetAlphaAreaStamp() const { return m_AlphaAreaStamp; }
    // While the layer's update walks its icons: the scene's view stamp it
    // read for the walk (0 otherwise). A settled icon rests through the
    // frames after one that saw the same stamp; the layer wakes its icons
    // when the stamp, the alpha area stamp or the frames' direction change.
    // Nothing an icon's update does moves the camera, so the stamp holds for
    // the walk.
    uint64_t GetWalkViewStamp() const { return m_WalkViewStamp; }
    // The focal area, x, y, width and height (worked out on first use).
    void GetFocalArea(int32_t& x, int32_t& y, int32_t& width, int32_t& height);

    // Whether the game shows the layer (on the town map).
    bool IsShown() const { return m_Shown; }
    void SetShown(bool shown) { m_Shown = shown; }

private:
    void SetupTownIconBounds();
    // Reads the size and the focal area again for the alpha area stamp.
    void RenewAlphaAreaStamp();
    // Wakes every child of the root for the next update.
    void WakeIcons();
    void TakeIcon(const std::shared_ptr<TownMapIcon>& icon);
    template <class F>
    void ForEachChildIcon(F&& function) const;

    // What CalcAlphaAtPoint reads besides the point; plain fields without
    // padding.
    struct AlphaAreaSignature {
        int32_t m_Width;
        int32_t m_Height;
        int32_t m_FocalX;
        int32_t m_FocalY;
        int32_t m_FocalWidth;
        int32_t m_FocalHeight;
    };
    ViewStampTracker<AlphaAreaSignature> m_AlphaArea;
    uint64_t m_AlphaAreaStamp = 0;
    // What the last walk ran under, and the stamp of the walk under way.
    const IWorldspaceScene* m_LastWalkScene = nullptr;
    uint64_t m_LastWalkViewStamp = 0;
    uint64_t m_LastWalkAreaStamp = 0;
    uint64_t m_WalkViewStamp = 0;
    int32_t m_FocalX = 0;
    int32_t m_FocalY = 0;
    int32_t m_FocalWidth = 0;
    int32_t m_FocalHeight = 0;
    bool m_CheckIntroLevel = true;
    int m_IntroLevel = IntroHome;
    std::vector<std::shared_ptr<TownMapIcon>> m_PendingIcons;
    std::vector<std::shared_ptr<TownMapIcon>> m_Icons;
    bool m_Inserted = false;
    bool m_IconsHidden = false;
    bool m_Shown = false;
};

} // namespace qf::app
