// The relationship bar's colour by state and its update.
#include "worldview/ui/RelationshipProgressBar.h"

#include "symbols/SymbolConstant.h"

namespace qf::app {

namespace {

// Colours the bar by sorting a relationship state into one of four kinds and showing that kind's
// fill. FillFor picks the name by position in this array, so its order must match the indices used
// there. SetRelationshipState then goes through the whole array to show one fill and hide the
// rest.
const char* const kRelationshipFills[] = {"FILLPINK_ROMANTIC", "FILLGREEN_POSITIVE", "FILLRED_NEGATIVE",
                                          "FILLBLUE_NEUTRAL"};

} // namespace

RelationshipProgressBar::RelationshipProgressBar(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : ProgressBar(entity)
{
}

RelationshipProgressBar::~RelationshipProgressBar() = default;

void RelationshipProgressBar::OnUpdate(const Timestep& timestep)
{
    SetClipPlayback(true);
    ProgressBar::OnUpdate(timestep);
    SetClipPlayback(false);
    UpdateProgressBar();
}

const char* RelationshipProgressBar::FillFor(const Symbol& state)
{
    static const Symbol romantic[] = {Symbol(RELATIONSHIP_DATE), Symbol(RELATIONSHIP_FIANCEE),
                                      Symbol(RELATIONSHIP_PARTNER), Symbol(RELATIONSHIP_ROMANCE),
                                      Symbol(RELATIONSHIP_SPOUSE)};
    static const Symbol friendly[] = {Symbol(RELATIONSHIP_BESTFRIEND), Symbol(RELATIONSHIP_FRIEND),
                                      Symbol(RELATIONSHIP_GOODFRIEND)};
    static const Symbol hostile[] = {Symbol(RELATIONSHIP_DISLIKED), Symbol(RELATIONSHIP_ENEMY),
                                     Symbol(RELATIONSHIP_NEMESIS)};
    for (const Symbol& each : romantic) {
        if (each == state)
            return kRelationshipFills[0];
    }
    for (const Symbol& each : friendly) {
        if (each == state)
            return kRelationshipFills[1];
    }
    for (const Symbol& each : hostile) {
        if (each == state)
            return kRelationshipFills[2];
    }
    // Catches whatever is in none of the three lists, the empty symbol included.
    return kRelationshipFills[3];
}

void RelationshipProgressBar::SetRelationshipState(const Symbol& state)
{
    // m_State starts empty, so a first call with the empty symbol touches no fill;
    // RelationshipItem hides the bar in that case instead.
    if (state == m_State)
        return;
    m_State = state;
    const char* shown = FillFor(state);
    // Comparing pointers is enough here because FillFor returns an element of this same array, not
    // a copy of the text.
    for (const char* fill : kRelationshipFills)
        SetNodeVisibility(fill, fill == shown);
}

} // namespace qf::app
