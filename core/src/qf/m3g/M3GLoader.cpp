// Loads through the default cache when the application has set one, else
// through a cache that lives only for the load.
#include "qf/m3g/M3GLoader.h"

#include "qf/m3g/Loader.h"

namespace m3g {

qf::m3g::ObjectCache* Loader::s_DefaultObjectCache = nullptr;

qf::m3g::Object3DVector Loader::Load(const qf::CString& path)
{
    if (qf::m3g::ObjectCache* cache = GetDefaultObjectCache()) {
        qf::m3g::Loader loader(*cache);
        return loader.Load(path, true);
    }
    qf::m3g::ObjectCache cache;
    qf::m3g::Object3DVector roots;
    {
        qf::m3g::Loader loader(cache);
        roots = loader.Load(path, true);
    }
    return roots;
}

void Loader::SetDefaultObjectCache(qf::m3g::ObjectCache* cache)
{
    s_DefaultObjectCache = cache;
}

qf::m3g::ObjectCache* Loader::GetDefaultObjectCache()
{
    return s_DefaultObjectCache;
}

} // namespace m3g
