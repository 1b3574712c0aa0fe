#pragma once

#include "core/DayNumber.h"

#include <string>
#include <vector>

namespace tv {

class TApplicationList;
class TKunde;

// Customers of every application (in database order, then stored order) who
// promised to pay and whose promised date lies strictly before `today`. A
// promised date never set (day 0) counts as passed.
std::vector<TKunde*> UnpaidCustomers(const TApplicationList& list, TDay today);

// "Amount Due": the price without currency, with thousands separators and two
// decimals ("1,999.00").
std::string AmountDueText(const TKunde& customer);

// Whether the review opens by itself at start-up (settings value 2).
bool ShowUnpaidAtStartup(const TApplicationList& list);
void SetShowUnpaidAtStartup(TApplicationList& list, bool show);

} // namespace tv
