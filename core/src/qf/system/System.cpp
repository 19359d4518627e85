// The engine's ordered start-up and shutdown: static start before main,
// launch, termination and process exit, each calling its services in a fixed
// order.
#include "qf/System.h"

#include "qf/Base64.h"
#include "qf/ConsoleListener.h"
#include "qf/LogBuffer.h"
#include "qf/Platform.h"
#include "qf/Symbol.h"
#include "qf/SymbolPath.h"
#include "qf/debug/ActionList.h"
#include "qf/debug/AllocationMetrics.h"
#include "qf/debug/DebugGraph.h"
#include "qf/debug/DebugMenu.h"
#include "qf/debug/StringTable.h"
#include "qf/prism/Shader.h"

namespace qf {

void System::StaticInit()
{
    debug::StringTable::Init();
    debug::AllocationMetrics::Init();
    Symbol::Init();
    SymbolPath::Init();
    base64::Init();
}

void System::StaticShutdown()
{
    if (s_SkipStaticShutdown)
        return;
    SymbolPath::Shutdown();
    Symbol::Shutdown();
    debug::AllocationMetrics::Shutdown();
    debug::StringTable::Shutdown();
    log::ConsoleListener::GetConsoleListener().Shutdown();
    Platform::UnregisterErrorHandler();
}

void System::Init()
{
    if (!s_SuppressErrorTrap)
        Platform::RegisterErrorHandler();
    debug::ActionList::Init();
    log::LogBuffer::DebugInit();
    debug::DebugGraph::Init();
}

void System::Shutdown()
{
    // The shader cache goes even when the rest is skipped.
    prism::Shader::ClearShaderMap();
    if (s_SkipShutdown)
        return;
    ShutdownRegisteredItems();
    debug::DebugGraph::Shutdown();
    debug::DebugMenu::ReleaseDebugMenuLayer();
    log::LogBuffer::DebugShutdown();
    debug::ActionList::Shutdown();
}

namespace {

// How many units have started the system; only the first starts it and only
// the last one to exit ends it. Constant-initialised, so it is valid before
// any static object of the process is constructed.
int s_StaticStartCount = 0;

struct StaticStart {
    StaticStart()
    {
        if (s_StaticStartCount++ == 0)
            System::StaticInit();
    }
    ~StaticStart()
    {
        if (--s_StaticStartCount == 0)
            System::StaticShutdown();
    }
};

StaticStart s_StaticStart;

} // namespace

} // namespace qf
