#pragma once

#include "letters/LetterValues.h"

#include <QLocale>

#include <cstdint>
#include <string>

namespace tv {

class TAuthorDetails;
class TKeyGenerators;
class TKunde;
class TSharewareApp;

// The letter's values from the records: the author, the current application
// and the selected customer (none when no customer is selected). Dates are
// written in `locale`'s short format.
TLetterValues letterValuesFromRecords(const TAuthorDetails& author, const TSharewareApp& app,
                                      const TKunde* customer, const QLocale& locale = QLocale());

// <RPRICE>: whole units, "," and two digits of cents (1905 gives "19,05"); 0 gives "0".
std::string letterFeeText(std::int64_t cents);

// The application's key generator, called quietly for the customer; none
// when the application names no key generator library.
std::function<std::optional<std::string>()> letterCodeGenerator(TKeyGenerators& generators,
                                                                TSharewareApp& app, const TKunde& customer);

} // namespace tv
