/*
 * Implements the letter subcommand: it loads the database, picks an application and one of its
 * customers, fills a letter template with their values and writes the result as PDF, RTF or text.
 * run checks the output name before it starts the GUI side of Qt or loads anything, so a bad
 * extension fails at once. The template comes from --template or from the application's stored
 * template, and the page layout read with it goes on to the writer. Every failure is thrown as a
 * TCliError inside runGuarded.
 */
#include "cli/LetterCommand.h"

#include "cli/CliUserInterface.h"
#include "core/Cp1252.h"
#include "keygen/KeyGenerators.h"
#include "letters/LetterDocument.h"
#include "letters/LetterFill.h"
#include "letters/LetterRecords.h"
#include "letters/LetterTemplates.h"

#include <QFileInfo>
#include <QTextDocument>

#include <memory>
#include <ostream>

namespace tv::cli {

namespace {

TKunde* findCustomer(const TSharewareApp& app, const std::string& number)
{
    bool ok = true;
    // The number is trimmed and then converted; a number Windows-1252 cannot hold skips the search
    // and gets the same error as an unknown one. Otherwise the first customer in CustomerList
    // order with an equal CustomerNumber wins.
    const std::string cp1252 = utf8ToCp1252(trimBlanks(number), &ok);
    if (ok)
        for (TKunde* c : app.CustomerList())
            if (c->CustomerNumber() == cp1252)
                return c;
    throw TCliError("the application " + quotedText(cp1252ToUtf8(app.Name())) + " has no customer number " +
                    quotedText(number));
}

QString templateOf(const TApplicationList& list, const TSharewareApp& app, const std::string& given)
{
    // A path given on the command line always wins over the one stored with the application.
    if (!given.empty())
        return filePath(given);
    const std::string& stored = app.Details().LetterTemplateFile();
    if (stored.empty())
        throw TCliError("the application " + quotedText(cp1252ToUtf8(app.Name())) +
                        " has no letter template; name one with --template");
    // A stored name is resolved against the database's data directory, so a relative name works
    // from any working directory.
    const TTemplateLocation where = resolveTemplatePath(stored, list.Paths().dataDir);
    if (!where.exists)
        throw TCliError("the letter template " + quotedText(cp1252ToUtf8(stored)) +
                        " does not exist on this computer");
    return where.path;
}

} // namespace

int TLetterCommand::run(const TLetterOptions& options)
{
    return runGuarded(m_ctx, [&] {
        const QString output = filePath(options.output);
        // The extension is compared in lower case, so "OUT.PDF" passes and is written as PDF.
        const QString suffix = QFileInfo(output).suffix().toLower();
        if (suffix != QLatin1String("pdf") && suffix != QLatin1String("rtf") &&
            suffix != QLatin1String("txt"))
            throw TCliError("--output " + quotedText(options.output) +
                            ": the name must end in .pdf, .rtf or .txt");
        // The other commands run on QtCore alone; this one draws offscreen.
        if (!ensureGuiApplication())
            throw TCliError("letters need the text layout, which cannot start in this process");

        TCliUserInterface ui(m_ctx.err);
        const auto list = loadDatabase(m_ctx, options.dbPath, ui);
        TSharewareApp* app = findApplication(*list, options.application);
        const TKunde* customer = findCustomer(*app, options.customer);
        list->SetCurrentApplication(app);

        QTextDocument letterTemplate;
        // Stays empty when the template carries no page layout; the PDF branch then falls back to
        // defaultLetterPageLayout(), while RTF and text get the empty value passed on.
        std::optional<QPageLayout> page;
        std::string error;
        if (!loadLetterFile(templateOf(*list, *app, options.templatePath), letterTemplate, &page, &error))
            throw TCliError(error);

        // The libraries this user approved in the program may run here too;
        // others are refused (the question is answered No).
        TKeyGenerators keyGenerators(*list, TKeyGeneratorTrust::UserIniPath());
        // The values are taken from the author, the application and the customer; the code
        // generator is added to them afterwards so the fill can ask it for codes.
        TLetterValues values = letterValuesFromRecords(list->Author(), *app, customer);
        values.generateCode = letterCodeGenerator(keyGenerators, *app, *customer);
        const TFilledLetter letter = FillLetter(letterTemplate, values);
        if (letter.problem)
            throw TCliError(letter.problem->text);

        const bool written =
            suffix == QLatin1String("pdf")
                ? writeLetterPdf(*letter.document, output, page.value_or(defaultLetterPageLayout()), &error)
                : saveLetterFile(*letter.document, output, page, &error);
        if (!written)
            throw TCliError(error);
        return 0;
    });
}

void registerLetterCommands(CLI::App& app, const TCliContext& ctx, TSubcommands& out)
{
    // The options live in a shared pointer because CLI11 writes into them during parsing and the
    // stored lambda reads them later, after this function has returned.
    auto options = std::make_shared<TLetterOptions>();
    CLI::App* letter = app.add_subcommand(
        "letter",
        "Fill an application's letter template for one customer and write the letter as PDF, RTF or "
        "text (by the extension of --output).");
    letter->add_option("DB", options->dbPath, "the database file")->required();
    letter->add_option("--app", options->application, "the application")->required();
    letter
        ->add_option("--customer", options->customer,
                     "the customer number (CustomerNumber) in that application")
        ->required();
    letter->add_option("--template", options->templatePath,
                       "the template, RTF or .txt (default: the application's letter template)");
    letter->add_option("--output", options->output, "the letter to write: OUT.pdf, OUT.rtf or OUT.txt")
        ->required();
    // ctx is captured by reference, so it must outlive every call to the stored command.
    out.push_back({letter, [&ctx, options] { return TLetterCommand(ctx).run(*options); }});
}

} // namespace tv::cli
