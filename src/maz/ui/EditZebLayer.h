// The base of the edit-Zeb shops' screens: one Zeb of the household on a
// stage, restyled through a stack of menu widgets. It owns the shop's data,
// the appearance editor and the widget stack; on insertion it sets the shop
// up and puts its extra layers, the fade and the notifications in order
// around itself; the stack's top widget transitions in while the one it
// replaces transitions out, and hides while the notifications are busy.
#pragma once

#include "maz/MAZDescription.h"
#include "maz/ui/EditZebLayerData.h"
#include "microedition/ReferenceCountedPointer.h"
#include "qf/String.h"
#include "sound/GameSoundManager.h"
#include "symbols/ZebSymbol.h"
#include "toolkit/LayoutLayer.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace m3g {
class Camera;
class Group;
class Node;
class World;
} // namespace m3g

namespace qf {
class Layer;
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
class LayoutWidget;
class MAZEditor_New;
class Model;
class MenuMTXCurrencyWidget;
class MenuWidget;
class PointerBlockLayer;
class SaveGame;
class ZebRecord;

class EditZebLayer : public LayoutLayer {
public:
    struct CameraData {
        Symbol m_State;
    };
    using CameraMap = std::map<Symbol, std::map<Symbol, CameraData>>;

    // The longest telemetry context kept; a longer one keeps its end.
    static constexpr size_t kTelemetryContextLength = 20;
    // The longest step one update advances the screen by.
    static constexpr int32_t kMaxStepMs = 33;
    // How often the top widget is told to refresh itself.
    static constexpr int32_t kRefreshIntervalMs = 1000;

    EditZebLayer(const Symbol& shopId, std::shared_ptr<SaveGame> saveGame, std::shared_ptr<ZebRecord> zeb);
    ~EditZebLayer() override;

    // Stores the record and starts editing its appearance.
    void SetZebRecord(std::shared_ptr<ZebRecord> zeb);
    const std::shared_ptr<ZebRecord>& GetZebRecord() const { return m_ZebRecord; }
    const std::shared_ptr<SaveGame>& GetSaveGame() const { return m_SaveGame; }
    const Symbol& GetShopId() const { return m_ShopId; }

    // Keeps the last kTelemetryContextLength characters of `context`.
    void SetTelemetryContext(const String& context);
    const String& GetTelemetryContext() const { return m_TelemetryContext; }

    void PushWidget(const std::shared_ptr<MenuWidget>& widget);
    // Nothing on an empty stack.
    void PopWidget();
    void SetTopWidgetActive();
    // TRANSITION_OUT plays TRANSITION_IN backwards on both widgets.
    void PlayBackgroundWidgetAnimation(const Symbol& clip);
    // Pushes the currency store; closing it pops back to the widget below.
    void ShowMTXStore();
    // Nothing before insertion.
    void BlockAllInput(bool block);
    bool IsInfant() const;

    bool OnEvent(const Event& event) override;
    bool OnUpdate(const Timestep& timestep) override;
    // The stage through its camera, then the menus through the 2D camera.
    void OnDraw(SpriteGraphics& graphics) override;

    // ---- the stage ----
    // Moves the camera to the state the shop gives the id for the Zeb's age
    // (the cameras without an age when the age has none).
    void SetCamera(const Symbol& cameraId);
    // Places the stage at a locator of the background scene and turns the
    // Zeb; nothing without the locator.
    void MoveZebToLocator(const Symbol& locatorId, float rotation);
    // The description the model shows: the Naked outfit over the Default
    // description while the clothing is hidden; the editor is not changed.
    MAZDescription GetModelDescription() const;
    void AssembleZebModel(int flags);
    // In place when assembled, else assembled.
    void ModifyZebModel(int flags);
    void SetClothingVisible(bool visible);
    bool IsClothingVisible() const { return m_ClothingVisible; }
    // The editor's description-changed handler: the model follows the edit.
    void OnDescriptionChanged(MAZEditor_New& editor);
    void StartSexSpecificAnimation();
    // Plays the Zeb's voice triggers ("SOUND_<vocalisation>:MAZ...").
    virtual void OnModelAnimTrigger(const Symbol& trigger);
    // The camera's transition clips' triggers; nothing here.
    virtual void OnCameraAnimTrigger(const Symbol& trigger) { (void)trigger; }
    // The opaque backdrop draws only while the Zeb is not an infant.
    void EnableBackground();
    void ResetMusicVolume();

    Model* GetZebModel() const { return m_ZebModel.get(); }
    Model* GetCotModel() const { return m_CotModel.get(); }
    ::m3g::Group* GetStageGroup() const { return m_StageGroup.get(); }
    ::m3g::World* GetWorld() const { return m_World.get(); }
    ::m3g::Node* GetBackgroundSceneNode() const { return m_BackgroundSceneNode.get(); }
    ::m3g::Node* GetLocator(const Symbol& locatorId) const;
    ::m3g::Camera* Get2DCamera() const { return m_2DCamera.get(); }
    gamecamera::GameCameraMAZ* GetCamera() const { return m_Camera.get(); }
    float GetRotationSpeed() const { return m_RotationSpeed; }
    const sound::GameSoundManager::AutoSoundHandle& GetVoiceHandle() const { return m_VoiceHandle; }

    // The description of that kind the editor now shows.
    virtual MAZDescription GetMAZDescription(MAZDescription::Type type) const = 0;

