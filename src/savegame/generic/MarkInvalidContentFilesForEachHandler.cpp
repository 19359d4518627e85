// Validation of the marked generations; a generation that fails is moved
// aside rather than deleted, since one bad read must never cost the save.
#include "savegame/generic/MarkInvalidContentFilesForEachHandler.h"

#include "qf/IFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "savegame/generic/SafeSaveFile.h"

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
        const char* problem = CheckSave(m_File.GetContentPath(generation));
        if (!problem)
            continue;
        SafeSaveFile::SendInvalidSaveTelemetry();
        m_File.SetAsideGeneration(generation, problem);
    }
}

bool MarkInvalidContentFilesForEachHandler::IsValidSave(const CString& path)
{
    return CheckSave(path) == nullptr;
}

const char* MarkInvalidContentFilesForEachHandler::CheckSave(const CString& path)
{
    VFS* vfs = VFS::GetVFS();
    if (!vfs)
        return "cannot be opened for reading";
    // By its size first: a loader reads a file it cannot map whole.
    IFileSystem::FileInfo info;
    if (vfs->GetFileInfo(path, info) && info.m_Size > SafeSaveFile::kMaxContentSize)
        return "is larger than any save can be";
    if (!vfs->OpenInputStream(path))
        return "cannot be opened for reading";
    serialization::Database database(path);
    if (!database.IsValid())
        return "does not load as an object database";
    // Two names are looked up: scanning the strings for them is cheaper
    // than hashing every string of the save into an index first.
    database.EnableIndexing(false);
    const serialization::Object root = database.GetRoot();
    if (!root.IsValid())
        return "has no root object";
    const serialization::Object goalData = root.GetObject("goal_data");
    if (!goalData.IsValid() || !goalData.GetArray("goal_order").IsValid())
        return "has no goal order";
    return nullptr;
}

} // namespace qf::app::generic
