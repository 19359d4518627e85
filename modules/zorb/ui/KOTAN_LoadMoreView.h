// The row at the end of a list that loads more: it tells the player to pull
// up, then to release, and spins while the next page loads.
#pragma once

#include "zorb/ui/KOTAN_TableViewCell.h"

namespace qf::ui {
class ActivityIndicatorView;
class Label;
}

namespace zorb {

class KOTAN_LoadMoreView : public KOTAN_TableViewCell {
public:
    static const char* getNibName() { return "KOTAN_LoadMoreView"; }
    enum Status : int { kReleaseToLoadMore = 0, kPullUpToLoadMore = 1, kLoading = 2 };
    static constexpr float kHeight = 36.0f;

    KOTAN_LoadMoreView();
    ~KOTAN_LoadMoreView() override;

    // At the top left, 36 high, pulling up, in the game's text colour.
    void initialize() override;
    // Statuses other than 0-2 are kept without changing the text.
    void setStatus(int status);
    int getStatus() const { return mCurrentStatus; }
    void toggleActivityView(bool on);
    void setY(float y);
    float getHeight() const { return frame().size.height; }

    const std::shared_ptr<qf::ui::Label>& mStatusLblView() const { return m_StatusLblView; }
    const std::shared_ptr<qf::ui::ActivityIndicatorView>& mActivityView() const { return m_ActivityView; }

protected:
    void takeLayout(const KOTAN_LayoutSource& source) override;

private:
    std::shared_ptr<qf::ui::Label> m_StatusLblView;
    std::shared_ptr<qf::ui::ActivityIndicatorView> m_ActivityView;
    int mCurrentStatus = kPullUpToLoadMore;
};

} // namespace zorb
