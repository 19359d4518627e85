// A button: a title and an image for each state (falling back to the normal
// state's), highlighted while a touch that began on it stays inside, and
// its actions called when such a touch ends inside.
#pragma once

#include "viewkit/ImageView.h"
#include "viewkit/Label.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace qf::ui {

enum class ControlState { Normal, Highlighted, Disabled, Selected };

class Button : public View {
public:
    Button();
    explicit Button(const Rect& frame);
    ~Button() override;

    void setTitle(const String& title, ControlState state);
    // The state's own title, else the normal state's.
    String titleForState(ControlState state) const;
    void setImage(const std::shared_ptr<Image>& image, ControlState state);
    std::shared_ptr<Image> imageForState(ControlState state) const;

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_Enabled; }
    void setSelected(bool selected);
    bool isSelected() const { return m_Selected; }
    bool isHighlighted() const { return m_Highlighted; }
    // Disabled before highlighted before selected before normal.
    ControlState state() const;

    // Called, in the order added, for a touch that ends inside.
    void addAction(std::function<void(Button&)> action);

    const std::shared_ptr<Label>& titleLabel() const { return m_Title; }
    const std::shared_ptr<ImageView>& imageView() const { return m_ImageView; }

    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;

protected:
    void layoutContent(const Rect& absolute) override;

private:
    void refresh();
    void setHighlighted(bool highlighted);

    std::map<ControlState, String> m_Titles;
    std::map<ControlState, std::shared_ptr<Image>> m_Images;
    std::vector<std::function<void(Button&)>> m_Actions;
    std::shared_ptr<Label> m_Title;
    std::shared_ptr<ImageView> m_ImageView;
    bool m_Enabled = true;
    bool m_Selected = false;
    bool m_Highlighted = false;
    bool m_Tracking = false;
};

} // namespace qf::ui
