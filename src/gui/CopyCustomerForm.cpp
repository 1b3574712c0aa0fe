/*
 * Constructs the dialog for copying a customer to another application, parented to `parent`.
 */
#include "CopyCustomerForm.h"

namespace tv::gui {

TCopyCustomerForm1::TCopyCustomerForm1(const std::string&, const std::vector<std::string>&, QWidget* parent)
    : QDialog(parent)
{
}

}  // namespace tv::gui
