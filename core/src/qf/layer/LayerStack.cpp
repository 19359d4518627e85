// The layer stack: order, overlays, the layer events and the per-frame walks.
#include "qf/layer/LayerStack.h"

#include "qf/LayerEvents.h"
#include "qf/Timestep.h"
#include "qf/debug/DebugMenu.h"
#include "qf/layer/Layer.h"
#include "qf/renderer/OpenGLESRenderer.h"

#include <algorithm>

namespace qf {

namespace {

void DumpLayers(void* stack)
{
    static_cast<LayerStack*>(stack)->DebugDumpLayers();
}

} // namespace

LayerStack::LayerStack()
{
    debug::DebugMenu::Add("Core/Dump LayerStack", &DumpLayers, this);
}

LayerStack::~LayerStack()
{
    // This must run while the members are intact, since it sends events whose handlers may call
    // back into the stack.
    Clear();
    // The overlays may live on elsewhere; they must not point at a stack
    // that is gone.
    for (const LayerPointer& layer : m_Layers) {
        // A layer that another stack has since taken in points there, and that link must survive.
        if (layer->m_Stack == this)
            layer->m_Stack = nullptr;
    }
}

// --- changes -------------------------------------------------------------------

void LayerStack::Push(const LayerPointer& layer)
{
    if (!layer)
        return;
    // The caller's reference may point into the stack's own vector, which the events and the
    // insertion can change, so a separate owner is held.
    LayerPointer keep = layer;
    if (Layer* top = GetTopLayer())
        top->OnEvent(LayerUnexposeEvent());
    // The index is taken after the event, which may have changed the stack. With A, B and the
    // overlay O, a new layer lands at index 2, between B and O.
    m_Layers.insert(m_Layers.begin() + FirstOverlayIndex(), keep);
    // Set before Attach, because its events may start a per-frame walk, which must already see the
    // new layer.
    m_Dirty = true;
    Attach(keep);
    if (Layer* top = GetTopLayer())
        top->OnEvent(LayerExposeEvent());
}

void LayerStack::PushOverlay(const LayerPointer& layer)
{
    if (!layer)
        return;
    LayerPointer keep = layer;
    if (Layer* top = GetTopLayer())
        top->OnEvent(LayerUnexposeEvent());
    m_Layers.push_back(keep);
    m_Dirty = true;
    Attach(keep);
    // The marker names the lowest overlay, so later overlays, which go above it, leave it alone.
    if (!m_FirstOverlay)
        m_FirstOverlay = keep;
    if (Layer* top = GetTopLayer())
        top->OnEvent(LayerExposeEvent());
}

bool LayerStack::InsertAbove(const LayerPointer& anchor, const LayerPointer& layer)
{
    // IndexOf returns the size of the vector for a layer it does not find.
    if (!anchor || !layer || IndexOf(anchor.get()) == m_Layers.size())
        return false;
    LayerPointer keep = layer;
    // Only the top ordinary layer loses its place to the new one; an anchor further down was
    // already covered.
    if (anchor.get() == GetTopOrdinaryLayer())
        anchor->OnEvent(LayerUnexposeEvent());
    // Looked up again: the event may have changed the stack.
    const size_t index = IndexOf(anchor.get());
    // With three layers and the anchor at index 1 the new layer goes to 2. If the event took the
    // anchor out and left three, IndexOf gives 3, and the minimum keeps the position at the end
    // rather than past it.
    m_Layers.insert(m_Layers.begin() + std::min(index + 1, m_Layers.size()), keep);
    m_Dirty = true;
    Attach(keep);
    if (keep.get() == GetTopOrdinaryLayer())
        keep->OnEvent(LayerExposeEvent());
    return true;
}

bool LayerStack::InsertAbove(Layer& anchor, const LayerPointer& layer)
{
    return InsertAbove(FindLayerReference(anchor), layer);
}

bool LayerStack::InsertBelow(const LayerPointer& anchor, const LayerPointer& layer)
{
    if (!layer)
        return false;
    LayerPointer keep = layer;
    // An anchor that is not found yields the end of the vector. Below the lowest overlay the layer
    // lands under the marker and so counts as ordinary.
    m_Layers.insert(m_Layers.begin() + IndexOf(anchor.get()), keep);
    m_Dirty = true;
    Attach(keep);
    return true;
}

bool LayerStack::InsertBelow(Layer& anchor, const LayerPointer& layer)
{
    return InsertBelow(FindLayerReference(anchor), layer);
}

bool LayerStack::Remove(const LayerPointer& layer)
{
    if (!layer)
        return false;
    // The stack's entry may be the caller's only reference.
    LayerPointer keep = layer;
    // The overlay marker moves up first: a lowest overlay on its way out
    // then counts as the top ordinary layer, is unexposed like one, and the
    // layer that ends up on top is exposed.
    if (keep == m_FirstOverlay) {
        // With A and the overlays O and P, removing O moves the marker to P; removing the last
        // overlay clears it.
        const size_t index = IndexOf(keep.get());
        m_FirstOverlay = index + 1 < m_Layers.size() ? m_Layers[index + 1] : LayerPointer();
    }
    // Decided before anything is taken out, since afterwards the layer can no longer be found in
    // the stack.
    const bool wasTopOrdinary = keep.get() == GetTopOrdinaryLayer();
    if (wasTopOrdinary)
        keep->OnEvent(LayerUnexposeEvent());
    Detach(*keep);
    // Counted after Detach, whose event may itself have changed the stack.
    const size_t before = m_Layers.size();
    m_Layers.erase(std::remove(m_Layers.begin(), m_Layers.end(), keep), m_Layers.end());
    if (m_Layers.size() != before)
        m_Dirty = true;
    if (wasTopOrdinary) {
        if (Layer* top = GetTopLayer())
            top->OnEvent(LayerExposeEvent());
    }
    // True says that a layer was given, not that the stack held it.
    return true;
}

bool LayerStack::Remove(Layer& layer)
{
    // A layer the stack does not hold yields an empty pointer here, so unlike the pointer form
    // this sends it no remove event and returns false.
    return Remove(FindLayerReference(layer));
}

void LayerStack::Replace(const LayerPointer& old, const LayerPointer& replacement)
{
    if (!old || !replacement || old == replacement)
        return;
    LayerPointer keepOld = old;
    LayerPointer keepNew = replacement;
    if (keepOld.get() == GetTopOrdinaryLayer())
        keepOld->OnEvent(LayerUnexposeEvent());
    // This comes before the search, so the old layer gets its remove event even when the stack
    // does not hold it.
    Detach(*keepOld);
    bool replaced = false;
    for (LayerPointer& entry : m_Layers) {
        if (entry == keepOld) {
            entry = keepNew;
            replaced = true;
        }
    }
    if (!replaced)
        return;
    // The marker has to follow the swap. Left on the old layer it would no longer be found, and
    // FirstOverlayIndex would count the overlays as ordinary.
    if (m_FirstOverlay == keepOld)
        m_FirstOverlay = keepNew;
    m_Dirty = true;
    Attach(keepNew);
    if (keepNew.get() == GetTopOrdinaryLayer())
        keepNew->OnEvent(LayerExposeEvent());
}

void LayerStack::Replace(Layer& old, const LayerPointer& replacement)
{
    Replace(FindLayerReference(old), replacement);
}

void LayerStack::Clear()
{
    if (Layer* top = GetTopLayer())
        top->OnEvent(LayerUnexposeEvent());
    // A copy: the remove events may change the stack.
    const LayerVector ordinary(m_Layers.begin(), m_Layers.begin() + FirstOverlayIndex());
    for (const LayerPointer& layer : ordinary)
        Detach(*layer);
    // Matched by identity, not by position, as the remove events may have shifted the entries. A
    // new layer pushed by such an event is not in the copy and stays.
    m_Layers.erase(std::remove_if(m_Layers.begin(), m_Layers.end(),
                                  [&ordinary](const LayerPointer& layer) {
                                      return std::find(ordinary.begin(), ordinary.end(), layer) != ordinary.end();
                                  }),
                   m_Layers.end());
    m_Dirty = true;
}

LayerStack::LayerPointer LayerStack::FindLayerReference(const Layer& layer) const
{
    const size_t index = IndexOf(&layer);
    return index < m_Layers.size() ? m_Layers[index] : LayerPointer();
}

void LayerStack::SetSize(int32_t width, int32_t height)
{
    // Stored before the walk, so a layer attached by a handler gets the new size from Attach.
    m_Width = width;
    m_Height = height;
    // A copy: a layer may change the stack when it hears of its new size.
    const LayerVector layers = m_Layers;
    for (const LayerPointer& layer : layers)
        layer->SetSize(width, height);
}

int LayerStack::GetVisibleLayerCount() const
{
    const size_t end = FirstOverlayIndex();
    int count = 0;
    for (size_t i = 0; i < end; ++i) {
        if (m_Layers[i]->IsVisible())
            ++count;
    }
    return count;
}

// --- per frame ---------------------------------------------------------------

bool LayerStack::OnEvent(const Event& event)
{
    // The walk runs over a shared snapshot, so handlers may change the stack without upsetting the
    // iteration. A layer removed on the way stays alive until the walk ends and may still be
    // offered the event.
    const std::shared_ptr<const LayerVector> layers = GetSnapshot();
    for (auto it = layers->rbegin(); it != layers->rend(); ++it) {
        if ((*it)->ReceivesEvents() && (*it)->OnEvent(event))
            return true;
    }
    return false;
}

void LayerStack::OnUpdate(const Timestep& timestep)
{
    const std::shared_ptr<const LayerVector> layers = GetSnapshot();
    for (auto it = layers->rbegin(); it != layers->rend(); ++it) {
        // Visibility is tested first, so a hidden layer is neither updated nor able to stop the
        // ones below.
        if ((*it)->IsVisible() && (*it)->OnUpdate(timestep))
            return;
    }
}

void LayerStack::Prepare(const boost::intrusive_ptr<::m3g::Renderer>& renderer)
{
    const std::shared_ptr<const LayerVector> layers = GetSnapshot();
    for (const LayerPointer& layer : *layers)
        layer->OnPrepare(renderer);
}

void LayerStack::Draw(const boost::intrusive_ptr<::m3g::Renderer>& renderer)
{
    const std::shared_ptr<const LayerVector> layers = GetSnapshot();
    size_t start = 0;
    // The index is tested and then lowered, so three layers are visited as 2, 1, 0 and an empty
    // stack not at all. If only the middle one is opaque and visible, drawing starts at 1; with
    // none, at 0.
    for (size_t i = layers->size(); i-- > 0;) {
        const Layer& layer = *(*layers)[i];
        if (layer.IsOpaque() && layer.IsVisible()) {
            start = i;
            break;
        }
    }
    for (size_t i = start; i < layers->size(); ++i) {
        Layer& layer = *(*layers)[i];
        // A hidden layer that draws anyway is reached only at or above the starting layer.
        if (!layer.IsVisible() && !layer.DrawsWhenHidden())
            continue;
        ::m3g::OpenGLESRenderer::PushDebugMarker(layer.GetName());
        layer.OnDraw(renderer);
        ::m3g::OpenGLESRenderer::PopDebugMarker();
    }
}

void LayerStack::DebugDumpLayers()
{
    // Nothing is printed in this build; the walk stays for the debugger.
    for (const LayerPointer& layer : m_Layers)
        (void)layer;
}

// --- helpers ---------------------------------------------------------------------

std::shared_ptr<const LayerStack::LayerVector> LayerStack::GetSnapshot()
{
    // A changed stack gets a new vector and the old one is never edited, because an outer walk may
    // still be using it. Unchanged frames share one copy.
    if (m_Dirty || !m_Snapshot) {
        m_Snapshot = std::make_shared<const LayerVector>(m_Layers);
        m_Dirty = false;
    }
    return m_Snapshot;
}

size_t LayerStack::IndexOf(const Layer* layer) const
{
    for (size_t i = 0; i < m_Layers.size(); ++i) {
        if (m_Layers[i].get() == layer)
            return i;
    }
    return m_Layers.size();
}

size_t LayerStack::FirstOverlayIndex() const
{
    return m_FirstOverlay ? IndexOf(m_FirstOverlay.get()) : m_Layers.size();
}

Layer* LayerStack::GetTopLayer() const
{
    return m_Layers.empty() ? nullptr : m_Layers.back().get();
}

Layer* LayerStack::GetTopOrdinaryLayer() const
{
    const size_t index = FirstOverlayIndex();
    // Index 0 means that the stack is empty or holds overlays only.
    return index == 0 ? nullptr : m_Layers[index - 1].get();
}

void LayerStack::Attach(const LayerPointer& layer)
{
    // The stack and the size are set before the insert event, so its handler can already use both.
    layer->m_Stack = this;
    layer->SetSize(m_Width, m_Height);
    layer->OnEvent(LayerInsertEvent());
}

void LayerStack::Detach(Layer& layer)
{
    // Sent while the layer still knows its stack. The handler may hand the layer to another stack,
    // hence the test before the pointer is cleared.
    layer.OnEvent(LayerRemoveEvent());
    if (layer.m_Stack == this)
        layer.m_Stack = nullptr;
}

} // namespace qf
