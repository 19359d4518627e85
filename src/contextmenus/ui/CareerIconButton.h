// CareerIconButton: the icon of a Zeb's career (or of its chosen shift),
// wherever the interface shows a job. A jobless Zeb's button draws
// attention; a tap opens the Zeb's career choice; the tutorial's guide
// points at it while the goal of getting a first job is held. Set up from a
// career alone it only displays.
#pragma once

#include "qf/String.h"
#include "symbols/ZebSymbol.h"
#include "toolkit/UIButton.h"

#include <memory>

namespace qf::scene2d_new {
class Node;
class Sprite;
}

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class Career;
class IZebObject;
class LayoutWidget;

class CareerIconButton : public UIButton {
public:
    explicit CareerIconButton(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~CareerIconButton() override;

    // The goal changes update the guide; every event then goes to the
    // button.
    bool OnEvent(const Event& event) override;
    // Keeps "CAREER_ICON", "UNEMPLOYED" and "GUIDE" as the layout builds
    // them.
    void AppendChild(const NodePtr& child) override;

    // Shows the career's icon and disables the button, which then only
    // displays.
    void Setup(const Career* career);
    // Shows the icon of the Zeb's career for the shift, opens the Zeb's
    // career choice on a tap, and updates the guide.
    void Setup(IZebObject* zeb, int shiftIndex);
    // The icon of the career (of its shift for an index of 0 or more);
    // without a career no icon, the jobless mark and the attention look.
    void SetCareerIcon(const Career* career, int shiftIndex);
    // Shows that image, when the loaded texture packs have it.
    void SetIcon(const CString& path);
    // Shows the guide only while the first-job tutorial goal is held.
    void SetGuideWidget();
    void OnGoalChanged(const Event& event);

private:
    std::shared_ptr<scene2d_new::Sprite> m_Icon;
    std::shared_ptr<scene2d_new::Node> m_UnemployedNode;
    std::shared_ptr<LayoutWidget> m_GuideWidget;
};

} // namespace qf::app
