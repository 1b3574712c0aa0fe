#include "gui/common/MessageBoxes.h"

#include <QMessageBox>
#include <QPushButton>

namespace tv::gui {

namespace {

QMessageBox::Icon qtIcon(TIcon icon)
{
    switch (icon) {
    case TIcon::Information:
        return QMessageBox::Information;
    case TIcon::Warning:
        return QMessageBox::Warning;
    case TIcon::Error:
        return QMessageBox::Critical;
    case TIcon::Question:
        return QMessageBox::Question;
    case TIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Every box carries the program's name, whatever its caller called it, so
// that all windows' messages look alike.
QString title(const std::string&)
{
    return QStringLiteral("Tallyvane");
}

} // namespace

void TMessageBoxes::showMessage(const std::string& t, const std::string& text, TIcon icon)
{
    QMessageBox box(qtIcon(icon), title(t), QString::fromStdString(text), QMessageBox::Ok, m_parent);
    box.exec();
}

TAnswer TMessageBoxes::ask(const std::string& t, const std::string& text, TIcon icon, unsigned buttons)
{
    QMessageBox::StandardButtons qb;
    if (buttons & kButtonOk)
        qb |= QMessageBox::Ok;
    if (buttons & kButtonCancel)
        qb |= QMessageBox::Cancel;
    if (buttons & kButtonYes)
        qb |= QMessageBox::Yes;
    if (buttons & kButtonNo)
        qb |= QMessageBox::No;
    QMessageBox box(qtIcon(icon), title(t), QString::fromStdString(text), qb, m_parent);
    // A warning asks before something that cannot be taken back: Enter must not do it.
    if (icon == TIcon::Warning && (buttons & kButtonNo))
        box.setDefaultButton(QMessageBox::No);
    switch (box.exec()) {
    case QMessageBox::Ok:
        return TAnswer::Ok;
    case QMessageBox::Yes:
        return TAnswer::Yes;
    case QMessageBox::No:
        return TAnswer::No;
    default:
        return (buttons & kButtonNo) && !(buttons & kButtonCancel) ? TAnswer::No : TAnswer::Cancel;
    }
}

} // namespace tv::gui
