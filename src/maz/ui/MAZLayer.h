// The character-creation screen: the layer in which the player designs a
// Zeb. It owns the appearance editor, a 3-D preview of the Zeb turning in its
// room, the main panel with its lists and buttons, the currency store shown
// over it and the two name fields. Its life cycle, widget switching and
// event handling are here; the preview is in MAZLayerPreview.cpp, the name
// fields in MAZLayerNames.cpp, the edits and the accept, leave and delete
// flows in their own files.
#pragma once

#include "maz/MAZDescription.h"
#include "maz/ui/MAZLayerSetup.h"
#include "qf/String.h"
#include "qf/vnstl.h"
#include "sound/GameSoundManager.h"
#include "symbols/ZebSymbol.h"
#include "toolkit/LayoutLayer.h"

#include "microedition/ReferenceCountedPointer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace m3g {
class Camera;
class Group;
class Node;
class World;
} // namespace m3g

namespace qf {
class PointerCancelEvent;
class PointerMoveEvent;
class PointerPressEvent;
class PointerReleaseEvent;
class SpriteGraphics;
} // namespace qf

namespace qf::app {

namespace gamecamera {
class GameCameraMAZ;
}

class AnimPlayer3D;
class MAZEditorUI;
struct MAZItem;
class MAZWidget;
class MenuMTXCurrencyWidget;
class MenuWidget;
class Model;
class SaveGame;
class TextInputWidget;
class TraitKeeper;
class ZebRecord;

// How the editor prepares the person's appearance: keep the record's, a random
// new person, or a random baby.
enum class MAZRandomise : int32_t { kKeep = 0, kNewZeb = 1, kBaby = 2 };

class MAZLayer : public LayoutLayer {
public:
    // Bits of the mode: opened from the running game, clothes only, a Zeb
    // new to the game (left, it is discarded), the first Zeb of a new game.
    static constexpr int kModeFromGame = 0x02;
    static constexpr int kModeClothesOnly = 0x04;
    static constexpr int kModeNewZeb = 0x08;
    static constexpr int kModeFirstZeb = 0x10;

    // The longest telemetry context kept; a longer one keeps its end.
    static constexpr size_t kTelemetryContextLength = 20;
    // The longest name a name field takes.
    static constexpr int32_t kNameLength = 10;
    // The turntable's angle when the screen opens, in radians.
    static constexpr float kStartAngle = -0.52f;
    // The longest frame step the preview advances by, in milliseconds.
    static constexpr float kMaxStepMs = 33.0f;

    // The alternative Zeb of the other sex, kept while the screen lives.
    struct OtherGender {
        MAZDescription m_Description;
        MAZDescription m_UserSelectableDescription;
        String m_FirstName;
        String m_LastName;
    };

    // The live screen; the panels reach the layer through it.
    static MAZLayer* s_Singeton;
    // The developer switch that stops the preview's animation updates.
    static bool s_PauseModelAnimation;

    MAZLayer(std::shared_ptr<SaveGame> saveGame, std::shared_ptr<ZebRecord> zeb, int mode);
    ~MAZLayer() override;

    bool OnEvent(const Event& event) override;
    bool OnUpdate(const Timestep& timestep) override;
    void OnDraw(SpriteGraphics& graphics) override;

    // ---- set before insertion by the creator ----
    const std::shared_ptr<SaveGame>& GetSaveGame() const { return m_SaveGame; }
    const std::shared_ptr<ZebRecord>& GetZebRecord() const { return m_Zeb; }
    int GetMode() const { return m_Mode; }
    void SetRandomise(MAZRandomise randomise) { m_Randomise = randomise; }
    MAZRandomise GetRandomise() const { return m_Randomise; }
    // What runs once an accept has started the game's reload, and once a
    // leave has; either may be empty.
    void SetOnAcceptCallback(std::function<void()> onAccept) { m_OnAccept = std::move(onAccept); }
    void SetOnAbandonCallback(std::function<void()> onAbandon) { m_OnAbandon = std::move(onAbandon); }
    const std::function<void()>& GetOnAcceptCallback() const { return m_OnAccept; }
    const std::function<void()>& GetOnAbandonCallback() const { return m_OnAbandon; }
    // What the new Zeb costs, charged when it is accepted.
    void SetZebCost(int zebcoins, int lifestylePoints)
    {
        m_CostZebcoins = zebcoins;
        m_CostLifestylePoints = lifestylePoints;
    }
    int GetZebCostZebcoins() const { return m_CostZebcoins; }
    int GetZebCostLifestylePoints() const { return m_CostLifestylePoints; }
    // Keeps the last kTelemetryContextLength characters of `context`.
    void SetTelemetryContext(const String& context);
    const String& GetTelemetryContext() const { return m_TelemetryContext; }

