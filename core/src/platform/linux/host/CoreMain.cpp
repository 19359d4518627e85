// The process entry: command line, host, application delegate, loop.
#include "platform/linux/host/CoreMain.h"

#include "platform/linux/host/AppDelegate.h"
#include "platform/linux/host/HostOptions.h"
#include "platform/linux/host/SDLHost.h"
#include "qf/LogBuffer.h"
#include "qf/Platform.h"
#include "qf/application/IApplication.h"

#include <cstdio>
#include <vector>

namespace qf {

// Carries the process from its arguments to the end of the host's loop. The options are parsed
// first, then their folders are prepared, and the host is built from the result, so bad options or
// folders end with status 2 before a host exists.
int CoreMain(int argc, char** argv)
{
    Platform::SetMainThread();
    HostOptions options;
    CString error;
    if (!HostOptions::Parse(argc, argv, options, error)) {
        std::fprintf(stderr, "%s\n%s", error.c_str(), HostOptions::Usage());
        return 2;
    }
    if (options.m_Help) {
        std::fputs(HostOptions::Usage(), stdout);
        return 0;
    }
    // A root that cannot hold the player's files would lose them silently.
    std::vector<CString> warnings;
    if (!HostOptions::PrepareFolders(options, error, warnings)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    for (const CString& warning : warnings)
        log::warn.GetStream() << "Warning: " << warning << "\n";
    SDLHost host(options);
    // Status 1 tells a host that did not come up from unusable options.
    if (!host.IsReady())
        return 1;
    // Declared after the host, the delegate is destroyed before it.
    AppDelegate delegate(&IApplication::GetApplication);
    host.Launch(delegate);
    return host.Run();
}

} // namespace qf
