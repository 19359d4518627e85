// Lets the system's ordered shutdown release the application through its
// process-wide interface.
#pragma once

#include "qf/application/IApplication.h"

namespace qf::app {

class ApplicationShutdownProxy {
public:
    explicit ApplicationShutdownProxy(IApplication* application) : m_Application(application) {}
    ~ApplicationShutdownProxy() { delete m_Application; }
    ApplicationShutdownProxy(const ApplicationShutdownProxy&) = delete;
    ApplicationShutdownProxy& operator=(const ApplicationShutdownProxy&) = delete;

    IApplication* Get() const { return m_Application; }

private:
    IApplication* m_Application;
};

} // namespace qf::app
