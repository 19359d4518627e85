// The more-games panel's top bar on a phone: its picture, the back button
// and the title "More Games" around the maker's logo.
#pragma once

#include "viewkit/View.h"

#include <functional>
#include <memory>
#include <string>

namespace qf::ui {
class Button;
class Label;
}

namespace zorb {

class PVQController;

inline constexpr float kPVQNavBarHeight = 44.0f;

class PVQNavBar : public qf::ui::View {
public:
    // `width` is the screen's; `back` is the panel screen's back action.
    PVQNavBar(float width, const PVQController& controller, std::function<void()> back);

    const std::shared_ptr<qf::ui::Button>& backButton() const { return m_Back; }
    // The title's labels: one for "fr", "it" and "es", else two.
    const std::vector<std::shared_ptr<qf::ui::Label>>& titleLabels() const { return m_Titles; }

private:
    std::shared_ptr<qf::ui::Button> m_Back;
    std::vector<std::shared_ptr<qf::ui::Label>> m_Titles;
};

} // namespace zorb
