#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

namespace tv {
class IUserInterface;
}

namespace tv::gui {

// "Copying customer to another application...": the target application and
// the number of licences. Created for each copy.
class TCopyCustomerForm : public QDialog
{
    Q_OBJECT
public:
    // `text` is the line naming the customer; `applications` the targets
    // offered (the first one selected). Texts are Windows-1252.
    TCopyCustomerForm(const std::string& text, const std::vector<std::string>& applications,
                      QWidget* parent = nullptr);

    std::string chosenApplication() const;
    // The licences field as an integer (it is set to "1" whenever it is left
    // holding something else).
    int licenses() const;

    QComboBox* applicationCombo() const { return m_applications; }
    QLineEdit* licensesEdit() const { return m_licenses; }
    QLabel* textLabel() const { return m_text; }

    // Where the licences message goes; message boxes over the dialog when
    // none is set.
    void setUserInterface(IUserInterface* ui);

private:
    // The licences field is checked when the focus leaves it.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void accept() override;
    // Shows the message and resets the field to "1" when it holds no
    // integer; false then.
    bool checkLicenses();

    std::vector<std::string> m_names;
    IUserInterface* m_ui = nullptr;
    QLabel* m_text = nullptr;
    QComboBox* m_applications = nullptr;
    QLineEdit* m_licenses = nullptr;
};

} // namespace tv::gui
