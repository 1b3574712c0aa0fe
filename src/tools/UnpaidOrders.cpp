#include "tools/UnpaidOrders.h"

#include "core/ApplicationList.h"
#include "core/Kunde.h"
#include "core/Money.h"
#include "core/Settings.h"
#include "core/SharewareApp.h"

namespace tv {

std::vector<TKunde*> UnpaidCustomers(const TApplicationList& list, TDay today)
{
    std::vector<TKunde*> unpaid;
    // Every application, not only the current one: a debt is a debt whichever
    // product the author is looking at.
    for (const auto& app : list.Applications())
        for (TKunde* c : app->CustomerList())
            if (c->Status() == kStatusPromisedToPay && c->PromisedToPayDate() < today)
                unpaid.push_back(c);
    return unpaid;
}

std::string AmountDueText(const TKunde& customer)
{
    return FormatCents(customer.PriceCents());
}

bool ShowUnpaidAtStartup(const TApplicationList& list)
{
    // Any non-zero integer switches it on; text that is no integer reads as 0.
    return parseIntegerText(list.Setting(kSetShowUnpaidAtStart), 0) != 0;
}

void SetShowUnpaidAtStartup(TApplicationList& list, bool show)
{
    list.SetSetting(kSetShowUnpaidAtStart, show ? "1" : "0");
}

} // namespace tv
