// The purge of a crash-safe save folder: deletes every generation outside the
// retained range, every marker without its content file, and all but the
// highest set-aside content files.
#pragma once

#include "qf/String.h"
#include "qf/vnstl.h"

#include <cstdint>
#include <set>

namespace qf::app::generic {

class DeleteExpiredFilesTask {
public:
    // Retains generations min to max (inclusive); min -1 retains none. It
    // also retains every generation up to `keepThrough` (-1: none), the
    // highest one that failed to load and stays in the folder, so that no
    // purge deletes what a reader fell back on. The work is done here, from
    // the names the caller's last scan found in each folder (the purge scans
    // nothing itself); the names deleted are taken out of those lists.
    // Markers are deleted before content files, so no marker ever outlives
    // its content.
    DeleteExpiredFilesTask(int32_t min, int32_t max, int32_t keepThrough, const CString& contentFolder,
                           const CString& successFolder, vnstl::vector<CString>& contentNames,
                           vnstl::vector<CString>& successNames);

    // Decides for one name of the content folder (`isContent`) or the success
    // folder; names that are not generation numbers are never deleted.
    void RegisterFile(const CString& name, bool isContent);

private:
    bool IsRetained(int32_t generation) const;
    static void Forget(vnstl::vector<CString>& names, const vnstl::vector<CString>& deleted);

    int32_t m_Min;
    int32_t m_Max;
    int32_t m_KeepThrough;
    vnstl::vector<CString> m_ContentToDelete;
    vnstl::vector<CString> m_SuccessToDelete;
    // Content numbers present, for the markers.
    std::set<int32_t> m_Content;
    std::set<int32_t> m_SetAside;
};

} // namespace qf::app::generic
