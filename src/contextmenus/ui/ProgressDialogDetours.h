// What the progress dialogs of the lots share: the tutorial that keeps them
// up, their moving texts, and the detours to the store that find the dialog
// again. The boxes and the store keep no pointer to the dialog, which may
// leave the queue while they show: their answers look the queued dialog up,
// and do nothing once it has gone.
#pragma once

#include "game/IGameApplication.h"
#include "notifications/ui/NotificationDirector.h"
#include "qf/String.h"
#include "symbols/SymbolConstants.h"
#include "ui/dialogs/MessageBox.h"

#include <memory>

namespace qf::scene2d_new {
class Node;
}

namespace qf::app {

// Whether a main goal makes the player spend lifestyle points (the close
// button stays off); false without a scene or goals.
bool IsProgressForceSpendGoalActive();
// The text of a text node; nothing for another node or none.
void ShowProgressText(const std::shared_ptr<scene2d_new::Node>& node, const String& text);

// The queued or shown progress dialog of the class; null when none is.
template <class Dialog>
std::shared_ptr<Dialog> QueuedProgressDialog()
{
    IGameApplication* application = GetApplication();
    NotificationDirector* director = application != nullptr ? application->GetNotificationDirector().get() : nullptr;
    return director != nullptr
               ? std::dynamic_pointer_cast<Dialog>(director->GetNotificationOfType(NOTIFICATION_PROGRESS))
               : nullptr;
}

// The store under the context label; leaving it shows the dialog again.
template <class Dialog>
void OpenStoreForProgressDialog(const char* context)
{
    if (IGameApplication* application = GetApplication())
        application->CreateMTXBuyLayer(
            CString(context),
            [] {
                if (const std::shared_ptr<Dialog> dialog = QueuedProgressDialog<Dialog>())
                    dialog->ShowDialog();
            },
            Symbol());
}

// Short of the finish-now price: the dialog hides behind the box that asks
// about the store; yes goes there, no shows the dialog again.
template <class Dialog>
void AskProgressDialogStore(Dialog& dialog)
{
    dialog.PlaySound(Symbol(SOUND_UI_MISC_NOTENOUGHLPS));
    dialog.SetVisible(false);
    MessageBox::CreateYesNo(
        Symbol(STRING_ACTIONPROGRESS_USE_CONF_TITLE), Symbol(STRING_ACTIONPROGRESS_USE_NOLSP),
        [](const UIButton*, uint32_t) {
            if (const std::shared_ptr<Dialog> queued = QueuedProgressDialog<Dialog>())
                queued->OnPressBuy();
        },
        [](const UIButton*, uint32_t) {
            if (const std::shared_ptr<Dialog> queued = QueuedProgressDialog<Dialog>())
                queued->ShowDialog();
        },
        Symbol(SOUND_UI_MISC_GOTOMTXYES), Symbol(SOUND_UI_MISC_GOTOMTXNO));
}

} // namespace qf::app
