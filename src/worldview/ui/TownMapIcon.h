// TownMapIcon: the widget over a building of the town map. It shows the
// building's state (a vacant lot, construction progress, a finished building,
// its revenue countdown, a reward to collect), the owner's portrait over a
// house, the number of Zebs there and an alert pulse when a goal points at
// the building; it fades in and out with the town map's intro and with its
// distance from the screen's focal area, and a tap on it acts on the building.
// The building is reached through the installed ITownMapScene.
#pragma once

#include "symbols/ZebSymbol.h"
#include "vectormath/Point3.h"
#include "worldview/ui/WorldspaceWidget.h"

#include <cstdint>
#include <memory>

namespace qf::scene2d_new {
class Node;
class Sprite;
class Text;
} // namespace qf::scene2d_new

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class MapObject;
class ProgressBar;
class TextBox;
class TownMapIconLayer;
class UIButton;

class TownMapIcon : public WorldspaceWidget {
public:
    enum IconMode : int {
        None = 0,
        Vacant = 1,
        Constructing = 2,
        ConstructionComplete = 3,
        Finishing = 4,
        GotoMAZ = 5,
        Active = 6,
        RewardReady = 7,
        Intro = 8,
    };
    // The name part of the add-a-house pictures.
    enum TownMapImageType : int {
        ImageNone = 0,
        AddHouseGrey = 1,
        AddHouseGreen = 2,
        AddHouseColour = 3,
        HomeColour = 4,
    };
    enum FadeState : int {
        FadeFollowing = 0,
        FadeHidden = 1,
        FadeIn = 2,
        FadeOut = 3,
    };
    // Visibility flags.
    static constexpr uint8_t kHiddenByLayer = 0x1;
    static constexpr uint8_t kLocked = 0x2;
    static constexpr uint8_t kAlertWanted = 0x8;
    // From this map alpha on an icon is visible and takes taps.
    static constexpr float kTappableAlpha = 0.3f;

