// The appearance model factory's side as the owner of "maz_modifications".
#include "maz/MAZModelFactory.h"

namespace qf::app {

const char* const MAZModelFactory::kModificationsName = "maz_modifications";

void MAZModelFactory::ApplyDatabaseUpdate(const CString& path)
{
    m_AppliedPaths.push_back(path);
}

} // namespace qf::app
