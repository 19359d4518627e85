// The store screen's two bars: the navigation bar on top with its exit,
// back, restore, more-games and help buttons and the news ticker, and the
// category bar at the bottom with My Stuff, New, the store's categories
// (paged behind a More slot when they do not fit), thumbnail links in free
// slots and badge counts. Main thread only.
#pragma once

#include "zorb/core/Value.h"

#include "viewkit/Button.h"
#include "viewkit/ImageView.h"
#include "viewkit/Label.h"
#include "viewkit/View.h"

#include <memory>
#include <string>
#include <vector>

namespace zorb {

class MTXStoreViewController;

class MTXStoreNavBar : public qf::ui::View {
public:
    MTXStoreNavBar(const qf::ui::Rect& frame, MTXStoreViewController& screen);
    ~MTXStoreNavBar() override;

    // One step of the ticker to the left; the next message once it left.
    void update();
    // `index` is the message shown; -1 for a fresh list.
    void updateTicker(int index);
    void showBackOnly();
    void hideBackOnly();

    void exitAction();
    void backAction();
    void restoreItemsAction();
    void moreGamesAction();
    void helpAction();

    void touchesEnded(const qf::ui::Touch& touch) override;

    bool showingHelp = false;
    bool showingBrowser = false;
    bool showingInGameBrowser = false;

    const std::shared_ptr<qf::ui::Label>& ticker() const { return m_Ticker; }
    const std::string& tickerLink() const { return m_TickerLink; }
    const std::shared_ptr<qf::ui::Button>& restoreButton() const { return m_RestoreBt; }
    const std::shared_ptr<qf::ui::Button>& exitButton() const { return m_ExitBt; }
    const std::shared_ptr<qf::ui::Button>& backButton() const { return m_BackBt; }
    const std::shared_ptr<qf::ui::Button>& helpButton() const { return m_HelpBt; }
    const std::shared_ptr<qf::ui::Button>& moreGamesButton() const { return m_MgBt; }
    const std::shared_ptr<qf::ui::ImageView>& rightPatch() const { return m_PatchR; }
    const std::shared_ptr<qf::ui::ImageView>& leftPatch() const { return m_PatchL; }
    static int currentTickerIndex();

private:
    MTXStoreViewController& m_Screen;
    std::shared_ptr<qf::ui::Label> m_Ticker;
    std::string m_TickerLink;
    float m_TickerMsgWidth = 0;
    int m_TickerId = 0;
    std::shared_ptr<qf::ui::Button> m_RestoreBt;
    std::shared_ptr<qf::ui::Button> m_ExitBt;
    std::shared_ptr<qf::ui::Button> m_MgBt;
    std::shared_ptr<qf::ui::Button> m_HelpBt;
    std::shared_ptr<qf::ui::Button> m_BackBt;
    std::shared_ptr<qf::ui::ImageView> m_PatchR;
    std::shared_ptr<qf::ui::ImageView> m_PatchL;
    std::shared_ptr<qf::ui::ImageView> m_Background;
    bool m_StoreAvailable = true;
};

// One slot of the category bar: not a view, it places its picture and label
// into the bar.
class MTXStoreCatButton {
public:
    MTXStoreCatButton(std::string key, const std::string& display, bool pressed);
    void renderAtPoint(float x, float y, qf::ui::View& parent);
    void setButtonPressed(bool pressed) { m_bButPressed = pressed; }

    std::shared_ptr<qf::ui::Image> m_RegImg;
    std::shared_ptr<qf::ui::Image> m_SelImg;
    std::string m_Title;
    bool m_bButPressed = false;
    std::shared_ptr<qf::ui::ImageView> myImgView;
    std::shared_ptr<qf::ui::Label> myTitleLabel;
    int m_iBadges = 0;
    // What a category's slot was made from: a rebuilt bar keeps the slot
    // (its label and decoded pictures) while these are unchanged.
    std::string m_Display;
    Value::Bytes m_RegImgData;
    Value::Bytes m_SelImgData;
};

class MTXStoreCatBar : public qf::ui::View {
public:
    MTXStoreCatBar(const qf::ui::Rect& frame, MTXStoreViewController& screen);
    ~MTXStoreCatBar() override;

    void updateCategoriesList();
    void renderAtPoint();
    void receiveTouchPoint(qf::ui::Point point);
    void touchesEnded(const qf::ui::Touch& touch) override;
    void setCategory(const std::string& key);
    void handleMoreButtonPress();
    void unselectAll();

    int currentArrayPos() const { return m_CurrentArrayPos; }
    int thumbsCount() const { return m_ThumbsCount; }
    int newBadges() const { return m_ButtonNew.m_iBadges; }
    // The keys of the slots drawn, left to right, and the badge drawn on
    // each (0 for none).
    struct DrawnSlot {
        std::string key;
        int badge = 0;
        bool pressed = false;
    };
    const std::vector<DrawnSlot>& drawnSlots() const { return m_Drawn; }

private:
    void renderBadge(int count, float x, float y);

    MTXStoreViewController& m_Screen;
    MTXStoreCatButton m_ButtonMyStuff;
    MTXStoreCatButton m_ButtonNew;
    MTXStoreCatButton m_ButtonMore;
    int m_CurrentArrayPos = 0;
    std::vector<MTXStoreCatButton> m_Categories;
    int m_NewBadgesCount = 0;
    std::vector<std::shared_ptr<qf::ui::Image>> m_BadgeImgs;
    int m_ThumbsCount = 0;
    std::vector<MTXStoreCatButton> m_Thumbs;
    std::string m_Thumb1URL;
    std::string m_Thumb2URL;
    std::shared_ptr<qf::ui::ImageView> m_Background;
    std::vector<DrawnSlot> m_Drawn;
};

} // namespace zorb
