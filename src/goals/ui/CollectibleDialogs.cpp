// The collections' dialogs over the layout factory.
#include "goals/ui/CollectibleDialogs.h"

#include "goals/Collectibles.h"
#include "goals/ui/CollectibleRewardDialog.h"
#include "goals/ui/CollectiblesDialog.h"
#include "notifications/ui/NotificationDirector.h"
#include "toolkit/UILayoutFactory.h"

namespace qf::app {

namespace {

// The dialog of the layout the collection names under `key`.
template <class Dialog>
std::shared_ptr<Dialog> BuildCollectionDialog(const Collection& collection, const char* key)
{
    // Validity is tested before m_Object is read. An invalid collection and an absent or empty
    // layout name both end in a null pointer, which the builders below pass on to their caller.
    if (!collection.IsValid())
        return nullptr;
    const CString layout = collection.m_Object.Get<CString>(key, CString());
    return layout.empty() ? nullptr : UILayoutFactory::CreateLayoutOfType<Dialog>(layout);
}

} // namespace

std::shared_ptr<NotificationWidget> BuildHobbyCollectiblesDialog(const Symbol& hobby, const Symbol& item)
{
    const Collectibles* collectibles = Collectibles::GetInstance();
    if (!collectibles)
        return nullptr;
    const auto dialog =
        BuildCollectionDialog<CollectiblesDialog>(collectibles->GetCollection(hobby), "collection_dialog");
    // Setup needs a built dialog, so a null one skips it and is returned as it is.
    if (dialog)
        dialog->Setup(hobby, item);
    return dialog;
}

std::shared_ptr<NotificationWidget> BuildCollectionCompleteDialog(const Collection& collection)
{
    // The complete, set and found builders share this layout key and dialog type. Only the Setup
    // overload they call differs, so a change to the reward layout affects all three notices.
    const auto dialog = BuildCollectionDialog<CollectibleRewardDialog>(collection, "collection_reward_dialog");
    if (dialog)
        dialog->Setup(collection);
    return dialog;
}

std::shared_ptr<NotificationWidget> BuildCollectibleSetCompleteDialog(const Collection& collection,
                                                                      const CollectibleItemSet& set)
{
    const auto dialog = BuildCollectionDialog<CollectibleRewardDialog>(collection, "collection_reward_dialog");
    if (dialog)
        dialog->Setup(collection, set);
    return dialog;
}

std::shared_ptr<NotificationWidget> BuildCollectibleFoundDialog(const Collection& collection,
                                                                const CollectibleItem& item, int flags)
{
    // The flags go to Setup unread; nothing here depends on their value.
    const auto dialog = BuildCollectionDialog<CollectibleRewardDialog>(collection, "collection_reward_dialog");
    if (dialog)
        dialog->Setup(collection, item, flags);
    return dialog;
}

void InstallCollectibleDialogBuilders()
{
    // The builders are matched by position, so this order must stay in step with the fields of the
    // director's builder type. They are free functions that keep no state of their own: the hobby
    // builder looks up the current Collectibles at each call, so installing them does not need
    // that instance to exist yet.
    NotificationDirector::InstallCollectibleDialogBuilders({ &BuildHobbyCollectiblesDialog,
                                                             &BuildCollectionCompleteDialog,
                                                             &BuildCollectibleSetCompleteDialog,
                                                             &BuildCollectibleFoundDialog });
}

} // namespace qf::app
