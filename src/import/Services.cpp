/*
 * Turns service codes and field kinds into the names users see: service names come from the
 * registry's definitions, field names from a fixed table, and codes outside either give "Unknown"
 * or an empty name.
 */
#include "import/Services.h"

#include "import/ServiceRegistry.h"

#include "core/ReferenceLists.h"

#include <array>

namespace tv {

std::string_view WebDomainServiceName()
{
    return kWebAddressRegistrationService;
}

std::string ServiceName(int code)
{
    // Codes outside 0 to 31 stop here with "Unknown" and never reach the registry.
    if (code < 0 || code >= kServiceCount)
        return "Unknown";
    return importrules::ServiceDefinition(static_cast<TService>(code)).displayName;
}

std::string ServiceName(TService service)
{
    return ServiceName(static_cast<int>(service));
}

std::string FieldKindName(int kind)
{
    // Only kinds 0 to 17 are named; kinds 18 to 23 fall past these 18 entries and get an empty
    // string.
    static const std::array<const char*, 18> names = {
        "First Name", "Last Name",
        "Phone",      "EMail",
        "Fax",        "Address1",
        "Address2",   "City",
        "State",      "Country",
        "Zip Code",   "Price",
        "Quantity",   "Customer's Company",
        "Orderdate",  "Registration Code",
        "Comments",   "Application Name",
    };
    if (kind < 0 || kind >= static_cast<int>(names.size()))
        return {};
    return names[static_cast<std::size_t>(kind)];
}

std::string FieldKindName(TFieldKind kind)
{
    return FieldKindName(static_cast<int>(kind));
}

bool HasOwnOrderDate(std::string_view displayName)
{
    // Matches by display name, since customers store the name rather than the code.
    for (const auto& def : importrules::ServiceRegistry())
        if (def.ownOrderDate && def.displayName == displayName)
            return true;
    return false;
}

} // namespace tv
