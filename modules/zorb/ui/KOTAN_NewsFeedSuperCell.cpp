/*
 * Runs the news stories' rows: a shared base with picture, labels and two buttons, and on top of
 * it the expanded, promotion, news and info cells. Constructors make the views at default boxes,
 * takeLayout() moves them to the layout's, and initialize() then records the resulting frames,
 * which later shifting, titling and measuring start from. In the expanded and promotion cells,
 * state chooses both the button's title and the listener call a press makes, so the two must be
 * changed together. Presses reach the listener through listenerAs(), and nothing happens when it
 * yields null.
 */
#include "zorb/ui/KOTAN_NewsFeedSuperCell.h"

#include "zorb/overlay/KOTAN_PictureImages.h"
#include "zorb/ui/KOTAN_FeedCellListeners.h"
#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_Texts.h"

#include "viewkit/Button.h"
#include "viewkit/ImageView.h"
#include "viewkit/Label.h"

#include <algorithm>

namespace zorb {

namespace {

void SetStoryTitle(qf::ui::Button& button, const char* keyName)
{
    button.setTitle(KOTAN_ShownText(KOTAN_TextOf(keyName)), qf::ui::ControlState::Normal);
}

// A layout's outlet box; none when the layout lacks the outlet.
bool StoryHasOutlet(const KOTAN_LayoutSource& source, const char* outlet)
{
    // A negative size serves as the marker: getting exactly this box back means that the source
    // fell back to it, so the outlet is missing.
    const qf::ui::Rect missing = qf::ui::MakeRect(0, 0, -1, -1);
    return !(source.frame(outlet, missing) == missing);
}

} // namespace

// Measures with a temporary label that joins no view, so nothing on screen moves. The font and the
// line count must be those of the label the text is meant for, or the width will not match what is
// shown.
float KOTAN_MeasuredWidth(const std::string& text, const std::shared_ptr<qf::IFont>& font, qf::ui::Size within,
                          int lines)
{
    qf::ui::Label measured(qf::ui::Rect{qf::ui::Point{}, within});
    measured.setFont(font);
    measured.setNumberOfLines(lines);
    measured.setText(KOTAN_ShownText(text));
    return measured.sizeThatFits(within).width;
}

KOTAN_NewsFeedSuperCell::KOTAN_NewsFeedSuperCell(std::string reuseIdentifier, float height)
    : KOTAN_TableViewCell(std::move(reuseIdentifier), qf::ui::MakeRect(0, 0, kDefaultWidth, height))
{
    m_ImageView = std::make_shared<qf::ui::ImageView>(qf::ui::MakeRect(10, 10, 40, 40));
    m_NameLblView = std::make_shared<qf::ui::Label>(qf::ui::MakeRect(60, 8, 100, 18));
    m_DescriptionLblView = std::make_shared<qf::ui::Label>(qf::ui::MakeRect(170, 8, 120, 18));
    m_DateView = std::make_shared<qf::ui::Label>(qf::ui::MakeRect(60, 28, 150, 14));
    m_CloseBtnView = std::make_shared<qf::ui::Button>(qf::ui::MakeRect(292, 4, 24, 24));
    m_AlternateBtnView = std::make_shared<qf::ui::Button>(qf::ui::MakeRect(240, 50, 70, 28));
    m_NameLblView->setFont(KOTAN_ArialFont(13.0f));
    m_DescriptionLblView->setFont(KOTAN_ArialFont(13.0f));
    m_DateView->setFont(KOTAN_ArialFont(10.0f));
    addSubview(m_ImageView);
    addSubview(m_NameLblView);
    addSubview(m_DescriptionLblView);
    addSubview(m_DateView);
    addSubview(m_CloseBtnView);
    addSubview(m_AlternateBtnView);
    m_CloseBtnView->addAction([this](qf::ui::Button&) { closePressed(); });
    m_AlternateBtnView->addAction([this](qf::ui::Button&) { alternatePressed(); });
}

// The picture callback captures this cell as a bare pointer, so a pending request must be
// cancelled before the cell goes, or its delivery would run on a destroyed object.
KOTAN_NewsFeedSuperCell::~KOTAN_NewsFeedSuperCell()
{
    CancelGetImageFromCache(this);
}

void KOTAN_NewsFeedSuperCell::takeLayout(const KOTAN_LayoutSource& source)
{
    KOTAN_TableViewCell::takeLayout(source);
    if (StoryHasOutlet(source, "mNameLblView")) {
        placeOutlet(source, "mNameLblView", *m_NameLblView);
    } else {
        // The name's place stays known: the description takes it.
        m_NameLblView->removeFromSuperview();
        // From here on the name label may be null for this cell's whole life, which is why the
        // methods below test it before use.
        m_NameLblView.reset();
    }
    placeOutlet(source, "mDescriptionLblView", *m_DescriptionLblView);
    placeOutlet(source, "mImageView", *m_ImageView);
    placeOutlet(source, "mDateView", *m_DateView);
    placeOutlet(source, "mCloseBtnView", *m_CloseBtnView);
    placeOutlet(source, "mAlternateBtnView", *m_AlternateBtnView);
}

// Must run after the layout is taken, since the frames read here are the ones shiftLabels(false)
// restores. Without a name label, an earlier recorded name box is kept; if there is none (width 0
// or less), the constructor's default box of 60, 8, 100, 18 stands in.
void KOTAN_NewsFeedSuperCell::initialize()
{
    KOTAN_TableViewCell::initialize();
    m_AlternateBtnView->setHidden(true);
    if (m_NameLblView)
        mOriginalNameRect = m_NameLblView->frame();
    else if (mOriginalNameRect.size.width <= 0)
        mOriginalNameRect = qf::ui::MakeRect(60, 8, 100, 18);
    mOriginalDescriptionRect = m_DescriptionLblView->frame();
    mOriginalDateRect = m_DateView->frame();
}

void KOTAN_NewsFeedSuperCell::setTitle(const std::string& text)
{
    if (m_NameLblView)
        m_NameLblView->setText(KOTAN_ShownText(text));
}

// The default avatar goes up first, so a reused row does not show the previous person's picture
// while the new one loads. The old request is cancelled before the new one starts; otherwise a
// late delivery for the old address could replace the right picture.
void KOTAN_NewsFeedSuperCell::setIconUrl(const std::string& url)
{
    m_ImageView->setImage(KOTAN_DefaultAvatar());
    CancelGetImageFromCache(this);
    GetImageFromCache(url, this, [this](const PictureDelivery& delivery) { iconUrlDoneLoading(delivery); });
}

// A picture that yields no image leaves the row with the default avatar, not with an empty box.
void KOTAN_NewsFeedSuperCell::iconUrlDoneLoading(const PictureDelivery& delivery)
{
    auto image = KOTAN_ImageOfPicture(delivery.image);
    m_ImageView->setImage(image ? image : KOTAN_DefaultAvatar());
}

void KOTAN_NewsFeedSuperCell::closePressed()
{
    if (auto* listener = listenerAs<KOTAN_NewsFeedSuperCellDelegate>())
        listener->newsFeedSuperClose(indexPathOrFirst());
}

void KOTAN_NewsFeedSuperCell::alternatePressed()
{
    if (auto* listener = listenerAs<KOTAN_NewsFeedSuperCellDelegate>())
        listener->newsFeedSuperAlternate(indexPathOrFirst());
}

// Moves the left edge to x and keeps the right edge where it was. The default description box, at
// 170 and 120 wide, moved to 10 becomes 120 + 170 - 10 = 280 wide and still ends at 290. A second
// call with the same x changes nothing.
void KOTAN_NewsFeedSuperCell::shiftLabelLeft(qf::ui::View& label, float x)
{
    const qf::ui::Rect frame = label.frame();
    label.setFrame(qf::ui::MakeRect(x, frame.origin.y, frame.size.width + frame.origin.x - x, frame.size.height));
}

// True lines the labels up with the picture's left edge, stretching them over its place; false
// puts back the frames recorded by initialize(), which must therefore have run first.
void KOTAN_NewsFeedSuperCell::shiftLabels(bool shift)
{
    if (shift) {
        const float x = m_ImageView->frame().origin.x;
        if (m_NameLblView)
            shiftLabelLeft(*m_NameLblView, x);
        shiftLabelLeft(*m_DescriptionLblView, x);
        shiftLabelLeft(*m_DateView, x);
    } else {
        if (m_NameLblView)
            m_NameLblView->setFrame(mOriginalNameRect);
        m_DescriptionLblView->setFrame(mOriginalDescriptionRect);
        m_DateView->setFrame(mOriginalDateRect);
    }
    setTitle(m_NameLblView ? KOTAN_Utf8(m_NameLblView->text()) : std::string());
}

// --- expanded stories -------------------------------------------------------------

KOTAN_NewsFeedExpandedCell::KOTAN_NewsFeedExpandedCell(Kind kind, std::string reuseIdentifier)
    : KOTAN_NewsFeedSuperCell(std::move(reuseIdentifier)), m_Kind(kind)
{
    m_Separator = std::make_shared<qf::ui::Label>(qf::ui::MakeRect(160, 8, 8, 18));
    m_Separator->setFont(KOTAN_ArialFont(13.0f));
    m_Separator->setText(KOTAN_ShownText("-"));
    m_ActionBtnView = std::make_shared<qf::ui::Button>(qf::ui::MakeRect(160, 50, 70, 28));
    m_ProfileBtnView = std::make_shared<qf::ui::Button>(qf::ui::MakeRect(80, 50, 70, 28));
    m_ActionBtnView->titleLabel()->setFont(KOTAN_ArialFont(12.0f));
    m_ProfileBtnView->titleLabel()->setFont(KOTAN_ArialFont(12.0f));
    addSubview(m_Separator);
    addSubview(m_ActionBtnView);
    addSubview(m_ProfileBtnView);
    m_ActionBtnView->addAction([this](qf::ui::Button&) { actionPressed(); });
    m_ProfileBtnView->addAction([this](qf::ui::Button&) { profilePressed(); });
}

KOTAN_NewsFeedExpandedCell::~KOTAN_NewsFeedExpandedCell() = default;

void KOTAN_NewsFeedExpandedCell::takeLayout(const KOTAN_LayoutSource& source)
{
    KOTAN_NewsFeedSuperCell::takeLayout(source);
    // One button serves all kinds, but the achievement layout names its outlet differently from
    // the score and gameplay layouts.
    placeOutlet(source, m_Kind == Kind::Achievement ? "mLaunchChallengeBtnView" : "mChallengeLaunchBtnView",
                *m_ActionBtnView);
    placeOutlet(source, "mProfileBtnView", *m_ProfileBtnView);
    placeOutlet(source, "mSeparator", *m_Separator);
}

void KOTAN_NewsFeedExpandedCell::initialize()
{
    KOTAN_NewsFeedSuperCell::initialize();
    SetStoryTitle(*m_ProfileBtnView, "KOTAN_CAT_PROFILE_STR");
    // The frame is saved before setButtonState(), which moves the profile button to this saved
    // frame; in the other order the button would be sent to a box not yet recorded.
    mProfileBtnFrame_ = m_ProfileBtnView->frame();
    setButtonState(2);
}

// Lays out "name - description" on one line by giving the description whatever the name leaves.
// With the default boxes and a name 50 wide, the separator goes to 60 + 50 + 3 = 113, the
// description starts at 113 + 8 = 121 and, ending at 290 as recorded, is 169 wide. It starts from
// the name's current frame, so it has to run again once that frame has moved. initialize() must
// have run, because the right edge comes from there.
void KOTAN_NewsFeedExpandedCell::setTitle(const std::string& text)
{
    const float separatorWidth = m_Separator->frame().size.width;
    if (m_NameLblView) {
        m_NameLblView->setHidden(false);
        m_NameLblView->setText(KOTAN_ShownText(text));
        const qf::ui::Rect before = m_NameLblView->frame();
        m_NameLblView->sizeToFit();
        const float width = m_NameLblView->frame().size.width;
        // sizeToFit() is wanted for its width only; the origin and the height from before are put
        // back so that the name stays on its line.
        m_NameLblView->setFrame(qf::ui::MakeRect(before.origin.x, before.origin.y, width, before.size.height));
        const qf::ui::Rect separator = m_Separator->frame();
        const float separatorX = before.origin.x + width + 3.0f;
        m_Separator->setFrame(qf::ui::MakeRect(separatorX, separator.origin.y, separatorWidth, separator.size.height));
        const qf::ui::Rect description = m_DescriptionLblView->frame();
        const float x = separatorX + separatorWidth;
        m_DescriptionLblView->setFrame(qf::ui::MakeRect(x, description.origin.y, mOriginalDescriptionRect.maxX() - x,
                                                        description.size.height));
        m_Separator->setHidden(false);
    } else {
        // Without a name the description takes over from the name's recorded left edge to its own
        // recorded right edge: 60 to 290, or 230 wide, with the default boxes.
        const qf::ui::Rect description = m_DescriptionLblView->frame();
        m_DescriptionLblView->setFrame(qf::ui::MakeRect(mOriginalNameRect.origin.x, description.origin.y,
                                                        mOriginalDescriptionRect.maxX() - mOriginalNameRect.origin.x,
                                                        description.size.height));
        m_Separator->setHidden(true);
    }
}

// States 2 and 3 look the same, both offering a launch; they differ only when pressed, where 3
// asks for the error popup. State 4 offers a purchase under a title that depends on the kind.
// Other values leave the story without an action.
void KOTAN_NewsFeedExpandedCell::setActionTitleForState()
{
    switch (state) {
    case 1: SetStoryTitle(*m_ActionBtnView, "KOTAN_NEWS_CHALLENGE_STR"); break;
    case 2:
    case 3: SetStoryTitle(*m_ActionBtnView, "KOTAN_NEWS_LAUNCH_STR"); break;
    case 4:
        SetStoryTitle(*m_ActionBtnView,
                       m_Kind == Kind::Achievement ? "KOTAN_FRIENDS_BUY_STR" : "KOTAN_NEWS_GET_IT_STR");
        break;
    default:
        // No action: the profile button takes the action button's place.
        m_ActionBtnView->setHidden(true);
        m_ProfileBtnView->setFrame(m_ActionBtnView->frame());
        break;
    }
}

// Undoes the no-action look before applying the new state, since an earlier state may have hidden
// the action button and moved the profile button onto it. Going from 0 to 1 with the default
// boxes, the profile button returns from 160 to 80 and the action button shows again.
void KOTAN_NewsFeedExpandedCell::setButtonState(int s)
{
    state = s;
    m_ActionBtnView->setHidden(false);
    m_ProfileBtnView->setFrame(mProfileBtnFrame_);
    setActionTitleForState();
    // Only the achievement story still lights when touched.
    if (m_Kind != Kind::Achievement)
        mIsSelectable = false;
}

// Looks the titles up again. Score and gameplay stories also fit the font sizes to the texts; the
// achievement story keeps its fonts.
void KOTAN_NewsFeedExpandedCell::viewWillAppear(bool animated)
{
    if (m_Kind == Kind::Achievement) {
        KOTAN_NewsFeedSuperCell::viewWillAppear(animated);
        SetStoryTitle(*m_ProfileBtnView, "KOTAN_CAT_PROFILE_STR");
        setActionTitleForState();
        return;
    }
    const qf::ui::Size action = m_ActionBtnView->frame().size;
    // The challenge text is measured whatever the state, so the launch title gets the same font
    // size. The limit is 20 wider than the button so that a text too long for it can measure as
    // such: on a button 70 wide, a text of 76 gives 11 points and one of 65 gives 12.
    const float challenge = KOTAN_MeasuredWidth(KOTAN_TextOf("KOTAN_NEWS_CHALLENGE_STR"),
                                                m_ActionBtnView->titleLabel()->font(),
                                                qf::ui::Size{action.width + 20, action.height},
                                                m_ActionBtnView->titleLabel()->numberOfLines());
    m_ActionFontSize = challenge > action.width ? 11.0f : 12.0f;
    m_ActionBtnView->titleLabel()->setFont(KOTAN_ArialFont(m_ActionFontSize));
    if (state == 2)
        SetStoryTitle(*m_ActionBtnView, "KOTAN_NEWS_LAUNCH_STR");
    else if (state == 1)
        SetStoryTitle(*m_ActionBtnView, "KOTAN_NEWS_CHALLENGE_STR");
    const qf::ui::Size profile = m_ProfileBtnView->frame().size;
    const float profileWidth = KOTAN_MeasuredWidth(KOTAN_TextOf("KOTAN_CAT_PROFILE_STR"),
                                                   m_ProfileBtnView->titleLabel()->font(),
                                                   qf::ui::Size{profile.width + 20, profile.height},
                                                   m_ProfileBtnView->titleLabel()->numberOfLines());
    m_ProfileFontSize = profileWidth > profile.width ? 10.0f : 12.0f;
    m_ProfileBtnView->titleLabel()->setFont(KOTAN_ArialFont(m_ProfileFontSize));
    SetStoryTitle(*m_ProfileBtnView, "KOTAN_CAT_PROFILE_STR");
}

// Each kind has its own listener interface, so the kind decides which one is asked for.
void KOTAN_NewsFeedExpandedCell::profilePressed()
{
    const qf::ui::IndexPath path = indexPathOrFirst();
    switch (m_Kind) {
    case Kind::Score:
        if (auto* listener = listenerAs<KOTAN_NewsFeedScoreCellDelegate>())
            listener->newsFeedScoreProfile(path);
        break;
    case Kind::Achievement:
        if (auto* listener = listenerAs<KOTAN_NewsFeedAchievementCellDelegate>())
            listener->newsFeedAchievementProfile(path);
        break;
    case Kind::Gameplay:
        if (auto* listener = listenerAs<KOTAN_NewsFeedGameplayCellDelegate>())
            listener->newsFeedGameplayProfile(path);
        break;
    }
}

// States 3 and 4 go to the story interface shared by all kinds and must be dealt with first; only
// 1 and 2 go on to the kind's own interface. buyAction() gets just the row, the other calls the
// whole path. A state outside 1 to 4 does nothing.
void KOTAN_NewsFeedExpandedCell::actionPressed()
{
    const qf::ui::IndexPath path = indexPathOrFirst();
    if (state == 3) {
        if (auto* listener = listenerAs<KOTAN_NewsFeedStoryDelegate>())
            listener->showLaunchErrorPopup(path);
        return;
    }
    if (state == 4) {
        if (auto* listener = listenerAs<KOTAN_NewsFeedStoryDelegate>())
            listener->buyAction(path.row);
        return;
    }
    if (state != 1 && state != 2)
        return;
    const bool challenge = state == 1;
    switch (m_Kind) {
    case Kind::Score:
        if (auto* listener = listenerAs<KOTAN_NewsFeedScoreCellDelegate>())
            challenge ? listener->newsFeedScoreChallenge(path) : listener->newsFeedScoreLaunch(path);
        break;
    case Kind::Achievement:
        if (auto* listener = listenerAs<KOTAN_NewsFeedAchievementCellDelegate>())
            challenge ? listener->newsFeedAchievementChallenge(path) : listener->newsFeedAchievementLaunch(path);
        break;
    case Kind::Gameplay:
        if (auto* listener = listenerAs<KOTAN_NewsFeedGameplayCellDelegate>())
            challenge ? listener->newsFeedGameplayChallenge(path) : listener->newsFeedGameplayLaunch(path);
        break;
    }
}

// --- promotion, news, info ------------------------------------------------------------

KOTAN_NewsFeedPromotionCell::KOTAN_NewsFeedPromotionCell() : KOTAN_NewsFeedSuperCell(getIBIdentifier())
{
    m_GetItLaunchBtnView = std::make_shared<qf::ui::Button>(qf::ui::MakeRect(230, 50, 80, 28));
    m_GetItLaunchBtnView->titleLabel()->setFont(KOTAN_ArialFont(12.0f));
    addSubview(m_GetItLaunchBtnView);
    m_GetItLaunchBtnView->addAction([this](qf::ui::Button&) { getItLaunchPressed(); });
}

KOTAN_NewsFeedPromotionCell::~KOTAN_NewsFeedPromotionCell() = default;

void KOTAN_NewsFeedPromotionCell::takeLayout(const KOTAN_LayoutSource& source)
{
    KOTAN_NewsFeedSuperCell::takeLayout(source);
    placeOutlet(source, "mGetItLaunchBtnView", *m_GetItLaunchBtnView);
}

// Starts the cell at get-it, so a state set before initialize() is lost.
void KOTAN_NewsFeedPromotionCell::initialize()
{
    KOTAN_NewsFeedSuperCell::initialize();
    setButtonState(0);
}

// 0 offers get-it, 1 offers launch and 2 shows no button. Setting 0 or 1 after 2 brings the button
// back. The row itself does not light in any state.
void KOTAN_NewsFeedPromotionCell::setButtonState(int s)
{
    state = s;
    if (s == 2) {
        m_GetItLaunchBtnView->setHidden(true);
    } else {
        m_GetItLaunchBtnView->setHidden(false);
        SetStoryTitle(*m_GetItLaunchBtnView, s == 0 ? "KOTAN_NEWS_GET_IT_STR" : "KOTAN_NEWS_LAUNCH_STR");
    }
    mIsSelectable = false;
}

// Applying the current state again refreshes the title's text and leaves the choice of button as
// it was.
void KOTAN_NewsFeedPromotionCell::viewWillAppear(bool)
{
    setButtonState(state);
}

void KOTAN_NewsFeedPromotionCell::getItLaunchPressed()
{
    auto* listener = listenerAs<KOTAN_NewsFeedPromotionCellDelegate>();
    if (listener == nullptr)
        return;
    // Has to agree with the titles set in setButtonState(): 1 launches, 0 gets the item.
    if (state == 1)
        listener->newsFeedPromotionLaunch(indexPathOrFirst());
    else
        listener->newsFeedPromotionGetIt(indexPathOrFirst());
}

KOTAN_NewsFeedNewsCell::KOTAN_NewsFeedNewsCell() : KOTAN_NewsFeedSuperCell(getIBIdentifier())
{
    m_GoToBtnView = std::make_shared<qf::ui::Button>(qf::ui::MakeRect(230, 50, 80, 28));
    m_GoToBtnView->titleLabel()->setFont(KOTAN_ArialFont(12.0f));
    addSubview(m_GoToBtnView);
    m_GoToBtnView->addAction([this](qf::ui::Button&) { goToPressed(); });
}

KOTAN_NewsFeedNewsCell::~KOTAN_NewsFeedNewsCell() = default;

void KOTAN_NewsFeedNewsCell::takeLayout(const KOTAN_LayoutSource& source)
{
    KOTAN_NewsFeedSuperCell::takeLayout(source);
    placeOutlet(source, "mGoToBtnView", *m_GoToBtnView);
}

void KOTAN_NewsFeedNewsCell::initialize()
{
    KOTAN_NewsFeedSuperCell::initialize();
    SetStoryTitle(*m_GoToBtnView, "KOTAN_NEWS_GO_TO_STR");
}

// The title set by initialize() is looked up again here, so that it follows the text in force when
// the row appears.
void KOTAN_NewsFeedNewsCell::viewWillAppear(bool)
{
    SetStoryTitle(*m_GoToBtnView, "KOTAN_NEWS_GO_TO_STR");
}

void KOTAN_NewsFeedNewsCell::goToPressed()
{
    if (auto* listener = listenerAs<KOTAN_NewsFeedNewsCellDelegate>())
        listener->newsFeedNewsGoTo(indexPathOrFirst());
}

void KOTAN_NewsFeedInfoCell::initialize()
{
    KOTAN_NewsFeedSuperCell::initialize();
    // The description's box is recorded on the first run only, because setDescText() shrinks the
    // label. If a later run recorded it again after a short text, that smaller height would become
    // the limit for every longer text to come.
    if (mOnce)
        return;
    mOnce = true;
    mOriginalLabelRect_ = m_DescriptionLblView->frame();
}

// Fits the label's height to the text, using a temporary label with the same font and line count.
// With a recorded box 280 by 60, a text needing 35 gets a label 35 high and one needing 90 gets
// 60. Measuring starts from the recorded box and not from the current one, so a long text after a
// short one can grow again. The width returns to the recorded one, while the current origin is
// kept.
void KOTAN_NewsFeedInfoCell::setDescText(const std::string& text)
{
    qf::ui::Label measured(mOriginalLabelRect_);
    measured.setFont(m_DescriptionLblView->font());
    measured.setNumberOfLines(m_DescriptionLblView->numberOfLines());
    measured.setText(KOTAN_ShownText(text));
    const qf::ui::Size limit = mOriginalLabelRect_.size;
    // Never taller than the label as loaded, however long the text.
    const float height = std::min(measured.sizeThatFits(limit).height, limit.height);
    const qf::ui::Rect now = m_DescriptionLblView->frame();
    m_DescriptionLblView->setFrame(qf::ui::MakeRect(now.origin.x, now.origin.y, limit.width, height));
    m_DescriptionLblView->setText(KOTAN_ShownText(text));
}

} // namespace zorb
