// MenuMTXCurrencyWidget: a full-screen menu, from the shops, store screens and
// ads. So far only what layouts need of it: it is made from its layout entity;
// its subsystem fills it in.
#pragma once

#include "toolkit/MenuWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class MenuMTXCurrencyWidget : public MenuWidget {
public:
    explicit MenuMTXCurrencyWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~MenuMTXCurrencyWidget() override;

    // Whether the currency store shows; the save holds back its level-up
    // offer meanwhile.
    static bool IsActive();
    static void SetActive(bool active);
};

} // namespace qf::app
