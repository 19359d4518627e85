// The autonomy tables: for each kind of person and posture, the weighted
// entries an idle person chooses from, and the action groups those entries
// name. Only the database's file name is kept; every query opens the file,
// reads what it needs and closes it again, so that a data update takes
// effect at the next query. A choice opens the file once and hands it to
// both of its queries (its entries, then its group's action).
#pragma once

#include "qf/String.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qf::serialization {
class Array;
class Database;
}

namespace qf::app {

class IObjectType;

class AutonomyData {
public:
    // One weighted entry of a table.
    struct ActionGroup {
        Symbol m_GroupId;
        int32_t m_Importance = 0;
        // The object type the lot must hold for the entry; empty for none.
        Symbol m_ObjectRequired;
    };

    static constexpr const char* kDefaultFileName = "/published/data/autonomy.sb";

    explicit AutonomyData(const CString& fileName) : m_FileName(fileName) {}

    // The process's tables, made on first use over kDefaultFileName.
    static AutonomyData& GetInstance();

    // The entries of the table's first element for the posture, in file
    // order; none when the file, the table or the posture is missing.
    std::vector<ActionGroup> GetActionGroupsForPosture(const char* table, const Symbol& posture) const;
    // The entries of one "posture_chances" array.
    static std::vector<ActionGroup> GetActionGroups(const serialization::Array& chances);
    // The action and its argument that the group stands for: one of the
    // group's actions, each equally likely; the group itself with no
    // argument when the group has no element.
    void GetSpecificActionFromGroup(const Symbol& group, Symbol& action, Symbol& arg1) const;
    // The group of the table's first entry (over every posture, in file
    // order) whose required object the type is or derives from; empty when
    // none.
    Symbol GetActionWithRequiredObject(const char* table, const IObjectType* type) const;

    // The file opened for the queries of one choice; null when it does not
    // load (reported once per file, as a query reports it).
    std::unique_ptr<serialization::Database> OpenTables() const;
    // The queries above over tables already open.
    static std::vector<ActionGroup> GetActionGroupsForPosture(serialization::Database& tables,
                                                              const char* table, const Symbol& posture);
    static void GetSpecificActionFromGroup(serialization::Database& tables, const Symbol& group,
                                           Symbol& action, Symbol& arg1);

    const CString& GetFileName() const { return m_FileName; }
    // Points the queries at another file (tests and tools).
    void SetFileName(const CString& fileName) { m_FileName = fileName; }

private:
    CString m_FileName;
};

} // namespace qf::app
