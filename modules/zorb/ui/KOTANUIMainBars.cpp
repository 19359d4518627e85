// Plain bars for the main controller until the overlay's own bar views are
// joined to it: a title with a close button, and three category buttons.
#include "zorb/ui/KOTANUIMainBars.h"

#include "zorb/core/KOTAN_StringManager.h"

#include "qf/scene2dnew/IFont.h"
#include "viewkit/Button.h"
#include "viewkit/Label.h"

#include <array>

namespace zorb {

namespace {

constexpr float kBarWidth = 320.0f;
constexpr float kNavBarHeight = 44.0f;
constexpr float kCatBarHeight = 49.0f;
constexpr float kCloseWidth = 60.0f;

qf::String Text(const std::string& text)
{
    return qf::StringFromCString(qf::CString(text.data(), text.size()));
}

// Looks the text up at the time of the call. The category bar calls it only while being built, so
// its titles do not follow a later change of strings.
std::string KeyText(int key)
{
    return KOTAN_StringManager::getSharedInstance()->getStringWithKey(key);
}

// The title leaves 60 points free at each end: it starts at 60 and is 320 - 120 = 200 wide. The
// close button can therefore sit on either side without covering it.
class PlainNavBar final : public KOTANUINavBarSeam {
public:
    explicit PlainNavBar(KOTANUIBarsListener& listener)
        : m_View(std::make_shared<qf::ui::View>(qf::ui::MakeRect(0, 0, kBarWidth, kNavBarHeight))),
          m_Title(std::make_shared<qf::ui::Label>(
              qf::ui::MakeRect(kCloseWidth, 0, kBarWidth - 2 * kCloseWidth, kNavBarHeight))),
          m_Close(std::make_shared<qf::ui::Button>(qf::ui::MakeRect(0, 0, kCloseWidth, kNavBarHeight)))
    {
        m_View->setBackgroundColor(qf::Color(24, 64, 120, 255));
        m_Title->setFont(qf::IFont::CreatePlatformFont(L"Arial", 18.0f));
        m_Title->setTextColor(qf::Color(255, 255, 255, 255));
        m_Title->setTextAlignment(qf::ui::TextAlignment::Center);
        m_Close->setBackgroundColor(qf::Color(230, 120, 30, 255));
        // KOTAN_NAV_BACK_TO_GAME_STR would be the bar's own; the close
        // control's text here is the plain "X".
        m_Close->setTitle(Text("X"), qf::ui::ControlState::Normal);
        m_Close->titleLabel()->setFont(qf::IFont::CreatePlatformFont(L"Arial", 18.0f));
        m_Close->titleLabel()->setTextColor(qf::Color(255, 255, 255, 255));
        // The listener is captured by reference and not owned, so it must outlive the bar and its
        // button.
        m_Close->addAction([&listener](qf::ui::Button&) { listener.logoPressed(); });
        m_View->addSubview(m_Title);
        m_View->addSubview(m_Close);
    }
    const std::shared_ptr<qf::ui::View>& view() override { return m_View; }
    void setTitle(const std::string& title) override
    {
        // The original string is kept beside the label's converted copy, so title() returns
        // exactly what was set.
        m_Text = title;
        m_Title->setText(Text(title));
    }
    const std::string& title() const override { return m_Text; }
    void flipImage(bool flip) override
    {
        // True puts the button at the left edge, where the constructor also places it; false puts
        // it at the right, at 320 - 60 = 260 for the initial width. The width is read from the
        // view, so a resized bar still gets the button at its edge.
        const float x = flip ? 0.0f : m_View->frame().size.width - kCloseWidth;
        m_Close->setFrame(qf::ui::MakeRect(x, 0, kCloseWidth, kNavBarHeight));
    }

private:
    std::shared_ptr<qf::ui::View> m_View;
    std::shared_ptr<qf::ui::Label> m_Title;
    std::shared_ptr<qf::ui::Button> m_Close;
    std::string m_Text;
};

// Button i stands for category i + 1, and category 0 means that none is selected. A tap only tells
// the listener; the highlight changes when selectCat is called.
class PlainCatBar final : public KOTANUICatBarSeam {
public:
    explicit PlainCatBar(KOTANUIBarsListener& listener)
        : m_View(std::make_shared<qf::ui::View>(qf::ui::MakeRect(0, 0, kBarWidth, kCatBarHeight)))
    {
        m_View->setBackgroundColor(qf::Color(40, 40, 40, 255));
        // KOTAN_CAT_NEWS_STR, KOTAN_CAT_FRIENDS_STR, KOTAN_CAT_PROFILE_STR.
        const std::array<int, 3> titles {154, 100, 206};
        // A third of the bar is about 106.67 points, so the buttons start at 0, 106.67 and 213.33
        // and fill it without gaps.
        const float width = kBarWidth / 3.0f;
        for (size_t i = 0; i < m_Buttons.size(); ++i) {
            auto button = std::make_shared<qf::ui::Button>(
                qf::ui::MakeRect(width * static_cast<float>(i), 0, width, kCatBarHeight));
            button->setTitle(Text(KeyText(titles[i])), qf::ui::ControlState::Normal);
            button->titleLabel()->setFont(qf::IFont::CreatePlatformFont(L"Arial", 14.0f));
            button->titleLabel()->setTextColor(qf::Color(255, 255, 255, 255));
            m_View->addSubview(button);
            m_Buttons[i] = button;
        }
        // Attached outside the loop because each button calls a different listener method. The
        // order must match the titles above and the names in getCurrCatString.
        m_Buttons[0]->addAction([&listener](qf::ui::Button&) { listener.goToNewsFeed(); });
        m_Buttons[1]->addAction([&listener](qf::ui::Button&) { listener.goToFriends(); });
        m_Buttons[2]->addAction([&listener](qf::ui::Button&) { listener.goToProfile(); });
    }
    const std::shared_ptr<qf::ui::View>& view() override { return m_View; }
    void selectCat(int category) override
    {
        // Anything outside 1 to 3 becomes 0, which keeps m_Selected a valid index into the four
        // names below. For example, 2 selects only the middle button, while 7 clears all three.
        m_Selected = category >= 1 && category <= 3 ? category : 0;
        // Every button is written, so the previous selection is cleared in the same pass.
        for (size_t i = 0; i < m_Buttons.size(); ++i)
            m_Buttons[i]->setSelected(static_cast<int>(i) + 1 == m_Selected);
    }
    int selectedCat() const override { return m_Selected; }
    std::string getCurrCatString() override
    {
        static const char* const kNames[] = {"Default At Entrance", "Newsfeed", "Friends", "Profile"};
        return kNames[m_Selected];
    }
    void setNewsBadgeCounter(int) override {}
    void flipNavImage(bool) override {}
    void setCategoryButtonsEnabled(bool enabled) override
    {
        // Only touch handling changes; the selected category stays as it was, and selectCat still
        // works while the buttons are disabled.
        for (const auto& button : m_Buttons)
            button->setUserInteractionEnabled(enabled);
    }

private:
    std::shared_ptr<qf::ui::View> m_View;
    std::array<std::shared_ptr<qf::ui::Button>, 3> m_Buttons;
    int m_Selected = 0;
};

} // namespace

// The caller owns the returned bar, which keeps a reference to the listener in its button action,
// so the bar has to be destroyed first. The same holds for the category bar.
std::unique_ptr<KOTANUINavBarSeam> MakeKOTANUINavBar(KOTANUIBarsListener& listener)
{
    return std::make_unique<PlainNavBar>(listener);
}

std::unique_ptr<KOTANUICatBarSeam> MakeKOTANUICatBar(KOTANUIBarsListener& listener)
{
    return std::make_unique<PlainCatBar>(listener);
}

} // namespace zorb
