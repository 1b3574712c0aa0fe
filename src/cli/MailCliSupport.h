#pragma once

// What the mail and stationery commands share.

#include "cli/CliSupport.h"
#include "cli/CliUserInterface.h"

#include <string>

namespace tv {
class TKeyGenerators;
class TKunde;
class TStationery;
} // namespace tv

namespace tv::cli {

// The stationery of exactly that name (UTF-8); a TCliError when there is none.
TStationery* findStationery(const TApplicationList& list, const std::string& name);

// The first customer of `app` in list order with that customer number.
TKunde* findCustomer(const TSharewareApp& app, const std::string& number);

// With `trusted`, the key generator library that the application names may
// run for this command (the command line's answer to the GUI's question).
void allowKeyGenerator(TKeyGenerators& generators, const TSharewareApp& app, bool trusted);

// Questions go to stderr as TCliUserInterface puts them; messages are left
// out, since the message that ends a command becomes its one-line error.
class TQuestionsOnlyUserInterface : public TCliUserInterface
{
public:
    using TCliUserInterface::TCliUserInterface;
    void showMessage(const std::string&, const std::string&, TIcon) override {}
};

} // namespace tv::cli
