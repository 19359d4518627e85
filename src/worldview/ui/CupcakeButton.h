// The motive panel's cupcake: a two-step button that opens on a tap and,
// while fully open, spends lifestyle points on a cupcake that fills the
// shown Zeb's needs. It is enabled while the Zeb's mood is below the limit.
#pragma once

#include "toolkit/UIButton.h"
#include "worldview/ui/WorldObjectRef.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class RefreshEvent;
class ZebObject;

enum CupcakeButtonState : int {
    CupcakeButtonIdle = 0,
    CupcakeButtonOpening = 1,
    CupcakeButtonOpen = 2,
    CupcakeButtonClosing = 3,
};

class CupcakeButton : public UIButton {
public:
    explicit CupcakeButton(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~CupcakeButton() override;

    // Wires the own tap and the confirm button and shows the cupcake's price.
    void Init() override;
    bool OnEvent(const Event& event) override;
    // Plays the button's own clips when idle, the opening clip forwards and
    // the closing clip backwards; nothing while open.
    void UpdateAnimation(int state) override;
    // Disabling an open cupcake closes it at once.
    void SetEnabled(bool enabled) override;

    void StateTransition(int state);
    void OnPressCupcake();
    void OnPressConfirm();
    void OnRefresh(const RefreshEvent& event);

    // The Zeb the motive panel shows. It is held weakly: the Zeb can leave
    // the scene while the button shows it, and the button then acts as
    // without one.
    void SetZeb(const ZebObject* zeb) { m_Zeb = WorldObjectRef<ZebObject>(zeb); }
    const ZebObject* GetZeb() const { return m_Zeb.Get(); }
    int GetCupcakeState() const { return m_CupcakeState; }
    const std::shared_ptr<UIButton>& GetConfirmButton() const { return m_Confirm; }

private:
    int m_CupcakeState = CupcakeButtonIdle;
    WorldObjectRef<ZebObject> m_Zeb;
    std::shared_ptr<UIButton> m_Confirm;
};

} // namespace qf::app