    // ---- offered to the panels and the help manager ----
    IMAZLayerSetup& GetMAZLayerSetup() { return m_Setup; }
    MAZEditorUI* GetMAZEditor() const { return m_Editor.get(); }
    bool IsCurrentZebInfant() const;
    TraitKeeper* GetTraitKeeper() const;
    const std::shared_ptr<MAZWidget>& GetMAZWidget() const { return m_MAZWidget; }
    const std::shared_ptr<MenuMTXCurrencyWidget>& GetMTXWidget() const { return m_MTXWidget; }
    const std::shared_ptr<MenuWidget>& GetCurrentWidget() const { return m_CurrentWidget; }
    const std::shared_ptr<MenuWidget>& GetPreviousWidget() const { return m_PreviousWidget; }
    const std::shared_ptr<LayoutLayer>& GetBackgroundLayer() const { return m_BackgroundLayer; }
    bool IsInMenuAnimationPlaying() const { return m_InMenuAnimationPlaying; }
    // Whether the screen has been set up (its first insertion ran).
    bool IsSetUp() const { return m_Editor != nullptr; }
    // Whether its first insertion ended: the screen shows and waits for the
    // player.
    bool IsShown() const { return m_Shown; }
    // Whether a tap on the main panel reaches its buttons now: it is current
    // and settled, with no fade over the screen and no ending under way.
    bool IsMainPanelTakingTaps() const;

    void SetMTXWidgetActive();
    void SetMAZWidgetActive();
    void StartPersonalityMenu();
    void EndPersonalityMenu();
    void SetHelpHighlightVisibility(const CString& nodeName, bool visible);
    // The panel widget shows a panel: the camera shot, help and name fields.
    void OnPanelShown(const Symbol& panel);

    // ---- the 3-D preview (MAZLayerPreview.cpp) ----
    void SetCameraForPanel(const Symbol& panel);
    void StartSexSpecificAnimation();
    // The persona panel's pick: the persona's clip plays once.
    void SetPersonaAnim(const Symbol& persona);
    void OnAnimTrigger(const Symbol& trigger);
    void ResetMusicVolume();
    // The camera shot for a panel; the empty symbol for panels without one.
    static Symbol GetCameraShotForPanel(const Symbol& panel);

    Model* GetZebModel() const { return m_ZebModel.get(); }
    Model* GetCotModel() const { return m_CotModel.get(); }
    ::m3g::World* GetWorld() const { return m_World.get(); }
    ::m3g::Group* GetTurntable() const { return m_Turntable.get(); }
    ::m3g::Node* GetEnvironmentRoot() const { return m_EnvironmentRoot.get(); }
    gamecamera::GameCameraMAZ* GetPreviewCamera() const { return m_PreviewCamera.get(); }
    float GetAngle() const { return m_Angle; }
    float GetAngularVelocity() const { return m_AngularVelocity; }
    int GetTrackedPointer() const { return m_TrackedPointer; }
    // The room's user-id node, or null.
    ::m3g::Node* GetRoomNode(const Symbol& userID) const;

    // ---- the name fields (MAZLayerNames.cpp) ----
    void SetupTextInputWidgets(const std::shared_ptr<TextInputWidget>& first,
                               const std::shared_ptr<TextInputWidget>& last);
    void RandomizeNamePrompt();
    // The field's typed text when there is one, else the prompt.
    static String GetNameFromWidget(const std::shared_ptr<TextInputWidget>& field, const String& prompt);
    bool ShouldTextInputShow() const;
    // Shows the prompts: the first name as its field's prompt, the last name
    // as its field's text for an infant, else as its prompt.
    void ShowNamePrompts();
    const std::shared_ptr<TextInputWidget>& GetFirstNameField() const { return m_FirstNameField; }
    const std::shared_ptr<TextInputWidget>& GetLastNameField() const { return m_LastNameField; }
    const String& GetFirstNamePrompt() const { return m_FirstNamePrompt; }
    const String& GetLastNamePrompt() const { return m_LastNamePrompt; }

