/*
 * Implements "stationery import" and "stationery export". Import loads the database and reads the
 * .sta file, then reports and clears the attachment and sender unless kept. It adds the stationery
 * under a free name and restores the previous selection by name before saving. Export looks the
 * stationery up by name and writes it to the file, and it never saves the database.
 */
#include "cli/StationeryCommand.h"

#include "cli/MailCliSupport.h"
#include "core/Cp1252.h"
#include "mail/StationeryOperations.h"

#include <memory>
#include <ostream>

namespace tv::cli {

namespace {

// Both subcommands bind to this one object, so DB and FILE of whichever runs land in the same
// fields. Only export uses name, and only import uses the flags.
struct TStationeryOptions
{
    std::string db;
    std::string file;
    std::string name;
    bool keepAttachment = false;
    bool keepSender = false;
};

int importStationery(const TCliContext& ctx, const TStationeryOptions& o)
{
    TQuestionsOnlyUserInterface ui(ctx.err);
    const auto list = loadDatabase(ctx, o.db, ui);
    std::string error;
    std::optional<TStationery> loaded = ReadStationeryFile(filePath(o.file), &error);
    if (!loaded)
        throw TCliError(error);
    // A file from elsewhere may name any file to attach and any sender.
    if (!o.keepAttachment && !loaded->Attachment().empty())
        ctx.out << "attachment cleared: " << cp1252ToUtf8(loaded->Attachment()) << '\n';
    if (!o.keepSender && !loaded->FromAddress().empty())
        ctx.out << "sender address cleared: " << cp1252ToUtf8(loaded->FromAddress()) << '\n';
    // The values are printed above before this call clears them, since afterwards they are gone.
    ClearAttachmentAndSender(*loaded, o.keepAttachment, o.keepSender);

    // The stationery selected before stays selected wherever sorting puts it.
    TStationeryList& stationeries = list->Stationeries();
    // A negative index means no selection. The name is copied before the add, because the lookup
    // afterwards goes by name, not by the old index or pointer.
    const TStationery* selected = list->SelectedStationery() >= 0
                                      ? stationeries.At(static_cast<std::size_t>(list->SelectedStationery()))
                                      : nullptr;
    const std::string selectedName = selected ? selected->Name() : std::string();
    // The returned name may differ from the file's, e.g. "copy of ..." when the name is taken, so
    // that is the name printed.
    const std::string name = AddLoadedStationery(stationeries, *loaded)->Name();
    if (selected)
        list->SetSelectedStationery(static_cast<std::int32_t>(stationeries.IndexOf(selectedName)));
    saveNormalized(*list, o.db);
    ctx.out << "imported: " << cp1252ToUtf8(name) << '\n';
    flushOutput(ctx);
    return 0;
}

int exportStationery(const TCliContext& ctx, const TStationeryOptions& o)
{
    TQuestionsOnlyUserInterface ui(ctx.err);
    const auto list = loadDatabase(ctx, o.db, ui);
    std::string error;
    if (!WriteStationeryFile(*findStationery(*list, o.name), filePath(o.file), &error))
        throw TCliError(error);
    return 0;
}

} // namespace

void registerStationeryCommands(CLI::App& app, const TCliContext& ctx, TSubcommands& out)
{
    CLI::App* group = commandGroup(app, "stationery", "Exchange stationeries with .sta files.");
    auto options = std::make_shared<TStationeryOptions>();

    CLI::App* import = group->add_subcommand(
        "import", "Add the stationery of a .sta file to DB (as \"copy of ...\" while its name is taken) and "
                  "print \"imported: NAME\". Its attachment and sender address are cleared unless kept.");
    import->add_option("DB", options->db, "the database file")->required();
    import->add_option("FILE", options->file, "the .sta file")->required();
    import->add_flag("--keep-attachment", options->keepAttachment, "keep the file the stationery attaches");
    import->add_flag("--keep-sender", options->keepSender, "keep the stationery's sender address");
    // Each closure wraps its command in runGuarded, so errors thrown inside import or export pass
    // through it.
    out.push_back({import, [&ctx, options] {
                       return runGuarded(ctx, [&] { return importStationery(ctx, *options); });
                   }});

    CLI::App* exportCommand = group->add_subcommand("export", "Write one stationery of DB to a .sta file.");
    exportCommand->add_option("DB", options->db, "the database file")->required();
    exportCommand->add_option("NAME", options->name, "the stationery's name")->required();
    exportCommand->add_option("FILE", options->file, "the .sta file to create or replace")->required();
    out.push_back({exportCommand, [&ctx, options] {
                       return runGuarded(ctx, [&] { return exportStationery(ctx, *options); });
                   }});
}

} // namespace tv::cli
