// Shares the root objects of scene files between everyone who asks for them:
// each file is read once per cache, keyed by its normalised path, and the
// cache hands the scene loader its external images and the placeholder image.
#pragma once

#include "microedition/ReferenceCountedPointer.h"
#include "qf/String.h"
#include "qf/ThreadLock.h"
#include "qf/vnstl.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace m3g {
class Object3D;
class Image2D;
} // namespace m3g

namespace qf {
namespace m3g {

// The root objects of one scene file, in the loader's order.
using Object3DVector = vnstl::vector<midp::ReferenceCountedPointer<::m3g::Object3D>>;

class ObjectCache {
public:
    // Receives the path of an external texture and may rewrite it.
    using ExternalTexturePathHook = std::function<void(CString& path)>;

    ObjectCache();
    virtual ~ObjectCache();
    ObjectCache(const ObjectCache&) = delete;
    ObjectCache& operator=(const ObjectCache&) = delete;

    // The roots of the file at `path` (normalised first), loaded on the first
    // request and shared afterwards; the vector is the caller's copy. A file
    // that cannot be loaded is remembered as an empty vector. A request for a
    // path that this thread is loading already (a file whose external image
    // names itself, directly or through other files) gets the placeholder
    // image, which is not stored for the path, instead of loading without end.
    Object3DVector GetObjects(const CString& path);
    // As GetObjects, with the path passed through the hook first when one is set.
    Object3DVector GetExternalTextureObjects(const CString& path);
    // The one 8 x 8 black RGB image named "extern" that stands in for images
    // that are missing or not loaded; created on the first call.
    midp::ReferenceCountedPointer<::m3g::Image2D> GetExternalImagePlaceholder();
    // Forgets the file at `path`; objects held elsewhere live on.
    void ReleaseObjects(const CString& path);
    // Forgets every file.
    void ClearObjects();

    void SetExternalTexturePathHook(ExternalTexturePathHook hook);

    // Flags for what loads next, set by a caller before it loads and reset
    // to 0 after (the town map sets 128 while it creates its buildings).
    void SetLoadFlags(uint32_t flags) { m_LoadFlags = flags; }
    uint32_t GetLoadFlags() const { return m_LoadFlags; }

    // While above 0, the loader drops the mip-map levels of compressed images
    // that are larger than this in either dimension.
    int32_t m_MaxCompressedTextureSize;

protected:
    // Reads one file for the cache, outside the cache's lock: a loader bound
    // to this cache, with external images loaded.
    virtual Object3DVector LoadFile(const CString& normalizedPath);

private:
    // 32-bit FNV-1 over the key's bytes up to the first NUL.
    struct PathHash {
        size_t operator()(const CString& key) const;
    };
    using EntryMap = vnstl::hash_map<CString, Object3DVector, PathHash>;

    EntryMap m_Entries;
    ExternalTexturePathHook m_ExternalTexturePathHook;
    ThreadLock m_Lock;
    midp::ReferenceCountedPointer<::m3g::Image2D> m_Placeholder;
    uint32_t m_LoadFlags = 0;
};

} // namespace m3g
} // namespace qf