    const std::vector<std::shared_ptr<MenuWidget>>& GetWidgetStack() const { return m_WidgetStack; }
    const std::shared_ptr<MenuWidget>& GetTopWidget() const { return m_TopWidget; }
    const std::shared_ptr<MenuWidget>& GetPreviousWidget() const { return m_PreviousWidget; }
    const std::shared_ptr<MenuMTXCurrencyWidget>& GetStoreWidget() const { return m_StoreWidget; }
    const std::shared_ptr<LayoutLayer>& GetBackgroundLayer() const { return m_BackgroundLayer; }
    const std::shared_ptr<LayoutLayer>& GetOverlayLayer() const { return m_OverlayLayer; }
    const std::shared_ptr<Layer>& GetBackground3DLayer() const { return m_Background3DLayer; }
    const std::shared_ptr<Layer>& GetClearLayer() const { return m_ClearLayer; }
    const std::shared_ptr<PointerBlockLayer>& GetPointerBlockLayer() const { return m_PointerBlockLayer; }
    const std::shared_ptr<LayoutWidget>& GetBackgroundWidget() const { return m_BackgroundWidget; }
    const std::shared_ptr<LayoutWidget>& GetOverlayWidget() const { return m_OverlayWidget; }
    const CameraMap& GetCameras() const { return m_Cameras; }
    MAZEditor_New* GetEditor() const { return m_Editor.get(); }
    EditZebLayerData& GetLayerData() { return m_LayerData; }
    const EditZebLayerData& GetLayerData() const { return m_LayerData; }
    float GetZebRotation() const { return m_ZebRotation; }

protected:
    virtual void OnZebRecordChanged() {}
    // The subclass creates its widgets and pushes the first one.
    virtual void DoLayerSetup() = 0;

    // The stage: the world, the background scene with the clear layer and
    // its own layer below this one, the Zeb, the camera and the 2D camera.
    void Setup3D();
    void Setup3DBackground();
    // The shop's camera states by age and camera id.
    void LoadCameras();

    bool OnLayerInsertEvent();
    // Turning the Zeb under the finger; only a press is consumed.
    bool OnPointerPressEvent(const PointerPressEvent& press);
    bool OnPointerMoveEvent(const PointerMoveEvent& move);
    bool OnPointerReleaseEvent(const PointerReleaseEvent& release);
    bool OnPointerCancelEvent(const PointerCancelEvent& cancel);

private:
    void Setup();
    // Takes `name` out of `widget` into a new layer placed below `anchor`.
    void CreateWidgetLayer(const CString& name, const std::shared_ptr<MenuWidget>& widget, Layer& anchor,
                           std::shared_ptr<LayoutLayer>& layer, std::shared_ptr<LayoutWidget>& taken);
    bool IsWidgetChangeRunning() const { return m_TopWidget != m_PreviousWidget; }
    // The stage's share of a frame: the Zeb's and the backdrop's clips.
    void AdvanceStageAnimations(int32_t stepMs);
    // The Zeb's turn and the camera.
    void UpdateStage(int32_t stepMs);
    // The finger's speed, or the fling slowing down.
    void UpdateRotationSpeed(int32_t stepMs);
    // The infant lies in the cot, anyone older stands on the stage.
    void PlaceZebForAge(const MAZDescription& description);

    CameraMap m_Cameras;
    std::shared_ptr<MenuMTXCurrencyWidget> m_StoreWidget;
    std::shared_ptr<MenuWidget> m_TopWidget;
    std::shared_ptr<MenuWidget> m_PreviousWidget;
    std::vector<std::shared_ptr<MenuWidget>> m_WidgetStack;
    std::shared_ptr<LayoutLayer> m_BackgroundLayer;
    std::shared_ptr<Layer> m_Background3DLayer;
    std::shared_ptr<Layer> m_ClearLayer;
    std::shared_ptr<LayoutLayer> m_OverlayLayer;
    std::shared_ptr<PointerBlockLayer> m_PointerBlockLayer;
    std::shared_ptr<LayoutWidget> m_BackgroundWidget;
    std::shared_ptr<LayoutWidget> m_OverlayWidget;
    int32_t m_RefreshCountdown = 0;
    std::shared_ptr<ZebRecord> m_ZebRecord;
    std::shared_ptr<SaveGame> m_SaveGame;
    midp::ReferenceCountedPointer<Model> m_ZebModel;
    midp::ReferenceCountedPointer<Model> m_CotModel;
    midp::ReferenceCountedPointer<::m3g::Group> m_StageGroup;
    midp::ReferenceCountedPointer<::m3g::Node> m_CameraSceneNode;
    midp::ReferenceCountedPointer<::m3g::Node> m_BackgroundSceneNode;
    midp::ReferenceCountedPointer<AnimPlayer3D> m_BackgroundAnimation;
    std::unordered_map<int32_t, ::m3g::Node*> m_Locators;
    bool m_ClothingVisible = true;
    midp::ReferenceCountedPointer<::m3g::World> m_World;
    midp::ReferenceCountedPointer<::m3g::Camera> m_2DCamera;
    std::shared_ptr<gamecamera::GameCameraMAZ> m_Camera;
    float m_ZebRotation = -0.52f;
    float m_RotationSpeed = 0.0f;
    int m_TrackedPointer = -1;
    int m_PreviousPointerX = 0;
    int m_CurrentPointerX = 0;
    sound::GameSoundManager::AutoSoundHandle m_VoiceHandle;
    std::unique_ptr<MAZEditor_New> m_Editor;
    Symbol m_ShopId;
    String m_TelemetryContext;
    EditZebLayerData m_LayerData;
};

} // namespace qf::app