    // ---- edits, randomising and purchases (MAZLayerEdits.cpp) ----
    // A swatch's colour as the panels draw it.
    struct SwatchColour {
        uint8_t m_Red = 0;
        uint8_t m_Green = 0;
        uint8_t m_Blue = 0;
        uint8_t m_Alpha = 0xFF;
        bool operator==(const SwatchColour& other) const = default;
    };
    // Each edit step starts from the current record (the cached record, to
    // which the step can be reverted) and ends with the question before a
    // paid part is given up; an age change reassembles the Zeb, every other
    // change re-dresses it. Either eye sets both.
    void SetPart(const MAZDescription::PartType& type, const Symbol& id);
    void SetEyes(const Symbol& id);
    void SetColoredPartType(const MAZDescription::PartType& type, const Symbol& id, const Symbol& color);
    // The item's part (and colour, for a coloured type); nothing without one.
    void SetPartAndColour(const MAZDescription::PartType& type, const MAZItem* item);
    void SetOutfit(const MAZDescription& outfit);
    // The other sex's Zeb takes the screen (nothing when it is that sex
    // already), with its own look and name suggestions.
    void SetSex(const Symbol& sex);
    void RevertToCachedDescription();
    // Exchanges the Zeb shown, its user-selectable outfit and its name
    // prompts with the other-sex alternative.
    void SwitchMAZDescriptions();
    const OtherGender& GetOtherGender() const { return m_OtherGender; }
    // Randomise modes 1 and 2 of the set-up.
    void RandomizeForAddZeb();
    void RandomizeForAddBaby();
    // The random button: outfit, persona and name suggestions change.
    void RandomizeCurrentMAZ();
    // A persona other than the current one (none for an infant).
    void RandomizeCurrentMAZTraits();
    void SetPersona(const Symbol& persona);
    // Buys the item when both currencies cover it, else offers the store.
    bool PurchasePart(const MAZDescription::PartType& type, const MAZItem& item);
    // The lists and selections of the current record's base model.
    const vnstl::vector<MAZItem>* GetItemList(const MAZDescription::PartType& type) const;
    Symbol GetSelectedPart(const MAZDescription::PartType& type) const;
    Symbol GetPartSelectedColor(const MAZDescription::PartType& type) const;
    vnstl::vector<Symbol> GetPartSymbolList(const MAZDescription::PartType& type) const;
    // The swatch of the eye's or skin's texture; opaque black without one.
    SwatchColour GetEyeColor(const Symbol& id);
    SwatchColour GetSkinColor(const Symbol& id);
    // Reads the colour swatches of the skin and eye lists.
    void LoadSwatches();
    // Logs the clothing sponsor's event for the part in the colour: under
    // the context, or without one under "part_colour" (its last 20
    // characters).
    void DoSponsorshipTelemetry(const Symbol& part, const Symbol& color, const String& context) const;

    // ---- accept, leave and delete (MAZLayerFlows.cpp) ----
    // The buttons' questions; each "yes" runs the ending below it, each
    // "no" brings the main panel back. While one waits for its answer the
    // buttons ask nothing more: a second question would outlive the screen
    // and come up over the game it loads.
    void TryStartGame();
    void TryExitMAZ();
    void TryRemoveZeb();
    bool IsQuestionOpen() const { return m_QuestionOpen; }
    // Each answer's handler closes the question before its ending runs.
    void CloseQuestion() { m_QuestionOpen = false; }
    // Writes the Zeb into the save and loads the game again; a new Zeb the
    // player cannot pay for is offered the store instead, and nothing is
    // written.
    void StartGame();
    // Discards a new Zeb or keeps the Zeb as stored, and loads the game
    // again as the mode asks.
    void ExitMAZ();
    // Marks the Zeb dead and leaves.
    void RemoveZeb();
    // An ending asked for the game's reload; the reload has started (a load
    // under way refuses another: each update asks again until it starts).
    bool IsReloadRequested() const { return m_ReloadRequested; }
    bool HasReloadStarted() const { return m_ReloadStarted; }
    // The names the fields give, each falling back to its prompt.
    String GetFirstName() const;
    String GetLastName() const;

    // The developer menu's entry that puts one item of the skin, fx or
    // accessory list on the Zeb of the live screen (nothing without one).
    class ChangePartEntry {
    public:
        ChangePartEntry(const MAZDescription::PartType& type, const MAZItem& item);
        // "MAZ Layer/Change Part/" with the part type's name, "/" and the
        // item's name, and "/" and its colour for a type with colours.
        const std::string& GetPath() const { return m_Path; }
        void Run() const;

    private:
        const MAZDescription::PartType* m_Type;
        Symbol m_Part;
        Symbol m_Color;
        std::string m_Path;
    };
    // The entries of the current base model's lists, in list order.
    std::vector<ChangePartEntry> GetChangePartEntries() const;

private:
    // ---- life cycle (MAZLayer.cpp) ----
    bool OnLayerInsertEvent();
    void Setup();
    void SetupMAZ();
    void SetupLayouts();
    void RegisterAgeEntries();
    void RegisterSetupEntries();
    template <int Age>
    static void DebugSetAge(void* context);
    static void DebugDumpModel(void* context);
    static void DebugRandomiseForAddZeb(void* context);
    void SetWidget(const std::shared_ptr<MenuWidget>& widget);
    void SetInMenuAnimation(const Symbol& animation);
    void ClearInMenuAnimation();
    void InMenuAnimationFinished();
    void UnfocusNameFields();
    void HideNameFields();
    bool IsSwitchInProgress() const;

