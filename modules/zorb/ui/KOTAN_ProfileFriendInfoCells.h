// The expanded cards of another user's profile: the friend card with its
// remove, block and report links, the stranger's card with block and report
// only. Each card owns the block or report popup it opened and closes it
// again whenever it is filled, re-appears, opens another or goes away.
#pragma once

#include "zorb/ui/KOTAN_ProfileInfoCells.h"

#include <memory>
#include <string>

namespace qf::ui {
class Button;
class View;
}

namespace zorb {

class KOTAN_PopupBlockUserViewController;
class KOTAN_PopupReportUserViewController;
class UnderlinedLabel;

// What the expanded cards hand on to their screen.
class KOTAN_ProfileFriendInfoExpandedDelegate : public virtual KOTAN_CellListener {
public:
    virtual void removeFriend() = 0;
    virtual void blockFriend() = 0;
    virtual void reportFriendWithMessage(const std::string& message) = 0;
};

// The links shared by both expanded cards and the popups they open.
class KOTAN_ProfileFriendLinksCell : public KOTAN_ProfileFriendInfoCell {
public:
    ~KOTAN_ProfileFriendLinksCell() override;

    void initialize() override;
    // The link texts again, and any open popup closed.
    void viewWillAppear(bool animated) override;
    void blockPressed();
    void reportPressed();
    // The popups' decisions, passed on to the screen.
    void blockUser();
    void reportUserWithMessage(const std::string& message);
    // Each popup held leaves the screen (told first, so that the report
    // form stops watching the keyboard) and is let go.
    void closePopups();

    const std::shared_ptr<UnderlinedLabel>& mBlockBtn() const { return m_BlockBtn; }
    const std::shared_ptr<UnderlinedLabel>& mReportBtn() const { return m_ReportBtn; }
    const std::shared_ptr<KOTAN_PopupBlockUserViewController>& popupBlockUserViewController() const
    {
        return m_PopupBlock;
    }
    const std::shared_ptr<KOTAN_PopupReportUserViewController>& popupReportUserViewController() const
    {
        return m_PopupReport;
    }

protected:
    KOTAN_ProfileFriendLinksCell(std::string reuseIdentifier, float height);
    void takeLayout(const KOTAN_LayoutSource& source) override;
    virtual void setTexts();
    // The screen's view, where the popups go; null without a screen.
    qf::ui::View* screenView() const;
    std::string shownUserName() const;

private:
    class PopupListener;

    std::shared_ptr<UnderlinedLabel> m_BlockBtn;
    std::shared_ptr<qf::ui::Button> m_BlockTouch;
    std::shared_ptr<UnderlinedLabel> m_ReportBtn;
    std::shared_ptr<qf::ui::Button> m_ReportTouch;
    std::shared_ptr<KOTAN_PopupBlockUserViewController> m_PopupBlock;
    std::shared_ptr<KOTAN_PopupReportUserViewController> m_PopupReport;
    // The popups hold their listener; it reaches this card only while the
    // card still holds the popup.
    std::shared_ptr<PopupListener> m_Listener;
};

// A friend's expanded card: remove, block and report.
class KOTAN_ProfileFriendInfoExpandedCell : public KOTAN_ProfileFriendLinksCell {
public:
    static const char* getNibName() { return "KOTAN_ProfileFriendInfoExpandedCell"; }
    KOTAN_ProfileFriendInfoExpandedCell();
    ~KOTAN_ProfileFriendInfoExpandedCell() override;

    void removePressed();
    const std::shared_ptr<UnderlinedLabel>& mRemoveBtn() const { return m_RemoveBtn; }

protected:
    void takeLayout(const KOTAN_LayoutSource& source) override;
    void setTexts() override;

private:
    std::shared_ptr<UnderlinedLabel> m_RemoveBtn;
    std::shared_ptr<qf::ui::Button> m_RemoveTouch;
};

// The expanded card of a user who is not a friend: block and report.
class KOTAN_ProfileNotFriendInfoExpandedCell : public KOTAN_ProfileFriendLinksCell {
public:
    static const char* getNibName() { return "KOTAN_ProfileNotFriendInfoExpandedCell"; }
    KOTAN_ProfileNotFriendInfoExpandedCell() : KOTAN_ProfileFriendLinksCell(getNibName(), 150.0f) {}
};

} // namespace zorb
