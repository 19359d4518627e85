// The one file namespace of the engine: file systems mounted at virtual paths,
// later mounts overriding earlier ones file by file, content-scale variants
// preferred, and "@" paths passed to the platform's own file system.
#pragma once

#include "qf/DevicePlatform.h"
#include "qf/IFileSystem.h"
#include "qf/LogBuffer.h"
#include "qf/vnstl.h"

#include <cstdint>
#include <memory>

namespace qf {

class VFS : public IFileSystem {
public:
    // One mount: a directory (or file) of a file system shown at a virtual path.
    struct MountNode {
        std::shared_ptr<IFileSystem> m_FileSystem;
        CString m_FileSystemPath;
        // Normalised.
        CString m_MountPoint;
    };

    // A node of the namespace tree. A node with a mount stands for that
    // mount's entry and everything below it; a node without one is a
    // directory made of its children. Never both.
    struct Node {
        CString m_Name;
        Node* m_Parent = nullptr;
        vnstl::vector<std::unique_ptr<Node>> m_Children;
        MountNode* m_Mount = nullptr;

        Node* FindChild(const CString& name) const;
        // The child of that name, made (without mount) when missing.
        Node* GetChild(const CString& name);
    };

    // The process-wide instance, made on first use and released by the
    // system shutdown; null after that.
    static VFS* GetVFS();

    // Variants from the platform object's content scale and device model.
    VFS();
    // Variants as for a device of that content scale and model.
    VFS(int32_t contentScale, DevicePlatform deviceType);
    ~VFS() override;
    VFS(const VFS&) = delete;
    VFS& operator=(const VFS&) = delete;

    // The content-scale suffixes ("4x", "2x") tried before a plain name, in
    // order of preference: empty for scale 1 and for the models that never
    // ship variants.
    static vnstl::vector<CString> MakeVariants(int32_t contentScale, DevicePlatform deviceType);
    const vnstl::vector<CString>& GetVariants() const { return m_Variants; }

    // Shows `fileSystemPath` of `fileSystem` at `virtualPath`. Mounting the
    // same file system, path and mount point again changes nothing. Mount at
    // start-up, before other threads read files: the tree has no lock.
    void Mount(const std::shared_ptr<IFileSystem>& fileSystem, const CString& fileSystemPath,
               const CString& virtualPath);
    // Forgets every mount; the variants stay.
    void Clear();

    // Reads prefer the first content-scale variant that opens.
    std::unique_ptr<IInputStream> OpenInputStream(const CString& path) override;
    std::unique_ptr<IOutputStream> OpenOutputStream(const CString& path) override;
    std::unique_ptr<IOutputStream> OpenOutputStreamAppend(const CString& path) override;
    std::unique_ptr<IOutputStream> OpenOutputStreamReserved(const CString& path) override;
    Ref<MemoryMap> OpenMemoryMap(const CString& path) override;
    // Entry names; a directory that several mounts provide lists their union.
    void ForEach(const CString& path, const ForEachFunction& function) override;
    // Always the plain file, never a variant.
    bool GetFileInfo(const CString& path, FileInfo& info) override;
    void DeleteFile(const CString& path) override;
    // Only within one mount: both paths must resolve to the same mount (or
    // both be "@" paths); otherwise false.
    bool Rename(const CString& from, const CString& to) override;
    // Passed to the file system of the path's mount; false for a folder made
    // of the tree's own nodes and for a path that resolves to nothing.
    bool Sync(const CString& path) override;

    // The file system and the path in it that a read of `path` would use, for
    // libraries that need a real file name. Empty (and a null file system)
    // when the path resolves to nothing that can be read.
    CString GetFileSystemPath(const CString& path, std::shared_ptr<IFileSystem>& fileSystem);

private:
    struct Resolved;

    bool Resolve(const CString& path, Resolved& resolved);
    Node* FindMountedNode(const CString& path);
    Node* Create(const CString& mountPoint);
    void Split(Node* node, const CString& virtualPath);
    void Overlay(Node* node, MountNode* mount, const CString& fileSystemPath, const CString& virtualPath);
    void OverlayChild(Node* node, MountNode* mount, const CString& fileSystemPath, const CString& virtualPath,
                      const CString& name);

    log::LogBuffer m_Log;
    vnstl::vector<CString> m_Variants;
    vnstl::vector<std::unique_ptr<MountNode>> m_Mounts;
    Node m_Root;
};

} // namespace qf
