#include "gui/common/FileDialogs.h"

#include <QFileDialog>

namespace tv::gui {

std::deque<QString> TFileDialogs::s_next;

namespace {

const QString kFilter = QStringLiteral("Tallyvane (*.zov)");

} // namespace

QString TFileDialogs::saveFileName(QWidget* parent, const QString& folder, const QString& filter,
                                   const QString& objectName, const QString& suffix)
{
    if (QString name; takeScripted(name))
        return name;
    QFileDialog dlg(parent, QString(), folder, filter);
    dlg.setObjectName(objectName);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setDefaultSuffix(suffix);
    // QFileDialog asks before overwriting and only offers existing folders.
    return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first()
                                                                             : QString();
}

bool TFileDialogs::takeScripted(QString& name)
{
    if (s_next.empty())
        return false;
    name = s_next.front();
    s_next.pop_front();
    return true;
}

QString TFileDialogs::openDatabase(QWidget* parent, const QString& folder)
{
    if (QString name; takeScripted(name))
        return name;
    QFileDialog dlg(parent, QString(), folder, kFilter);
    dlg.setObjectName(QStringLiteral("OpenDialog1"));
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setDefaultSuffix(QStringLiteral("zov"));
    return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first()
                                                                             : QString();
}

QString TFileDialogs::saveDatabase(QWidget* parent, const QString& folder)
{
    return saveFileName(parent, folder, QStringLiteral("Tallyvane File (*.zov)"),
                        QStringLiteral("SaveDialog1"), QStringLiteral("zov"));
}

QString TFileDialogs::openKeyGenerator(QWidget* parent, const QString& folder)
{
    if (QString name; takeScripted(name))
        return name;
    // "DLL" is what the program calls the author's library everywhere; here
    // it is a shared object.
    QFileDialog dlg(parent, QString(), folder, QStringLiteral("DLL (*.so);;All Files (*)"));
    dlg.setObjectName(QStringLiteral("OpenDialog2"));
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first()
                                                                             : QString();
}

QString TFileDialogs::saveTextFile(QWidget* parent, const QString& folder)
{
    return saveFileName(parent, folder, QStringLiteral("Textfile (*.txt)"), QStringLiteral("SaveTextDialog"),
                        QStringLiteral("txt"));
}

void TFileDialogs::setNextFileName(const QString& name)
{
    s_next.push_back(name);
}

void TFileDialogs::clear()
{
    s_next.clear();
}

} // namespace tv::gui