    explicit TownMapIcon(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~TownMapIcon() override;

    bool OnEvent(const Event& event) override;
    void OnUpdate(const Timestep& timestep) override;

    // Finds the parts and holds the intro fade at its start.
    virtual void Setup();
    // The building: its kind and level, the button's handler, the reward
    // text and the counter.
    void SetMapObject(MapObject* object);
    MapObject* GetMapObject() const { return m_MapObject; }
    // The building's object type, as its map object gives it.
    void SetObjectType(const Symbol& type) { m_ObjectType = type; }
    const Symbol& GetObjectType() const { return m_ObjectType; }
    // Where in the world the icon stands (the building's centre).
    void SetWorldPosition(const Vectormath::Aos::Point3& position) { SetPosition(position); }
    const Vectormath::Aos::Point3& GetWorldPosition() const { return GetPosition(); }

    // From 2 or 3 to 6 the main icon's "OUTRO" plays first, in mode 4.
    void SetMode(int mode);
    int GetMode() const { return m_Mode; }
    // The layer's show and hide.
    void Show();
    void Hide();
    virtual bool ShouldRender() const;
    bool IsVacantGraphic() const { return m_Mode == Vacant; }
    void UpdateZebCount() { SetupZebCount(); }
    void UpdateImage() { SetImage(); }
    // Runs the reveal, lock and alert rules and the mode's update.
    void Refresh();

    int GetIconKind() const { return m_IconKind; }
    int GetLevel() const { return m_Level; }
    uint8_t GetVisibilityFlags() const { return m_VisibilityFlags; }
    int GetFadeState() const { return m_FadeState; }
    float GetFadeTime() const { return m_FadeTime; }
    float GetFadeLevel() const { return m_FadeLevel; }
    float GetFadeLength() const { return m_FadeLength; }
    bool HasRewards() const { return m_HasRewards; }
    bool IsOwnerShown() const { return m_OwnerShown; }
    // The pictures last chosen for the building (empty for none).
    const CString& GetGreyImage() const { return m_GreyImage; }
    const CString& GetColourImage() const { return m_ColourImage; }
    // The construction progress the bars were last given.
    float GetConstructionProgress() const { return m_ConstructionProgress; }
    // The number the counter shows (shown only above 0).
    int GetZebCount() const { return m_ZebCount; }

    // The layer that holds the icon (it sets and clears this); without one
    // the icon counts as unlocked and fully in view.
    void SetLayer(TownMapIconLayer* layer)
    {
        m_Layer = layer;
        WakeUpdate();
    }
    TownMapIconLayer* GetLayer() const { return m_Layer; }

    // The kind and the intro level of a building, from its type.
    static int CalcIconType(const MapObject* object);
    static int GetTownMapIconLevel(const MapObject* object, int kind);
    // The picture path of an add-a-house name part ("" for none).
    static CString HouseLotImage(int type, bool premium);

protected:
    // The icon's own update is its fading and placement: the layout
    // widget's part may rest as a plain world-anchored widget's does.
    bool CanBaseUpdateRest() const override;

private:
    void InitVisibilities(int mask);
    void SetModeInternal(int mode);
    void InitNewlyBuiltMode();
    void InitRewardCollectMode();
    void InitActiveMode();
    void InitGotoMAZ();
    void InitRewardMode();
    void OnAnimFinished();
    void EnterPlainMode(int mask, const Symbol& clip, bool ownerHidden);
    // Plays the main icon's clip and runs the handler at its end (at once
    // when the layout lacks the clip, so the icon never waits for nothing).
    void PlayMainClip(const Symbol& clip, std::function<void()> onEnd);
    void SetupRewardText();
    void SetupZebCount();
    void SetImage();
    void UpdateHouseLotImages(int first, int second);
    void SetImageForImages(const CString& grey, const CString& colour);
    void SetImageForPortrait();
    void UpdateMode();
    void UpdateActiveMode();
    void UpdateConstructionMode();
    void Reveal(bool revealed);
    void UpdateAlertPulse(bool wasVisible);
    bool WantsAlert() const;
    // True when the frame changed nothing: the icon follows the map at its
    // end with the clip and the enabled state matching.
    bool UpdateAlpha(float dt);
    // Whether the next frames' updates would change nothing while nothing
    // the update reads changes (each such change wakes it).
    bool CanRest() const;
    void HoldIntroFade(float time);
    void SetTimeText(bool shown);
    void OnIconPress(int pointer);
    bool IsTypeOf(const char* type) const;

    float m_FadeLevel = 0.0f;
    uint8_t m_VisibilityFlags = 0;
    int m_FadeState = FadeHidden;
    float m_FadeTime = 0.0f;
    float m_FadeLength = 0.0f;
    MapObject* m_MapObject = nullptr;
    std::shared_ptr<LayoutWidget> m_MainIcon;
    scene2d_new::NodePtr m_AlertPulse;
    std::shared_ptr<ProgressBar> m_ProgressBar2;
    std::shared_ptr<ProgressBar> m_ProgressBar;
    scene2d_new::NodePtr m_ConstructingNode;
    std::shared_ptr<scene2d_new::Sprite> m_ActiveImage;
    std::shared_ptr<LayoutWidget> m_OwnerImage;
    bool m_OwnerShown = false;
    std::shared_ptr<TextBox> m_ZebCounter;
    bool m_HasRewards = false;
    std::shared_ptr<scene2d_new::Text> m_TimeText;
    scene2d_new::NodePtr m_CollectEffects;
    int m_Level = 0;
    int m_IconKind = 0;
    int m_Mode = None;

    TownMapIconLayer* m_Layer = nullptr;
    Symbol m_ObjectType;
    CString m_GreyImage;
    CString m_ColourImage;
    int m_ZebCount = 0;
    float m_ConstructionProgress = 0.0f;
    // The time the intro-fade clip was last held at.
    float m_HeldFadeTime = 0.0f;
    // The alpha last given at a box centre under the layer's area stamp;
    // plain fields without padding, compared bit for bit.
    struct AlphaInputs {
        uint64_t m_AreaStamp;
        float m_CentreX;
        float m_CentreY;
    };
    AlphaInputs m_AlphaFrom{};
    float m_KeptAlpha = 1.0f;
};

} // namespace qf::app
