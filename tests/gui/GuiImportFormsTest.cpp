#include "GuiTestSupport.h"

class GuiImportFormsTest : public QObject
{
    Q_OBJECT
};

TV_GUI_TEST_MAIN(GuiImportFormsTest)
#include "GuiImportFormsTest.moc"
