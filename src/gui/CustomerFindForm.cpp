/*
 * Constructs the customer search dialog, keeping a reference to the customer tree it searches.
 */
#include "CustomerFindForm.h"

namespace tv::gui {

TCustomerFindForm::TCustomerFindForm(TCustomerTree& tree, QWidget* parent) : QDialog(parent), m_tree(tree) {}

}  // namespace tv::gui
