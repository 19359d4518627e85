// The allocation metrics' groups and their report at shutdown.
#include "qf/debug/AllocationMetrics.h"

#include "qf/ConsoleListener.h"
#include "qf/LogBuffer.h"
#include "qf/System.h"

#include <cstdlib>
#include <cstring>

namespace qf {
namespace debug {

namespace {

// Constant-initialised, so they are valid whichever static object starts first.
AllocationMetrics* s_Metrics = nullptr;
bool s_CleanedUp = false;
bool s_ReportEnabled = false;
bool s_ReportAtExit = false;

bool EnvironmentAsksForReport()
{
    const char* value = std::getenv(AllocationMetrics::kReportVariable);
    return value && *value && std::strcmp(value, "0") != 0;
}

void ReportAtExit()
{
    // The static shutdown reports in its own order unless it is skipped.
    if (System::s_SkipStaticShutdown)
        AllocationMetrics::Shutdown();
}

} // namespace

AllocationMetrics::AllocationMetrics()
    : m_First(nullptr)
    , m_Last(nullptr)
{
    for (const char* name : {"total", "default", "debug", "string", "cstring"})
        AddGroup(name);
}

AllocationMetrics::~AllocationMetrics()
{
    while (m_First) {
        AllocationGroup* next = m_First->m_Next;
        delete m_First;
        m_First = next;
    }
}

void AllocationMetrics::AddGroup(const char* name)
{
    AllocationGroup* group = new AllocationGroup(name);
    group->m_Prev = m_Last;
    if (m_Last)
        m_Last->m_Next = group;
    else
        m_First = group;
    m_Last = group;
}

AllocationGroup* AllocationMetrics::FindGroup(const char* name) const
{
    if (!name)
        return nullptr;
    for (AllocationGroup* group = m_First; group; group = group->m_Next) {
        if (group->m_Name && std::strcmp(group->m_Name, name) == 0)
            return group;
    }
    return nullptr;
}

void AllocationMetrics::Init()
{
    if (!s_Metrics && !s_CleanedUp)
        s_Metrics = new AllocationMetrics;
    if (EnvironmentAsksForReport())
        SetReportEnabled(true);
}

void AllocationMetrics::SetReportEnabled(bool enabled)
{
    s_ReportEnabled = enabled;
    // A program may skip the orderly shutdown at exit to end sooner; the
    // report it was asked for is still written then.
    if (enabled && !s_ReportAtExit) {
        s_ReportAtExit = true;
        std::atexit(ReportAtExit);
    }
}

bool AllocationMetrics::IsReportEnabled()
{
    return s_ReportEnabled || EnvironmentAsksForReport();
}

void AllocationMetrics::Shutdown()
{
    if (s_Metrics && IsReportEnabled()) {
        // A channel of its own, so the report still has a listener while the
        // process's static objects are being destroyed.
        log::LogBuffer channel("shutdown", &log::ConsoleListener::GetConsoleListener(), true, false);
        std::ostream& out = channel.GetStream();
        for (AllocationGroup* group = s_Metrics->m_First; group; group = group->m_Next) {
            out << (group->m_Name ? group->m_Name : "") << " count=" << group->m_Counters[0]
                << " bytes=" << group->m_Counters[1] << " maxCount=" << group->m_Counters[2]
                << " maxBytes=" << group->m_Counters[3] << '\n';
        }
    }
    delete s_Metrics;
    s_Metrics = nullptr;
    s_CleanedUp = true;
}

AllocationMetrics* AllocationMetrics::Get()
{
    return s_Metrics;
}

bool AllocationMetrics::IsCleanedUp()
{
    return s_CleanedUp;
}

} // namespace debug
} // namespace qf
