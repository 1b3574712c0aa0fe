#pragma once

#include "exchange/ExchangeOptions.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace tv::gui {

// The export dialog of both exports: the scope, the customer groups and the
// subscribers; the customer export adds the separator and the header line.
// One instance lives through a command, so that a second showing after an
// empty result keeps the user's choices.
class TMailingListExportForm : public QDialog
{
    Q_OBJECT
public:
    explicit TMailingListExportForm(TExportKind kind, QWidget* parent = nullptr);

    TExportKind kind() const { return m_kind; }
    // The choices as the dialog shows them; the separator as entered, in
    // Windows-1252.
    TExportOptions options() const;
    // False when the separator holds a character Windows-1252 has not.
    bool separatorEncodable() const;
    void setOptions(const TExportOptions& options);

    // The help topic of the Help button.
    QString helpTopic() const;

    QRadioButton* currentScope() const { return m_current; }
    QRadioButton* allScope() const { return m_all; }
    QCheckBox* groupBox(int status) const { return m_groups.at(static_cast<std::size_t>(status)); }
    QCheckBox* subscribersOnlyBox() const { return m_subscribersOnly; }
    QCheckBox* headerBox() const { return m_header; }
    QComboBox* separatorBox() const { return m_separator; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* helpButton() const { return m_help; }

private:
    TExportKind m_kind;
    QGroupBox* m_scope = nullptr;
    QRadioButton* m_current = nullptr;
    QRadioButton* m_all = nullptr;
    std::array<QCheckBox*, kExportGroupCount> m_groups{};
    QCheckBox* m_subscribersOnly = nullptr;
    QCheckBox* m_header = nullptr;
    QComboBox* m_separator = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_help = nullptr;
};

} // namespace tv::gui
