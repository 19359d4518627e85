// BabyConstructionDialog: the offer over a cot to build a baby for lifestyle
// points, with its price and building time. Building charges the price and
// starts the cot's baby timer; a cot whose baby is already being built
// refuses a second one.
#pragma once

#include "notifications/ui/NotificationWidget.h"

#include <memory>

namespace qf::scene2d_new {
class Node;
}

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class IMapObject;
class TextBox;
class Thumbnail;
class UIButton;

class BabyConstructionDialog : public NotificationWidget {
public:
    static constexpr const char* kLayout = "_hud_add_baby_build";
    static constexpr const char* kPicture = "ui_background_add_baby.tif";

    explicit BabyConstructionDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~BabyConstructionDialog() override;

    // Keeps the buttons and the picture as the layout builds them.
    void AppendChild(const NodePtr& child) override;

    // Fills the dialog for the cot (not owned: the lot keeps it) and hides
    // the world's object icons while it is up.
    void Setup(IMapObject* cot);
    // Pays and starts the baby's timer when the player has the points and
    // the cot builds no baby yet, then closes either way.
    void Build();
    // Shows the object icons again and leaves the queue at once.
    void Close();
    // Whether the player has the price; short, the not-enough-points box
    // whose store brings back a dialog for the cot.
    bool CheckMoney() const;

    IMapObject* GetMapObject() const { return m_MapObject; }

    // The baby's price in lifestyle points (0 without lot data).
    static int GetBabyPrice();

private:
    std::shared_ptr<UIButton> m_BuildButton;
    std::shared_ptr<UIButton> m_CloseButton;
    std::shared_ptr<TextBox> m_LifestyleText;
    std::shared_ptr<scene2d_new::Node> m_TimeText;
    std::shared_ptr<Thumbnail> m_Thumbnail;
    IMapObject* m_MapObject = nullptr;
};

} // namespace qf::app
