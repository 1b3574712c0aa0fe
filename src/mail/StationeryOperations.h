#pragma once

// What the stationery commands do apart from their dialogs: the .sta file,
// the name of a loaded copy, a new stationery's values, the dialog's checks.

#include "core/Stationery.h"
#include "core/UserInterface.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <string>

namespace tv {

// A message for the user to see (UTF-8).
struct TMailNotice
{
    std::string title;
    std::string text;
    TIcon icon = TIcon::None;
};

// The longest text a stationery can store: the block's counted strings stay
// below the readers' limit.
std::size_t StationeryTextLimit();

// One record, the whole content of a .sta file. Bytes after the record are
// ignored. On failure `error` (UTF-8) names the file and says why.
std::optional<TStationery> ReadStationeryFile(const QString& path, std::string* error);
// Creates or replaces the file; a stationery with a text too long for the
// file is refused, never cut.
bool WriteStationeryFile(const TStationery& stationery, const QString& path, std::string* error);

// The message that refuses a stationery with a text the file cannot hold;
// none when everything fits.
std::optional<std::string> StationeryTooLong(const TStationery& stationery);

// `name`, or "copy of " + name (again while that is taken too).
std::string UniqueStationeryName(const TStationeryList& list, std::string name);

// The values the dialog starts with for a new stationery: every customer
// group, the current application's subscribers, no country and no order-date
// filter (with neither "Before" nor "After" chosen).
TStationery NewStationery();

// What the dialog's "OK" checks, in order. `editing` is the stationery being
// edited (its own name is no clash), none when adding. After the attachment
// notice, `clearAttachment` tells the dialog to empty its attachment field.
struct TStationeryFormCheck
{
    TMailNotice notice;
    bool clearAttachment = false;
};
std::optional<TStationeryFormCheck>
CheckStationeryForm(const TStationeryList& list, const TStationery& values, const TStationery* editing);

// A stationery from a file may name any file as its attachment and any
// sender: the loading command shows both and lets the user keep them.
bool NamesAttachmentOrSender(const TStationery& stationery);
void ClearAttachmentAndSender(TStationery& stationery, bool keepAttachment, bool keepSender);

// Adds a loaded stationery under a free name; returns the list's element.
TStationery* AddLoadedStationery(TStationeryList& list, const TStationery& stationery);

// Deleting: refused while only one stationery is left.
std::optional<TMailNotice> CannotDeleteStationery(const TStationeryList& list);
inline constexpr const char* kDeleteStationeryQuestion =
    "Do you really want to delete the selected stationery?";

} // namespace tv
