// The news's collapsed row of a story, a challenge or a friend's doing: a
// person's row with either the "more" arrow or a get-it button.
#pragma once

#include "zorb/ui/KOTAN_CommonUserCell.h"

namespace qf::ui {
class Button;
}

namespace zorb {

class KOTAN_NewsFeedCell : public KOTAN_CommonUserCell {
public:
    static const char* getNibName() { return "KOTAN_NewsFeedCell"; }
    KOTAN_NewsFeedCell();
    ~KOTAN_NewsFeedCell() override;

    void viewWillAppear(bool animated) override;
    // The arrow, and the row lighting when touched, exactly when true.
    void setMoreButton(bool more);
    // The get-it button instead of the arrow; the row never lights.
    void showGetIt();
    void getItPressed() {}
    const std::shared_ptr<qf::ui::Button>& mGetItBtnView() const { return m_GetItBtnView; }

protected:
    void takeLayout(const KOTAN_LayoutSource& source) override;

private:
    std::shared_ptr<qf::ui::Button> m_GetItBtnView;
};

} // namespace zorb
