// The defaults of a layer and its size and visibility.
#include "qf/layer/Layer.h"

#include "qf/LayerEvents.h"
#include "qf/layer/LayerStack.h"

namespace qf {

// A null name becomes an empty string, so GetName never returns null.
Layer::Layer(const char* name)
    : m_Name(name ? name : "")
{
}

Layer::~Layer() = default;

bool Layer::OnEvent(const Event& event)
{
    (void)event;
    return false;
}

void Layer::OnPrepare(const boost::intrusive_ptr<::m3g::Renderer>& renderer)
{
    (void)renderer;
}

bool Layer::OnUpdate(const Timestep& timestep)
{
    (void)timestep;
    return false;
}

bool Layer::IsOpaque() const
{
    return false;
}

void Layer::SetSize(int32_t width, int32_t height)
{
    m_Width = width;
    m_Height = height;
    // Sent after both fields are stored, so a handler that asks for the size gets the new one. It
    // goes out even when the size is unchanged.
    OnEvent(LayerResizeEvent(width, height));
}

int32_t Layer::GetWidth() const
{
    return m_Width;
}

int32_t Layer::GetHeight() const
{
    return m_Height;
}

void Layer::SetVisible(bool visible)
{
    // Only a real change marks the stack's snapshot for renewal.
    if (m_Visible == visible)
        return;
    m_Visible = visible;
    if (m_Stack)
        m_Stack->Refresh();
}

bool Layer::IsVisible() const
{
    return m_Visible;
}

bool Layer::ReceivesEvents() const
{
    // A hidden layer is passed over by the stack's event walk unless a subclass overrides this.
    return m_Visible;
}

} // namespace qf
