// After an import, the imported customers get their codes through the
// import's registration code hook; customers who had a code keep it.

#include "KeygenTestSupport.h"

#include "core/Kunde.h"
#include "import/ImportDriver.h"

#include <QFile>

#include <gmock/gmock.h>

namespace {

using ::testing::StartsWith;

// Builds one order notification with CRLF line ends. Its "Comp" line is expected to reach the
// library as field 5 of the echo.
std::string notification(const std::string& first, const std::string& last, const std::string& ref)
{
    return "If a Ref.# is missing, please contact PSL support.\r\n"
           "Ref.#: " +
           ref +
           "\r\n"
           "Product: PocketTally Pro $29.95\r\n"
           "Program: PocketTally\r\n"
           "Name: " +
           first + " " + last +
           "\r\n"
           "Comp: Smith Consulting\r\n"
           "Addr1: 12 Main Street\r\n"
           "City: Springfield\r\n"
           "Zip: 62701\r\n"
           "Cntry: US\r\n"
           "Email: " +
           first + "@example.com\r\n";
}

class KeygenAfterImport : public kgtest::KeygenFixture
{
};

TEST_F(KeygenAfterImport, ImportedCustomersGetCodes)
{
    loadLibrary(kgtest::fakeLib("full"));
    // A customer with an existing code must keep it through the import.
    tv::TKunde* old = addCustomer("Old", "Customer", "OLD-CODE");
    (void)old;

    const QString path = tempPath(QStringLiteral("orders.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Two notifications in one file, separated by an empty line, are expected to become two
    // customers.
    f.write(QByteArray::fromStdString(notification("Ann", "Lee", "R1") + "\r\n" +
                                      notification("Bob", "Ray", "R2")));
    f.close();

    tv::TImportRequest r;
    r.application = app;
    r.path = path;
    r.fallbackOrderDate = QDateTime(QDate(2024, 5, 1), QTime(0, 0));
    r.logDir = m_temp.path();
    // The import calls this hook once it has added the customers, and the fakes log each call it
    // triggers.
    r.updateRegistrationCodes = [this](tv::TSharewareApp& a) {
        keygen->UpdateRegistrationCodes(a, false, false);
    };
    const tv::TImportResult result = tv::ImportCustomersFromPath(*list, r);
    ASSERT_TRUE(result.completed);
    ASSERT_EQ(result.imported, 2);

    // The pointer is read again from the list before the customers are checked.
    app = list->GetApplication(0);
    ASSERT_EQ(app->CustomerCount(), 3u);
    int generated = 0;
    for (const tv::TKunde* c : app->CustomerList()) {
        if (c->FirstName() == "Old") {
            EXPECT_EQ(c->RegistrationKeys(), "OLD-CODE");
            continue;
        }
        ++generated;
        EXPECT_THAT(c->RegistrationKeys(),
                    StartsWith("RegKeyGenerator1|" + c->FirstName() + "|" + c->LastName() + "|"));
        EXPECT_EQ(kgtest::fields(c->RegistrationKeys())[5], "Smith Consulting");
    }
    EXPECT_EQ(generated, 2);
    // Only the two new customers are called. "Old" already had a code, so the library never sees
    // it.
    EXPECT_EQ(calls().size(), 2u);
}

} // namespace
