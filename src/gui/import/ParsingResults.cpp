#include "ParsingResults.h"

namespace tv::gui {

TParsingResults::TParsingResults(long, long, long, const QString&, QWidget* parent) : QDialog(parent) {}

}  // namespace tv::gui
