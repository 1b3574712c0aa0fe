/*
 * Builds a dialog that shows how long a download takes at each of seven connection speeds.
 * Choosing an application writes its download size in kilobytes into the size edit. Each change of
 * that text recomputes the seven times through downloadTime. Text that is not an integer gives a
 * warning, and the application's own size is put back. The table's rows follow the order of
 * connectionSpeeds.
 */
#include "gui/tools/DownloadTimeForm.h"

#include "core/ApplicationList.h"
#include "core/Cp1252.h"
#include "gui/common/Help.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tv::gui {

// A function-local static builds the table once. Its order sets the dialog's row order, and each
// speed is in kilobytes per second.
const std::array<TConnectionSpeed, 7>& connectionSpeeds()
{
    static const std::array<TConnectionSpeed, 7> speeds{{
        {"14.4 Kb", 1.4f},
        {"28.8 Kb", 3.0f},
        {"33.6 Kb", 3.4f},
        {"56 Kb", 6.3f},
        {"ISDN (64 Kb)", 8.195f},
        {"ISDN (128 Kb)", 16.38f},
        {"T1 (1.554 Mb)", 190.0f},
    }};
    return speeds;
}

QString downloadTime(std::int64_t kilobytes, float kilobytesPerSecond)
{
    // The quotient is truncated to whole seconds. For example, 1000 KB at 6.3 KB/s gives 158.7,
    // which becomes 158 s, that is h 0, m 2, s 38, shown as "0:02:38" (hours are not zero-padded).
    auto s =
        static_cast<std::int64_t>(static_cast<double>(kilobytes) / static_cast<double>(kilobytesPerSecond));
    const std::int64_t h = s / 3600;
    s -= h * 3600;
    const std::int64_t m = s / 60;
    s -= m * 60;
    // A result under one second is shown as 0:00:01 rather than 0:00:00.
    if (h == 0 && m == 0 && s == 0)
        s = 1;
    return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
}

TCalculateDownloadTimeForm::TCalculateDownloadTimeForm(const TApplicationList& list, IUserInterface& ui,
                                                       const QStringList& names, int selected,
                                                       QWidget* parent)
    : QDialog(parent), m_list(list), m_ui(ui)
{
    setObjectName(QStringLiteral("TCalculateDownloadTimeForm"));
    setWindowTitle(QString());
    setHelpContextOf(this, THelpContext::DownloadTime);
    THelp::installF1(this);

    m_applications = new QComboBox(this);
    m_applications->setObjectName(QStringLiteral("applicationCombo"));
    m_applications->addItems(names);
    m_size = new QLineEdit(this);
    m_size->setObjectName(QStringLiteral("sizeEdit"));
    // Seven rows match the seven speeds. The empty items created for column 1 below let
    // sizeChanged set their text directly.
    m_table = new QTableWidget(7, 2, this);
    m_table->setObjectName(QStringLiteral("timesTable"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("   Connection"), QStringLiteral("    h:min:sec")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    for (int row = 0; row < 7; ++row) {
        m_table->setItem(row, 0, new QTableWidgetItem(QString::fromLatin1(connectionSpeeds()[row].name)));
        m_table->setItem(row, 1, new QTableWidgetItem);
    }
    // The minimum height fits the header plus seven rows of default height and a few pixels, so
    // every row is visible at once.
    m_table->setMinimumSize(260, m_table->horizontalHeader()->sizeHint().height() +
                                     7 * m_table->verticalHeader()->defaultSectionSize() + 4);

    auto* note = new QVBoxLayout;
    for (const char* line : {"Actual results", "may vary  ", "depending upon ", "network traffic."})
        note->addWidget(new QLabel(QString::fromLatin1(line), this));
    note->addStretch(1);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->addWidget(m_applications, 0, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Filesize:"), this), 1, 0);
    grid->addWidget(m_size, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("kb"), this), 1, 2);
    grid->addWidget(m_table, 2, 0, 1, 3);
    grid->addLayout(note, 2, 3);
    grid->addWidget(ok, 3, 3);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // The index is set before the signal is connected, so it does not trigger applicationChanged.
    // The explicit call below fills the table once.
    m_applications->setCurrentIndex(selected);
    connect(m_applications, &QComboBox::currentIndexChanged, this,
            &TCalculateDownloadTimeForm::applicationChanged);
    connect(m_size, &QLineEdit::textChanged, this, &TCalculateDownloadTimeForm::sizeChanged);
    applicationChanged();
}

void TCalculateDownloadTimeForm::applicationChanged()
{
    // An unknown name gives a null application and a size of 0.
    const TSharewareApp* app = m_list.FindByName(qStringToCp1252(m_applications->currentText()));
    const QString size = QString::number(app ? app->Details().DownloadSizeKB() : 0);
    // Setting the same text again would not reach sizeChanged, so it is called directly to
    // recompute the table.
    if (m_size->text() == size)
        sizeChanged(size);
    else
        m_size->setText(size);
}

void TCalculateDownloadTimeForm::sizeChanged(const QString& text)
{
    // While the field is empty, the previous times stay in the table.
    if (text.isEmpty())
        return;
    bool ok = false;
    const int kilobytes = text.toInt(&ok);
    // Text such as "12a", or a number too large for int, fails the conversion. applicationChanged
    // then restores the application's size, which recomputes the table with a valid value.
    if (!ok) {
        m_ui.showMessage("", "Please insert a valid integer as the file size!", TIcon::Warning);
        applicationChanged();
        return;
    }
    // Each row uses the speed at the same index in connectionSpeeds.
    for (int row = 0; row < 7; ++row)
        m_table->item(row, 1)->setText(downloadTime(kilobytes, connectionSpeeds()[row].kilobytesPerSecond));
}

} // namespace tv::gui
