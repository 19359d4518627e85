/*
 * Lays out and fills two kinds of feed row: one with a name, a message and four buttons, which
 * also has a variant with another dismiss title, and one that is a tappable banner. The
 * constructors make the views at fixed frames, takeLayout moves them to a layout's frames, and
 * initialize reads those frames to fit titles and record the name's width, so a layout has to
 * arrive before it. Later setters resize and shift views starting from their current frames.
 * Button presses go through the cell's action methods to its listener and are dropped when there
 * is none.
 */
#include "zorb/ui/KOTAN_FRAFeedCell.h"

#include "zorb/ui/KOTAN_FeedCellListeners.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_NewsFeedSuperCell.h"
#include "zorb/ui/KOTAN_Texts.h"

#include "viewkit/Button.h"
#include "viewkit/ImageView.h"
#include "viewkit/Label.h"

#include <algorithm>

namespace zorb {

namespace {

// The title's width in the button's present font, broken at 20 points past
// the button's width.
float MeasuredActionTitle(const qf::ui::Button& button, const std::string& text)
{
    const qf::ui::Size size = button.frame().size;
    // The 20 extra points let a title measure wider than its button, which the callers'
    // comparisons with the width depend on.
    return KOTAN_MeasuredWidth(text, button.titleLabel()->font(), qf::ui::Size{size.width + 20, size.height},
                               button.titleLabel()->numberOfLines());
}

void SetActionTitle(qf::ui::Button& button, const std::string& text, float fontSize)
{
    button.titleLabel()->setFont(KOTAN_ArialFont(fontSize));
    button.setTitle(KOTAN_ShownText(text), qf::ui::ControlState::Normal);
}

} // namespace

KOTAN_FRAFeedCell::KOTAN_FRAFeedCell(std::string reuseIdentifier)
    : KOTAN_TableViewCell(std::move(reuseIdentifier), qf::ui::MakeRect(0, 0, kDefaultWidth, 80))
{
    m_UserNameLblView = std::make_shared<qf::ui::Label>(qf::ui::MakeRect(60, 8, 100, 18));
    m_MessageLblView = std::make_shared<qf::ui::Label>(qf::ui::MakeRect(165, 8, 120, 18));
    m_DecorationLblView = std::make_shared<qf::ui::Label>(qf::ui::MakeRect(170, 28, 60, 16));
    m_CloseBtnView = std::make_shared<qf::ui::Button>(qf::ui::MakeRect(292, 4, 24, 24));
    m_ChallengeBtnView = std::make_shared<qf::ui::Button>(qf::ui::MakeRect(60, 46, 70, 28));
    m_DismissBtnView = std::make_shared<qf::ui::Button>(qf::ui::MakeRect(230, 46, 80, 28));
    m_ProfileBtnView = std::make_shared<qf::ui::Button>(qf::ui::MakeRect(140, 46, 70, 28));
    m_UserNameLblView->setFont(KOTAN_ArialFont(13.0f));
    m_MessageLblView->setFont(KOTAN_ArialFont(13.0f));
    m_DecorationLblView->setFont(KOTAN_ArialFont(11.0f));
    for (const auto& label : {m_UserNameLblView, m_MessageLblView, m_DecorationLblView})
        addSubview(label);
    for (const auto& button : {m_CloseBtnView, m_ChallengeBtnView, m_DismissBtnView, m_ProfileBtnView}) {
        // This size is also the one the first title measurement is made in; later ones use the
        // size the previous title was given.
        button->titleLabel()->setFont(KOTAN_ArialFont(11.0f));
        addSubview(button);
    }
    // The handlers hold a plain this. A shared pointer to the cell, stored in a button the cell
    // itself owns, would form a cycle and keep both alive.
    m_CloseBtnView->addAction([this](qf::ui::Button&) { feedCloseAction(); });
    m_ChallengeBtnView->addAction([this](qf::ui::Button&) { challengeAction(); });
    m_DismissBtnView->addAction([this](qf::ui::Button&) { dismissAction(); });
    m_ProfileBtnView->addAction([this](qf::ui::Button&) { profileAction(); });
}

KOTAN_FRAFeedCell::~KOTAN_FRAFeedCell() = default;

void KOTAN_FRAFeedCell::takeLayout(const KOTAN_LayoutSource& source)
{
    KOTAN_TableViewCell::takeLayout(source);
    placeOutlet(source, "mUserNameLblView", *m_UserNameLblView);
    placeOutlet(source, "mMessageLblView", *m_MessageLblView);
    placeOutlet(source, "mDecorationLblView", *m_DecorationLblView);
    placeOutlet(source, "mCloseBtnView", *m_CloseBtnView);
    placeOutlet(source, "mChallengeBtnView", *m_ChallengeBtnView);
    placeOutlet(source, "mDismissBtnView", *m_DismissBtnView);
    placeOutlet(source, "mProfileBtnView", *m_ProfileBtnView);
}

void KOTAN_FRAFeedCell::initialize()
{
    KOTAN_TableViewCell::initialize();
    setChallengeText(KOTAN_TextOf("KOTAN_NEWS_CHALLENGE_STR"));
    setDismissText(KOTAN_TextOf("KOTAN_NEWS_DISMISS_STR"));
    setProfileText(KOTAN_TextOf("KOTAN_CAT_PROFILE_STR"));
    // Recorded once, because setUserName narrows this label. Running initialize again after a
    // short name had shrunk it from 100 to 70 would otherwise make 70 the limit for every later
    // name.
    if (userNameOriginalWidth == 0.0f)
        userNameOriginalWidth = m_UserNameLblView->frame().size.width;
}

// Shrinks the name label to its text, up to the recorded width, and slides the message and
// decoration along so they follow the name. It needs initialize to have run: with a recorded width
// of 0 the label would collapse to nothing.
void KOTAN_FRAFeedCell::setUserName(const std::string& text)
{
    m_UserNameLblView->setText(KOTAN_ShownText(text));
    const qf::ui::Rect name = m_UserNameLblView->frame();
    const qf::ui::Rect message = m_MessageLblView->frame();
    // The huge width keeps the single line from being broken, so this is the text's natural width;
    // the cap comes next, turning 130 into 100 when the recorded width is 100.
    const float measured = KOTAN_MeasuredWidth(text, m_UserNameLblView->font(), qf::ui::Size{1.0e6f, name.size.height}, 1);
    const float width = std::min(measured, userNameOriginalWidth);
    m_UserNameLblView->setFrame(qf::ui::MakeRect(name.origin.x, name.origin.y, width, name.size.height));
    // Uses the frames copied before the name was resized, so the gap is the one on screen until
    // now. With the constructor's frames, 165 - (60 + 100) gives 5.
    const int gap = static_cast<int>(message.origin.x - (name.origin.x + name.size.width));
    // For a name measuring 70 this is 60 + 70 + 5 - 165 = -30, a move to the left. The casts drop
    // fractions, so the neighbours move by whole points.
    const float shift =
        static_cast<float>(static_cast<int>(name.origin.x + width + static_cast<float>(gap) - message.origin.x));
    // Taking the shift off the width keeps the message's right edge still: a shift of -30 turns x
    // 165, width 120 into x 135, width 150, both ending at 285. The decoration below only moves
    // and keeps its width.
    m_MessageLblView->setFrame(
        qf::ui::MakeRect(message.origin.x + shift, message.origin.y, message.size.width - shift, message.size.height));
    const qf::ui::Rect decoration = m_DecorationLblView->frame();
    m_DecorationLblView->setFrame(qf::ui::MakeRect(decoration.origin.x + shift, decoration.origin.y,
                                                   decoration.size.width, decoration.size.height));
}

void KOTAN_FRAFeedCell::setMessage(const std::string& text)
{
    m_MessageLblView->setText(KOTAN_ShownText(text));
}

void KOTAN_FRAFeedCell::setChallengeText(const std::string& text)
{
    const float measured = MeasuredActionTitle(*m_ChallengeBtnView, text);
    const float width = m_ChallengeBtnView->frame().size.width;
    // The wider case is tested first, since it also satisfies the second test. On a button 70
    // wide, a title of 75 or more gets 9 points, one from 70 up to 75 gets 10, and a narrower one
    // gets 11.
    m_ChallengeFontSize = measured >= width + 5 ? 9.0f : measured >= width ? 10.0f : 11.0f;
    SetActionTitle(*m_ChallengeBtnView, text, m_ChallengeFontSize);
}

void KOTAN_FRAFeedCell::setDismissText(const std::string& text)
{
    const float measured = MeasuredActionTitle(*m_DismissBtnView, text);
    // An exact fit still takes the larger size: on a button 80 wide, 80 gives 12 points and 81
    // gives 10.
    m_DismissFontSize = measured > m_DismissBtnView->frame().size.width ? 10.0f : 12.0f;
    SetActionTitle(*m_DismissBtnView, text, m_DismissFontSize);
}

void KOTAN_FRAFeedCell::setProfileText(const std::string& text)
{
    const float measured = MeasuredActionTitle(*m_ProfileBtnView, text);
    // Keeps 10 points of the width in reserve, so a button 70 wide drops to the smaller size once
    // the title passes 60.
    m_ProfileFontSize = measured > m_ProfileBtnView->frame().size.width - 10 ? 10.0f : 11.0f;
    SetActionTitle(*m_ProfileBtnView, text, m_ProfileFontSize);
}

// Passing false hides the challenge button and moves the profile button into its place. Passing
// true only stores the flag; bringing the button back is left to setMIsAppUser.
void KOTAN_FRAFeedCell::setMIsChallengeable(bool challengeable)
{
    mIsChallengeable = challengeable;
    if (challengeable)
        return;
    m_ChallengeBtnView->setHidden(true);
    const qf::ui::Rect challenge = m_ChallengeBtnView->frame();
    const qf::ui::Rect profile = m_ProfileBtnView->frame();
    m_ProfileBtnView->setFrame(
        qf::ui::MakeRect(challenge.origin.x, challenge.origin.y, profile.size.width, profile.size.height));
}

// Whatever the value, 0 included, this shows the challenge button and puts the profile button 10
// points to its right, at 60 + 70 + 10 = 140 with the constructor's frames. Call it before
// setMIsChallengeable(false), or it undoes the hiding and the move.
void KOTAN_FRAFeedCell::setMIsAppUser(int appUser)
{
    mIsAppUser = appUser;
    m_ChallengeBtnView->setHidden(false);
    const qf::ui::Rect challenge = m_ChallengeBtnView->frame();
    const qf::ui::Rect profile = m_ProfileBtnView->frame();
    m_ProfileBtnView->setFrame(
        qf::ui::MakeRect(challenge.maxX() + 10, profile.origin.y, profile.size.width, profile.size.height));
}

void KOTAN_FRAFeedCell::challengeAction()
{
    if (auto* listener = listenerAs<KOTAN_FRAFeedDelegate>())
        listener->challengePressed(indexPathOrFirst());
}

void KOTAN_FRAFeedCell::dismissAction()
{
    if (auto* listener = listenerAs<KOTAN_FRAFeedDelegate>())
        listener->dismissPressed(indexPathOrFirst());
}

void KOTAN_FRAFeedCell::profileAction()
{
    if (auto* listener = listenerAs<KOTAN_FRAFeedDelegate>())
        listener->profilePressed(indexPathOrFirst());
}

void KOTAN_FRAFeedCell::feedCloseAction()
{
    if (auto* listener = listenerAs<KOTAN_FRAFeedDelegate>())
        listener->feedClosed(indexPathOrFirst());
}

void KOTAN_FriendActionCell::initialize()
{
    KOTAN_FRAFeedCell::initialize();
    // Has to follow the base call, which sets the ordinary dismiss title and would overwrite this
    // one.
    setDismissText(KOTAN_TextOf("KOTAN_FRIENDS_REMOVE_FRIEND_STR"));
}

KOTAN_FeedBannerCell::KOTAN_FeedBannerCell()
    : KOTAN_TableViewCell("CellBannerFeed", qf::ui::MakeRect(0, 0, kDefaultWidth, 60))
{
    m_BannerImgView = std::make_shared<qf::ui::ImageView>(qf::ui::MakeRect(0, 0, kDefaultWidth, 60));
    m_BannerButton = std::make_shared<qf::ui::Button>(qf::ui::MakeRect(0, 0, kDefaultWidth, 60));
    addSubview(m_BannerImgView);
    // Added after the image so that it lies on top and receives the taps.
    addSubview(m_BannerButton);
    m_BannerButton->addAction([this](qf::ui::Button&) { bannerClicked(); });
}

KOTAN_FeedBannerCell::~KOTAN_FeedBannerCell() = default;

void KOTAN_FeedBannerCell::takeLayout(const KOTAN_LayoutSource& source)
{
    KOTAN_TableViewCell::takeLayout(source);
    placeOutlet(source, "mBannerImgView", *m_BannerImgView);
    // Copied after the image has been placed, so the tappable area matches the picture's new
    // frame, not the constructor's.
    m_BannerButton->setFrame(m_BannerImgView->frame());
}

void KOTAN_FeedBannerCell::setImage(const std::shared_ptr<qf::ui::Image>& image)
{
    m_BannerImgView->setImage(image);
}

void KOTAN_FeedBannerCell::bannerClicked()
{
    if (auto* listener = listenerAs<KOTAN_FeedBannerDelegate>())
        listener->bannerSelected();
}

} // namespace zorb
