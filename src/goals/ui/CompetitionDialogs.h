// Building the competition and challenge dialogs from their layouts: the
// director's competition builders, installed when the game starts, and the
// school challenge dialog that the scene's trigger check queues.
#pragma once

#include <memory>

namespace qf::app {

class CareerChallengeDialog;
class NotificationWidget;
class Symbol;
struct CompetitionResult;

// Each is built from its layout and set up; empty when the layout is missing.
std::shared_ptr<NotificationWidget> BuildCompetitionStartDialog(const Symbol& competition);
std::shared_ptr<NotificationWidget> BuildCompetitionInProgressDialog(const Symbol& competition);
std::shared_ptr<NotificationWidget> BuildCompetitionCompleteDialog(const CompetitionResult& result);
std::shared_ptr<CareerChallengeDialog> BuildCareerChallengeDialog();

// Makes the notification director build the three competition dialogs.
void InstallCompetitionDialogBuilders();

} // namespace qf::app
