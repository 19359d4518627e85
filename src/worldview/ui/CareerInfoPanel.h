// The info panel's career and activities pages: one row per Zeb of the
// household that the player controls and that is an adult or a tween, with
// its job (the career tab) or its hobby (the activities tab). Tapping the row
// of a Zeb without a job on the career tab lets the player choose one.
#pragma once

#include "qf/String.h"
#include "symbols/ZebSymbol.h"
#include "worldview/ui/InfoPanel.h"

#include <memory>
#include <vector>

namespace qf::scene2d_new {
class Text;
}
namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class ICareerItemSetup;
class IZebObject;
class UIListItem;

// What differs between the career and the activities page.
class IPanelSetup {
public:
    // The layout of the Zeb's row.
    virtual CString GetLayoutName(const IZebObject& zeb) const = 0;
    // Whether the Zeb gets a row.
    virtual bool IsValidZeb(const IZebObject& zeb) const = 0;
    virtual const ICareerItemSetup& GetCareerItemSetup() const = 0;
    // Whether tapping the Zeb's row offers the careers.
    virtual bool ShouldAddUnemployedHandler(const IZebObject& zeb) const = 0;

protected:
    ~IPanelSetup() = default;
};

class CareerPanelSetup final : public IPanelSetup {
public:
    CString GetLayoutName(const IZebObject& zeb) const override;
    bool IsValidZeb(const IZebObject& zeb) const override;
    const ICareerItemSetup& GetCareerItemSetup() const override;
    bool ShouldAddUnemployedHandler(const IZebObject& zeb) const override;
    static const CareerPanelSetup s_Instance;
};

class TweenActivityPanelSetup final : public IPanelSetup {
public:
    CString GetLayoutName(const IZebObject& zeb) const override;
    bool IsValidZeb(const IZebObject& zeb) const override;
    const ICareerItemSetup& GetCareerItemSetup() const override;
    bool ShouldAddUnemployedHandler(const IZebObject& zeb) const override;
    static const TweenActivityPanelSetup s_Instance;
};

class CareerInfoPanel : public InfoPanel {
public:
    explicit CareerInfoPanel(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~CareerInfoPanel() override;

    void Init() override;
    // A child named CONTENT is not attached.
    void AppendChild(const NodePtr& child) override;
    // Rebuilds the rows after a scene load (the rebuild bit 2) or when the
    // number of listed Zebs changed. Reports nothing handled.
    bool Refresh(const RefreshEvent& event) override;
    // The Zeb-changed event chooses the player's row outside the town map.
    bool OnEvent(const Event& event) override;

    void ListHandler(const Symbol& identifier, const std::shared_ptr<UIListItem>& item);
    // Offers the careers to the chosen Zeb when it is still in the scene
    // and has no job.
    void UnemployedHandler();
    // The scene's Zebs, in the save's order, that the page lists.
    std::vector<IZebObject*> GetAllCareerZebs() const;
    void SetupList(const std::vector<IZebObject*>& zebs);

    // The chosen row's Zeb while it is in the scene; null otherwise. The
    // page holds only its id: a Zeb can leave the scene while chosen.
    IZebObject* GetSelectedZeb() const;
    const IPanelSetup* GetSetup() const { return m_Setup; }
    int GetZebCount() const { return m_ZebCount; }
    const std::shared_ptr<scene2d_new::Text>& GetEmptyMessage() const { return m_EmptyMessage; }

private:
    Symbol m_SelectedZebID;
    int m_ZebCount = 0;
    const IPanelSetup* m_Setup;
    std::shared_ptr<scene2d_new::Text> m_EmptyMessage;
};

} // namespace qf::app
