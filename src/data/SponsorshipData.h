// Sponsored content: the telemetry code of each sponsor and which clothing
// item in which colour belongs to which sponsor, read once from the shipped
// sponsor data.
#pragma once

#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

namespace qf::app {

class SponsorshipData {
public:
    struct SponsoredClothing {
        Symbol m_Name;
        Symbol m_Color;
        Symbol m_Sponsor;
    };

    // Loads "/published/data/sponsors.sb" for the duration of the load.
    void LoadSponsorshipData();

    // The sponsor's telemetry code, 0 for a sponsor not in the table.
    int GetSponsorshipTelemetryCode(const Symbol& sponsor) const;
    // The sponsor of the first clothing entry with this name and colour; the
    // empty symbol when none matches.
    Symbol GetClothingSponsor(const Symbol& name, const Symbol& color) const;

    // The game's table; null until the start-up creates it.
    static SponsorshipData* m_Instance;

private:
    vnstl::hash_map<Symbol, int> m_TelemetryCodes;
    // In file order.
    vnstl::vector<SponsoredClothing> m_Clothing;
};

} // namespace qf::app
