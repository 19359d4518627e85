// Shares the root objects of scene files, keyed by normalised path.
#include "qf/m3g/ObjectCache.h"

#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Object3D.h"
#include "qf/LogBuffer.h"
#include "qf/Path.h"
#include "qf/m3g/Loader.h"

#include <new>
#include <utility>

namespace qf {
namespace m3g {

namespace {

// The cache's own channel; the cache reports nothing, so it stays silent.
log::LogBuffer s_ObjectCacheLog("m3g::ObjectCache", nullptr, true, false);

// The files each thread is loading through a cache right now, innermost
// last. A load that asks its own cache for a file further up this list would
// never finish, so such a request gets the placeholder instead.
struct LoadInProgress {
    const ObjectCache* m_Cache;
    const CString* m_Path;
    const LoadInProgress* m_Outer;
};
thread_local const LoadInProgress* t_LoadsInProgress = nullptr;

bool IsBeingLoadedOnThisThread(const ObjectCache* cache, const CString& path)
{
    for (const LoadInProgress* load = t_LoadsInProgress; load; load = load->m_Outer) {
        if (load->m_Cache == cache && *load->m_Path == path)
            return true;
    }
    return false;
}

// Enters a load into this thread's list for as long as it runs.
class ScopedLoadInProgress {
public:
    ScopedLoadInProgress(const ObjectCache* cache, const CString& path)
        : m_Load{cache, &path, t_LoadsInProgress}
    {
        t_LoadsInProgress = &m_Load;
    }
    ~ScopedLoadInProgress() { t_LoadsInProgress = m_Load.m_Outer; }
    ScopedLoadInProgress(const ScopedLoadInProgress&) = delete;
    ScopedLoadInProgress& operator=(const ScopedLoadInProgress&) = delete;

private:
    LoadInProgress m_Load;
};

} // namespace

size_t ObjectCache::PathHash::operator()(const CString& key) const
{
    uint32_t hash = 2166136261u;
    for (char c : key) {
        if (c == '\0')
            break;
        hash *= 16777619u;
        hash ^= static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    }
    return hash;
}

ObjectCache::ObjectCache() : m_MaxCompressedTextureSize(0)
{
    m_Entries.max_load_factor(1.0f);
}

ObjectCache::~ObjectCache()
{
    m_Placeholder.reset();
    m_ExternalTexturePathHook = nullptr;
    m_Entries.clear();
}

Object3DVector ObjectCache::GetObjects(const CString& path)
{
    const CString normalized = Path::Normalize(path);
    {
        ScopedThreadLock lock(m_Lock);
        auto found = m_Entries.find(normalized);
        if (found != m_Entries.end())
            return found->second;
    }

    if (IsBeingLoadedOnThisThread(this, normalized)) {
        Object3DVector placeholder;
        if (midp::ReferenceCountedPointer<::m3g::Image2D> image = GetExternalImagePlaceholder())
            placeholder.push_back(image.get());
        return placeholder;
    }

    Object3DVector loaded;
    {
        ScopedLoadInProgress inProgress(this, normalized);
        loaded = LoadFile(normalized);
    }

    // Another thread may have stored the same path meanwhile; the result
    // stored last is the one kept.
    ScopedThreadLock lock(m_Lock);
    m_Entries[normalized] = loaded;
    return loaded;
}

Object3DVector ObjectCache::GetExternalTextureObjects(const CString& path)
{
    ExternalTexturePathHook hook;
    {
        ScopedThreadLock lock(m_Lock);
        hook = m_ExternalTexturePathHook;
    }
    if (!hook)
        return GetObjects(path);
    CString rewritten = path;
    hook(rewritten);
    return GetObjects(rewritten);
}

midp::ReferenceCountedPointer<::m3g::Image2D> ObjectCache::GetExternalImagePlaceholder()
{
    // Loads on several threads may ask for it at the same moment; the lock
    // makes sure that they all get the one image.
    ScopedThreadLock lock(m_Lock);
    if (!m_Placeholder) {
        ::m3g::Image2D* image = new (std::nothrow) ::m3g::Image2D(::m3g::Image2D::RGB, 8, 8);
        if (image)
            image->SetName("extern");
        m_Placeholder = image;
    }
    return m_Placeholder;
}

void ObjectCache::ReleaseObjects(const CString& path)
{
    const CString normalized = Path::Normalize(path);
    Object3DVector released;
    {
        ScopedThreadLock lock(m_Lock);
        auto found = m_Entries.find(normalized);
        if (found == m_Entries.end())
            return;
        // Released after the lock is given back: destroying a scene may take
        // a while and must not hold up other threads' cache hits.
        released.swap(found->second);
        m_Entries.erase(found);
    }
}

void ObjectCache::ClearObjects()
{
    EntryMap released;
    {
        ScopedThreadLock lock(m_Lock);
        released.swap(m_Entries);
        m_Entries.max_load_factor(1.0f);
    }
}

void ObjectCache::SetExternalTexturePathHook(ExternalTexturePathHook hook)
{
    ScopedThreadLock lock(m_Lock);
    m_ExternalTexturePathHook = std::move(hook);
}

Object3DVector ObjectCache::LoadFile(const CString& normalizedPath)
{
    Loader loader(*this);
    return loader.Load(normalizedPath, true);
}

} // namespace m3g
} // namespace qf
