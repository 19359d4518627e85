// The pull-to-refresh header that sits just above a table's first row: it
// tells the player to pull, then to release, spins while the screen
// reloads, and shows when the list was last refreshed.
#pragma once

#include "viewkit/View.h"

#include <ctime>
#include <functional>
#include <memory>
#include <optional>

namespace qf::ui {
class ActivityIndicatorView;
class Label;
}

namespace zorb {

class KOTAN_UpdateTableHeaderView : public qf::ui::View {
public:
    static constexpr const char* kNibName = "KOTAN_UpdateTableHeaderView";
    enum Status : int { kReleaseToUpdate = 0, kPullDownToUpdate = 1, kLoading = 2 };

    // From the layout of that name (a plain header of 320 x 60 without it).
    static std::shared_ptr<KOTAN_UpdateTableHeaderView> createFromNib();
    explicit KOTAN_UpdateTableHeaderView(const qf::ui::Rect& frame);
    ~KOTAN_UpdateTableHeaderView() override;

    // Above the table's first row, pulling down, in the game's text colour.
    void initialize();
    // Statuses other than 0-2 are kept without changing the text.
    void setStatus(int status);
    int getStatus() const { return mCurrentStatus; }
    // True spins and shows the loading text; false only stops the spinner.
    void toggleActivityView(bool on);
    // None forgets the date: the never-updated text.
    void setMLastUpdateDate(const std::optional<std::time_t>& date);
    const std::optional<std::time_t>& getMLastUpdateDate() const { return mLastUpdateDate; }

    // The wall clock the refresh dates come from (tests set it; empty
    // restores the system's).
    static std::time_t now();
    static void setClock(std::function<std::time_t()> clock);

    const std::shared_ptr<qf::ui::Label>& mStatusLblView() const { return m_StatusLblView; }
    const std::shared_ptr<qf::ui::Label>& mLastUpdateTimeLblView() const { return m_LastUpdateTimeLblView; }
    const std::shared_ptr<qf::ui::ActivityIndicatorView>& mActivityView() const { return m_ActivityView; }

private:
    std::shared_ptr<qf::ui::Label> m_StatusLblView;
    std::shared_ptr<qf::ui::Label> m_LastUpdateTimeLblView;
    std::shared_ptr<qf::ui::ActivityIndicatorView> m_ActivityView;
    std::optional<std::time_t> mLastUpdateDate;
    int mCurrentStatus = kPullDownToUpdate;
};

// The date and time in the short styles of the current locale.
std::string KOTAN_ShortDateTime(std::time_t date);

} // namespace zorb
