// A shop's list item: a tappable thumbnail with its price and, where the
// layout has them, XP, time, inventory and lock labels and a remove button.
// Every label starts hidden; a setter shows the ones it gives a value.
#pragma once

#include "toolkit/ListItemThumbnail.h"
#include "toolkit/UIListItem.h"

#include <memory>

namespace qf {
class TextureImage;
}

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class Price;
class TextBox;

class StoreListItem : public UIListItem {
public:
    StoreListItem(const Symbol& identifier, const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~StoreListItem() override;

    bool OnEvent(const Event& event) override;
    // Keeps the picture centred in its frame.
    void OnEvaluateLayout() override;
    // Records the special nodes as the layout attaches them (and hides the
    // labels), then attaches every child as any widget does.
    void AppendChild(const NodePtr& child) override;

    // Locked: the level through STRING_LEVEL_NUM and no presses.
    void SetLocked(bool locked, int level);
    // Shows or hides the remove button; a handler, when given, becomes its
    // click with the sound.
    void SetRemove(bool visible, const ButtonMethod& handler, const Symbol& sound);
    // Only values above 0 show, each with the reward frame.
    void SetXP(int xp);
    void SetTime(int seconds);
    void SetCost(const Price& price);
    void SetIcon(const std::shared_ptr<TextureImage>& image);
    // True makes the picture fit its frame; false changes nothing.
    void ScaleThumbnailToFit(bool scale);

    const ListItemThumbnail& GetThumbnail() const { return m_Thumbnail; }

protected:
    NodePtr m_Time;
    std::shared_ptr<TextBox> m_XP;
    std::shared_ptr<TextBox> m_CostZebcoins;
    std::shared_ptr<TextBox> m_CostLifestylePoints;
    std::shared_ptr<TextBox> m_Inventory;
    std::shared_ptr<UIButton> m_Remove;
    NodePtr m_BaseReward;
    std::shared_ptr<TextBox> m_Locked;
    ListItemThumbnail m_Thumbnail;
};

// Writes `text` into a text box or a plain text node; other nodes are left.
void SetNodeText(const std::shared_ptr<scene2d_new::Node>& node, const String& text);

} // namespace qf::app
