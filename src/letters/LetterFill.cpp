/*
 * Turns a letter template into a filled letter for one customer. FillLetter first checks, on the
 * template's raw text, that every macro the template contains has a value, and reports only the
 * first problem it finds. It then replaces the macros in a clone, one pass per entry of
 * letterMacroOrder, with <REGCODE> last so a key generator is called only when the letter still
 * needs a code. Values of the kLiteralMacros are tagged with a private character property while
 * filling, so later passes skip macro names inside them; the tags are removed before the letter is
 * returned.
 */
#include "letters/LetterFill.h"

#include "core/Cp1252.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cstring>

namespace tv {

namespace {

// One macro, and the message shown when the template uses it without a value.
struct Check
{
    const char* macro;
    const char* message;
};

// Author, application and no-customer problems carry kTitle; problems with the customer's own
// fields and the registration code carry kCustomerTitle.
constexpr const char* kTitle = "Tallyvane";
constexpr const char* kCustomerTitle = "Error";

// Author data: the settings dialog opens on "Author Information".
constexpr Check kAuthorChecks[] = {
    {"<LASTNAME>", "You must enter your last name in order to use the <LASTNAME> macro."},
    {"<FIRSTNAME>",
     "You must enter your first name in the settings form in order to use the <FIRSTNAME> macro."},
    {"<SIGNATURE>", "You must enter your e-mail signature in order to use the <SIGNATURE> macro."},
    {"<COMPNAME>", "You must enter your company's name in order to use the <COMPNAME> macro."},
    {"<EMAIL>", "You must enter your e-mail address in order to use the <EMAIL> macro."},
    {"<PHONE>", "You must enter your phone number in order to use the <PHONE> macro."},
    {"<FAX>", "You must enter your fax number in order to use the <FAX> macro."},
    {"<STREET>", "You must enter your street in order to use the <STREET> macro."},
    {"<CITY>", "You must enter your city in order to use the <CITY> macro."},
    {"<ZIP>", "You must enter your postal code in order to use the <ZIP> macro."},
    {"<STATE>", "You must enter your state in order to use the <STATE> macro."},
    {"<COUNTRY>", "You must enter your country in order to use the <COUNTRY> macro."},
    {"<COMPURL>", "You must enter your company website URL in order to use the <COMPURL> macro."},
};

// Checked after the author fields, so an author problem is reported first. None of these points to
// a settings page.
constexpr Check kApplicationChecks[] = {
    {"<DESCRIP>", "You must enter a description for the currently active application on the Application Info "
                  "tabsheet in order to use the <DESCRIP> macro."},
    {"<SHDESCRIP>",
     "You must enter a short description for the currently active application on the Application "
     "Info tabsheet in order to use the <SHDESCRIP> macro."},
    {"<VER>", "You must enter a version number for the currently active application on the Application Info "
              "tabsheet in order to use the <VER> macro."},
    {"<SYSREQ>",
     "You must enter system requirements for the currently active application on the Application Info "
     "tabsheet in order to use the <SYSREQ> macro."},
    {"<DOWN>",
     "You must enter at least one download URL for the currently active application on the Application "
     "Info tabsheet in order to use the <DOWN> macro."},
    {"<HOME>", "You must enter a homepage URL for the currently active application on the Application Info "
               "tabsheet in order to use the <HOME> macro."},
    {"<REGINFO>",
     "You must enter some information about the registration for the currently active application "
     "on the Application Info tabsheet in order to use the <REGINFO> macro."},
    {"<RES>",
     "You must enter the restrictions in the evaluation version of the currently active application on "
     "the Application Info tabsheet in order to use the <RES> macro."},
    {"<SCREEN>",
     "You must enter the screenshot URL for the currently active application on the Application Info "
     "tabsheet in order to use the <SCREEN> macro."},
    {"<PADURL>",
     "You must enter the PAD-file URL for the currently active application on the Application Info "
     "tabsheet in order to use the <PADURL> macro."},
};

// Reported for any letter without a selected customer, even one whose template uses no customer
// macro.
constexpr const char* kNoCustomer =
    "There is either no customer for this application yet or you did not select any in the customer database "
    "list. Please add a customer and select him first.";

// Checked only after a customer is known to be selected.
constexpr Check kCustomerChecks[] = {
    {"<RFNAME>",
     "You did not enter a First Name for the selected customer. The <RFNAME> macro cannot be replaced "
     "correctly."},
    {"<REMAIL>",
     "You did not enter an e-mail address for the selected customer. The <REMAIL> macro cannot be "
     "replaced correctly."},
    {"<RLNAME>",
     "You did not enter a Last Name for the selected customer. The <RLNAME> macro cannot be replaced "
     "correctly."},
    {"<RCOMP>", "You did not enter a Company for the selected customer. The <RCOMP> macro cannot be replaced "
                "correctly."},
    {"<RSTREET>",
     "You did not enter a street for at least one of the selected customers. The <RSTREET> macro "
     "cannot be replaced correctly."},
    {"<RCITY>",
     "You did not enter a city for at least one of the selected customers. The <RCITY> macro cannot be "
     "replaced correctly."},
    {"<RZIP>", "You did not enter a postal code for at least one of the selected customers. The <RZIP> macro "
               "cannot be replaced correctly."},
    {"<RPRICE>",
     "You did not enter a correct registration fee for at least one of the selected customers. The "
     "<RPRICE> macro cannot be replaced correctly."},
    {"<RSTATE>",
     "You did not enter a state for at least one of the selected customers. The <RSTATE> macro cannot "
     "be replaced correctly."},
    {"<RCOUNTRY>",
     "You did not enter a country for at least one of the selected customers. The <RCOUNTRY> macro "
     "cannot be replaced correctly."},
    {"<RPHONE>",
     "You did not enter a phone number for at least one of the selected customers. The <RPHONE> macro "
     "cannot be replaced correctly."},
    {"<RFAX>",
     "You did not enter a fax number for at least one of the selected customers. The <RFAX> macro cannot "
     "be replaced correctly."},
    {"<ROID>",
     "You did not enter an order ID number for at least one of the selected customers. The <ROID> macro "
     "cannot be replaced correctly."},
    {"<RMISC>",
     "You did not enter any miscellaneous information for at least one of the selected customers. The "
     "<RMISC> macro cannot be replaced correctly."},
};

constexpr const char* kRegCode = "<REGCODE>";
// check raises this only when there is no generator callback and no stored code. With a generator,
// replace can still raise it when the call gives nothing.
constexpr const char* kNoRegCode =
    "You did not enter a Registration Code for this customer and you are not using a DLL to generate the "
    "registration codes for this application either. The <REGCODE> macro cannot be replaced correctly.";

// Values that are inserted and never read as macros again.
constexpr const char* kLiteralMacros[] = {
    "<REMAIL>", "<RID>",      "<RFNAME>", "<RLNAME>",   "<RPHONE>",  "<RFAX>",    "<ROID>",   "<RMISC>",
    "<RODATE>", "<RPPDATE>",  "<RCOMP>",  "<LICENSES>", "<RSTREET>", "<RZIP>",    "<RPRICE>", "<RCITY>",
    "<RSTATE>", "<RCOUNTRY>", "<DATE>",   "<DATE+7>",   "<DATE+14>", "<DATE+21>", "<REGCODE>"};

// Marks inserted text that no later macro may match.
constexpr int kLiteralProperty = QTextFormat::UserProperty + 0x4c54;

// Compares by content, so a pointer taken from letterMacroOrder matches its twin in the table.
bool isLiteral(const char* macro)
{
    for (const char* m : kLiteralMacros)
        if (std::strcmp(m, macro) == 0)
            return true;
    return false;
}

// A value as letter text: line ends become line breaks, other control
// characters (but tabs) go.
QString letterText(const std::string& value)
{
    // Example: "a\r\nb\x01" becomes "a", one line separator, "b". CRLF is merged into a single
    // break first, so it does not yield two.
    QString text = cp1252ToQString(value);
    text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\r' || c == u'\n')
            out += QChar::LineSeparator;
        else if (c == u'\t' || c == QChar::LineSeparator || c.category() != QChar::Other_Control)
            out += c;
    }
    return out;
}

class Filler
{
public:
    // The values are held by reference, so a Filler must not outlive them. The template's raw text
    // is kept for the contains checks.
    Filler(const QTextDocument& letterTemplate, const TLetterValues& values)
        : m_values(values), m_text(letterTemplate.toRawText())
    {
    }

