/*
 * The constructor ignores its string argument and only passes the parent to QDialog.
 */
#include "CustomerImportForm.h"

namespace tv::gui {

TCustomerImportForm::TCustomerImportForm(const QString&, QWidget* parent) : QDialog(parent) {}

}  // namespace tv::gui
