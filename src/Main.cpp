// The engine program: starts the system, reports on the log channels what the
// engine core found, and shuts down in order.
#include "qf/Format.h"
#include "qf/Log.h"
#include "qf/Platform.h"
#include "qf/String.h"
#include "qf/Symbol.h"
#include "qf/System.h"

#include <cstdio>

int main()
{
    // Static start (symbols, Base64 tables, debug tables) has run before main.
    qf::System::Init();

    qf::Platform* platform = qf::Platform::GetPlatform();
    qf::CString version = platform ? qf::StringToCString(platform->GetDeviceVersion()) : qf::CString("unknown");
    qf::Symbol name("Zebtown");

    std::ostream& info = qf::log::info.GetStream();
    info << qf::Format("{0}: engine core started on kernel {1}\n", name, version);
    info << qf::Format("{0}: the symbol's text hashes to {1:x}\n", name,
                       static_cast<int>(qf::Symbol::Hash(name.c_str())));
    qf::log::trace.GetStream() << "shutting down\n";

    qf::System::Shutdown();
    // Static shutdown follows at process exit and reports the allocation groups.
    return 0;
}