    // The order decides which message the user sees: author, application, whether there is a
    // customer, the customer's fields, then the registration code.
    std::optional<TLetterProblem> check() const
    {
        for (const Check& c : kAuthorChecks)
            if (contains(c.macro) && missing(c.macro))
                return TLetterProblem{kTitle, c.message, TIcon::Error, TSettingsPage::AuthorInformation};
        for (const Check& c : kApplicationChecks)
            if (contains(c.macro) && missing(c.macro))
                return TLetterProblem{kTitle, c.message, TIcon::Error, TSettingsPage::None};
        if (!m_values.hasCustomer)
            return TLetterProblem{kTitle, kNoCustomer, TIcon::Error, TSettingsPage::None};
        for (const Check& c : kCustomerChecks)
            if (contains(c.macro) && missing(c.macro))
                return TLetterProblem{kCustomerTitle, c.message, TIcon::Error, TSettingsPage::None};
        // A template with <REGCODE> passes when a generator callback exists, even without a stored
        // code; whether the callback yields a code is only known in replace.
        if (contains(kRegCode) && !m_values.generateCode && m_values.storedCode.empty())
            return TLetterProblem{kCustomerTitle, kNoRegCode, TIcon::Error, TSettingsPage::None};
        return std::nullopt;
    }

    std::optional<TLetterProblem> replace(QTextDocument& doc) const
    {
        QTextCursor all(&doc);
        all.beginEditBlock();
        // Each macro is one pass over the whole document. A value of nullopt, or no value callback
        // at all, leaves the macro in place.
        for (const char* macro : letterMacroOrder()) {
            if (std::strcmp(macro, kRegCode) == 0)
                continue;
            if (const std::optional<std::string> v = m_values.value ? m_values.value(macro) : std::nullopt)
                replaceAll(doc, macro, letterText(*v));
        }
        std::optional<TLetterProblem> problem;
        const QString regCode = QLatin1String(kRegCode);
        // Only a match outside inserted literal values counts, so a <REGCODE> typed into a
        // customer field does not cause a generator call.
        if (!nextMatch(doc, regCode, 0).isNull()) {
            std::optional<std::string> code;
            // The generator is called at most once per letter, and every <REGCODE> receives that
            // same code.
            if (m_values.generateCode)
                code = m_values.generateCode();
            // A failed call falls back to the stored code.
            if (!code || code->empty())
                code = m_values.storedCode;
            // The macro is left unreplaced when neither source has a code; FillLetter then drops
            // the clone and returns only this problem.
            if (code->empty())
                problem = TLetterProblem{kCustomerTitle, kNoRegCode, TIcon::Error, TSettingsPage::None};
            else
                replaceAll(doc, kRegCode, letterText(*code));
        }
        // The marks are removed before the edit block ends, so the returned document carries no
        // private property.
        clearMarks(doc);
        all.endEditBlock();
        return problem;
    }

private:
    // Searches the template, not the partly filled letter, so a macro that only arrives inside a
    // value is never checked.
    bool contains(const char* macro) const { return m_text.contains(QLatin1String(macro)); }

