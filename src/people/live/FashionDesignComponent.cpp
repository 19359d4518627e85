// The fashion designer's good and bad ideas, the design they make and the
// counts kept in the person's save record.
#include "people/live/FashionDesignComponent.h"

#include "goals/Collectibles.h"
#include "people/live/FashionDesignData.h"
#include "people/live/MinigameComponent.h"
#include "people/live/ZebObject.h"
#include "qf/serialization/Object.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"

namespace qf::app {

float FashionDesignComponent::GetSpinSpeed() const { return FashionDesignData::GetSpinSpeed(m_GoodIdeas); }

// Counts the idea, then tests the good ideas before the bad ones. With three needed, the third
// good idea resets both counts and collects a design; the second returns false and the attempt
// goes on.
bool FashionDesignComponent::OnIconTapped(ZebObject* person, int result, bool& designMade)
{
    designMade = false;
    // A result other than 0 or 1 changes neither count, but the limits below are still tested.
    if (result == 0) {
        ++m_GoodIdeas;
        if (person)
            person->AwardTreasure();
    } else if (result == 1) {
        ++m_BadIdeas;
    }
    if (m_GoodIdeas >= FashionDesignData::GetMaxTaps()) {
        m_GoodIdeas = 0;
        m_BadIdeas = 0;
        const Symbol design = ChooseRandomDesign();
        const ObjectFactory* types = ObjectFactory::GetInstance();
        // An empty draw or an unknown type gives null here, and then nothing is added to the
        // collection.
        const ObjectType* type = types && int(design) != 0 ? types->GetObjectType(design) : nullptr;
        Collectibles* collectibles = Collectibles::GetInstance();
        if (type && collectibles)
            collectibles->ItemCollected(Symbol(HOBBY_FASHION_DESIGNER), type, Collectibles::FOUND_IN_PLAY);
        designMade = true;
        return true;
    }
    if (m_BadIdeas >= FashionDesignData::GetFailCount()) {
        // Both counts restart together, so the next attempt inherits no good ideas from a failed
        // one.
        m_GoodIdeas = 0;
        m_BadIdeas = 0;
        return true;
    }
    return false;
}

Symbol FashionDesignComponent::ChooseRandomDesign()
{
    return MinigameComponent::DrawUnlockedByTickets(Symbol(HOBBY_FASHION_DESIGNER));
}

void FashionDesignComponent::Serialize(serialization::Object& object) const
{
    // An invalid record is skipped on saving and on loading; loading then keeps the counts as they
    // are.
    if (!object.IsValid())
        return;
    object.Set("fashion_design_good_ideas", int32_t(m_GoodIdeas));
    object.Set("fashion_design_bad_ideas", int32_t(m_BadIdeas));
}

void FashionDesignComponent::Deserialize(const serialization::Object& object)
{
    if (!object.IsValid())
        return;
    // A record without the keys loads as a fresh attempt, with both counts at 0.
    m_GoodIdeas = object.Get<int32_t>("fashion_design_good_ideas", 0);
    m_BadIdeas = object.Get<int32_t>("fashion_design_bad_ideas", 0);
}

} // namespace qf::app
