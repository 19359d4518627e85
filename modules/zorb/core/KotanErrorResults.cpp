/*
 * Rewrites an answer in place as the standard error object; the by-value form works on a copy, so
 * its argument stays unchanged.
 */
#include "zorb/core/KotanErrorResults.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/FlatRequests.h"

namespace zorb {

void AutoFormatKotanErrorResults(Value* results)
{
    // The errorCode test makes a second pass over a formatted answer harmless.
    if (!results || results->IsNull() || results->Find("errorCode"))
        return;
    const Value* code = results->Find("error");
    if (!code)
        code = results->Find("resultCode");
    *results = CreateStandardErrorDictionary({}, {}, CheckNullString(code), CheckNullString(results->Find("message")));
}

Value AutoFormatKotanErrorResults(const Value& answer)
{
    Value results = answer;
    AutoFormatKotanErrorResults(&results);
    return results;
}

} // namespace zorb
