#pragma once

#include <QWidget>

#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class QToolButton;

namespace tv {
class TStationery;
} // namespace tv

namespace tv::gui {

class TStationeryMacros;

// The values a stationery shares between the tab's editing panel and the
// stationery dialog, under the same captions: recipients, customer groups,
// country and order-date filters, subject, attachment, body and key file.
class TStationeryEditor : public QWidget
{
    Q_OBJECT
public:
    enum class Kind
    {
        Panel,
        Dialog
    };
    TStationeryEditor(Kind kind, TStationeryMacros* palette, QWidget* parent = nullptr);

    // Shows the values without telling anyone of a change. Groups beyond the
    // stored text are checked in the dialog and unchecked in the panel.
    void fill(const TStationery& s);
    // Writes the shown values; name, sender and excluded addresses are not shown here.
    void store(TStationery& s) const;
    // Recipient filters make no sense for a single customer.
    void applyScopeRule();
    // The first scope entry names the customer selected in the list.
    void setSelectedCustomerText(const QString& text);

    QComboBox* scopeChoice() const { return m_scope; }
    QListWidget* groupList() const { return m_groups; }
    QRadioButton* includeCountries() const { return m_include; }
    QRadioButton* excludeCountries() const { return m_exclude; }
    QComboBox* countryChoice(int i) const { return m_countries[static_cast<std::size_t>(i)]; }
    QCheckBox* orderDateFilter() const { return m_orderFilter; }
    QComboBox* beforeAfterChoice() const { return m_beforeAfter; }
    QDateEdit* orderDate() const { return m_date; }
    QLineEdit* subjectEdit() const { return m_subject; }
    QLineEdit* attachmentEdit() const { return m_attachment; }
    QPlainTextEdit* bodyEdit() const { return m_body; }
    QCheckBox* keyFileCheck() const { return m_keyFile; }
    QGroupBox* countryGroup() const { return m_countryGroup; }
    QGroupBox* recipientGroup() const { return m_recipientGroup; }

signals:
    // The user changed a value (never sent while the program fills them).
    void userChanged();

private:
    void changed();

    Kind m_kind;
    bool m_filling = false;
    QGroupBox* m_recipientGroup;
    QComboBox* m_scope;
    QListWidget* m_groups;
    QGroupBox* m_countryGroup;
    QRadioButton* m_include;
    QRadioButton* m_exclude;
    std::array<QComboBox*, 6> m_countries{};
    QGroupBox* m_orderGroup;
    QCheckBox* m_orderFilter;
    QComboBox* m_beforeAfter;
    QDateEdit* m_date;
    QLineEdit* m_subject;
    QLineEdit* m_attachment;
    QToolButton* m_browse;
    QPlainTextEdit* m_body;
    QCheckBox* m_keyFile;
};

} // namespace tv::gui
