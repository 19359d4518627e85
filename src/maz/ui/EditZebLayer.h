// The base of the edit-Zeb shops' screens: one Zeb of the household on a
// stage, restyled through a stack of menu widgets. It owns the shop's data,
// the appearance editor and the widget stack; on insertion it sets the shop
// up and puts its extra layers, the fade and the notifications in order
// around itself; the stack's top widget transitions in while the one it
// replaces transitions out, and hides while the notifications are busy.
#pragma once

#include "maz/MAZDescription.h"
#include "maz/ui/EditZebLayerData.h"
#include "toolkit/LayoutLayer.h"
#include "qf/String.h"
#include "symbols/ZebSymbol.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace qf {
class Layer;
}

namespace qf::app {

class LayoutWidget;
class MAZEditor_New;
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
    virtual void OnModelAnimTrigger(const Symbol& trigger) { (void)trigger; }
    virtual void OnCameraAnimTrigger(const Symbol& trigger) { (void)trigger; }

    // The stage: the clear layer and the background scene's layer below
    // this one, then the world, the Zeb and the camera.
    void Setup3D();
    // The shop's camera states by age and camera id.
    void LoadCameras();
    // Stand-in: the stage's work builds the Zeb's model here.
    void AssembleZebModel(int flags);

    bool OnLayerInsertEvent();

private:
    void Setup();
    // Takes `name` out of `widget` into a new layer placed below `anchor`.
    void CreateWidgetLayer(const CString& name, const std::shared_ptr<MenuWidget>& widget, Layer& anchor,
                           std::shared_ptr<LayoutLayer>& layer, std::shared_ptr<LayoutWidget>& taken);
    bool IsWidgetChangeRunning() const { return m_TopWidget != m_PreviousWidget; }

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
    float m_ZebRotation = -0.52f;
    std::unique_ptr<MAZEditor_New> m_Editor;
    Symbol m_ShopId;
    String m_TelemetryContext;
    EditZebLayerData m_LayerData;
};

} // namespace qf::app
