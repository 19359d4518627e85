// Loads the published object types into a factory as the game does, for the
// placed-object tests that run on the shipped types.
#pragma once

#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "savegame/ObjectFactory.h"
#include "symbols/UpdatableDatabase.h"

#include <memory>
#include <string>

namespace qf::app::test {

// Mounts the published content at `mount`, then loads the types and their
// modifications: the second load also links the types whose parents come
// later in the file. False when either load fails.
inline bool LoadPublishedObjectTypes(ObjectFactory& factory, const char* mount)
{
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, mount);
    const std::string root(mount);
    return factory.GetObjectsDatabase().Reload(CString((root + "/data/objects.sb").c_str())) &&
           factory.GetModificationsDatabase().Reload(CString((root + "/data/objects_modifications.sb").c_str()));
}

} // namespace qf::app::test
