// Scene-file images for the render framework's external assets.
#include "app/PrismAssetLoader.h"

#include "microedition/m3g/Image2D.h"
#include "qf/m3g/ObjectCache.h"
#include "qf/prism/Asset.h"

namespace qf::app {

qf::Ref<qf::prism::IAsset> LoadSceneFileImage(const char* path)
{
    if (path == nullptr)
        return nullptr;
    // A cache of its own: the loaded objects go again before returning.
    qf::m3g::ObjectCache cache;
    const qf::m3g::Object3DVector objects = cache.GetObjects(qf::CString(path));
    if (objects.empty() || !objects[0] || (objects[0]->GetM3GCastID() & 0x1F) != 8)
        return nullptr;
    const auto* image = static_cast<const ::m3g::Image2D*>(objects[0].get());
    return qf::Ref<qf::prism::IAsset>(dynamic_cast<qf::prism::IAsset*>(image->GetPrismData().get()));
}

void InstallPrismAssetLoader()
{
    qf::prism::SetExternalAssetLoader(&LoadSceneFileImage);
}

} // namespace qf::app
