// MAZWidgetSelectZeb: the salon's first menu, the household's Zebs as
// portraits (those of the shop's allowed ages) to pick whom to restyle, with
// an accept button and a button back to town. It fills its list "ZEBS" as
// the list's strategy and hands a picked Zeb to the salon layer.
#pragma once

#include "store/ui/ZebSelectList.h"
#include "toolkit/MenuWidget.h"

#include <functional>
#include <memory>
#include <vector>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::serialization {
class Array;
}

namespace qf::app {

class ZebRecord;

class MAZWidgetSelectZeb : public MenuWidget, public ZebSelectListStrategy {
public:
    using ZebSelectedHandler = std::function<void(const std::shared_ptr<ZebRecord>&)>;

    // The layout of one listed Zeb.
    static constexpr const char* kItemLayout = "btn_stylist_portrait";

    explicit MAZWidgetSelectZeb(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~MAZWidgetSelectZeb() override;

    // Lists the household's Zebs of the allowed ages (everyone when the
    // array is empty or missing) and binds the two buttons: BTN_ACCEPT
    // reports 1, GO_TOWN 3.
    void Setup(const serialization::Array& allowedAges);
    void SelectFirstZeb();

    bool ZebShouldBeInList(const ZebRecord& zeb) override;
    void OnDeselectZebList() override {}
    std::shared_ptr<ZebSelectItem> CreateZebSelectItem(const ZebRecord& zeb) override;
    // The list's select handler; nothing until the salon sets its handler.
    void OnZebSelected(const Symbol& id, const std::shared_ptr<ZebSelectItem>& item);

    void SetZebSelectedHandler(ZebSelectedHandler handler) { m_ZebSelectedHandler = std::move(handler); }
    const std::shared_ptr<ZebSelectList>& GetList() const { return m_List; }
    const std::vector<Symbol>& GetAllowedAges() const { return m_AllowedAges; }

private:
    std::shared_ptr<ZebSelectList> m_List;
    ZebSelectedHandler m_ZebSelectedHandler;
    std::vector<Symbol> m_AllowedAges;
};

} // namespace qf::app
