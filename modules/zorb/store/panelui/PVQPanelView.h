// The more-games panel's screens as the panel controller makes them: the
// factory the bridge installs, and the screen of each opening behind the
// controller's view of it.
#pragma once

#include "zorb/store/PVQViewController.h"

#include <memory>

namespace zorb {

class PVQPanelScreen;

class PVQPanelView : public PVQViewController {
public:
    PVQPanelView();
    ~PVQPanelView() override;

    void initPVQView(PVQController& controller) override;
    void ShowInWindow() override;
    void RemoveFromWindow() override;
    void displayWebView(const std::string& url) override;
    void openTargetURL() override;
    void savePageCopy() override;
    double GetWidth() const override;
    double GetHeight() const override;
    bool IsTablet() const override;

    const std::shared_ptr<PVQPanelScreen>& screen() const { return m_Screen; }

private:
    // Shared: the view kit's window and the screen's own callbacks hold it
    // too, and may outlive this view of it by a turn.
    std::shared_ptr<PVQPanelScreen> m_Screen;
};

// The factory of the panel's screens.
std::unique_ptr<PVQViewController> MakePVQPanelView();

} // namespace zorb
