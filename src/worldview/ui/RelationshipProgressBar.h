// The bar of a relationship entry: filled with the relationship's progress
// and coloured by its kind (romantic pink, friendly green, hostile red, any
// other state blue) by showing exactly one of its fill elements.
#pragma once

#include "symbols/ZebSymbol.h"
#include "toolkit/ProgressBar.h"

#include <memory>

namespace qf::scene2d_new::layouts {
class LayoutEntity;
}

namespace qf::app {

class RelationshipProgressBar : public ProgressBar {
public:
    explicit RelationshipProgressBar(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity);
    ~RelationshipProgressBar() override;

    // The bar's clips run only inside its own update; the fill is then
    // redrawn from the value.
    void OnUpdate(const Timestep& timestep) override;

    // Shows the fill of the state's kind; the same state again changes
    // nothing.
    void SetRelationshipState(const Symbol& state);
    // The fill element that shows a state.
    static const char* FillFor(const Symbol& state);

    const Symbol& GetRelationshipState() const { return m_State; }

private:
    Symbol m_State;
};

} // namespace qf::app
