#include "GuiTestSupport.h"

class GuiAddCustomerFormTest : public QObject
{
    Q_OBJECT
};

TV_GUI_TEST_MAIN(GuiAddCustomerFormTest)
#include "GuiAddCustomerFormTest.moc"
