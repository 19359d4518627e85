// The stand-in game application.
#include "app/Application.h"

#include "app/ClearLayer.h"
#include "qf/LogBuffer.h"
#include "qf/Platform.h"
#include "qf/System.h"
#include "qf/layer/LayerStack.h"

#include <memory>

namespace qf::app {

Application::Application()
{
    // The process ends without releasing the engine: nothing is saved at
    // shutdown, so the time is spared.
    System::SkipShutdown();
    System::SkipStaticShutdown();
    RegisterApplication(this);
}

Application::~Application()
{
    DeregisterApplication(this);
    // The ticks call into this class: they end before its members go.
    if (!IsDestroyed())
        OnDestroyThreadUnsafe();
}

void Application::OnCreate()
{
    BaseApplication::OnCreate();
    InitCrashTest();
    m_Timer.SetMinimumTimestep(1);
    if (LayerStack* layers = GetLayerStack())
        layers->Push(std::make_shared<ClearLayer>());
    // Nothing more to load.
    ResetCrashCount();
}

void Application::OnLocalNotificationReceived(const CString& name)
{
    log::info.GetStream() << "Local notification received: " << name << "\n";
}

void Application::OnOpenURL(const String& url)
{
    if (Platform* platform = Platform::GetPlatform())
        platform->SetLaunchURL(url);
}

} // namespace qf::app
