#include "PromisedToPayForm.h"

namespace tv::gui {

TPromisedToPayForm::TPromisedToPayForm(TApplicationList& list, QWidget* parent) : QDialog(parent), m_list(list) {}

}  // namespace tv::gui
