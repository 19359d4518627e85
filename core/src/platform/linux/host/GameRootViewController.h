// The root controller of the host's view-kit window: it stands for the
// game's own controller, so that controllers shown over the game ask the
// game which orientations it accepts and the game hears the turns.
#pragma once

#include "platform/linux/host/QFViewController.h"
#include "viewkit/ViewController.h"

class GameRootViewController : public qf::ui::ViewController {
public:
    // `game` outlives this controller (the application delegate keeps it);
    // null accepts no turn.
    explicit GameRootViewController(QFViewController* game) : m_Game(game) {}

    QFViewController* gameController() const { return m_Game; }

    // The game draws itself below the window: its stand-in view is empty and
    // takes no touch, so the touches that land on no other view reach the
    // game.
    void loadView() override;
    bool shouldAutorotateToInterfaceOrientation(qf::ui::InterfaceOrientation orientation) override;
    int supportedInterfaceOrientations() override;
    void didRotateFromInterfaceOrientation(qf::ui::InterfaceOrientation from) override;

private:
    QFViewController* m_Game;
};
