/*
 * Shows a user's games as tiles, four to a row, in a cell that grows with them. Each tile has a
 * picture and one button: setGameInfo() settles which action the button stands for, and
 * gameBtnAction() carries it out later from the stored game and user. showGames() reuses the tiles
 * already there, and placeGame() positions each by the running count m_NumGameEntries, which
 * therefore has to start a new round at zero. Picture requests are registered under the tile's
 * address, so they are cancelled when a tile changes its game or goes away.
 */
#include "zorb/ui/KOTAN_ProfileGamesCell.h"

#include "zorb/overlay/KOTAN_PictureImages.h"
#include "zorb/ui/KOTAN_CounterView.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_NewsFeedSuperCell.h"
#include "zorb/ui/KOTAN_ProfileSdk.h"
#include "zorb/ui/KOTAN_Texts.h"

#include "viewkit/Button.h"
#include "viewkit/ImageView.h"
#include "viewkit/Indicators.h"
#include "viewkit/Label.h"

#include <vector>

namespace zorb {

namespace {

constexpr float kGameTileWidth = 66.0f;
// With the gap of 4 this gives the row step of 94 that getNewHeight() counts with, so the two have
// to change together.
constexpr float kGameTileHeight = 90.0f;
constexpr int kGameOwnLaunchEvent = 80060;
constexpr int kGameOtherProfileEvent = 80057;
constexpr int kGameActionWordKeyType = 15;
constexpr int kGameProductIdKeyType = 12;
constexpr const char* kGameLaunchSource = "Profile_Page";

} // namespace

std::shared_ptr<KOTAN_GameView> KOTAN_GameView::gameViewFromNib()
{
    // The constructor's frames stand when there is no layout.
    auto tile = std::make_shared<KOTAN_GameView>();
    const KOTAN_LayoutSource source(getNibName(), tile->frame().size);
    if (source.hasLayout()) {
        // The tile takes the layout's size but not its origin, since placeGame() positions it
        // later.
        const qf::ui::Size own = source.view()->frame().size;
        const qf::ui::Rect whole = qf::ui::MakeRect(0, 0, own.width, own.height);
        tile->setFrame(whole);
        tile->m_GameImg->setFrame(source.frame("mGameImg", tile->m_GameImg->frame()));
        tile->m_GameBtn->setFrame(source.frame("mGameBtn", tile->m_GameBtn->frame()));
        source.view()->setFrame(whole);
        // Put in at index 0 so that the layout's view lies behind the tile's own picture and
        // button.
        tile->insertSubviewAtIndex(source.view(), 0);
    }
    return tile;
}

KOTAN_GameView::KOTAN_GameView() : View(qf::ui::MakeRect(0, 0, kGameTileWidth, kGameTileHeight))
{
    m_GameImg = std::make_shared<qf::ui::ImageView>(qf::ui::MakeRect(5, 0, 56, 56));
    m_GameBtn = std::make_shared<qf::ui::Button>(qf::ui::MakeRect(0, 62, kGameTileWidth, 26));
    m_GameBtn->titleLabel()->setFont(KOTAN_ArialFont(12.0f));
    addSubview(m_GameImg);
    addSubview(m_GameBtn);
    m_GameBtn->addAction([this](qf::ui::Button&) { gameBtnAction(); });
}

KOTAN_GameView::~KOTAN_GameView()
{
    // The delivery callback holds a bare pointer to this tile and must not run after it is gone.
    GetKOTANProfileSdk().CancelGetImageFromCache(this);
}

void KOTAN_GameView::initialize()
{
    const std::string text = KOTAN_TextOf("KOTAN_PROFILE_CHALLENGE_STR");
    const qf::ui::Size size = m_GameBtn->frame().size;
    // The text may measure up to 20 wider than the button, so that an overlong one shows as such
    // instead of being limited to the button's width. On a button 66 wide a text of 70 is over,
    // and the font drops to 10. The challenge text alone decides; setGameInfo() changes the title
    // later but not the font.
    const float measured = KOTAN_MeasuredWidth(text, m_GameBtn->titleLabel()->font(),
                                               qf::ui::Size{size.width + 20, size.height},
                                               m_GameBtn->titleLabel()->numberOfLines());
    m_ButtonFontSize = measured > size.width ? 10.0f : 12.0f;
    m_GameBtn->titleLabel()->setFont(KOTAN_ArialFont(m_ButtonFontSize));
    m_GameBtn->setTitle(KOTAN_ShownText(text), qf::ui::ControlState::Normal);
}

void KOTAN_GameView::setGameInfo(const GameInfo& game, const SocialUser& user)
{
    KOTAN_ProfileSdk& sdk = GetKOTANProfileSdk();
    m_GameInfo = game;
    m_ProfileUser = user;
    // 1 on another user's profile, 0 on the player's own.
    const int context = user.vnmobileUserId != sdk.CurrentUser().vnmobileUserId ? 1 : 0;
    m_GameActionType = sdk.GameActionType(game.m_sellId, game.m_productId, context);
    if (isMoreGames(game))
        m_GameActionType = ActionMoreGames;
    // Only friends are challenged; anybody else's copy of the game is
    // offered to launch, unless it is this very game.
    if (m_GameActionType == ActionChallenge && user.is_friend != SocialFlagYes)
        m_GameActionType = sdk.IsCurrentApp(game.m_sellId, game.m_productId) ? ActionNone : ActionLaunch;

    // Stays null for an action without a button text, and the button is then hidden.
    const char* title = nullptr;
    switch (m_GameActionType) {
    case ActionLaunch:
    case ActionLaunchOwned:
    case ActionMoreGames: title = "KOTAN_NEWS_LAUNCH_STR"; break;
    case ActionChallenge: title = "KOTAN_PROFILE_CHALLENGE_STR"; break;
    case ActionBuy: title = "KOTAN_FRIENDS_BUY_STR"; break;
    default: break;
    }
    m_GameBtn->setHidden(title == nullptr);
    if (title)
        m_GameBtn->setTitle(KOTAN_ShownText(KOTAN_TextOf(title)), qf::ui::ControlState::Normal);

    if (isMoreGames(game)) {
        // The entry for more games has a fixed picture and needs no request. For a reused tile,
        // showGames() has already cancelled the former one.
        m_GameImg->setImage(qf::ui::Image::imageNamed("more_games.png"));
        return;
    }
    // Otherwise the picture of the game shown before could still arrive and land on this one.
    sdk.CancelGetImageFromCache(this);
    sdk.GetImageFromCache(game.m_imageUrl, this,
                          [this](const PictureDelivery& delivery) { iconUrlDoneLoading(delivery); });
}

void KOTAN_GameView::iconUrlDoneLoading(const PictureDelivery& delivery)
{
    m_GameImg->setImage(KOTAN_ImageOfPicture(delivery.image));
}

void KOTAN_GameView::logAction(int event, const char* word)
{
    GetKOTANProfileSdk().LogEvent(event, kGameActionWordKeyType, word, kGameProductIdKeyType,
                                  std::to_string(m_GameInfo.m_productId));
}

void KOTAN_GameView::gameBtnAction()
{
    KOTAN_ProfileSdk& sdk = GetKOTANProfileSdk();
    const int sellId = m_GameInfo.m_sellId;
    const int productId = m_GameInfo.m_productId;
    switch (m_GameActionType) {
    case ActionLaunch:
    case ActionLaunchOwned: {
        // Whose profile it is only changes the event that is logged, not the launch.
        const bool own = m_ProfileUser.nodusId == sdk.CurrentUser().nodusId;
        logAction(own ? kGameOwnLaunchEvent : kGameOtherProfileEvent, "Launch");
        // The popup appears only if the launch fails and there is a delegate to show it.
        if (!sdk.LaunchGame(sellId, productId, kGameLaunchSource) && m_Delegate)
            m_Delegate->showLaunchErrorPopup(productId, sellId);
        break;
    }
    case ActionChallenge: {
        // The game gets its window back before the challenge link leaves.
        sdk.ExitKotanUI();
        logAction(kGameOtherProfileEvent, "Challenge");
        sdk.InitiateChallenge(sdk.CurrentUser().vnmobileUserId, m_ProfileUser.vnmobileUserId, sellId, productId,
                              kGameLaunchSource);
        break;
    }
    case ActionBuy:
        logAction(kGameOtherProfileEvent, "Get It");
        if (m_Delegate)
            m_Delegate->buyAction(productId, sellId);
        break;
    // Takes the same way as buying, but nothing is logged.
    case ActionMoreGames:
        if (m_Delegate)
            m_Delegate->buyAction(productId, sellId);
        break;
    default: break;
    }
}

KOTAN_ProfileGamesCell::KOTAN_ProfileGamesCell()
    : KOTAN_TableViewCell(getNibName(), qf::ui::MakeRect(0, 0, kDefaultWidth, 45))
{
    m_TitleLbl = std::make_shared<qf::ui::Label>(qf::ui::MakeRect(22, 8, 200, 20));
    m_TitleLbl->setFont(KOTAN_ArialFont(14.0f));
    m_Counter = std::make_shared<KOTAN_CounterView>(qf::ui::MakeRect(230, 6, 24, 24));
    m_Activity = std::make_shared<qf::ui::ActivityIndicatorView>(qf::ui::Image::imageNamed("spinner.png"));
    m_Activity->setFrame(qf::ui::MakeRect(270, 8, 20, 20));
    addSubview(m_TitleLbl);
    addSubview(m_Counter);
    addSubview(m_Activity);
}

KOTAN_ProfileGamesCell::~KOTAN_ProfileGamesCell() = default;

int KOTAN_ProfileGamesCell::getNewHeight(int tiles)
{
    // The same 45 as in the constructor: the title line alone.
    if (tiles <= 0)
        return 45;
    // The bracket counts the rows after the first; the correction for multiples of 4 keeps a full
    // row from opening the next. 4 tiles give 0 * 94 + 139 = 139, 5 give 233, 8 still give (2 - 1)
    // * 94 + 139 = 233, and 9 give 327.
    return (tiles / 4 - (tiles % 4 == 0 ? 1 : 0)) * 94 + 139;
}

void KOTAN_ProfileGamesCell::takeLayout(const KOTAN_LayoutSource& source)
{
    KOTAN_TableViewCell::takeLayout(source);
    placeOutlet(source, "mTitleLbl", *m_TitleLbl);
    placeOutlet(source, "mCounter", *m_Counter);
    placeOutlet(source, "mActivityIndicatorView", *m_Activity);
}

void KOTAN_ProfileGamesCell::resetCounts()
{
    // Counts, counter and title only: the tiles stay in the cell until removeGames() or
    // showGames() deals with them. A screen that wants another title has to set it after this.
    m_NumGames = 0;
    m_NumGameEntries = 0;
    m_Counter->setLblValue(0);
    setTitle(KOTAN_TextOf("KOTAN_PROFILE_MY_GAMES_STR"));
}

void KOTAN_ProfileGamesCell::initialize()
{
    KOTAN_TableViewCell::initialize();
    mIsSelectable = false;
    resetCounts();
}

void KOTAN_ProfileGamesCell::viewWillAppear(bool animated)
{
    KOTAN_TableViewCell::viewWillAppear(animated);
    resetCounts();
}

void KOTAN_ProfileGamesCell::setTitle(const std::string& title)
{
    m_TitleLbl->setText(KOTAN_ShownText(title));
}

void KOTAN_ProfileGamesCell::removeGames()
{
    // Collected first, because removing a tile changes the list of subviews being walked.
    std::vector<std::shared_ptr<qf::ui::View>> tiles;
    for (const auto& view : subviews())
        if (std::dynamic_pointer_cast<KOTAN_GameView>(view))
            tiles.push_back(view);
    for (const auto& tile : tiles)
        tile->removeFromSuperview();
    m_NumGames = 0;
    m_NumGameEntries = 0;
    // The spinner runs until stopAnimation() is called from outside; nothing in the cell stops it
    // by itself.
    if (!m_Activity->isAnimating())
        m_Activity->startAnimating();
}

void KOTAN_ProfileGamesCell::showGames(const std::vector<GameInfo>& games, const SocialUser& user)
{
    // The profile lays its games out again on every answer: the tiles there
    // show the new games rather than being made again from their layout.
    std::vector<std::shared_ptr<KOTAN_GameView>> tiles;
    for (const auto& view : subviews())
        if (auto tile = std::dynamic_pointer_cast<KOTAN_GameView>(view))
            tiles.push_back(std::move(tile));
    // With 3 games and 5 tiles, tiles 3 and 4 go. Tiles 0 to 2 are filled again below.
    for (size_t k = games.size(); k < tiles.size(); ++k)
        tiles[k]->removeFromSuperview();
    m_NumGames = 0;
    m_NumGameEntries = 0;
    if (!m_Activity->isAnimating())
        m_Activity->startAnimating();
    // From zero, placeGame() raises the count by one per game, so game k lands in slot k whether
    // its tile is reused or new.
    for (size_t k = 0; k < games.size(); ++k) {
        if (k < tiles.size()) {
            // As a fresh tile: no picture before its own arrives, and none
            // of the game it showed before.
            GetKOTANProfileSdk().CancelGetImageFromCache(tiles[k].get());
            tiles[k]->mGameImg()->setImage(nullptr);
            placeGame(*tiles[k], games[k], user);
        } else {
            addGame(games[k], user);
        }
    }
}

void KOTAN_ProfileGamesCell::addGame(const GameInfo& game, const SocialUser& user)
{
    // Appends at the next free slot and leaves the tiles before it alone.
    auto tile = KOTAN_GameView::gameViewFromNib();
    addSubview(tile);
    placeGame(*tile, game, user);
}

void KOTAN_ProfileGamesCell::placeGame(KOTAN_GameView& tile, const GameInfo& game, const SocialUser& user)
{
    // Has to come before setGameInfo(): it writes the challenge text on the button, which the
    // game's real action then replaces.
    tile.initialize();
    tile.setDelegate(m_Delegate);
    tile.setGameInfo(game, user);
    const qf::ui::Size size = tile.frame().size;
    // The slot gives column k % 4 and row k / 4. For k = 5 and a tile of 66 by 90, x is 22 + 1 *
    // 70 = 92 and y is 33 + 1 * 94 = 127.
    const int k = m_NumGameEntries;
    tile.setFrame(qf::ui::MakeRect(22 + static_cast<float>(k % 4) * (size.width + 4),
                                    33 + static_cast<float>(k / 4) * (size.height + 4), size.width, size.height));
    ++m_NumGameEntries;
    const qf::ui::Rect own = frame();
    // The count already includes this tile, so the cell grows as soon as a new row begins; its
    // origin and width stay.
    setFrame(qf::ui::MakeRect(own.origin.x, own.origin.y, own.size.width,
                              static_cast<float>(getNewHeight(m_NumGameEntries))));
    // The entry for more games takes up a slot but is not counted as a game the user has.
    if (!KOTAN_GameView::isMoreGames(game))
        ++m_NumGames;
    m_Counter->setLblValue(m_NumGames);
}

void KOTAN_ProfileGamesCell::stopAnimation()
{
    if (m_Activity->isAnimating())
        m_Activity->stopAnimating();
}

} // namespace zorb
