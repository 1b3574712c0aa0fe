#include "GuiTestSupport.h"

class GuiCustomerFormsTest : public QObject
{
    Q_OBJECT
};

TV_GUI_TEST_MAIN(GuiCustomerFormsTest)
#include "GuiCustomerFormsTest.moc"
