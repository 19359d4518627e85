// The more-games panel's bottom bar of five categories ("you", "new", "hot",
// "all", "soon"): a tap on another category counts it, presses its button
// and loads the panel page for it.
#pragma once

#include "viewkit/View.h"

#include <array>
#include <memory>
#include <string>

namespace qf::ui {
class Image;
class ImageView;
class Label;
}

namespace zorb {

class PVQController;

inline constexpr float kPVQCatBarHeight = 50.0f;
inline constexpr float kPVQCatButtonHeight = 47.0f;

// One category's button, drawn into the bar as an image and a label.
class PVQCatButton {
public:
    PVQCatButton(std::string title, const std::string& displayStr, bool depressed, const std::string& regImage,
                 const std::string& selImage);

    void renderAtPoint(float x, float y, qf::ui::View& parent, float buttonWidth);
    void setButtonPressed(bool pressed) { m_bButPressed = pressed; }
    bool buttonPressed() const { return m_bButPressed; }
    const std::string& title() const { return m_Title; }
    const std::shared_ptr<qf::ui::Label>& titleLabel() const { return myTitleLabel; }
    // Kept, never drawn.
    int badges() const { return m_iBadges; }
    void setBadges(int badges) { m_iBadges = badges; }

private:
    std::shared_ptr<qf::ui::Image> m_RegImg;
    std::shared_ptr<qf::ui::Image> m_SelImg;
    std::string m_Title;
    bool m_bButPressed = false;
    std::shared_ptr<qf::ui::ImageView> myImgView;
    std::shared_ptr<qf::ui::Label> myTitleLabel;
    int m_iBadges = 0;
};

class PVQCatBar : public qf::ui::View {
public:
    static constexpr size_t kCategories = 5;
    // The category at a bar position, left to right.
    static const char* CategoryAt(size_t position);

    // At `frame` (the screen's width), for `controller`'s strings and page;
    // starts on "you".
    PVQCatBar(const qf::ui::Rect& frame, PVQController& controller);

    void renderAtPoint();
    void receiveTouchPoint(qf::ui::Point point);
    // Loads the page of `category` and presses its button (none for a text
    // other than the five).
    void setCategory(const std::string& category);
    void unselectAll();
    void removeAllViews();
    void touchesEnded(const qf::ui::Touch& touch) override;

    const std::string& currentCategory() const { return m_CurrCat; }
    void setCurrentCategory(std::string category) { m_CurrCat = std::move(category); }
    float buttonWidth() const { return m_ButtonWidth; }
    const PVQCatButton& button(size_t position) const { return *m_Buttons[position]; }
    // Detached when the panel's controller goes.
    void ControllerGone() { parentController = nullptr; }

private:
    std::array<std::unique_ptr<PVQCatButton>, kCategories> m_Buttons;
    std::shared_ptr<qf::ui::ImageView> background;
    std::string m_CurrCat;
    PVQController* parentController;
    float m_ButtonWidth;
};

} // namespace zorb
