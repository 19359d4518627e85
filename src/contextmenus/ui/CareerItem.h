// CareerItem: the row of the HUD's info panels that shows one Zeb's job or
// hobby: name and portrait, icon and description, the level with its
// progress, the work hours, daily pay and XP, the go-to-work, quit and
// trophy buttons, and a special button while the hobby's timed live event
// runs. What differs between jobs and hobbies is behind ICareerItemSetup,
// with one shared, stateless set-up of each kind.
#pragma once

#include "symbols/ZebSymbol.h"
#include "toolkit/UIListItem.h"
#include "worldview/ui/CareerItemSetup.h"

#include <climits>
#include <memory>

namespace qf::scene2d_new {
class Text;
}

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class Career;
class CareerGoToWorkButton;
class CareerIconButton;
class Portrait;
class ProgressBar;
class RefreshEvent;
class TextBox;

class CareerItem : public UIListItem, public ICareerItem {
public:
    // As the layouts make it; the panels then give the row its Zeb's id.
    explicit CareerItem(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    // The panels give each row its Zeb's id as the row id.
    CareerItem(const Symbol& identifier, const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~CareerItem() override;

    // The program's two set-ups.
    static const CareerItemSetupForCareer& s_ItemSetupForCareer;
    static const CareerItemSetupForHobby& s_ItemSetupForHobby;

    // The scene and Zeb changes pick the look again; a refresh updates the
    // progress; every event then goes to the list item.
    bool OnEvent(const Event& event) override;
    // Keeps the row's named nodes as the layout builds them.
    void AppendChild(const NodePtr& child) override;
    // The list item's own set-up, then the look.
    void Init() override;

    // Fills the row for the Zeb (not owned; null: a row without a Zeb) and
    // refreshes it.
    void Setup(const ICareerItemSetup& setup, IZebObject* zeb) override;
    // Progress, percentage, portrait and look.
    void Refresh(const RefreshEvent& event);
    // The active look for the player's selected Zeb off the town map, the
    // idle look otherwise; the special pair while the hobby's event runs.
    void UpdateAnimations();

    // The trophy button's press: the collectibles of the row's hobby.
    void OnTrophyButtonPressed();
    // Asks to confirm quitting the job.
    void OnPressQuitJob();
    // The hobby's timed-event notice.
    void OnSpecialButtonPressed();

    const Career* GetCareer() const { return m_Career; }
    int GetLevel() const { return m_Level; }

private:
    // The row's Zeb while the scene still has it (the rows outlive no
    // Zeb, but a confirmation does); the pointer given for a Zeb without a
    // record.
    IZebObject* FindZeb() const;

    IZebObject* m_Zeb = nullptr;
    const Career* m_Career = nullptr;
    int m_Level = INT_MAX;
    int m_OptionalStartTimeIndex = -1;
    std::shared_ptr<Portrait> m_Portrait;
    std::shared_ptr<CareerIconButton> m_CareerButton;
    std::shared_ptr<UIButton> m_QuitButton;
    std::shared_ptr<scene2d_new::Text> m_NameText;
    std::shared_ptr<scene2d_new::Text> m_CareerText;
    std::shared_ptr<scene2d_new::Text> m_WorkHoursText;
    std::shared_ptr<scene2d_new::Text> m_UnemployedText;
    std::shared_ptr<TextBox> m_XPText;
    std::shared_ptr<TextBox> m_ZebcoinsText;
    std::shared_ptr<CareerGoToWorkButton> m_GoToWorkButton;
    std::shared_ptr<ProgressBar> m_ProgressBar;
    std::shared_ptr<scene2d_new::Text> m_PercentText;
    const ICareerItemSetup* m_Setup = nullptr;
    Symbol m_ZebID;
    // The hobby whose collectibles the trophy button shows; empty when it is
    // unbound.
    Symbol m_TrophyHobby;
};

} // namespace qf::app
