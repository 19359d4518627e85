// The small number bubble of the category bar, the corner logo, tabs and
// cells: a bubble image and its number, hidden while there is nothing to
// count.
#pragma once

#include "viewkit/View.h"

#include <memory>

namespace qf::ui {
class ImageView;
class Label;
}

namespace zorb {

class KOTAN_CounterView : public qf::ui::View {
public:
    static constexpr const char* kNibName = "KOTAN_CounterView";
    static constexpr const char* kPlainImage = "number_count_placeholder.png";
    static constexpr const char* kHighlightedImage = "number_count_placeholder_orange.png";

    // The badge of its layout; null when the layout cache has no such layout.
    static std::shared_ptr<KOTAN_CounterView> counterViewFromNib();
    // A badge of `frame` with its image and label over the whole of it.
    explicit KOTAN_CounterView(const qf::ui::Rect& frame);
    ~KOTAN_CounterView() override;

    // 0 or less hides the bubble and the number; the number is written
    // either way.
    void setLblValue(int value);
    void hilightNumberCounter(bool highlighted);

    const std::shared_ptr<qf::ui::ImageView>& mCounterImg() const { return m_CounterImg; }
    const std::shared_ptr<qf::ui::Label>& mCounterLbl() const { return m_CounterLbl; }

private:
    void setOutlets(const qf::ui::Rect& image, const qf::ui::Rect& label);

    std::shared_ptr<qf::ui::ImageView> m_CounterImg;
    std::shared_ptr<qf::ui::Label> m_CounterLbl;
};

} // namespace zorb
