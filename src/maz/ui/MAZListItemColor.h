// A colour swatch of the appearance lists (eye colours, skin tones): its
// "COLOR" children take the swatch's colour, each keeping its own alpha, on
// every state change and update, so the state clips cannot recolour them.
#pragma once

#include "qf/math/Color.h"
#include "symbols/ZebSymbol.h"
#include "toolkit/UIListItem.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class MAZListItemColor : public UIListItem {
public:
    MAZListItemColor(const Symbol& identifier, const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~MAZListItemColor() override;

    void OnUpdate(const Timestep& timestep) override;
    void UpdateAnimation(int state) override;

    void SetColor(const Color& color);
    const Color& GetSwatchColor() const { return m_Color; }

private:
    void Tint();

    // Opaque magenta until set, so an unset swatch stands out.
    Color m_Color { 0xFF, 0x00, 0xFF, 0xFF };
};

} // namespace qf::app
