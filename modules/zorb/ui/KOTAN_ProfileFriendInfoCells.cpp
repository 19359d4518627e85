/*
 * Builds the underlined links of the expanded profile cards and runs the popups behind blocking
 * and reporting. A press opens a popup and gives it a listener; the popup's decision goes through
 * that listener to the card, and from the card to the screen set as its delegate. Opening starts
 * with closePopups(), so a card holds at most one popup and one listener at a time. Removing a
 * friend has no popup here: the press goes straight to the screen.
 */
#include "zorb/ui/KOTAN_ProfileFriendInfoCells.h"

#include "zorb/ui/KOTAN_LayoutLoading.h"
#include "zorb/ui/KOTAN_PopupBlockUserViewController.h"
#include "zorb/ui/KOTAN_PopupReportUserViewController.h"
#include "zorb/ui/KOTAN_Texts.h"
#include "zorb/ui/UnderlinedLabel.h"

#include "viewkit/Button.h"
#include "viewkit/Label.h"
#include "viewkit/ViewController.h"

namespace zorb {

class KOTAN_ProfileFriendLinksCell::PopupListener : public KOTAN_PopupBlockUserViewControllerDelegate,
                                                    public KOTAN_PopupReportUserViewControllerDelegate {
public:
    explicit PopupListener(KOTAN_ProfileFriendLinksCell& card) : m_Card(&card) {}
    void blockUser() override
    {
        if (m_Card)
            m_Card->blockUser();
    }
    void reportUserWithMessage(const std::string& message) override
    {
        if (m_Card)
            m_Card->reportUserWithMessage(message);
    }
    // From here on both callbacks do nothing, so a popup that still holds this listener can no
    // longer reach a card that has let it go.
    void forget() { m_Card = nullptr; }

private:
    KOTAN_ProfileFriendLinksCell* m_Card;
};

namespace {

// The label shows the text and the untitled button with the same frame takes the touch, so whoever
// moves one must move the other. The button is handed back through touch.
std::shared_ptr<UnderlinedLabel> FriendCardLink(qf::ui::View& card, const qf::ui::Rect& frame,
                                                std::shared_ptr<qf::ui::Button>& touch)
{
    auto link = std::make_shared<UnderlinedLabel>(frame);
    link->setFont(KOTAN_ArialFont(12.0f));
    touch = std::make_shared<qf::ui::Button>(frame);
    card.addSubview(link);
    card.addSubview(touch);
    return link;
}

} // namespace

KOTAN_ProfileFriendLinksCell::KOTAN_ProfileFriendLinksCell(std::string reuseIdentifier, float height)
    : KOTAN_ProfileFriendInfoCell(std::move(reuseIdentifier), height)
{
    // The links sit 26 above the lower edge: y is 158 on the 184 high card and 124 on the 150 high
    // one.
    m_BlockBtn = FriendCardLink(*this, qf::ui::MakeRect(120, height - 26, 80, 18), m_BlockTouch);
    m_ReportBtn = FriendCardLink(*this, qf::ui::MakeRect(230, height - 26, 80, 18), m_ReportTouch);
    m_BlockTouch->addAction([this](qf::ui::Button&) { blockPressed(); });
    m_ReportTouch->addAction([this](qf::ui::Button&) { reportPressed(); });
}

KOTAN_ProfileFriendLinksCell::~KOTAN_ProfileFriendLinksCell()
{
    // The popup's view hangs in the screen's view, not in this card, so it would not go away with
    // the card's own subviews.
    closePopups();
}

void KOTAN_ProfileFriendLinksCell::takeLayout(const KOTAN_LayoutSource& source)
{
    KOTAN_ProfileFriendInfoCell::takeLayout(source);
    placeOutlet(source, "mBlockBtn", *m_BlockBtn);
    // The layout is asked for the label only; copying the resulting frame keeps the touch area on
    // the text.
    m_BlockTouch->setFrame(m_BlockBtn->frame());
    placeOutlet(source, "mReportBtn", *m_ReportBtn);
    m_ReportTouch->setFrame(m_ReportBtn->frame());
}

void KOTAN_ProfileFriendLinksCell::setTexts()
{
    m_BlockBtn->setText(KOTAN_ShownText(KOTAN_TextOf("KOTAN_FRIENDS_BLOCK_STR")));
    m_ReportBtn->setText(KOTAN_ShownText(KOTAN_TextOf("KOTAN_FRIENDS_REPORT_STR")));
}

void KOTAN_ProfileFriendLinksCell::initialize()
{
    // Virtual: on a friend's card this also fills the remove link.
    setTexts();
    KOTAN_ProfileFriendInfoCell::initialize();
}

void KOTAN_ProfileFriendLinksCell::viewWillAppear(bool animated)
{
    KOTAN_ProfileFriendInfoCell::viewWillAppear(animated);
    setTexts();
    closePopups();
}

qf::ui::View* KOTAN_ProfileFriendLinksCell::screenView() const
{
    // A cast across to the view controller side of the delegate. No delegate, or one that is not a
    // view controller, gives null.
    auto* screen = dynamic_cast<qf::ui::ViewController*>(mDelegate);
    return screen ? screen->view().get() : nullptr;
}

std::string KOTAN_ProfileFriendLinksCell::shownUserName() const
{
    // Read back from the card's label, so the popup names the user exactly as the card shows it.
    return m_UserNameLbl ? KOTAN_Utf8(m_UserNameLbl->text()) : std::string();
}

void KOTAN_ProfileFriendLinksCell::blockPressed()
{
    closePopups();
    // The listener is set before the popup is shown. Without a screen view the popup is still made
    // and held, only not placed anywhere.
    m_PopupBlock = std::make_shared<KOTAN_PopupBlockUserViewController>();
    m_Listener = std::make_shared<PopupListener>(*this);
    m_PopupBlock->setDelegate(m_Listener);
    if (qf::ui::View* parent = screenView())
        parent->addSubview(m_PopupBlock->view());
    m_PopupBlock->viewWillAppear(false);
    m_PopupBlock->setUserName(shownUserName());
}

void KOTAN_ProfileFriendLinksCell::reportPressed()
{
    closePopups();
    m_PopupReport = std::make_shared<KOTAN_PopupReportUserViewController>();
    m_Listener = std::make_shared<PopupListener>(*this);
    m_PopupReport->setDelegate(m_Listener);
    if (qf::ui::View* parent = screenView())
        parent->addSubview(m_PopupReport->view());
    m_PopupReport->viewWillAppear(false);
    m_PopupReport->setUserName(shownUserName());
}

void KOTAN_ProfileFriendLinksCell::blockUser()
{
    // Does nothing when the delegate does not take the expanded card's requests.
    if (auto* screen = listenerAs<KOTAN_ProfileFriendInfoExpandedDelegate>())
        screen->blockFriend();
}

void KOTAN_ProfileFriendLinksCell::reportUserWithMessage(const std::string& message)
{
    if (auto* screen = listenerAs<KOTAN_ProfileFriendInfoExpandedDelegate>())
        screen->reportFriendWithMessage(message);
}

void KOTAN_ProfileFriendLinksCell::closePopups()
{
    // The popup may keep the listener alive, so dropping our pointer alone would not cut the link
    // to this card.
    if (m_Listener)
        m_Listener->forget();
    m_Listener.reset();
    if (m_PopupBlock) {
        // The member is emptied before the popup is told to go, so a nested call finds nothing to
        // close, while the local pointer keeps the popup alive until both calls are done.
        const auto popup = std::move(m_PopupBlock);
        m_PopupBlock.reset();
        popup->viewWillDisappear(false);
        popup->view()->removeFromSuperview();
    }
    if (m_PopupReport) {
        const auto popup = std::move(m_PopupReport);
        m_PopupReport.reset();
        popup->viewWillDisappear(false);
        popup->view()->removeFromSuperview();
    }
}

KOTAN_ProfileFriendInfoExpandedCell::KOTAN_ProfileFriendInfoExpandedCell()
    : KOTAN_ProfileFriendLinksCell(getNibName(), 184.0f)
{
    // Same row as the other two links: 10 to 110, before block at 120 to 200 and report at 230 to
    // 310.
    m_RemoveBtn = FriendCardLink(*this, qf::ui::MakeRect(10, 184.0f - 26, 100, 18), m_RemoveTouch);
    m_RemoveTouch->addAction([this](qf::ui::Button&) { removePressed(); });
}

KOTAN_ProfileFriendInfoExpandedCell::~KOTAN_ProfileFriendInfoExpandedCell() = default;

void KOTAN_ProfileFriendInfoExpandedCell::takeLayout(const KOTAN_LayoutSource& source)
{
    KOTAN_ProfileFriendLinksCell::takeLayout(source);
    placeOutlet(source, "mRemoveBtn", *m_RemoveBtn);
    m_RemoveTouch->setFrame(m_RemoveBtn->frame());
}

void KOTAN_ProfileFriendInfoExpandedCell::setTexts()
{
    KOTAN_ProfileFriendLinksCell::setTexts();
    m_RemoveBtn->setText(KOTAN_ShownText(KOTAN_TextOf("KOTAN_FRIENDS_REMOVE_FRIEND_STR")));
}

void KOTAN_ProfileFriendInfoExpandedCell::removePressed()
{
    // The screen asks for confirmation itself before anything is removed.
    if (auto* screen = listenerAs<KOTAN_ProfileFriendInfoExpandedDelegate>())
        screen->removeFriend();
}

} // namespace zorb
