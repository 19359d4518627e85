// Reads the sponsor data.
#include "data/SponsorshipData.h"

#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

namespace qf::app {

// Reads the sponsor file into two tables and answers lookups from them. LoadSponsorshipData fills
// a map from sponsor to telemetry code and a list of sponsored clothing, and the file is closed
// again when it returns. A caller usually goes from clothing to sponsor to code: the symbol from
// GetClothingSponsor is the key for GetSponsorshipTelemetryCode. Before the load, or without the
// file, both lookups give their empty answers.
SponsorshipData* SponsorshipData::m_Instance = nullptr;

// The tables are not cleared first, so another call would overwrite the codes and append the
// clothing entries a second time.
void SponsorshipData::LoadSponsorshipData()
{
    serialization::Database database(CString("/published/data/sponsors.sb"));
    if (!database.IsValid())
        return;
    const serialization::Object root = database.GetRoot();
    const serialization::Array sponsors = root.GetArray("sponsors");
    const int sponsorCount = sponsors.Size();
    for (int index = 0; index < sponsorCount; ++index) {
        const serialization::Object record = sponsors.GetObject(index);
        const Symbol sponsor = record.Get<Symbol>("typeid");
        // A record without a code reads as 0 and is skipped below. The lookup answers 0 for it all
        // the same.
        const int code = record.Get<int>("zorb_code", 0);
        // The empty symbol and SYMBOL_NULL both convert to 0.
        if (int(sponsor) != 0 && code != 0)
            m_TelemetryCodes[sponsor] = code;
    }
    const serialization::Array clothing = root.GetArray("clothing");
    const int clothingCount = clothing.Size();
    for (int index = 0; index < clothingCount; ++index) {
        const serialization::Object record = clothing.GetObject(index);
        // Entries are kept unfiltered and in file order, which decides the winner among
        // duplicates.
        m_Clothing.push_back(
            {record.Get<Symbol>("name"), record.Get<Symbol>("color"), record.Get<Symbol>("sponsor")});
    }
}

int SponsorshipData::GetSponsorshipTelemetryCode(const Symbol& sponsor) const
{
    const auto found = m_TelemetryCodes.find(sponsor);
    return found == m_TelemetryCodes.end() ? 0 : found->second;
}

Symbol SponsorshipData::GetClothingSponsor(const Symbol& name, const Symbol& color) const
{
    // The first match wins here, whereas a repeated sponsor record replaces the earlier code.
    for (const SponsoredClothing& entry : m_Clothing) {
        if (entry.m_Name == name && entry.m_Color == color)
            return entry.m_Sponsor;
    }
    return Symbol();
}

} // namespace qf::app
