// CupcakeButton: a button, from the world view and its HUD. So far only what
// layouts need of it: it is made from its layout entity; its subsystem fills
// it in.
#pragma once

#include "toolkit/UIButton.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class ZebObject;

class CupcakeButton : public UIButton {
public:
    explicit CupcakeButton(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~CupcakeButton() override;

    // The Zeb the motive panel shows; the HUD's work makes the button use it.
    void SetZeb(const ZebObject* zeb) { m_Zeb = zeb; }
    const ZebObject* GetZeb() const { return m_Zeb; }

private:
    const ZebObject* m_Zeb = nullptr;
};

} // namespace qf::app
