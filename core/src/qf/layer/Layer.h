// One layer of the screen: it is offered events, updated, prepared and drawn
// by the layer stack that holds it, and hears about its place in the stack
// through the layer events.
#pragma once

#include "qf/IEventListener.h"
#include "qf/renderer/Renderer.h"

#include <cstdint>

namespace qf {

class LayerStack;
class Timestep;

class Layer : public IEventListener {
public:
    // `name` is kept, not copied, and names the layer's drawing for GL
    // debuggers.
    explicit Layer(const char* name);
    ~Layer() override;
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    bool OnEvent(const Event& event) override;
    // Before any layer is drawn; every layer of the stack, hidden or not.
    virtual void OnPrepare(const boost::intrusive_ptr<::m3g::Renderer>& renderer);
    virtual void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) = 0;
    // True stops the update of the layers below.
    virtual bool OnUpdate(const Timestep& timestep);
    // True hides every layer below from drawing.
    virtual bool IsOpaque() const;
    // Stores the size and tells the layer itself with a resize event.
    virtual void SetSize(int32_t width, int32_t height);
    virtual int32_t GetWidth() const;
    virtual int32_t GetHeight() const;
    virtual void SetVisible(bool visible);
    virtual bool IsVisible() const;
    virtual bool ReceivesEvents() const;
    // Whether the stack draws the layer although it is hidden, for a layer
    // that shows something of its own even then; false by default.
    virtual bool DrawsWhenHidden() const { return false; }

    const char* GetName() const { return m_Name; }
    // The stack that holds the layer; null while none does.
    LayerStack* GetStack() const { return m_Stack; }

private:
    friend class LayerStack;

    bool m_Visible = true;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    LayerStack* m_Stack = nullptr;
    const char* m_Name;
};

} // namespace qf
