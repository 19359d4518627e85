// The game's widget class for an item of a list: a button with a selected flag and two pairs
// of clips, one for the unselected and one for the selected look, that can take the size of its
// BOUNDING_RECT node when its selection changes.
#pragma once

#include "toolkit/UIButton.h"

#include <memory>

namespace qf::app {

class UIListItem : public UIButton {
public:
    explicit UIListItem(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    // Also makes `identifier` the node's name, which is the item's identifier.
    UIListItem(const Symbol& identifier, const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~UIListItem() override;

    // A node-added event is looked at for BOUNDING_RECT first; then as a button.
    bool OnEvent(const Event& event) override;
    // The button's clips, then "IDLE" unselected and "ACTIVATED" selected, pressed or not.
    void Init() override;

    // The idle and pressing clips of the unselected and the selected look; the clips of the
    // current selection are assigned at once.
    void SetPressingAnimations(const Symbol& idle, const Symbol& selectedIdle, const Symbol& pressing,
                               const Symbol& selectedPressing);
    // Pressing does not change the look.
    void SetSolidAnimations(const Symbol& idle, const Symbol& selectedIdle);
    void SetSingleAnimation(const Symbol& clip);
    // The clip of the idle state while not selected.
    const Symbol& GetIdleAnimation() const { return m_IdleAnimation; }

    bool IsSelected() const { return m_Selected; }
    // Changes the look; with a BOUNDING_RECT of another size the item takes that size and a
    // list that holds it repacks.
    void SetSelected(bool selected);
    // Shows `value` with `format` in the TextBox or text node `node`, which is visible only for
    // a value above 0.
    void SetNumberValue(const Symbol& node, int value, const Symbol& format);

    const NodePtr& GetBoundingRect() const { return m_BoundingRect; }

protected:
    // Adopts a direct child named BOUNDING_RECT. Never consumes the event.
    bool OnNodeAddEvent(const Event& event);

private:
    void AssignStateAnimations();

    bool m_Selected = false;
    NodePtr m_BoundingRect;
    Symbol m_IdleAnimation;
    Symbol m_SelectedIdleAnimation;
    Symbol m_PressingAnimation;
    Symbol m_SelectedPressingAnimation;
};

} // namespace qf::app
