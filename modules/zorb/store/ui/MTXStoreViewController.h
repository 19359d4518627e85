// The SDK store's one screen: the navigation bar, the table of store items
// with their action buttons, the category bar, the message box of loading,
// progress and errors, and the help page. Main thread only.
#pragma once

#include "zorb/core/Value.h"

#include "viewkit/AlertView.h"
#include "viewkit/ViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorb {

class MTXStoreController;

class MTXStoreViewController : public qf::ui::ViewController, public qf::ui::AlertViewDelegate {
public:
    explicit MTXStoreViewController(MTXStoreController& controller);
    ~MTXStoreViewController() override;

    void loadView() override;
    void initDlg();
    void loadMtxProductsList();
    void update();

    // Shows the text in a box (with its button when asked), or hides the
    // box on screen for nothing.
    void showMessage(const std::optional<std::string>& text, bool withButton);
    void clearRestoreList();

    // The answers of the SDK's purchase, restore and download requests.
    void itemPurchased(int sellId, bool granted);
    void itemsRestored(const std::vector<Value>& restored);
    void itemDownloaded(int sellId, bool well);

    // The controller went: nothing reaches it any more.
    void controllerGone() { m_Controller = nullptr; }

    // The box on screen and the texts of the boxes shown, in order.
    const std::shared_ptr<qf::ui::AlertView>& msgView() const { return m_MsgView; }
    const std::vector<std::string>& shownMessages() const { return m_ShownMessages; }

private:
    MTXStoreController* m_Controller;
    std::shared_ptr<qf::ui::AlertView> m_MsgView;
    std::vector<std::string> m_ShownMessages;
    std::vector<int> m_RestoreList;
    bool m_HasRestoreList = false;
    bool restoreDownloading = false;
};

} // namespace zorb
