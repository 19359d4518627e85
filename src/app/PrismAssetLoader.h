// The render framework's loader of external images in scene files: the
// framework cannot read scene files itself, so the game installs this one.
#pragma once

#include "qf/RefCounted.h"

namespace qf::prism {
class IAsset;
}

namespace qf::app {

// The framework image of the file's first object when that object is an
// image; null otherwise or when the file cannot be read.
qf::Ref<qf::prism::IAsset> LoadSceneFileImage(const char* path);
// Installs LoadSceneFileImage as the framework's external asset loader.
void InstallPrismAssetLoader();

} // namespace qf::app
