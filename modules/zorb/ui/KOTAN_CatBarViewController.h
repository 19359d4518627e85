// The overlay's category bar: the News, Friends and Profile buttons with
// their highlight images, the logo and exit buttons and the news badge, in a
// horizontal (portrait) or a vertical (landscape) layout. It only draws and
// hands its taps on.
#pragma once

#include "viewkit/ViewController.h"

#include <memory>
#include <string>

namespace qf::ui {
class Button;
class ImageView;
}

namespace zorb {

class KOTAN_CounterView;

// A listener takes a tap by overriding its operation; the others do nothing,
// so a listener without goToProfile ignores the Profile button.
class KOTAN_CATBarDelagate {
public:
    virtual ~KOTAN_CATBarDelagate() = default;
    virtual void logoPressed() {}
    virtual void goToProfile() {}
    virtual void goToFriends() {}
    virtual void goToNewsFeed() {}
};

class KOTAN_CatBarViewController : public qf::ui::ViewController {
public:
    static constexpr const char* kPortraitNibName = "KOTAN_CatBarView";
    static constexpr const char* kLandscapeNibName = "KOTAN_LandscapeCatBar";
    // The category texts and the exit button's.
    static constexpr int kNewsKey = 154;
    static constexpr int kFriendsKey = 100;
    static constexpr int kProfileKey = 206;
    static constexpr int kExitKey = 80;

    // The bar of layout `nibName` with its view loaded.
    static std::shared_ptr<KOTAN_CatBarViewController> create(const char* nibName);
    ~KOTAN_CatBarViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // 1 News, 2 Friends, 3 Profile; any other clears every highlight.
    void selectCat(int category);
    void setNewsBadgeCounter(int count);
    // The selected category for telemetry, "Default At Entrance" for none.
    std::string getCurrCatString() const;
    void flipNavImage(bool flip);

    void newsFeedPressed();
    void friendsPressed();
    void profilePressed();
    void logoPressed();

    const std::string& nibName() const { return m_NibName; }
    void setMDelegate(KOTAN_CATBarDelagate* delegate) { mDelegate = delegate; }
    KOTAN_CATBarDelagate* getMDelegate() const { return mDelegate; }
    int getMHighlightedCat() const { return mHighlightedCat; }
    float getArrowImgXPos() const { return arrowImgXPos; }
    float getButtonsXPos() const { return buttonsXPos; }
    const std::shared_ptr<qf::ui::Button>& mNewsBtnView() const { return m_NewsBtnView; }
    const std::shared_ptr<qf::ui::Button>& mFriendsBtnView() const { return m_FriendsBtnView; }
    const std::shared_ptr<qf::ui::Button>& mProfileBtnView() const { return m_ProfileBtnView; }
    const std::shared_ptr<qf::ui::ImageView>& mNewsImgView() const { return m_NewsImgView; }
    const std::shared_ptr<qf::ui::ImageView>& mFriendsImgView() const { return m_FriendsImgView; }
    const std::shared_ptr<qf::ui::ImageView>& mProfileImgView() const { return m_ProfileImgView; }
    const std::shared_ptr<qf::ui::Button>& mLogoImgView() const { return m_LogoImgView; }
    const std::shared_ptr<qf::ui::Button>& mCloseImgView() const { return m_CloseImgView; }
    const std::shared_ptr<qf::ui::ImageView>& mNavImgView() const { return m_NavImgView; }
    const std::shared_ptr<KOTAN_CounterView>& mNewsBadgeCounter() const { return m_NewsBadgeCounter; }

private:
    explicit KOTAN_CatBarViewController(const char* nibName) : m_NibName(nibName) {}
    bool isLandscapeLayout() const;
    void setTexts();

    std::string m_NibName;
    KOTAN_CATBarDelagate* mDelegate = nullptr;
    std::shared_ptr<qf::ui::Button> m_NewsBtnView;
    std::shared_ptr<qf::ui::Button> m_FriendsBtnView;
    std::shared_ptr<qf::ui::Button> m_ProfileBtnView;
    std::shared_ptr<qf::ui::ImageView> m_NewsImgView;
    std::shared_ptr<qf::ui::ImageView> m_FriendsImgView;
    std::shared_ptr<qf::ui::ImageView> m_ProfileImgView;
    std::shared_ptr<qf::ui::Button> m_LogoImgView;
    std::shared_ptr<qf::ui::Button> m_CloseImgView;
    std::shared_ptr<qf::ui::ImageView> m_NavImgView;
    std::shared_ptr<KOTAN_CounterView> m_NewsBadgeCounter;
    int mHighlightedCat = 0;
    float arrowImgXPos = 0.0f;
    float buttonsXPos = 0.0f;
};

} // namespace zorb
