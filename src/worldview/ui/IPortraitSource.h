// Where portraits come from: the portrait manager of the world renders and
// caches the pictures of the Zebs and registers itself here, since the world
// view sits below it. Without one registered every portrait is empty.
#pragma once

#include "symbols/ZebSymbol.h"

#include <memory>

namespace qf {
class TextureImage;
}

namespace qf::app {

class IPortraitSource {
public:
    virtual ~IPortraitSource();

    // The portrait of the Zeb in the kind asked; empty while it waits to be
    // rendered.
    virtual std::shared_ptr<TextureImage> GetPortrait(const Symbol& zebId, const Symbol& portraitType) = 0;
    // Renders the Zeb's portraits again (after its looks changed); nothing
    // for a source that draws none.
    virtual void RefreshZebPortraits(const Symbol& zebId) { (void)zebId; }

    // The registered source; null without one.
    static IPortraitSource* Get();
    // Registers the source (null removes it); the caller keeps it alive.
    static void Install(IPortraitSource* source);
};

} // namespace qf::app
