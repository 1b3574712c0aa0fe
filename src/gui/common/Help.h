#pragma once

#include <QPointer>
#include <QString>

class QTextBrowser;
class QWidget;

namespace tv::gui {

// Context numbers ride on the widgets as a property; F1 looks them up.
void setHelpContextOf(QWidget* widget, int context);
int helpContextOf(const QWidget* widget);

// The help pages ("help/*.html" in the share folder) by topic name and by
// context number, shown in one help window.
class THelp
{
public:
    static void setHelpFolder(const QString& folder);
    static QString helpFolder();

    // The page file of a topic ("" when there is none).
    static QString pageForContext(int context);
    static QString pageForTopic(const QString& topic);

    static bool showContext(int context);
    static bool showTopic(const QString& topic);
    // The topic last shown (for tests) and the window.
    static QString lastShownPage();
    static QTextBrowser* window();
    static void closeWindow();

    // F1 in `dialog` opens the topic of its focused control, else its own.
    static void installF1(QWidget* dialog);

private:
    static bool showPage(const QString& page);
};

} // namespace tv::gui
