// MAZListItemOutfit: a list entry, from character creation. So far only what
// layouts need of it: it is made from an identifier and its layout entity; its
// subsystem fills it in.
#pragma once

#include "toolkit/UIListItem.h"
#include "symbols/ZebSymbol.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class MAZListItemOutfit : public UIListItem {
public:
    MAZListItemOutfit(const Symbol& identifier, const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~MAZListItemOutfit() override;

    // The identifier the screen made it for.
    const Symbol& GetIdentifier() const { return m_Identifier; }

private:
    Symbol m_Identifier;
};

} // namespace qf::app
