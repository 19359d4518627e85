// The screen's stack of layers, bottom first: ordinary layers, then the
// overlays that always stay on top. Events go from the top down until a
// layer consumes them, updates from the top down until a layer stops them,
// and drawing starts at the topmost opaque layer. Used on the run-loop
// thread only.
#pragma once

#include "qf/IEventListener.h"
#include "qf/renderer/Renderer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qf {

class Layer;
class Timestep;

class LayerStack : public IEventListener {
public:
    using LayerPointer = std::shared_ptr<Layer>;

    LayerStack();
    // Clears the ordinary layers as Clear() does; the overlays leave the
    // stack without events.
    ~LayerStack() override;
    LayerStack(const LayerStack&) = delete;
    LayerStack& operator=(const LayerStack&) = delete;

    // From the top down, to every layer that receives events, until one
    // consumes the event. Overlays come first.
    bool OnEvent(const Event& event) override;
    // From the top down, to every visible layer, until one returns true.
    virtual void OnUpdate(const Timestep& timestep);

    // Puts the layer on top of the ordinary layers, below the overlays. A
    // null layer is ignored, and so is every operation below given one.
    void Push(const LayerPointer& layer);
    // Puts the layer on top of everything.
    void PushOverlay(const LayerPointer& layer);
    // Directly above `anchor`; false, changing nothing, when the anchor is
    // not in the stack.
    bool InsertAbove(const LayerPointer& anchor, const LayerPointer& layer);
    bool InsertAbove(Layer& anchor, const LayerPointer& layer);
    // Directly below `anchor`; on top of everything when the anchor is not
    // in the stack.
    bool InsertBelow(const LayerPointer& anchor, const LayerPointer& layer);
    bool InsertBelow(Layer& anchor, const LayerPointer& layer);
    // Takes every entry of the layer out. A layer that is not in the stack
    // still gets the remove event and the stack stays as it is.
    bool Remove(const LayerPointer& layer);
    bool Remove(Layer& layer);
    // Puts `replacement` wherever `old` is.
    void Replace(const LayerPointer& old, const LayerPointer& replacement);
    void Replace(Layer& old, const LayerPointer& replacement);
    // Takes the ordinary layers out; the overlays stay.
    void Clear();
    // The stack's pointer to that layer; empty when it is not in the stack.
    LayerPointer FindLayerReference(const Layer& layer) const;

    // The per-frame operations see the change from their next call on.
    void Refresh() { m_Dirty = true; }
    // Stores the size and gives it to every layer.
    void SetSize(int32_t width, int32_t height);
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    // The visible ordinary layers.
    int GetVisibleLayerCount() const;

    // Every layer, bottom first, visible or not.
    void Prepare(const boost::intrusive_ptr<::m3g::Renderer>& renderer);
    // The visible layers from the topmost opaque visible layer up.
    void Draw(const boost::intrusive_ptr<::m3g::Renderer>& renderer);

    // The layers, bottom first, and the lowest overlay (null when none).
    const std::vector<LayerPointer>& GetLayers() const { return m_Layers; }
    const LayerPointer& GetFirstOverlay() const { return m_FirstOverlay; }

    void DebugDumpLayers();

private:
    using LayerVector = std::vector<LayerPointer>;

    // The layers as the per-frame operations see them. Shared, so that a
    // per-frame operation started inside another keeps the outer one's
    // vector alive while it takes a new one.
    std::shared_ptr<const LayerVector> GetSnapshot();
    size_t IndexOf(const Layer* layer) const;
    // Where the overlays begin; the size of m_Layers when there are none.
    size_t FirstOverlayIndex() const;
    Layer* GetTopLayer() const;
    Layer* GetTopOrdinaryLayer() const;
    // Takes the layer in: its stack, its size and the insert event.
    void Attach(const LayerPointer& layer);
    // The remove event; the layer forgets this stack.
    void Detach(Layer& layer);

    LayerVector m_Layers;
    std::shared_ptr<const LayerVector> m_Snapshot;
    bool m_Dirty = true;
    LayerPointer m_FirstOverlay;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};

} // namespace qf
