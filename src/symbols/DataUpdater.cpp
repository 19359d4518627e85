// The copy rule of replaceable data sets and the registry of their owners.
#include "symbols/DataUpdater.h"

#include "qf/Format.h"
#include "qf/IFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/Database.h"

#include <string_view>

namespace qf::app {

namespace {

const char* const kDataUpdaterOriginalPattern = "/published/data/{0}.sb";
const char* const kDataUpdaterUpdatePattern = "/updates/{0}.sb";

// The pair of the file at `path`; (-1, -1) when it does not load.
DataUpdater::Versions ReadDataUpdaterVersions(const CString& path)
{
    serialization::Database database(path);
    DataUpdater::Versions versions;
    versions.ReadFrom(database.GetRoot());
    return versions;
}

} // namespace

// Built before the other static objects of the program (and so destroyed after
// them), so that an owner living in static storage may still deregister itself
// at exit.
DataUpdater::UpdatableMap DataUpdater::s_Updatables __attribute__((init_priority(200)));

size_t DataUpdater::NameHash::operator()(const CString& name) const
{
    return std::hash<std::string_view>()(std::string_view(name.data(), name.size()));
}

CString DataUpdater::GetOriginalPath(const CString& name)
{
    return Format(FormatOptions(), CString(kDataUpdaterOriginalPattern), name);
}

CString DataUpdater::GetUpdatePath(const CString& name)
{
    return Format(FormatOptions(), CString(kDataUpdaterUpdatePattern), name);
}

CString DataUpdater::GetLatestFileFor(const CString& name)
{
    s_Updatables.try_emplace(name, nullptr);

    const CString original = GetOriginalPath(name);
    const CString update = GetUpdatePath(name);
    VFS* vfs = VFS::GetVFS();
    IFileSystem::FileInfo info;
    if (!vfs || !vfs->GetFileInfo(update, info))
        return original;

    const Versions downloaded = ReadDataUpdaterVersions(update);
    const Versions shipped = ReadDataUpdaterVersions(original);
    if (downloaded.m_StreamVersion == shipped.m_StreamVersion && shipped.m_Version < downloaded.m_Version)
        return update;
    return original;
}

DataUpdater::Versions DataUpdater::GetOriginalVersionsFor(const CString& name)
{
    return ReadDataUpdaterVersions(GetOriginalPath(name));
}

DataUpdater::Versions DataUpdater::GetLatestVersionsFor(const CString& name)
{
    return ReadDataUpdaterVersions(GetLatestFileFor(name));
}

void DataUpdater::RegisterUpdatable(const CString& name, Updatable* updatable)
{
    s_Updatables.insert_or_assign(name, updatable);
}

void DataUpdater::DeregisterUpdatable(const CString& name)
{
    s_Updatables.insert_or_assign(name, nullptr);
}

} // namespace qf::app
