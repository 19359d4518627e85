// The purge, in two enumerations (content first, so markers know which
// content exists) and two rounds of deletes (markers first).
#include "savegame/generic/DeleteExpiredFilesTask.h"

#include "qf/Path.h"
#include "qf/VFS.h"
#include "savegame/generic/SafeSaveFile.h"

namespace qf::app::generic {

DeleteExpiredFilesTask::DeleteExpiredFilesTask(int32_t min, int32_t max, int32_t keepThrough,
                                               const CString& contentFolder, const CString& successFolder)
    : m_Min(min), m_Max(max), m_KeepThrough(keepThrough)
{
    VFS* vfs = VFS::GetVFS();
    if (!vfs)
        return;
    vfs->ForEach(contentFolder, [this](const CString& name) { RegisterFile(name, true); });
    vfs->ForEach(successFolder, [this](const CString& name) { RegisterFile(name, false); });
    // Only the highest set-aside files stay: enough to look into a damaged
    // save without letting them pile up.
    int kept = 0;
    for (auto it = m_SetAside.rbegin(); it != m_SetAside.rend(); ++it) {
        if (++kept > SafeSaveFile::kSetAsideFilesKept)
            m_ContentToDelete.push_back(SafeSaveFile::SetAsideName(*it));
    }
    for (const CString& name : m_SuccessToDelete)
        vfs->DeleteFile(Path::Join(successFolder, name));
    for (const CString& name : m_ContentToDelete)
        vfs->DeleteFile(Path::Join(contentFolder, name));
}

bool DeleteExpiredFilesTask::IsRetained(int32_t generation) const
{
    return (m_Min != -1 && m_Min <= generation && generation <= m_Max) || generation <= m_KeepThrough;
}

void DeleteExpiredFilesTask::RegisterFile(const CString& name, bool isContent)
{
    const int32_t generation = SafeSaveFile::ParseGeneration(name);
    if (isContent) {
        if (generation >= 0) {
            m_Content.insert(generation);
            if (!IsRetained(generation))
                m_ContentToDelete.push_back(name);
        } else {
            const int32_t setAside = SafeSaveFile::ParseSetAside(name);
            if (setAside >= 0)
                m_SetAside.insert(setAside);
        }
        return;
    }
    // A marker without its content file marks nothing.
    if (generation >= 0 && (!IsRetained(generation) || m_Content.count(generation) == 0))
        m_SuccessToDelete.push_back(name);
}

} // namespace qf::app::generic
