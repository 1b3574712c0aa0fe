#include "GuiTestSupport.h"

class GuiCustomerCommandsTest : public QObject
{
    Q_OBJECT
};

TV_GUI_TEST_MAIN(GuiCustomerCommandsTest)
#include "GuiCustomerCommandsTest.moc"
