#include "import/Recognition.h"

#include "import/TextUtil.h"

#include <algorithm>
#include <vector>

namespace tv {

namespace {

struct TSignature
{
    std::vector<std::string> anyOf; // the line holds one of these
    std::string alsoRequired;       // and, when set, this too
    TService service;
};

// Tested in this order; the first hit decides. Several services share
// phrases, so the order is part of the rule.
const std::vector<TSignature>& signatures()
{
    static const std::vector<TSignature> table = {
        {{"Program: #", "If a Ref.# is missing"}, {}, TService::PSL},
        {{"A customer has just made a purchase of your product."}, {}, TService::Netsales},
        {{"*** Transaction Identification"}, {}, TService::RegisterNow},
        {{"DigiBuy:"}, {}, TService::DigiBuy},
        {{"An order has been received for your software as follows:-"}, {}, TService::UKShareReg},
        {{"Programm          =", "Programm            ="}, {}, TService::ShareItGerman},
        {{"PURCHASE #        :"}, {}, TService::Yaskifo},
        {{"Order ID             :"}, {}, TService::RegSoftFirst},
        {{"Program             =", "Program              ="}, {}, TService::ShareItEnglish},
        {{"S.O. #:"}, {}, TService::SoftwareLibrary},
        {{"Qwerks"}, {}, TService::Qwerks},
        {{"NorthStar Solutions Order Notification:"}, {}, TService::NorthStar},
        {{"This notification was sent using RegNet's automated on-line system.",
          "This notification was sent using Reg.Net's automated on-line system."},
         {},
         TService::RegNet},
        {{"Payment fee received:"}, {}, TService::Kagi},
        {{"This order has been successfully processed by Soft Shop:",
          "This order has been successfully processed by SWREG:"},
         {},
         TService::SWReg},
        {{"ORDERID:"}, {}, TService::GetSoftware},
        {{"Product Name      :"}, {}, TService::RegSoftSecond},
        {{"Date/Time:"}, {}, TService::Celexis},
        {{"Date       :"}, {}, TService::BernardDG},
        {{std::string(WebDomainServiceName())}, {}, TService::WebDomain},
        {{"ClickBank"}, {}, TService::ClickBank},
        {{"ESELLERATE ORDER NOTICE"}, {}, TService::ESellerate},
        {{"MERCHANT:"}, {}, TService::MystikMedia},
        {{"prismcomm order notification"}, {}, TService::PrismComm},
        {{"Time:"}, {}, TService::Ziegler},
        {{"maker of"}, "Congratulations", TService::Handango},
        {{"The order, (see below) has been received"}, {}, TService::PocketGear},
        {{"Sales Order:"}, {}, TService::Shopthings},
        {{"This email confirms that you have received a Payment"}, {}, TService::PayPal},
        {{"*** Custom Transaction Identification ***"}, {}, TService::CustomSystem},
    };
    return table;
}

} // namespace

TService RecognizeServiceByFirstLine(std::string_view firstLine)
{
    using importtext::Contains;
    for (const TSignature& s : signatures()) {
        const bool any = std::any_of(s.anyOf.begin(), s.anyOf.end(),
                                     [&](const std::string& t) { return Contains(firstLine, t); });
        if (any && (s.alsoRequired.empty() || Contains(firstLine, s.alsoRequired)))
            return s.service;
    }
    return TService::Unrecognised;
}

TService RecognizeService(const TNotification& notification)
{
    if (notification.lines.empty())
        return TService::Unrecognised;
    return RecognizeServiceByFirstLine(notification.lines.front());
}

} // namespace tv
