// A widget that picks up its "ICON" sprite, hidden until shown, and its
// "NULL_ICON" sprite as the layout adds them; the base of icon widgets such
// as the slot-machine symbols.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <memory>

namespace qf::scene2d_new {
class Sprite;
}

namespace qf::app {

class IconWidget : public LayoutWidget {
public:
    explicit IconWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~IconWidget() override;

    bool OnEvent(const Event& event) override;

    const std::shared_ptr<scene2d_new::Sprite>& GetIcon() const { return m_Icon; }
    const std::shared_ptr<scene2d_new::Sprite>& GetNullIcon() const { return m_NullIcon; }

protected:
    bool OnNodeAddEvent(const Event& event);

    std::shared_ptr<scene2d_new::Sprite> m_Icon;
    std::shared_ptr<scene2d_new::Sprite> m_NullIcon;
};

} // namespace qf::app
