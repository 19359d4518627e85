// The scene graph's own entry for reading a scene file: a load through the
// process-wide default object cache, or through a cache of its own.
#pragma once

#include "microedition/m3g/Object3D.h"
#include "qf/String.h"
#include "qf/m3g/ObjectCache.h"

namespace m3g {

class Loader {
public:
    // The roots of the file at `path`, loaded with external images. The
    // file's own objects are not entered into any cache.
    static qf::m3g::Object3DVector Load(const qf::CString& path);

    // The cache whose external images and placeholder every load uses; null
    // until the application sets it at start-up.
    static void SetDefaultObjectCache(qf::m3g::ObjectCache* cache);
    static qf::m3g::ObjectCache* GetDefaultObjectCache();

private:
    static qf::m3g::ObjectCache* s_DefaultObjectCache;
};

} // namespace m3g
