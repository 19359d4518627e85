// Validation of the marked generations; a generation that fails is moved
// aside rather than deleted, since one bad read must never cost the save.
#include "generic/MarkInvalidContentFilesForEachHandler.h"

#include "qf/IFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "generic/SafeSaveFile.h"

namespace qf::app::generic {

MarkInvalidContentFilesForEachHandler::MarkInvalidContentFilesForEachHandler(SafeSaveFile& file) : m_File(file) {}

void MarkInvalidContentFilesForEachHandler::operator()(const CString& name)
{
    const int32_t generation = SafeSaveFile::ParseGeneration(name);
    if (generation >= 0)
        m_Generations.push_back(generation);
}

void MarkInvalidContentFilesForEachHandler::MarkInvalid()
{
    VFS* vfs = VFS::GetVFS();
    if (!vfs)
        return;
    for (const int32_t generation : m_Generations) {
        IFileSystem::FileInfo info;
        if (!vfs->GetFileInfo(m_File.GetSuccessPath(generation), info))
            continue;
        if (IsValidSave(m_File.GetContentPath(generation)))
            continue;
        SafeSaveFile::SendInvalidSaveTelemetry();
        m_File.SetAsideGeneration(generation);
    }
}

bool MarkInvalidContentFilesForEachHandler::IsValidSave(const CString& path)
{
    serialization::Database database(path);
    if (!database.IsValid())
        return false;
    // Two names are looked up: scanning the strings for them is cheaper
    // than hashing every string of the save into an index first.
    database.EnableIndexing(false);
    const serialization::Object root = database.GetRoot();
    if (!root.IsValid())
        return false;
    const serialization::Object goalData = root.GetObject("goal_data");
    return goalData.IsValid() && goalData.GetArray("goal_order").IsValid();
}

} // namespace qf::app::generic
