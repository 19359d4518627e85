// The debug action list: its life as a singleton and its contents.
#include "qf/debug/ActionList.h"

#include <algorithm>
#include <atomic>

namespace qf {
namespace debug {

namespace {

// Constant-initialised, so registrations from static initialisers find it.
std::atomic<ActionList*> s_ActionList{nullptr};
std::mutex s_ActionListLifeMutex;

} // namespace

void ActionList::Init()
{
    GetActionList();
}

void ActionList::Shutdown()
{
    std::lock_guard<std::mutex> lock(s_ActionListLifeMutex);
    delete s_ActionList.exchange(nullptr);
}

ActionList* ActionList::Get()
{
    return s_ActionList.load();
}

ActionList& ActionList::GetActionList()
{
    if (ActionList* list = s_ActionList.load())
        return *list;
    std::lock_guard<std::mutex> lock(s_ActionListLifeMutex);
    if (!s_ActionList.load())
        s_ActionList.store(new ActionList);
    return *s_ActionList.load();
}

void ActionList::AddAction(std::unique_ptr<Action> action)
{
    if (!action)
        return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Actions.push_back(std::move(action));
}

void ActionList::DisableSerialization(const char* group)
{
    if (!group)
        return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (std::find(m_UnserializedGroups.begin(), m_UnserializedGroups.end(), group) ==
        m_UnserializedGroups.end())
        m_UnserializedGroups.emplace_back(group);
}

bool ActionList::IsSerializationDisabled(const char* group) const
{
    if (!group)
        return false;
    std::lock_guard<std::mutex> lock(m_Mutex);
    return std::find(m_UnserializedGroups.begin(), m_UnserializedGroups.end(), group) !=
           m_UnserializedGroups.end();
}

size_t ActionList::GetActionCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Actions.size();
}

Action* ActionList::GetAction(size_t index) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return index < m_Actions.size() ? m_Actions[index].get() : nullptr;
}

} // namespace debug
} // namespace qf
