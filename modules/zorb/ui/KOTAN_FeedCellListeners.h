// What the news's rows, the friend action row and the banner row tell the
// screen that shows them, each operation with the row's index path unless
// it says otherwise.
#pragma once

#include "zorb/ui/KOTAN_TableViewCell.h"

namespace zorb {

// The virtual base lets one screen derive from several of these listeners and still hold a single
// KOTAN_CellListener; with plain inheritance, turning such a screen into a KOTAN_CellListener
// pointer would be ambiguous. The empty bodies let a screen override just the operations it
// answers.
class KOTAN_NewsFeedSuperCellDelegate : public virtual KOTAN_CellListener {
public:
    virtual void newsFeedSuperAlternate(const qf::ui::IndexPath&) {}
    virtual void newsFeedSuperClose(const qf::ui::IndexPath&) {}
};

// What every expanded story asks besides its own operations.
class KOTAN_NewsFeedStoryDelegate : public virtual KOTAN_CellListener {
public:
    virtual void showLaunchErrorPopup(const qf::ui::IndexPath&) {}
    // The row number is all that arrives here, so a listener cannot tell the section from this
    // call.
    virtual void buyAction(int /*row*/) {}
};

class KOTAN_NewsFeedScoreCellDelegate : public virtual KOTAN_CellListener {
public:
    // The operations carry the story's kind in their names because one screen may hear several
    // kinds, and the index path alone does not say which kind asked.
    virtual void newsFeedScoreProfile(const qf::ui::IndexPath&) {}
    virtual void newsFeedScoreLaunch(const qf::ui::IndexPath&) {}
    virtual void newsFeedScoreChallenge(const qf::ui::IndexPath&) {}
};

class KOTAN_NewsFeedAchievementCellDelegate : public virtual KOTAN_CellListener {
public:
    virtual void newsFeedAchievementProfile(const qf::ui::IndexPath&) {}
    virtual void newsFeedAchievementLaunch(const qf::ui::IndexPath&) {}
    virtual void newsFeedAchievementChallenge(const qf::ui::IndexPath&) {}
};

class KOTAN_NewsFeedGameplayCellDelegate : public virtual KOTAN_CellListener {
public:
    virtual void newsFeedGameplayLaunch(const qf::ui::IndexPath&) {}
    virtual void newsFeedGameplayChallenge(const qf::ui::IndexPath&) {}
    virtual void newsFeedGameplayProfile(const qf::ui::IndexPath&) {}
};

class KOTAN_NewsFeedPromotionCellDelegate : public virtual KOTAN_CellListener {
public:
    virtual void newsFeedPromotionLaunch(const qf::ui::IndexPath&) {}
    virtual void newsFeedPromotionGetIt(const qf::ui::IndexPath&) {}
};

class KOTAN_NewsFeedNewsCellDelegate : public virtual KOTAN_CellListener {
public:
    virtual void newsFeedNewsGoTo(const qf::ui::IndexPath&) {}
};

class KOTAN_FRAFeedDelegate : public virtual KOTAN_CellListener {
public:
    virtual void profilePressed(const qf::ui::IndexPath&) {}
    virtual void dismissPressed(const qf::ui::IndexPath&) {}
    virtual void challengePressed(const qf::ui::IndexPath&) {}
    virtual void feedClosed(const qf::ui::IndexPath&) {}
};

// Adds no operation of its own. Its base is not virtual, so a screen should derive from this or
// from KOTAN_FRAFeedDelegate; with both it would hold the latter twice.
class KOTAN_FriendActionDelegate : public KOTAN_FRAFeedDelegate {};

class KOTAN_FeedBannerDelegate : public virtual KOTAN_CellListener {
public:
    virtual void bannerSelected() {}
};

} // namespace zorb
