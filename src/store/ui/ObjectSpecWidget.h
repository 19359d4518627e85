// The model shops' small panel of the item shown: its name, the XP it gives
// and how long it takes.
#pragma once

#include "toolkit/LayoutWidget.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class TextBox;

class ObjectSpecWidget : public LayoutWidget {
public:
    explicit ObjectSpecWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~ObjectSpecWidget() override;

    // Keeps TEXT_NAME, XP and TIME (not TIME2), then attaches every child.
    void AppendChild(const NodePtr& child) override;
    // Writes the three values as they are, 0 included; visibility is the
    // layout's.
    void Setup(const Symbol& nameId, int xp, int seconds);

private:
    NodePtr m_Name;
    std::shared_ptr<TextBox> m_XP;
    std::shared_ptr<TextBox> m_Time;
};

} // namespace qf::app
