// The purge, over the two folders' names as last scanned (content first, so
// markers know which content exists), in two rounds of deletes (markers first).
#include "savegame/generic/DeleteExpiredFilesTask.h"

#include "qf/Path.h"
#include "qf/VFS.h"
#include "savegame/generic/SafeSaveFile.h"

#include <algorithm>

namespace qf::app::generic {

DeleteExpiredFilesTask::DeleteExpiredFilesTask(int32_t min, int32_t max, int32_t keepThrough,
                                               const CString& contentFolder, const CString& successFolder,
                                               vnstl::vector<CString>& contentNames,
                                               vnstl::vector<CString>& successNames)
    : m_Min(min), m_Max(max), m_KeepThrough(keepThrough)
{
    VFS* vfs = VFS::GetVFS();
    if (!vfs)
        return;
    for (const CString& name : contentNames)
        RegisterFile(name, true);
    for (const CString& name : successNames)
        RegisterFile(name, false);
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
    // A delete reports nothing: a name whose delete failed is forgotten
    // until the next scan finds it again, and a later purge deletes it then.
    Forget(successNames, m_SuccessToDelete);
    Forget(contentNames, m_ContentToDelete);
}

void DeleteExpiredFilesTask::Forget(vnstl::vector<CString>& names, const vnstl::vector<CString>& deleted)
{
    if (deleted.empty())
        return;
    const std::set<CString> gone(deleted.begin(), deleted.end());
    names.erase(std::remove_if(names.begin(), names.end(), [&gone](const CString& name) { return gone.count(name) != 0; }),
                names.end());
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