    bool missing(const char* macro) const
    {
        // A missing callback takes precedence. Without one, a value that is absent or empty counts
        // as missing.
        if (m_values.missing)
            return m_values.missing(macro);
        const std::optional<std::string> v = m_values.value ? m_values.value(macro) : std::nullopt;
        return !v || v->empty();
    }

    static bool literalAt(const QTextDocument& doc, int from, int to)
    {
        // A match cannot span paragraphs, so only the block where it starts is examined. Any
        // fragment in it that overlaps the match and carries the mark makes the match literal.
        const QTextBlock block = doc.findBlock(from);
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.position() < to && f.position() + f.length() > from &&
                f.charFormat().hasProperty(kLiteralProperty))
                return true;
        }
        return false;
    }

    // The next occurrence at or after `from` that is not inside an inserted value.
    static QTextCursor nextMatch(const QTextDocument& doc, const QString& macro, int from)
    {
        // Example: a literal "<RID>" inserted at 10 to 15 is found at 10 and rejected, and the
        // search resumes at 11, which moves past it.
        QTextCursor c = doc.find(macro, from, QTextDocument::FindCaseSensitively);
        while (!c.isNull() && literalAt(doc, c.selectionStart(), c.selectionEnd()))
            c = doc.find(macro, c.selectionStart() + 1, QTextDocument::FindCaseSensitively);
        return c;
    }

    static void replaceAll(QTextDocument& doc, const char* macro, const QString& value)
    {
        const QString name = QLatin1String(macro);
        const bool literal = isLiteral(macro);
        // Each pass searches from 0, because earlier passes have shifted every position.
        QTextCursor c = nextMatch(doc, name, 0);
        while (!c.isNull()) {
            // The value takes the format of the macro's first character.
            QTextCursor first(&doc);
            // charFormat gives the format of the character before the cursor, so position start+1
            // reads the macro's first character.
            first.setPosition(c.selectionStart() + 1);
            QTextCharFormat format = first.charFormat();
            if (literal)
                format.setProperty(kLiteralProperty, true);
            // insertText replaces the selected macro; an empty value simply deletes it.
            c.insertText(value, format);
            // Values are not searched again for the macro they replaced.
            c = nextMatch(doc, name, c.position());
        }
    }

    static void clearMarks(QTextDocument& doc)
    {
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
            for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                if (!f.charFormat().hasProperty(kLiteralProperty))
                    continue;
                QTextCharFormat format = f.charFormat();
                // The fragment gets its own format minus the mark, so its visible formatting does
                // not change.
                format.clearProperty(kLiteralProperty);
                QTextCursor c(&doc);
                c.setPosition(f.position());
                c.setPosition(f.position() + f.length(), QTextCursor::KeepAnchor);
                c.setCharFormat(format);
            }
        }
    }

    const TLetterValues& m_values;
    QString m_text;
};

} // namespace

