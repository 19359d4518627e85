// The allocation metrics' groups, from the static start to the static shutdown.
#include "qf/debug/AllocationMetrics.h"

#include <cstring>
#include <initializer_list>

namespace qf {
namespace debug {

namespace {

// Constant-initialised, so they are valid whichever static object starts first.
AllocationMetrics* s_Metrics = nullptr;
bool s_CleanedUp = false;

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
}

void AllocationMetrics::Shutdown()
{
    // A table of zeros would only mislead: nothing counts into the groups.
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
