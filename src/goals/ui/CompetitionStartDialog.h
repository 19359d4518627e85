// The venue's offer of the day: the competition's title, description and
// rewards per place, and the choice of the Zeb to enter. It holds the
// competition by id, not by address, so that a content update that drops or
// moves the definitions closes it instead of leaving it reading freed memory.
#pragma once

#include "notifications/ui/NotificationWidget.h"
#include "store/ui/ZebSelectList.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

struct Competition;
class IZebObject;

class CompetitionStartDialog : public NotificationWidget, public ZebSelectListStrategy {
public:
    static constexpr NotificationType kNotificationType = 34;
    static constexpr NotificationPriority kNotificationPriority = 0;
    static constexpr uint16_t kNotificationFlags = 0x168;
    static constexpr const char* kLayout = "_world_competition_screen";
    static constexpr const char* kItemLayout = "hud_caryard_zeb_details";
    // Mode 0 shows the offer, mode 1 the Zeb selection.
    static constexpr int kModeOffer = 0;
    static constexpr int kModeSelection = 1;

    explicit CompetitionStartDialog(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~CompetitionStartDialog() override;

    // Binds the buttons and fills the offer of the competition; an id the
    // definitions lack closes the dialog.
    virtual void Setup(const Symbol& competition);
    virtual void CloseZebSelection();

    // ---- the selection list's strategy ----
    bool ZebShouldBeInList(const ZebRecord& zeb) override;
    void OnDeselectZebList() override {}
    std::shared_ptr<ZebSelectItem> CreateZebSelectItem(const ZebRecord& zeb) override;

    // Shows the list of the Zebs who may enter, or tells that none may and
    // closes.
    void SelectZeb();
    // The list's pick: the Zeb enters unless it is gone or unavailable.
    void OnZebSelected(const Symbol& zebId, const std::shared_ptr<ZebSelectItem>& item);
    // Higher levels in the linked career first; equal levels keep the list's
    // order.
    int ZebCompare(const ZebSelectItem& a, const ZebSelectItem& b) const;
    void SetMode(int mode);
    int GetMode() const { return m_Mode; }
    // Closes the dialog when its competition is no longer defined.
    void OnUpdate(const Timestep& timestep) override;

    // "REWARD_<i>" for every place i of the competition: its medal, place
    // text and three amounts.
    static void SetupRewards(LayoutWidget& widget, const Competition& competition);
    // The amount in the text node; the icon shows only for an amount other
    // than 0.
    static void SetRewardText(LayoutWidget& widget, const char* icon, const char* text, int32_t amount);

    const Symbol& GetCompetitionID() const { return m_CompetitionID; }
    const std::shared_ptr<ZebSelectList>& GetZebSelectList() const { return m_ZebSelectList; }

private:
    // The competition of the id, or null (the dialog then closes).
    const Competition* CurrentCompetition();
    // The Zeb's level in the competition's linked career.
    int LinkedLevel(const Symbol& zebId) const;

    Symbol m_CompetitionID;
    std::shared_ptr<ZebSelectList> m_ZebSelectList;
    int m_Mode = kModeOffer;
};

} // namespace qf::app
