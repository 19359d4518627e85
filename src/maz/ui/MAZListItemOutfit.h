// One complete outfit in the appearance lists: a copy of the outfit's
// description (what a tap puts on), its thumbnail, and the price of its top
// or the free tokens the player holds for that top. A list that disposes
// its items takes their thumbnails with them.
#pragma once

#include "maz/MAZDescription.h"
#include "qf/String.h"
#include "symbols/ZebSymbol.h"
#include "toolkit/ListItemThumbnail.h"
#include "toolkit/UIListItem.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class SaveGame;

class MAZListItemOutfit : public UIListItem {
public:
    MAZListItemOutfit(const Symbol& identifier, const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~MAZListItemOutfit() override;

    // The list item's own handling first; only an unhandled dispose notice
    // is answered here, so an event the base took reports false.
    bool OnEvent(const Event& event) override;
    void OnEvaluateLayout() override;
    // The pressing look, no prices, and "ICON" as the picture's frame.
    void Init() override;

    // Takes a copy of the outfit and shows its picture, its top's price or
    // free tokens (from the running screen's save game), and the selection
    // sound as its own click handler.
    void SetDescription(const MAZDescription& outfit, const CString& thumbnail);
    void SetThumbnail(const CString& image);
    void ClearThumbnail();
    // The locked text, disabled, no prices and no click handler of its own.
    void SetupLocked();
    // Drops the picture; never consumes the notice.
    bool OnDispose(const Event& event);

    const MAZDescription& GetDescription() const { return m_Description; }
    const ListItemThumbnail& GetThumbnail() const { return m_Thumbnail; }

private:
    void BindIconFrame();

    ListItemThumbnail m_Thumbnail;
    MAZDescription m_Description;
};

} // namespace qf::app
