// The games row of both profile screens: a grid of four columns of game
// tiles, each with its icon and one action button chosen by who looks at
// whose profile (launch, challenge, get it, or the maker's more-games page),
// and a badge counting the games.
#pragma once

#include "zorb/core/ContentRecords.h"
#include "zorb/core/PictureImageCache.h"
#include "zorb/core/SocialUser.h"
#include "zorb/ui/KOTAN_TableViewCell.h"

#include "viewkit/View.h"

#include <memory>
#include <string>
#include <vector>

namespace qf::ui {
class ActivityIndicatorView;
class Button;
class ImageView;
class Label;
}

namespace zorb {

class KOTAN_CounterView;

// The profile screen that fills the row.
class KOTAN_ProfileGamesDelegate {
public:
    virtual ~KOTAN_ProfileGamesDelegate() = default;
    virtual void showLaunchErrorPopup(int productId, int sellId) = 0;
    // The store page, or the more-games page for product and sell id 1.
    virtual void buyAction(int productId, int sellId) = 0;
};

class KOTAN_GameView : public qf::ui::View {
public:
    static const char* getNibName() { return "KOTAN_GameView"; }
    enum ActionType {
        ActionNone = 0,
        ActionLaunch = 1,
        ActionChallenge = 2,
        ActionLaunchOwned = 3,
        ActionBuy = 4,
        ActionMoreGames = 5,
    };

    // The tile of its layout, its outlets where the layout puts them.
    static std::shared_ptr<KOTAN_GameView> gameViewFromNib();
    KOTAN_GameView();
    ~KOTAN_GameView() override;

    // Fits the button's font to the challenge text and titles it with it.
    void initialize();
    // The tile keeps its own copy of the user, so a screen that drops or
    // changes its record leaves no dangling tile behind.
    void setGameInfo(const GameInfo& game, const SocialUser& user);
    void gameBtnAction();
    void iconUrlDoneLoading(const PictureDelivery& delivery);

    static bool isMoreGames(const GameInfo& game) { return game.m_productId == 1 && game.m_sellId == 1; }

    void setDelegate(KOTAN_ProfileGamesDelegate* delegate) { m_Delegate = delegate; }
    KOTAN_ProfileGamesDelegate* delegate() const { return m_Delegate; }
    const GameInfo& mGameInfo() const { return m_GameInfo; }
    int mGameActionType() const { return m_GameActionType; }
    const std::shared_ptr<qf::ui::Button>& mGameBtn() const { return m_GameBtn; }
    const std::shared_ptr<qf::ui::ImageView>& mGameImg() const { return m_GameImg; }
    float buttonFontSize() const { return m_ButtonFontSize; }

private:
    void logAction(int event, const char* word);

    KOTAN_ProfileGamesDelegate* m_Delegate = nullptr;
    std::shared_ptr<qf::ui::ImageView> m_GameImg;
    std::shared_ptr<qf::ui::Button> m_GameBtn;
    GameInfo m_GameInfo;
    SocialUser m_ProfileUser;
    int m_GameActionType = ActionNone;
    float m_ButtonFontSize = 0.0f;
};

class KOTAN_ProfileGamesCell : public KOTAN_TableViewCell {
public:
    static const char* getNibName() { return "KOTAN_ProfileGamesCell"; }
    KOTAN_ProfileGamesCell();
    ~KOTAN_ProfileGamesCell() override;

    // The row's height for `tiles` tiles: 45 for none, then 94 more for each
    // started row of four after the first 139.
    static int getNewHeight(int tiles);

    void initialize() override;
    void viewWillAppear(bool animated) override;
    void setTitle(const std::string& title);
    void setDelegate(KOTAN_ProfileGamesDelegate* delegate) { m_Delegate = delegate; }
    KOTAN_ProfileGamesDelegate* delegate() const { return m_Delegate; }
    void removeGames();
    void addGame(const GameInfo& game, const SocialUser& user);
    // As removeGames and addGame for each of `games`, reusing the tiles the
    // row already holds.
    void showGames(const std::vector<GameInfo>& games, const SocialUser& user);
    void stopAnimation();

    int mNumGames() const { return m_NumGames; }
    int mNumGameEntries() const { return m_NumGameEntries; }
    const std::shared_ptr<qf::ui::Label>& mTitleLbl() const { return m_TitleLbl; }
    const std::shared_ptr<KOTAN_CounterView>& mCounter() const { return m_Counter; }
    const std::shared_ptr<qf::ui::ActivityIndicatorView>& mActivityIndicatorView() const { return m_Activity; }

protected:
    void takeLayout(const KOTAN_LayoutSource& source) override;

private:
    void resetCounts();
    void placeGame(KOTAN_GameView& tile, const GameInfo& game, const SocialUser& user);

    KOTAN_ProfileGamesDelegate* m_Delegate = nullptr;
    std::shared_ptr<qf::ui::Label> m_TitleLbl;
    std::shared_ptr<KOTAN_CounterView> m_Counter;
    std::shared_ptr<qf::ui::ActivityIndicatorView> m_Activity;
    int m_NumGames = 0;
    int m_NumGameEntries = 0;
};

} // namespace zorb
