/*
 * Reads and writes one stationery record as a .sta file and holds the stationery commands' checks,
 * naming and defaults that need no dialog. Writing first runs StationeryTooLong, so a text that
 * would not fit is refused before any file is touched; CheckStationeryForm runs the same test as
 * its last step. Failures come back as UTF-8 messages naming the file. AddLoadedStationery relies
 * on UniqueStationeryName so that a loaded copy never takes a name already in the list.
 */
#include "mail/StationeryOperations.h"

#include "core/Cp1252.h"
#include "core/Money.h"
#include "core/ReferenceLists.h"
#include "core/Stream.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <array>

namespace tv {

namespace {

// NewStationery builds the customer-group text as this many '1' characters.
constexpr std::size_t kCustomerGroupCount = 12;

// Puts a path into messages in the 8-bit encoding QFile::encodeName gives.
std::string fileName(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Inserts commas from the right, so earlier insert positions stay valid: 1234567 gives "1234,567",
// then "1,234,567", and the loop stops at i = 1; 999 gets no comma.
std::string groupedNumber(std::size_t n)
{
    std::string digits = std::to_string(n);
    for (std::size_t i = digits.size(); i > 3; i -= 3)
        digits.insert(i - 3, ",");
    return digits;
}

} // namespace

// One below the record limit, so every stored text stays strictly under it.
std::size_t StationeryTextLimit()
{
    return static_cast<std::size_t>(kRecordStringLimit) - 1;
}

std::optional<TStationery> ReadStationeryFile(const QString& path, std::string* error)
{
    // Fills `error` only when the caller passed one; the result is empty either way.
    const auto failed = [&](const std::string& why) {
        if (error)
            *error = "The stationery file " + fileName(path) + " could not be read: " + why;
        return std::nullopt;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(file.errorString().toStdString());
    try {
        TStreamReader in(file);
        in.setBlock("stationery");
        TStationery s;
        s.ReadFrom(in);
        return s;
    } catch (const TFileFormatError& e) {
        return failed(e.describe());
    } catch (const std::exception& e) {
        return failed(e.what());
    }
}

bool WriteStationeryFile(const TStationery& stationery, const QString& path, std::string* error)
{
    const auto failed = [&](const std::string& why) {
        if (error)
            *error = "The stationery could not be saved to " + fileName(path) + ": " + why;
        return false;
    };
    // The length test comes before opening, so a refused stationery leaves an existing file as it
    // was.
    if (const auto tooLong = StationeryTooLong(stationery))
        return failed(*tooLong);
    // QSaveFile replaces the target only on commit(), so a failed write keeps the old file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString().toStdString());
    try {
        TStreamWriter out(file);
        stationery.WriteTo(out);
        out.flush();
    } catch (const std::exception& e) {
        // Discards the partly written temporary file instead of committing it.
        file.cancelWriting();
        return failed(e.what());
    }
    if (!file.commit())
        return failed(file.errorString().toStdString());
    return true;
}

// Reports only the first text over the limit, in the order of the array; a 1234567-byte body reads
// "1,234,567 bytes long".
std::optional<std::string> StationeryTooLong(const TStationery& s)
{
    struct Text
    {
        const char* what;
        const std::string& value;
    };
    const std::array<Text, 11> texts = {{{"name", s.Name()},
                                         {"subject", s.Subject()},
                                         {"body", s.Body()},
                                         {"list of excluded addresses", s.ExcludedAddresses()},
                                         {"attachment path", s.Attachment()},
                                         {"sender address", s.FromAddress()},
                                         {"customer groups", s.CustomerGroups()},
                                         {"key file setting", s.AttachKeyFileText()},
                                         {"order date", s.OrderDateText()},
                                         {"order date choice", s.OrderDateAfterText()},
                                         {"order date filter", s.OrderDateFilterText()}}};
    const std::size_t limit = StationeryTextLimit();
    for (const Text& t : texts) {
        if (t.value.size() > limit)
            return "The " + std::string(t.what) + " of the stationery is " + groupedNumber(t.value.size()) +
                   " bytes long; a stationery can hold at most " + groupedNumber(limit) +
                   " bytes in each of its texts. Please shorten it.";
    }
    // Countries are checked one by one after the named texts, and the message does not say which
    // one is too long.
    for (int i = 0; i < TStationery::kCountryCount; ++i) {
        if (s.Country(i).size() > limit)
            return "A country of the stationery is longer than " + groupedNumber(limit) + " bytes.";
    }
    return std::nullopt;
}

// Prepends "copy of " until the name is free: with "Letter" and "copy of Letter" both taken, the
// result is "copy of copy of Letter".
std::string UniqueStationeryName(const TStationeryList& list, std::string name)
{
    while (list.Find(name))
        name.insert(0, "copy of ");
    return name;
}

TStationery NewStationery()
{
    TStationery s;
    s.SetCustomerGroups(std::string(kCustomerGroupCount, '1'));
    s.SetRecipientScope(1);
    s.SetIncludeCountries(false);
    s.SetOrderDateFilter(false);
    s.SetOrderDateAfterText(std::string());
    return s;
}

std::optional<TStationeryFormCheck> CheckStationeryForm(const TStationeryList& list,
                                                        const TStationery& values, const TStationery* editing)
{
    const TStationery* same = list.Find(values.Name());
    // Finding the edited stationery itself is no clash; with `editing` null, any match is one.
    if (same && same != editing)
        return TStationeryFormCheck{{"", "You must enter a unique name for this stationery", TIcon::None},
                                    false};
    // The stored path is Windows-1252; a directory or a missing path both fail isFile(). This is
    // the only check that asks the dialog to clear a field.
    if (!values.Attachment().empty() && !QFileInfo(cp1252ToQString(values.Attachment())).isFile())
        return TStationeryFormCheck{{"Tallyvane Error",
                                     "The specified attachment file " + cp1252ToUtf8(values.Attachment()) +
                                         " could not be found. It has therefore been ignored.",
                                     TIcon::Error},
                                    true};
    if (values.Name().empty())
        return TStationeryFormCheck{
            {"", "You must at least enter a name for this stationery", TIcon::Warning}, false};
    if (!values.FromAddress().empty() && !IsValidEmailAddress(values.FromAddress()))
        return TStationeryFormCheck{{"Invalid Email address.",
                                     "You must either enter a valid overridden from e-mail address in this "
                                     "stationery or leave the field empty to use the default address.",
                                     TIcon::Warning},
                                    false};
    if (const auto tooLong = StationeryTooLong(values))
        return TStationeryFormCheck{{"Tallyvane", *tooLong, TIcon::Warning}, false};
    return std::nullopt;
}

bool NamesAttachmentOrSender(const TStationery& stationery)
{
    return !stationery.Attachment().empty() || !stationery.FromAddress().empty();
}

void ClearAttachmentAndSender(TStationery& stationery, bool keepAttachment, bool keepSender)
{
    if (!keepAttachment)
        stationery.SetAttachment(std::string());
    if (!keepSender)
        stationery.SetFromAddress(std::string());
}

// Renames a copy, so the caller's stationery keeps its name; the list gets the renamed copy.
TStationery* AddLoadedStationery(TStationeryList& list, const TStationery& stationery)
{
    TStationery copy = stationery;
    copy.SetName(UniqueStationeryName(list, stationery.Name()));
    return list.AddCopy(copy);
}

std::optional<TMailNotice> CannotDeleteStationery(const TStationeryList& list)
{
    // With one stationery left, or none, deletion is refused.
    if (list.Count() >= 2)
        return std::nullopt;
    return TMailNotice{
        "Error", "You cannot remove the last stationery. Please edit it according to your needs instead.",
        TIcon::Error};
}

} // namespace tv
