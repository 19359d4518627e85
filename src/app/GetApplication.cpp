// The game's one application, constructed on first use.
#include "app/Application.h"
#include "app/ApplicationShutdownProxy.h"
#include "qf/SystemShutdownItem.h"

namespace qf {

IApplication* IApplication::GetApplication()
{
    // A function-local static: constructed once, whichever thread asks first.
    static IApplication* s_Application = [] {
        auto* application = new app::Application;
        new SystemShutdownPointer<app::ApplicationShutdownProxy>(new app::ApplicationShutdownProxy(application),
                                                                 "Application");
        // Fully built now: the platform may reach it and its ticks begin.
        application->Start();
        return static_cast<IApplication*>(application);
    }();
    return s_Application;
}

} // namespace qf
