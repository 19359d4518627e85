// The bar's buttons are not views of their own: each draws its picture and
// label into the bar, and the bar alone hears touches, by position.
#include "zorb/store/panelui/PVQCatBar.h"

#include "zorb/store/PVQController.h"
#include "zorb/store/panelui/PVQLinks.h"
#include "zorb/store/panelui/PVQPanelImages.h"

#include "viewkit/ImageView.h"
#include "viewkit/Label.h"

#include "qf/scene2dnew/IFont.h"

#include <cmath>

namespace zorb {

namespace {

// `category` serves both as the button's title, by which it is found again, and as the name passed
// to the controller for loading. `labelKey` is only looked up for the text shown.
struct CategoryEntry {
    const char* category;
    const char* labelKey;
    const char* normalImage;
    const char* selectedImage;
};

// The order is the order on the bar from left to right, and a touch is turned into an index into
// this table. The first entry must stay the category the constructor starts with, since it is the
// button drawn pressed.
constexpr CategoryEntry kCategories[PVQCatBar::kCategories] = {
    {"you", "CatYouStr", "you_lo.png", "you_hi.png"},
    {"new", "CatNewStr", "pvq_new_lo.png", "pvq_new_hi.png"},
    {"hot", "CatHotstr", "hot_lo.png", "hot_hi.png"},
    {"all", "CatAllStr", "all_lo.png", "all_hi.png"},
    {"soon", "CatSoonStr", "soon_lo.png", "soon_hi.png"},
};

constexpr float kLabelFontSize = 11.0f;

qf::String Wide(const std::string& text)
{
    return qf::StringFromCString(text.c_str());
}

} // namespace

// Both pictures are fetched once here, and drawing only chooses between them. Either may be null,
// which `renderAtPoint` allows for.
PVQCatButton::PVQCatButton(std::string title, const std::string& displayStr, bool depressed,
                           const std::string& regImage, const std::string& selImage)
    : m_RegImg(PVQPanelImage(regImage)), m_SelImg(PVQPanelImage(selImage)), m_Title(std::move(title)),
      m_bButPressed(depressed), myImgView(std::make_shared<qf::ui::ImageView>()),
      myTitleLabel(std::make_shared<qf::ui::Label>())
{
    // The bar hears the touches, by position.
    myImgView->setUserInteractionEnabled(false);
    myTitleLabel->setUserInteractionEnabled(false);
    myTitleLabel->setFont(qf::IFont::CreatePlatformFont(L"Helvetica", kLabelFontSize));
    myTitleLabel->setTextColor(qf::Color(255, 255, 255, 255));
    myTitleLabel->setBackgroundColor(qf::Color(0, 0, 0, 0));
    myTitleLabel->setTextAlignment(qf::ui::TextAlignment::Center);
    myTitleLabel->setNumberOfLines(2);
    myTitleLabel->setText(Wide(displayStr));
}

void PVQCatButton::renderAtPoint(float x, float y, qf::ui::View& parent, float buttonWidth)
{
    const std::shared_ptr<qf::ui::Image>& image = m_bButPressed ? m_SelImg : m_RegImg;
    myImgView->setImage(image);
    if (image) {
        const qf::ui::Size size = image->size();
        // Centred at the picture's own size, then moved down by 2. A picture 30 wide in a button
        // 64 wide at x = 64 starts at 64 + 17 = 81.
        myImgView->setFrame(qf::ui::MakeRect(x + (buttonWidth - size.width) / 2,
                                             y + (kPVQCatButtonHeight - size.height) / 2 + 2, size.width,
                                             size.height));
    } else {
        myImgView->setFrame(qf::ui::MakeRect(x, y, buttonWidth - 2, kPVQCatButtonHeight - 2));
    }
    myTitleLabel->setFrame(qf::ui::MakeRect(x, kPVQCatButtonHeight - 25, buttonWidth, 26));
    // The picture goes in first so that the label lies on top of it.
    parent.addSubview(myImgView);
    parent.addSubview(myTitleLabel);
}

const char* PVQCatBar::CategoryAt(size_t position)
{
    // Null past the last position. The qualified name is needed because inside the class
    // `kCategories` is the number of buttons, not the table.
    return position < kCategories ? zorb::kCategories[position].category : nullptr;
}

// The width is shared equally: a bar 320 wide with five buttons gives 64 each. The first button
// starts pressed to agree with `m_CurrCat`, and nothing is loaded here.
PVQCatBar::PVQCatBar(const qf::ui::Rect& frame, PVQController& controller)
    : qf::ui::View(frame), background(std::make_shared<qf::ui::ImageView>(PVQPanelImage("bottombar_pvq.png"))),
      m_CurrCat("you"), parentController(&controller), m_ButtonWidth(frame.size.width / kCategories)
{
    background->setUserInteractionEnabled(false);
    for (size_t i = 0; i < kCategories; ++i) {
        const CategoryEntry& entry = zorb::kCategories[i];
        m_Buttons[i] = std::make_unique<PVQCatButton>(entry.category,
                                                      controller.getString(entry.labelKey).value_or(std::string()),
                                                      i == 0, entry.normalImage, entry.selectedImage);
    }
}

void PVQCatBar::removeAllViews()
{
    // Walks a copy, because removing a view changes the list that `subviews` returns.
    for (const std::shared_ptr<qf::ui::View>& view : std::vector<std::shared_ptr<qf::ui::View>>(subviews()))
        view->removeFromSuperview();
}

// Takes all views out and adds them again, background first so that it stays beneath the buttons.
// The views survive the removal because the bar and its buttons hold them by shared pointer.
void PVQCatBar::renderAtPoint()
{
    background->setFrame(qf::ui::MakeRect(0, 0, frame().size.width, kPVQCatBarHeight));
    removeAllViews();
    addSubview(background);
    for (size_t i = 0; i < kCategories; ++i)
        m_Buttons[i]->renderAtPoint(i * m_ButtonWidth, 0, *this, m_ButtonWidth);
}

void PVQCatBar::unselectAll()
{
    for (const auto& button : m_Buttons)
        button->setButtonPressed(false);
}

// Loads the category and presses its button, but releases no other button, leaves `m_CurrCat`
// alone and does not redraw; `receiveTouchPoint` does those. A name without a button is still
// loaded.
void PVQCatBar::setCategory(const std::string& category)
{
    if (parentController)
        parentController->loadWeb(category);
    for (const auto& button : m_Buttons)
        if (button->title() == category)
            button->setButtonPressed(true);
}

// With buttons 64 wide, x = 130 gives 2.03, so slot 2, "hot". A negative x, or a bar without
// width, gives a negative slot and selects nothing.
void PVQCatBar::receiveTouchPoint(qf::ui::Point point)
{
    // The button under the finger; a touch past the last one only redraws.
    const float slot = m_ButtonWidth > 0 ? std::floor(point.x / m_ButtonWidth) : -1.0f;
    // The range is checked while the slot is still a float, since converting a negative or far too
    // large float to `size_t` is undefined.
    const char* category = slot >= 0 && slot < kCategories ? CategoryAt(static_cast<size_t>(slot)) : nullptr;
    // Touching the category already shown neither logs nor loads it again.
    if (category && category != m_CurrCat && parentController) {
        parentController->logServer(kPanelCategoryEvent, kPanelCategoryKeyType, category, kPanelContextKeyType,
                                    parentController->mContext);
        // Must come before `setCategory`, which only presses; otherwise the new button would be
        // released again.
        unselectAll();
        m_CurrCat = category;
        setCategory(m_CurrCat);
    }
    renderAtPoint();
}

// Selection happens when the finger lifts, so the place where it leaves the bar decides, not where
// it came down.
void PVQCatBar::touchesEnded(const qf::ui::Touch& touch)
{
    receiveTouchPoint(locationOfTouch(touch));
}

} // namespace zorb