const std::vector<const char*>& letterMacroOrder()
{
    // <FIRSTNAME> appears twice: the second pass fills occurrences brought in by values of
    // non-literal macros handled in between, such as <APP> or <COMPURL>. <REGCODE> is last and is
    // skipped by the main loop, which handles it on its own.
    static const std::vector<const char*> order = {
        "<FIRSTNAME>", "<LASTNAME>", "<EMAIL>",   "<PHONE>",   "<FAX>",       "<SIGNATURE>", "<COMPNAME>",
        "<STREET>",    "<ZIP>",      "<CITY>",    "<STATE>",   "<COUNTRY>",   "<APP>",       "<DESCRIP>",
        "<SHDESCRIP>", "<VER>",      "<SYSREQ>",  "<DOWN>",    "<HOME>",      "<REGINFO>",   "<RES>",
        "<SCREEN>",    "<PADURL>",   "<REMAIL>",  "<RID>",     "<RFNAME>",    "<RLNAME>",    "<RPHONE>",
        "<RFAX>",      "<ROID>",     "<RMISC>",   "<RODATE>",  "<RPPDATE>",   "<RCOMP>",     "<COMPURL>",
        "<LICENSES>",  "<RSTREET>",  "<RZIP>",    "<RPRICE>",  "<RCITY>",     "<RSTATE>",    "<RCOUNTRY>",
        "<DATE>",      "<DATE+7>",   "<DATE+14>", "<DATE+21>", "<FIRSTNAME>", "<REGCODE>"};
    return order;
}

TFilledLetter FillLetter(const QTextDocument& letterTemplate, const TLetterValues& values)
{
    TFilledLetter result;
    // The check runs on the template before anything is cloned, so a failed check costs no copy.
    const Filler filler(letterTemplate, values);
    if ((result.problem = filler.check()))
        return result;
    std::unique_ptr<QTextDocument> letter(letterTemplate.clone());
    // Undo is off on the clone, so the replacements build no history.
    letter->setUndoRedoEnabled(false);
    // On a problem, the unique_ptr frees the half-filled clone and the result carries no document.
    if ((result.problem = filler.replace(*letter)))
        return result;
    letter->setModified(false);
    result.document = std::move(letter);
    return result;
}

} // namespace tv
