// The alert box: a title, a message, room for views of its owner's (a
// label, a progress bar, a spinner) and a row of buttons, shown centred over
// a window above everything else. A button press tells the delegate its
// index (the cancel button's is 0) and closes the box.
#pragma once

#include "viewkit/Button.h"
#include "viewkit/Label.h"

#include <memory>
#include <string>
#include <vector>

namespace qf::ui {

class AlertView;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView&, int) {}
    virtual void alertViewDidDismiss(AlertView&, int) {}
};

class AlertView : public View {
public:
    // An empty cancel title gives no cancel button; the other buttons follow
    // it in order.
    AlertView(const String& title, const String& message, AlertViewDelegate* delegate, const String& cancelButtonTitle,
              const std::vector<String>& otherButtonTitles);
    ~AlertView() override;

    // Over every other view of `window`, centred; a box already shown
    // stays where it is.
    void show(Window& window);
    bool isVisible() const { return superview() != nullptr; }
    // Closes without telling the delegate of a press.
    void dismissWithClickedButtonIndex(int index, bool animated);

    int numberOfButtons() const { return static_cast<int>(m_Buttons.size()); }
    const std::shared_ptr<Button>& buttonAtIndex(int index) const;
    const std::shared_ptr<Label>& titleLabel() const { return m_Title; }
    const std::shared_ptr<Label>& messageLabel() const { return m_Message; }
    // Where the owner's views go: between the message and the buttons, in
    // the box's coordinates. Its height is the owner's to set.
    const std::shared_ptr<View>& contentView() const { return m_Content; }
    void setContentHeight(float height);
    int cancelButtonIndex() const { return m_HasCancel ? 0 : -1; }

    static constexpr float kWidth = 284.0f;

private:
    void pressed(int index);
    void layoutBox();

    AlertViewDelegate* m_Delegate;
    std::shared_ptr<Label> m_Title;
    std::shared_ptr<Label> m_Message;
    std::shared_ptr<View> m_Content;
    std::vector<std::shared_ptr<Button>> m_Buttons;
    float m_ContentHeight = 0.0f;
    bool m_HasCancel = false;
};

} // namespace qf::ui
