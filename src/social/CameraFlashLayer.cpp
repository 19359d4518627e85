// The camera flash's states, its alpha curve and its drawing.
#include "social/CameraFlashLayer.h"

#include "qf/Event.h"
#include "qf/Timestep.h"
#include "qf/application/BaseApplication.h"
#include "qf/layer/LayerStack.h"
#include "qf/math/Color.h"
#include "qf/scene2dnew/SpriteGraphics.h"

#include <memory>

namespace qf::app {

// Drives a one-shot white flash whose four working states advance in OnUpdate, at most one state
// per call apart from the first. The constructor starts the alpha rising, OnUpdate moves the state
// on when the alpha meets its target, and OnDraw paints whatever alpha results. This static flag
// is raised by the constructor and dropped by the destructor, so CreateCameraFlash can refuse a
// second flash. The dialog opener has to be installed before the peak, or the flash runs without a
// dialog.
bool CameraFlashLayer::s_InstanceCreated = false;

namespace {

CameraFlashLayer::DialogOpener& FlashDialogOpener()
{
    // Built on first use, so an opener can be installed even during static initialisation.
    static CameraFlashLayer::DialogOpener s_Opener;
    return s_Opener;
}

LayerStack* FlashLayerStack()
{
    BaseApplication* application = BaseApplication::GetBaseApplication();
    return application ? application->GetLayerStack() : nullptr;
}


} // namespace

void CameraFlashLayer::SetDialogOpener(DialogOpener opener)
{
    FlashDialogOpener() = std::move(opener);
}

void CameraFlashLayer::CreateCameraFlash()
{
    if (s_InstanceCreated)
        return;
    LayerStack* stack = FlashLayerStack();
    if (!stack)
        return;
    stack->Push(std::make_shared<CameraFlashLayer>());
}

CameraFlashLayer::CameraFlashLayer() : SpriteGraphicsLayer("CameraFlashLayer")
{
    m_Alpha.SetTargetValue(255.0f, 0.1f);
    s_InstanceCreated = true;
}

CameraFlashLayer::~CameraFlashLayer()
{
    s_InstanceCreated = false;
}

// The hide and unhide events (1011, 1012) return false here too, so the flash doesn't block its
// own messages to the layers below.
bool CameraFlashLayer::OnEvent(const Event& event)
{
    // Press, move and release; a cancel goes on to the layers below.
    return event.m_Type == 1 || event.m_Type == 2 || event.m_Type == 3;
}

bool CameraFlashLayer::OnUpdate(const Timestep& timestep)
{
    switch (m_State) {
    case 0:
        SendToStack(kEventForceHideNativeViews);
        m_State = 1;
        [[fallthrough]];
    case 1:
        if (m_Alpha.GetValue() == m_Alpha.GetTargetValue()) {
            m_State = 2;
            // The dialog's constructor takes the picture in this update.
            if (const DialogOpener& opener = FlashDialogOpener())
                opener();
        }
        break;
    case 2:
        // A fresh filter drops the finished rise; the fade then runs from 255 to 0 over one
        // second.
        m_Alpha = HermiteFilter();
        m_Alpha.Reset(255.0f);
        m_Alpha.SetTargetValue(0.0f, 1.0f);
        m_State = 3;
        break;
    case 3:
        if (m_Alpha.GetValue() == m_Alpha.GetTargetValue()) {
            m_State = 4;
            SendToStack(kEventAllowUnhideNativeViews);
            // The stack's copy of its list keeps this layer alive to the end
            // of the update.
            if (LayerStack* stack = GetStack())
                stack->Remove(*this);
        }
        break;
    default: break;
    }
    // Runs after the switch, so each state check sees the alpha left by the previous update. The
    // filter counts in seconds: 16 ms becomes 0.016.
    m_Alpha.Update(float(timestep.GetMilliseconds()) * 0.001f);
    return false;
}

void CameraFlashLayer::SendToStack(int32_t type)
{
    if (LayerStack* stack = GetStack())
        stack->OnEvent(Event(type));
}

void CameraFlashLayer::OnDraw(SpriteGraphics& graphics)
{
    // The fraction is cut off, so 254.9 is drawn as 254.
    graphics.SetColor(Color(255, 255, 255, static_cast<uint8_t>(static_cast<int>(m_Alpha.GetValue()))));
    graphics.FillRect(0.0f, 0.0f, float(GetWidth()), float(GetHeight()));
}

} // namespace qf::app
