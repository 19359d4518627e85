// The process entry: command line, host, application delegate, loop.
#include "platform/linux/host/CoreMain.h"

#include "platform/linux/host/AppDelegate.h"
#include "platform/linux/host/HeadlessGLContext.h"
#include "platform/linux/host/HostOptions.h"
#include "platform/linux/host/SDLHost.h"
#include "qf/LogBuffer.h"
#include "qf/Platform.h"
#include "qf/application/IApplication.h"

#include <cstdio>
#include <thread>
#include <vector>

namespace qf {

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
    if (!host.IsReady())
        return 1;
    // Loading the GL driver is the longest step of a headless start and needs
    // nothing of the game: it runs beside the launch, and the run loop's first
    // context waits only for what is left of it. Joined before the host goes.
    std::jthread displayStart;
    if (host.IsHeadless())
        displayStart = std::jthread([] { HeadlessGLContext::InitializeDisplay(); });
    AppDelegate delegate(&IApplication::GetApplication);
    host.Launch(delegate);
    return host.Run();
}

} // namespace qf
