// The appearance model factory of character creation, as far as the data
// updater needs it: the owner of the "maz_modifications" data set. For now it
// only records the paths of the newer copies it is handed.
#pragma once

#include "qf/String.h"
#include "qf/vnstl.h"
#include "symbols/Updatable.h"

namespace qf::app {

class MAZModelFactory : public Updatable {
public:
    // The data set whose newer copies this factory takes.
    static const char* const kModificationsName;

    // Records `path`, the newly written copy of "maz_modifications".
    void ApplyDatabaseUpdate(const CString& path) override;

    // Every path ApplyDatabaseUpdate received, oldest first.
    const vnstl::vector<CString>& GetAppliedPaths() const { return m_AppliedPaths; }

private:
    vnstl::vector<CString> m_AppliedPaths;
};

} // namespace qf::app