    // ---- preview (MAZLayerPreview.cpp) ----
    void Setup3D();
    void Setup3DBackground();
    void EnableBackground(bool on);
    void UpdatePreview(float stepMs);
    void UpdateTurntableVelocity(float stepMs);
    bool OnPointerPress(const PointerPressEvent& press);
    bool OnPointerMove(const PointerMoveEvent& move);
    bool OnPointerRelease(const PointerReleaseEvent& release);
    bool OnPointerCancel(const PointerCancelEvent& cancel);
    void ReleasePreview();

    // ---- edits (MAZLayerEdits.cpp) ----
    // Shows the editor's current record on the Zeb: reassembled, or
    // re-dressed.
    void AssembleZebModel();
    void ModifyZebModel();
    // The question of the edit step's end; its "no" reverts the step.
    void ConfirmEditStep();
    // Dresses a new Zeb of the current age and sex at random.
    void DressNewZeb();
    SwatchColour GetSwatchColour(const CString& texture);

    // ---- accept, leave and delete (MAZLayerFlows.cpp) ----
    // Asks for the game's reload, then runs `then` once it has started.
    void RequestReload(std::function<void()> then);
    // Each update: starts a requested reload that a load under way refused.
    void UpdateReload();
    bool CanPayZebCost() const;
    void ShowZebCostShortfall();
    bool m_QuestionOpen = false;

    std::shared_ptr<LayoutLayer> m_BackgroundLayer;
    std::shared_ptr<MAZWidget> m_MAZWidget;
    std::shared_ptr<MenuMTXCurrencyWidget> m_MTXWidget;
    std::shared_ptr<MenuWidget> m_CurrentWidget;
    std::shared_ptr<MenuWidget> m_PreviousWidget;
    bool m_InMenuAnimationPlaying = false;
    Symbol m_InMenuAnimation;
    std::unique_ptr<MAZEditorUI> m_Editor;
    OtherGender m_OtherGender;
    MAZRandomise m_Randomise = MAZRandomise::kKeep;
    std::shared_ptr<ZebRecord> m_Zeb;
    std::shared_ptr<SaveGame> m_SaveGame;
    std::function<void()> m_OnAccept;
    std::function<void()> m_OnAbandon;
    int m_CostZebcoins = 0;
    int m_CostLifestylePoints = 0;

    // Preview state.
    midp::ReferenceCountedPointer<Model> m_ZebModel;
    midp::ReferenceCountedPointer<Model> m_CotModel;
    midp::ReferenceCountedPointer<::m3g::Node> m_CameraSceneRoot;
    midp::ReferenceCountedPointer<::m3g::Node> m_EnvironmentRoot;
    midp::ReferenceCountedPointer<AnimPlayer3D> m_EnvironmentAnimation;
    bool m_DebugSkeleton = false;
    std::unordered_map<int32_t, ::m3g::Node*> m_NodeMap;
    float m_StandingPoint[3] = { 0.0f, 0.0f, 0.0f };
    midp::ReferenceCountedPointer<::m3g::World> m_World;
    midp::ReferenceCountedPointer<::m3g::Group> m_Turntable;
    midp::ReferenceCountedPointer<::m3g::Camera> m_OverlayCamera;
    std::shared_ptr<gamecamera::GameCameraMAZ> m_PreviewCamera;
    std::shared_ptr<Layer> m_ClearLayer;
    float m_Angle = kStartAngle;
    float m_AngularVelocity = 0.0f;
    int m_TrackedPointer = -1;
    int m_PreviousX = 0;
    int m_LatestX = 0;

    int m_Mode;
    std::shared_ptr<TextInputWidget> m_FirstNameField;
    std::shared_ptr<TextInputWidget> m_LastNameField;
    String m_FirstNamePrompt;
    String m_LastNamePrompt;
    sound::GameSoundManager::AutoSoundHandle m_VoiceHandle;
    MAZLayerSetup m_Setup;
    String m_TelemetryContext;
    // The swatch colours (0xRRGGBB) by texture name.
    std::unordered_map<std::string, int32_t> m_Swatches;
    // Shown: the first insertion ended.
    bool m_Shown = false;
    // Whether the main panel took taps at the last update.
    bool m_MainPanelTookTaps = false;
    // An ending asked for the game's reload, which has started; what runs
    // once it has.
    bool m_ReloadRequested = false;
    bool m_ReloadStarted = false;
    std::function<void()> m_AfterReload;
};

} // namespace qf::app
