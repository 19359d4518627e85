/*
 * Tells the base cell how to make each of the overlay's cells from the name of its layout.
 * RegisterKOTANCellClasses passes one factory per class to KOTAN_TableViewCell, keyed by the
 * class's getNibName(), and does so on its first call alone. It has to run before a cell is asked
 * for by layout name, since the names are unknown until then.
 */
#include "zorb/ui/KOTAN_CellClasses.h"

#include "zorb/ui/KOTAN_CommonUserCell.h"
#include "zorb/ui/KOTAN_FRAFeedCell.h"
#include "zorb/ui/KOTAN_FriendAddInviteCell.h"
#include "zorb/ui/KOTAN_FriendSectionHeaderCell.h"
#include "zorb/ui/KOTAN_FriendsBlankCell.h"
#include "zorb/ui/KOTAN_FriendsNetworkSelectionTableView.h"
#include "zorb/ui/KOTAN_LoadMoreView.h"
#include "zorb/ui/KOTAN_NewsFeedCell.h"
#include "zorb/ui/KOTAN_NewsFeedSuperCell.h"
#include "zorb/ui/KOTAN_ProfileGamesCell.h"
#include "zorb/ui/KOTAN_ProfileTermsAndPolicyCell.h"
#include "zorb/ui/KOTAN_ProfileInfoCells.h"
#include "zorb/ui/KOTAN_ProfileFriendInfoCells.h"
#include "zorb/ui/KOTAN_ProfileSettingsEditCell.h"
#include "zorb/ui/KOTAN_ProfileSettingsEditingChoiceCells.h"
#include "zorb/ui/KOTAN_ProfileSettingsEditingFacebookCell.h"
#include "zorb/ui/KOTAN_ProfileSettingsEditingImageCell.h"
#include "zorb/ui/KOTAN_ProfileSettingsEditingPasswordCell.h"
#include "zorb/ui/KOTAN_ProfileSettingsEditingTextCells.h"
#include "zorb/ui/KOTAN_TwoBtnUserDescriptionCell.h"

#include <memory>

namespace zorb {

namespace {

// Cell needs a static getNibName() and a constructor without arguments.
// Register<KOTAN_FriendCell>(), for example, ties the name "KOTAN_FriendCell" to a factory that
// makes a new KOTAN_FriendCell on each call. A subclass that does not declare its own getNibName()
// would be registered under the name it inherits.
template <class Cell>
void Register()
{
    KOTAN_TableViewCell::registerCellClass(Cell::getNibName(), [] { return std::make_shared<Cell>(); });
}

} // namespace

void RegisterKOTANCellClasses()
{
    // The initializer of a function-local static runs once, even when several threads arrive
    // together, so later calls pass straight over the list.
    static const bool registered = [] {
        // A new cell class needs its header included above and a line in this list; deriving from
        // a registered class is not enough, as each layout name has its own entry.
        Register<KOTAN_LoadMoreView>();
        Register<KOTAN_TableLoadingCell>();
        Register<KOTAN_FriendCell>();
        Register<KOTAN_FriendRequestCell>();
        Register<KOTAN_FriendReqAcceptCell>();
        Register<KOTAN_FriendChallengeAcceptCell>();
        Register<KOTAN_FriendAddInviteCell>();
        Register<KOTAN_FriendSectionHeaderCell>();
        Register<KOTAN_FriendsBlankCell>();
        Register<KOTAN_FriendsNetworkCell>();
        Register<KOTAN_FriendsNetworkVeloraCell>();
        Register<KOTAN_FriendsNetworkVeloraInviteCell>();
        Register<KOTAN_FriendsNetworkNoResultsCell>();
        Register<KOTAN_NewsFeedSuperCell>();
        Register<KOTAN_NewsFeedScoreCell>();
        Register<KOTAN_NewsFeedAchievementCell>();
        Register<KOTAN_NewsFeedGameplayCell>();
        Register<KOTAN_NewsFeedPromotionCell>();
        Register<KOTAN_NewsFeedNewsCell>();
        Register<KOTAN_NewsFeedInfoCell>();
        Register<KOTAN_NewsFeedCell>();
        Register<KOTAN_FRAFeedCell>();
        Register<KOTAN_FriendActionCell>();
        Register<KOTAN_FeedBannerCell>();
        Register<KOTAN_ProfileInfoCell>();
        Register<KOTAN_ProfileInfoExpandedCell>();
        Register<KOTAN_ProfileFriendInfoCell>();
        Register<KOTAN_ProfileFriendInfoExpandedCell>();
        Register<KOTAN_ProfileNotFriendInfoExpandedCell>();
        Register<KOTAN_ProfileGamesCell>();
        Register<KOTAN_ProfileTermsAndPolicyCell>();
        // The profile settings' rows and their editors.
        Register<KOTAN_ProfileSettingsEditCell>();
        Register<KOTAN_ProfileSettingsEditImageCell>();
        Register<KOTAN_ProfileSettingsEditingPrivacyCell>();
        Register<KOTAN_ProfileSettingsEditingEmailCell>();
        Register<KOTAN_ProfileSettingsEditingImageCell>();
        Register<KOTAN_ProfileSettingsEditingTextCell>();
        Register<KOTAN_ProfileSettingsEditingGenderCell>();
        Register<KOTAN_ProfileSettingsEditingPasswordCell>();
        Register<KOTAN_ProfileSettingsEditingFacebookCell>();
        Register<KOTAN_ProfileSettingsEditingAutoPostingCell>();
        Register<KOTAN_ProfileSettingsEditingDisplayNameCell>();
        Register<KOTAN_ProfileSettingsEditingAgeCell>();
        // The value carries no result: it gives the static something to hold, and a call that
        // returns has registered the whole list.
        return true;
    }();
    (void)registered;
}

} // namespace zorb
