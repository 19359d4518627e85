// Mounting builds a tree of nodes only where mounts overlap; resolving a path
// walks that tree down to the first node that stands for a mount and hands the
// rest of the path to the mount's file system. The tree changes only while
// mounting, so reads from several threads need no lock.
#include "qf/VFS.h"

#include "qf/Path.h"
#include "qf/Platform.h"
#include "qf/SKU.h"
#include "qf/SystemShutdownItem.h"

#include "VNStdC/VNStdC.h"

namespace qf {

namespace {

// Device models that never ship content-scale variants.
constexpr DevicePlatform kNoVariantsDevice = DevicePlatformiPod4;

bool IsPlatformPath(const CString& path)
{
    return !path.empty() && path[0] == '@';
}

// Virtual paths are absolute; the empty path is the root.
CString NormalizeVirtual(const CString& path)
{
    CString normalized = Path::Normalize(path);
    if (normalized.empty())
        normalized.push_back('/');
    return normalized;
}

// The path inside the mount's file system for a virtual path at or below the
// mount point.
CString GetFSPath(const VFS::MountNode& mount, const CString& virtualPath)
{
    if (virtualPath == mount.m_MountPoint)
        return mount.m_FileSystemPath;
    const size_t skip = virtualPath.size() < mount.m_MountPoint.size() ? virtualPath.size() : mount.m_MountPoint.size();
    return Path::Join(mount.m_FileSystemPath, virtualPath.substr(skip));
}

vnstl::vector<CString> ListNames(IFileSystem& fileSystem, const CString& path)
{
    vnstl::vector<CString> names;
    fileSystem.ForEach(path, [&names](const CString& name) { names.push_back(name); });
    return names;
}

} // namespace

// What a path resolves to: a mounted file system and the path in it, or an
// explicit directory of the tree.
struct VFS::Resolved {
    std::shared_ptr<IFileSystem> m_FileSystem;
    CString m_FileSystemPath;
    // Set for "@" paths, which bypass the mounts.
    bool m_PlatformPath = false;
    const MountNode* m_Mount = nullptr;
    // Set when the path is a directory made of the tree's own nodes.
    const Node* m_Directory = nullptr;
};

VFS::Node* VFS::Node::FindChild(const CString& name) const
{
    for (const std::unique_ptr<Node>& child : m_Children) {
        if (child->m_Name == name)
            return child.get();
    }
    return nullptr;
}

VFS::Node* VFS::Node::GetChild(const CString& name)
{
    if (Node* child = FindChild(name))
        return child;
    std::unique_ptr<Node> child = std::make_unique<Node>();
    child->m_Name = name;
    child->m_Parent = this;
    m_Children.push_back(std::move(child));
    return m_Children.back().get();
}

VFS* VFS::GetVFS()
{
    // The item is never deleted, so a late caller (a static destructor at
    // process exit) still finds it and gets null once shutdown has run.
    static SystemShutdownPointer<VFS>* s_Item = new SystemShutdownPointer<VFS>(new VFS);
    return s_Item->Get();
}

VFS::VFS() : m_Log("VFS", nullptr, true, false)
{
    if (const Platform* platform = Platform::GetPlatform())
        m_Variants = MakeVariants(platform->GetDefaultContentScale(), platform->GetPhysicalDeviceType());
}

VFS::VFS(int32_t contentScale, DevicePlatform deviceType)
    : m_Log("VFS", nullptr, true, false),
      m_Variants(MakeVariants(contentScale, deviceType))
{
}

VFS::~VFS()
{
    Clear();
}

vnstl::vector<CString> VFS::MakeVariants(int32_t contentScale, DevicePlatform deviceType)
{
    vnstl::vector<CString> variants;
    if (deviceType == kNoVariantsDevice)
        return variants;
    for (int32_t scale = contentScale; scale > 1; scale /= 2) {
        char text[16];
        VN::StdC::Snprintf(text, sizeof(text), "%dx", int(scale));
        variants.push_back(CString(text));
        if (scale <= 3)
            break;
    }
    return variants;
}

void VFS::Mount(const std::shared_ptr<IFileSystem>& fileSystem, const CString& fileSystemPath,
                const CString& virtualPath)
{
    // "@" paths never reach the tree, so a mount there could never be read.
    if (!fileSystem || IsPlatformPath(virtualPath))
        return;
    const CString mountPoint = NormalizeVirtual(virtualPath);
    for (const std::unique_ptr<MountNode>& mount : m_Mounts) {
        if (mount->m_FileSystem == fileSystem && mount->m_FileSystemPath == fileSystemPath &&
            mount->m_MountPoint == mountPoint)
            return;
    }
    std::unique_ptr<MountNode> mount = std::make_unique<MountNode>();
    mount->m_FileSystem = fileSystem;
    mount->m_FileSystemPath = fileSystemPath;
    mount->m_MountPoint = mountPoint;
    m_Mounts.push_back(std::move(mount));
    MountNode* added = m_Mounts.back().get();
    Overlay(Create(mountPoint), added, fileSystemPath, mountPoint);
}

void VFS::Clear()
{
    m_Root.m_Children.clear();
    m_Root.m_Mount = nullptr;
    m_Mounts.clear();
}

VFS::Node* VFS::Create(const CString& mountPoint)
{
    // Every node on the way becomes an explicit directory, so that the new
    // mount can sit beside what the earlier mounts show there.
    Node* node = &m_Root;
    CString virtualPath(1, '/');
    PathComponentIterator components(mountPoint);
    while (components.HasNext()) {
        const CString name = components.Next();
        Split(node, virtualPath);
        node = node->GetChild(name);
        virtualPath = Path::Join(virtualPath, name);
    }
    return node;
}

void VFS::Split(Node* node, const CString& virtualPath)
{
    MountNode* mount = node->m_Mount;
    if (!mount)
        return;
    // A mount whose entry here is a file (or missing) lists nothing: the
    // node becomes an empty directory for what is mounted below it.
    for (const CString& name : ListNames(*mount->m_FileSystem, GetFSPath(*mount, virtualPath)))
        node->GetChild(name)->m_Mount = mount;
    node->m_Mount = nullptr;
}

void VFS::Overlay(Node* node, MountNode* mount, const CString& fileSystemPath, const CString& virtualPath)
{
    if (node->m_Mount) {
        const MountNode& old = *node->m_Mount;
        FileInfo info;
        if (!old.m_FileSystem->GetFileInfo(GetFSPath(old, virtualPath), info) || !info.m_IsDirectory) {
            node->m_Mount = mount;
            return;
        }
        Split(node, virtualPath);
    } else if (node->m_Children.empty()) {
        node->m_Mount = mount;
        return;
    }
    for (const CString& name : ListNames(*mount->m_FileSystem, fileSystemPath))
        OverlayChild(node, mount, fileSystemPath, virtualPath, name);
}

void VFS::OverlayChild(Node* node, MountNode* mount, const CString& fileSystemPath, const CString& virtualPath,
                       const CString& name)
{
    const CString childPath = Path::Join(fileSystemPath, name);
    FileInfo info;
    // An entry that vanished since it was listed adds nothing.
    if (!mount->m_FileSystem->GetFileInfo(childPath, info))
        return;
    Node* child = node->GetChild(name);
    if (info.m_IsDirectory) {
        Overlay(child, mount, childPath, Path::Join(virtualPath, name));
        return;
    }
    // A file replaces whatever the earlier mounts showed here, a whole
    // directory included.
    child->m_Children.clear();
    child->m_Mount = mount;
}

VFS::Node* VFS::FindMountedNode(const CString& path)
{
    Node* node = &m_Root;
    if (node->m_Mount)
        return node;
    PathComponentIterator components(path);
    while (components.HasNext()) {
        const CString name = components.Next();
        if (name == ".")
            continue;
        if (name == "..") {
            if (node->m_Parent)
                node = node->m_Parent;
            continue;
        }
        node = node->FindChild(name);
        if (!node)
            return nullptr;
        if (node->m_Mount)
            return node;
    }
    return node;
}

bool VFS::Resolve(const CString& path, Resolved& resolved)
{
    if (IsPlatformPath(path)) {
        resolved.m_FileSystem = Platform::GetFileSystem();
        resolved.m_FileSystemPath = SKU::GetFileSystemPath(path);
        resolved.m_PlatformPath = true;
        return resolved.m_FileSystem != nullptr;
    }
    const CString virtualPath = NormalizeVirtual(path);
    const Node* node = FindMountedNode(virtualPath);
    if (!node)
        return false;
    if (!node->m_Mount) {
        resolved.m_Directory = node;
        return true;
    }
    resolved.m_Mount = node->m_Mount;
    resolved.m_FileSystem = node->m_Mount->m_FileSystem;
    resolved.m_FileSystemPath = GetFSPath(*node->m_Mount, virtualPath);
    return true;
}

std::unique_ptr<IInputStream> VFS::OpenInputStream(const CString& path)
{
    Resolved resolved;
    if (!Resolve(path, resolved) || !resolved.m_FileSystem)
        return nullptr;
    if (!resolved.m_PlatformPath) {
        for (const CString& variant : m_Variants) {
            if (std::unique_ptr<IInputStream> stream =
                    resolved.m_FileSystem->OpenInputStream(Path::Variant(resolved.m_FileSystemPath, variant)))
                return stream;
        }
    }
    return resolved.m_FileSystem->OpenInputStream(resolved.m_FileSystemPath);
}

Ref<MemoryMap> VFS::OpenMemoryMap(const CString& path)
{
    Resolved resolved;
    if (!Resolve(path, resolved) || !resolved.m_FileSystem)
        return nullptr;
    if (!resolved.m_PlatformPath) {
        for (const CString& variant : m_Variants) {
            if (Ref<MemoryMap> map =
                    resolved.m_FileSystem->OpenMemoryMap(Path::Variant(resolved.m_FileSystemPath, variant)))
                return map;
        }
    }
    return resolved.m_FileSystem->OpenMemoryMap(resolved.m_FileSystemPath);
}

std::unique_ptr<IOutputStream> VFS::OpenOutputStream(const CString& path)
{
    Resolved resolved;
    if (!Resolve(path, resolved) || !resolved.m_FileSystem)
        return nullptr;
    return resolved.m_FileSystem->OpenOutputStream(resolved.m_FileSystemPath);
}

std::unique_ptr<IOutputStream> VFS::OpenOutputStreamAppend(const CString& path)
{
    Resolved resolved;
    if (!Resolve(path, resolved) || !resolved.m_FileSystem)
        return nullptr;
    return resolved.m_FileSystem->OpenOutputStreamAppend(resolved.m_FileSystemPath);
}

std::unique_ptr<IOutputStream> VFS::OpenOutputStreamReserved(const CString& path)
{
    Resolved resolved;
    if (!Resolve(path, resolved) || !resolved.m_FileSystem)
        return nullptr;
    return resolved.m_FileSystem->OpenOutputStreamReserved(resolved.m_FileSystemPath);
}

void VFS::ForEach(const CString& path, const ForEachFunction& function)
{
    Resolved resolved;
    if (!Resolve(path, resolved))
        return;
    if (resolved.m_Directory) {
        for (const std::unique_ptr<Node>& child : resolved.m_Directory->m_Children)
            function(child->m_Name);
        return;
    }
    resolved.m_FileSystem->ForEach(resolved.m_FileSystemPath, function);
}

bool VFS::GetFileInfo(const CString& path, FileInfo& info)
{
    Resolved resolved;
    if (!Resolve(path, resolved))
        return false;
    if (resolved.m_Directory) {
        info.m_IsDirectory = true;
        return true;
    }
    return resolved.m_FileSystem->GetFileInfo(resolved.m_FileSystemPath, info);
}

void VFS::DeleteFile(const CString& path)
{
    Resolved resolved;
    if (Resolve(path, resolved) && resolved.m_FileSystem)
        resolved.m_FileSystem->DeleteFile(resolved.m_FileSystemPath);
}

bool VFS::Rename(const CString& from, const CString& to)
{
    Resolved source;
    Resolved target;
    if (!Resolve(from, source) || !Resolve(to, target) || !source.m_FileSystem || !target.m_FileSystem)
        return false;
    // Across mounts a rename would be a copy: refused.
    const bool sameMount = source.m_PlatformPath ? target.m_PlatformPath : source.m_Mount == target.m_Mount;
    if (!sameMount)
        return false;
    return source.m_FileSystem->Rename(source.m_FileSystemPath, target.m_FileSystemPath);
}

bool VFS::Sync(const CString& path)
{
    Resolved resolved;
    if (!Resolve(path, resolved) || !resolved.m_FileSystem)
        return false;
    return resolved.m_FileSystem->Sync(resolved.m_FileSystemPath);
}

CString VFS::GetFileSystemPath(const CString& path, std::shared_ptr<IFileSystem>& fileSystem)
{
    fileSystem.reset();
    Resolved resolved;
    if (!Resolve(path, resolved) || !resolved.m_FileSystem)
        return CString();
    fileSystem = resolved.m_FileSystem;
    if (!resolved.m_PlatformPath) {
        for (const CString& variant : m_Variants) {
            const CString variantPath = Path::Variant(resolved.m_FileSystemPath, variant);
            FileInfo info;
            if (fileSystem->GetFileInfo(variantPath, info))
                return variantPath;
        }
    }
    return resolved.m_FileSystemPath;
}

} // namespace qf
