/*
 * Shows the result of an import in a dialog of fixed size: one sentence for the customers entered,
 * and for duplicates and for failures a sentence plus a button that opens the matching log file in
 * the given folder. The counts only choose the wording and which of the two optional blocks
 * appear. A count of zero hides that block's label and button.
 */
#include "gui/import/ParsingResults.h"

#include "gui/common/GuiText.h"
#include "gui/common/Help.h"

#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

namespace tv::gui {

namespace {

// The log file names appear in the label texts and also build the paths the buttons open, so the
// text and the opened file always agree.
const QString kDuplicateLog = QStringLiteral("mentioned twice.txt");
const QString kFailureLog = QStringLiteral("missing customers.txt");

QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// "1 customer has", "3 customers have".
QString parsedCount(long n)
{
    return countOf(n, "customer has", "customers have");
}

} // namespace

TParsingResults::TParsingResults(long imported, long duplicates, long failed, const QString& logDir,
                                 QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TParsingResults"));
    setWindowTitle(QStringLiteral("Parsing Results"));
    setHelpContextOf(this, THelpContext::CustomerImport);
    THelp::installF1(this);

    // With a fixed width of 350 the word-wrapped label can grow only in height, and the two longer
    // labels get the same width further down.
    m_imported = new QLabel(parsedCount(imported) +
                                QStringLiteral(" been successfully parsed and entered into the database."),
                            this);
    m_imported->setObjectName(QStringLiteral("importedLabel"));
    m_imported->setWordWrap(true);
    m_imported->setFixedWidth(350);

    m_duplicates =
        new QLabel(parsedCount(duplicates) +
                       QStringLiteral(" been successfully parsed, but they were either "
                                      "already in the database or mentioned more than once in the imported "
                                      "file. These mails have been saved into the file ") +
                       quoted(kDuplicateLog) + QStringLiteral(" for your convenience"),
                   this);
    m_duplicates->setObjectName(QStringLiteral("duplicatesLabel"));
    m_duplicates->setWordWrap(true);
    m_openDuplicates = new QPushButton(QStringLiteral("Open ") + quoted(kDuplicateLog), this);
    m_openDuplicates->setObjectName(QStringLiteral("openDuplicatesButton"));

    m_failed = new QLabel(
        parsedCount(failed) +
            QStringLiteral(" not been parsed successfully. These mails have been saved to the file ") +
            quoted(kFailureLog) +
            QStringLiteral(
                " for your convenience. These might be only superfluous mail fragments, but you may still "
                "want to review them just to make sure. If not, please refer to the manual for a list of "
                "supported registration notifications and contact us if you should need an import filter "
                "that is currently not provided by Tallyvane. We will gladly implement ANY import filters "
                "for major registration services or shopping cart systems without any charge. We do also "
                "offer custom import filters. We are here to help, so don't hesitate to contact us if "
                "necessary."),
        this);
    m_failed->setObjectName(QStringLiteral("failedLabel"));
    m_failed->setWordWrap(true);
    m_openFailed = new QPushButton(QStringLiteral("Open ") + quoted(kFailureLog), this);
    m_openFailed->setObjectName(QStringLiteral("openFailedButton"));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // The lambdas capture the folder by value, so the buttons still find it after the
    // constructor's argument is gone. Each click asks the desktop to open a file such as
    // logDir/mentioned twice.txt.
    const QDir dir(logDir);
    connect(m_openDuplicates, &QPushButton::clicked, this,
            [dir] { QDesktopServices::openUrl(QUrl::fromLocalFile(dir.filePath(kDuplicateLog))); });
    connect(m_openFailed, &QPushButton::clicked, this,
            [dir] { QDesktopServices::openUrl(QUrl::fromLocalFile(dir.filePath(kFailureLog))); });

    // Hidden widgets still go into the layout below, which leaves them out of the size. With 0
    // failures the dialog therefore ends after the duplicates block.
    m_duplicates->setVisible(duplicates > 0);
    m_openDuplicates->setVisible(duplicates > 0);
    m_failed->setVisible(failed > 0);
    m_openFailed->setVisible(failed > 0);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_imported);
    // An optional block gets 8 pixels of space above it only when shown, so a hidden block leaves
    // no gap. isHidden reports the explicit hiding above even though the dialog itself is not
    // shown yet.
    for (auto [label, button] :
         {std::pair{m_duplicates, m_openDuplicates}, std::pair{m_failed, m_openFailed}}) {
        if (!label->isHidden())
            layout->addSpacing(8);
        layout->addWidget(label);
        layout->addWidget(button, 0, Qt::AlignLeft);
    }
    layout->addSpacing(8);
    layout->addWidget(ok, 0, Qt::AlignRight);
    // The dialog takes its size from the layout and cannot be resized, so it shrinks to the blocks
    // that are visible.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The long texts wrap to the width of the first.
    m_duplicates->setFixedWidth(350);
    m_failed->setFixedWidth(350);
}

} // namespace tv::gui
