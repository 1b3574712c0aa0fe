#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

namespace tv::gui {

// "Copying customer to another application...": the target application and
// the number of licences. Created for each copy.
class TCopyCustomerForm1 : public QDialog
{
    Q_OBJECT
public:
    // `text` is the line naming the customer; `applications` the targets
    // offered (the first one selected). Texts are Windows-1252.
    TCopyCustomerForm1(const std::string& text, const std::vector<std::string>& applications,
                       QWidget* parent = nullptr);

    std::string chosenApplication() const;
    // The licences field as an integer (it is set to "1" whenever it is left
    // holding something else).
    int licenses() const;

    QComboBox* applicationCombo() const { return m_applications; }
    QLineEdit* licensesEdit() const { return m_licenses; }
    QLabel* textLabel() const { return m_text; }

private:
    QLabel* m_text = nullptr;
    QComboBox* m_applications = nullptr;
    QLineEdit* m_licenses = nullptr;
};

}  // namespace tv::gui
