// The dialogs' builders over the layout factory.
#include "goals/ui/CompetitionDialogs.h"

#include "goals/Competition.h"
#include "goals/ui/CareerChallengeDialog.h"
#include "goals/ui/CompetitionCompleteDialog.h"
#include "goals/ui/CompetitionInProgressDialog.h"
#include "goals/ui/CompetitionStartDialog.h"
#include "notifications/ui/NotificationDirector.h"
#include "toolkit/UILayoutFactory.h"

namespace qf::app {

namespace {

// Dialog must offer a static kLayout and a Setup that accepts the arguments. Setup runs after the
// factory has made the layout because it looks up nodes in it, and it is skipped when nothing was
// made.
template <class Dialog, class... Args>
std::shared_ptr<Dialog> BuildDialog(const Args&... args)
{
    std::shared_ptr<Dialog> dialog = UILayoutFactory::CreateLayoutOfType<Dialog>(CString(Dialog::kLayout));
    if (dialog)
        dialog->Setup(args...);
    return dialog;
}

} // namespace

std::shared_ptr<NotificationWidget> BuildCompetitionStartDialog(const Symbol& competition)
{
    return BuildDialog<CompetitionStartDialog>(competition);
}

std::shared_ptr<NotificationWidget> BuildCompetitionInProgressDialog(const Symbol& competition)
{
    return BuildDialog<CompetitionInProgressDialog>(competition);
}

std::shared_ptr<NotificationWidget> BuildCompetitionCompleteDialog(const CompetitionResult& result)
{
    return BuildDialog<CompetitionCompleteDialog>(result);
}

// Unlike the three builders above, this one keeps the concrete dialog type and is not handed to
// the director.
std::shared_ptr<CareerChallengeDialog> BuildCareerChallengeDialog()
{
    return BuildDialog<CareerChallengeDialog>();
}

void InstallCompetitionDialogBuilders()
{
    // The order is start, in progress, complete. The first two builders have the same signature,
    // so swapping them would still compile but exchange the two dialogs.
    NotificationDirector::InstallCompetitionDialogBuilders(
        { &BuildCompetitionStartDialog, &BuildCompetitionInProgressDialog, &BuildCompetitionCompleteDialog });
}

} // namespace qf::app
