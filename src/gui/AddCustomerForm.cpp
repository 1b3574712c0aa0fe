/*
 * Constructs the add-customer dialog, keeping a reference to the caller's application list.
 */
#include "AddCustomerForm.h"

namespace tv::gui {

TAddCustomerForm::TAddCustomerForm(TApplicationList& list, QWidget* parent) : QDialog(parent), m_list(list) {}

}  // namespace tv::gui
