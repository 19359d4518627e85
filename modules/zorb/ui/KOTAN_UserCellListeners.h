// What the rows of people tell the screen that shows them, each operation
// with the row's index path unless it says otherwise.
#pragma once

#include "zorb/ui/KOTAN_TableViewCell.h"

#include <string>

namespace zorb {

// Declared only, which is enough for passing it by reference.
struct KOTAN_SocialUserSearchResult;

// The base is virtual so that a screen taking on several of these delegates still holds a single
// KOTAN_CellListener. The empty bodies let it override just the operations it handles.
class KOTAN_TwoBtnUserDescDelegate : public virtual KOTAN_CellListener {
public:
    virtual void reportUserAtIndex(const qf::ui::IndexPath&, const std::string& /*message*/) {}
    virtual void blockUserAtIndex(const qf::ui::IndexPath&) {}
    virtual void twoBtnCellClosed(const qf::ui::IndexPath&) {}
};

class KOTAN_FriendReqAcceptDelegate : public virtual KOTAN_CellListener {
public:
    virtual void profileFriendPressed(const qf::ui::IndexPath&) {}
    virtual void rejectFriend(const qf::ui::IndexPath&) {}
    virtual void acceptFriend(const qf::ui::IndexPath&) {}
};

// The row's first button sends launchFriendChallenge under either of its titles, accept or get it.
class KOTAN_FriendChallengeAcceptDelegate : public virtual KOTAN_CellListener {
public:
    virtual void ignoreFriendChallenge(const qf::ui::IndexPath&) {}
    virtual void launchFriendChallenge(const qf::ui::IndexPath&) {}
};

// The search result comes as a non-const reference, so the listener may change the caller's
// object.
class KOTAN_FriendAddInviteDelegate : public virtual KOTAN_CellListener {
public:
    virtual void inviteFriend(const qf::ui::IndexPath&, KOTAN_SocialUserSearchResult&) {}
    virtual void addFriend(const qf::ui::IndexPath&, KOTAN_SocialUserSearchResult&) {}
};

class KOTAN_FriendsBlankDelegate : public virtual KOTAN_CellListener {
public:
    // Carries no index path, so the listener can't tell from the call which row sent it.
    virtual void friendsBlankGoPressed() {}
};

} // namespace zorb
