// The game window's root controller while the social overlay is open: it
// holds the game's former root controller and the overlay's main
// controller, lays both views into its own with the overlay's on top, and
// passes every turn of the window to both. The game alone decides which
// orientations the window takes; the overlay only follows.
#pragma once

#include "viewkit/ViewController.h"

#include <memory>

namespace zorb {

class KOTANUIContainerViewController : public qf::ui::ViewController {
public:
    KOTANUIContainerViewController() = default;
    ~KOTANUIContainerViewController() override;

    void setViewControllersWithGame(const std::shared_ptr<qf::ui::ViewController>& game,
                                    const std::shared_ptr<qf::ui::ViewController>& kotan);
    // Takes both views off the screen and lets both controllers go.
    void resetViewControllers();
    const std::shared_ptr<qf::ui::ViewController>& mGameViewController() const { return m_Game; }
    const std::shared_ptr<qf::ui::ViewController>& mKotanViewController() const { return m_Kotan; }

    // The game's view, then the overlay's on top.
    void viewWillAppear(bool animated) override;
    void willRotateToInterfaceOrientation(qf::ui::InterfaceOrientation orientation, double duration) override;
    void willAnimateRotationToInterfaceOrientation(qf::ui::InterfaceOrientation orientation,
                                                   double duration) override;
    void didRotateFromInterfaceOrientation(qf::ui::InterfaceOrientation from) override;
    // The game's answer; the overlay is asked only when the game accepts
    // (its answer is not used: the question lets it lay itself out).
    bool shouldAutorotateToInterfaceOrientation(qf::ui::InterfaceOrientation orientation) override;
    int supportedInterfaceOrientations() override;
    bool shouldAutorotate() override;

private:
    std::shared_ptr<qf::ui::ViewController> m_Game;
    std::shared_ptr<qf::ui::ViewController> m_Kotan;
};

} // namespace zorb
