// Building the collections' dialogs from the layouts their collection names:
// the director's collectible builders, installed when the game starts.
#pragma once

#include <memory>

namespace qf::app {

class NotificationWidget;
class Symbol;
struct CollectibleItem;
struct CollectibleItemSet;
struct Collection;

// Each is built from the collection's layout and set up; empty when the
// collection or its layout is missing.
std::shared_ptr<NotificationWidget> BuildHobbyCollectiblesDialog(const Symbol& hobby, const Symbol& item);
std::shared_ptr<NotificationWidget> BuildCollectionCompleteDialog(const Collection& collection);
std::shared_ptr<NotificationWidget> BuildCollectibleSetCompleteDialog(const Collection& collection,
                                                                      const CollectibleItemSet& set);
std::shared_ptr<NotificationWidget> BuildCollectibleFoundDialog(const Collection& collection,
                                                                const CollectibleItem& item, int flags);

// Makes the notification director build the collections' dialogs.
void InstallCollectibleDialogBuilders();

} // namespace qf::app
