/*
 * The constructor only passes the parent to QDialog; its body is empty.
 */
#include "ImportCustomerForm.h"

namespace tv::gui {

TImportCustomerForm::TImportCustomerForm(QWidget* parent) : QDialog(parent) {}

}  // namespace tv::gui
