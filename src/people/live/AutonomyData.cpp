// Reads the autonomy tables from their database on every query (a choice's
// two queries share one opening).
#include "people/live/AutonomyData.h"

#include "definitions/IObjectType.h"
#include "game/Random.h"
#include "qf/LogBuffer.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

#include <mutex>
#include <set>
#include <string>

namespace qf::app {

namespace {

// A database that does not load is reported once per file and run: every
// idle person asks again at each of its turns.
void AutonomyReportUnreadable(const CString& fileName)
{
    // Both statics last as long as the process, so a name reported once stays silent even if its
    // file loads later and then fails again.
    static std::mutex s_Lock;
    static std::set<std::string> s_Reported;
    {
        std::lock_guard<std::mutex> lock(s_Lock);
        // insert answers false in second for a name already in the set, so the test and the
        // marking are one step under the lock. The log line is written after the lock is released.
        if (!s_Reported.insert(std::string(fileName.c_str())).second)
            return;
    }
    log::error.GetStream() << "Autonomy database missing or damaged: " << fileName.c_str() << "\n";
}

} // namespace

AutonomyData& AutonomyData::GetInstance()
{
    // Built at the first call, with thread-safe initialization. A SetFileName on this instance
    // redirects everyone who queries through it.
    static AutonomyData s_Instance{CString(kDefaultFileName)};
    return s_Instance;
}

std::vector<AutonomyData::ActionGroup> AutonomyData::GetActionGroups(const serialization::Array& chances)
{
    std::vector<ActionGroup> groups;
    const int count = chances.Size();
    // A negative count turned into size_t would ask for an enormous reserve, so it is taken as
    // zero; the loop below then does nothing either.
    groups.reserve(size_t(count > 0 ? count : 0));
    for (int index = 0; index < count; ++index) {
        const serialization::Object entry = chances.GetObject(index);
        ActionGroup group;
        // A field the file leaves out takes its default: no weight, and an empty required object,
        // which means no requirement.
        group.m_GroupId = entry.Get<Symbol>("groupid", Symbol());
        group.m_Importance = entry.Get<int32_t>("importance", 0);
        group.m_ObjectRequired = entry.Get<Symbol>("object_required", Symbol());
        groups.push_back(group);
    }
    return groups;
}

std::unique_ptr<serialization::Database> AutonomyData::OpenTables() const
{
    auto database = std::make_unique<serialization::Database>(m_FileName);
    if (database->IsValid())
        return database;
    AutonomyReportUnreadable(m_FileName);
    return nullptr;
}

std::vector<AutonomyData::ActionGroup> AutonomyData::GetActionGroupsForPosture(const char* table,
                                                                               const Symbol& posture) const
{
    const std::unique_ptr<serialization::Database> tables = OpenTables();
    return tables ? GetActionGroupsForPosture(*tables, table, posture) : std::vector<ActionGroup>();
}

std::vector<AutonomyData::ActionGroup> AutonomyData::GetActionGroupsForPosture(serialization::Database& tables,
                                                                               const char* table,
                                                                               const Symbol& posture)
{
    const serialization::Array elements = tables.GetRoot().GetArray(table);
    const int count = elements.Size();
    for (int index = 0; index < count; ++index) {
        const serialization::Object element = elements.GetObject(index);
        // The first element with the posture ends the search, so a second element for the same
        // posture is not read. An element without a posture matches only an empty one.
        if (element.Get<Symbol>("posture", Symbol()) == posture)
            return GetActionGroups(element.GetArray("posture_chances"));
    }
    return {};
}

void AutonomyData::GetSpecificActionFromGroup(const Symbol& group, Symbol& action, Symbol& arg1) const
{
    // The outputs get the fallback before the file is opened, so an unreadable database leaves the
    // group standing for its own action.
    action = group;
    arg1 = Symbol();
    if (group == Symbol(AUTONOMY_BUFF_ACTION))
        return;
    if (const std::unique_ptr<serialization::Database> tables = OpenTables())
        GetSpecificActionFromGroup(*tables, group, action, arg1);
}

void AutonomyData::GetSpecificActionFromGroup(serialization::Database& tables, const Symbol& group,
                                              Symbol& action, Symbol& arg1)
{
    action = group;
    arg1 = Symbol();
    if (group == Symbol(AUTONOMY_BUFF_ACTION))
        return;
    const serialization::Array groups = tables.GetRoot().GetArray("action_groups");
    const int count = groups.Size();
    for (int index = 0; index < count; ++index) {
        const serialization::Object element = groups.GetObject(index);
        if (element.Get<Symbol>("groupid", Symbol()) != group)
            continue;
        // The j-th action replaces the choice with chance 1/(j+1): each
        // action of the group ends up equally likely in one pass.
        const serialization::Array actions = element.GetArray("actions");
        const int actionCount = actions.Size();
        for (int j = 0; j < actionCount; ++j) {
            const float draw = Random::GetFloat(0.0f, 1.0f);
            // With three actions the third wins with 1/3, the second survives with 1/2 times 2/3,
            // and the first with 1 times 1/2 times 2/3: 1/3 each.
            if (draw <= 1.0f / float(j + 1)) {
                const serialization::Object entry = actions.GetObject(j);
                // Both outputs are overwritten together, so the argument of an action replaced
                // later cannot stay behind.
                action = entry.Get<Symbol>("actionid", Symbol());
                arg1 = entry.Get<Symbol>("arg1", Symbol());
            }
        }
        // Also reached when the group's list of actions is empty; the group is then still its own
        // action.
        return;
    }
}

Symbol AutonomyData::GetActionWithRequiredObject(const char* table, const IObjectType* type) const
{
    if (!type)
        return Symbol();
    serialization::Database database(m_FileName);
    if (!database.IsValid()) {
        AutonomyReportUnreadable(m_FileName);
        return Symbol();
    }
    const serialization::Array elements = database.GetRoot().GetArray(table);
    const int count = elements.Size();
    for (int index = 0; index < count; ++index) {
        for (const ActionGroup& group : GetActionGroups(elements.GetObject(index).GetArray("posture_chances"))) {
            // An entry without a required object is passed over, since it says nothing about the
            // type. The first match wins whatever its importance.
            if (int(group.m_ObjectRequired) != 0 && type->IsType(group.m_ObjectRequired))
                return group.m_GroupId;
        }
    }
    return Symbol();
}

} // namespace qf::app
