// Times the customer list over a database of 200,000 customers in 10
// applications: a rebuild, switching the "Show:" filter both ways, sorting by
// every column (each first sort computes that column's order, so the figure is
// the worst case) and scrolling page by page with the view painted. Every
// figure is printed with its target.

#include "BenchSupport.h"

#include "core/ApplicationList.h"
#include "core/CustomerEditing.h"
#include "core/Kunde.h"
#include "core/SharewareApp.h"
#include "gui/customers/CustomerFindForm.h"
#include "gui/customers/CustomerTree.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int kApplications = 10;
constexpr int kCustomers = 200000;
constexpr double kTimeTargetMs = 1000.0;
// A page scroll repainted within one frame of a 60 Hz screen feels smooth.
constexpr double kScrollTargetMs = 16.7;

using bench::Clock;
using bench::msSince;

constexpr std::array<const char*, 12> kFirst = {"James", "Mary",   "John",        "Patricia",
                                                "Hans",  "Ingrid", "Fran\xe7ois", "Ren\xe9",
                                                "Yuki",  "Olga",   "Pedro",       "Am\xe9lie"};
constexpr std::array<const char*, 12> kLast = {"Smith", "Brown",  "M\xfcller", "Schmidt", "Dubois", "Rossi",
                                               "Lee",   "Tanaka", "Ivanova",   "Silva",   "Garcia", "Weber"};
constexpr std::array<const char*, 8> kCountries = {"USA",    "Germany", "France", "Japan",
                                                   "Brazil", "Italy",   "Spain",  "United Kingdom"};

std::string twoDigits(int v)
{
    return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10);
}

void fill(tv::TApplicationList& list)
{
    bench::Rng rng(20261213);
    std::vector<tv::TSharewareApp*> apps;
    for (int a = 0; a < kApplications; ++a)
        apps.push_back(list.AddApplication("Product " + std::to_string(a + 1)));
    for (int i = 0; i < kCustomers; ++i) {
        tv::TSharewareApp* app = apps[static_cast<std::size_t>(rng.below(kApplications))];
        auto c = std::make_unique<tv::TKunde>(app);
        const std::string n = std::to_string(i);
        c->SetFirstName(kFirst[static_cast<std::size_t>(rng.below(12))]);
        c->SetLastName(std::string(kLast[static_cast<std::size_t>(rng.below(12))]) + n);
        c->SetCompany(i % 3 ? "" : "Company " + std::to_string(rng.below(5000)));
        c->SetEMail("customer" + n + "@example.com");
        c->SetCity("City " + std::to_string(rng.below(900)));
        c->SetZip(std::to_string(10000 + rng.below(89999)));
        c->SetCountry(kCountries[static_cast<std::size_t>(rng.below(8))]);
        c->SetRegistrationKeys("KEY-" + std::to_string(rng.next() % 100000000));
        c->SetRegistrationMethod(i % 2 ? "Card" : "PayPal");
        c->SetComments(i % 5 ? "" : "Asked for an invoice.\r\nSent.");
        c->SetOrderID("ORD" + std::to_string(rng.next() % 10000000));
        c->SetCurrency("$");
        c->SetPriceCents(1995 * (1 + rng.below(5)));
        c->SetLicenses(1 + rng.below(50));
        c->SetStatus(rng.below(14));
        c->SetNewsletter(rng.below(2) == 0);
        c->SetRegistrationDate(36000 + rng.below(9000));
        c->SetCustomerNumber(twoDigits(1 + rng.below(12)) + twoDigits(1 + rng.below(28)) +
                             twoDigits(rng.below(100)) + "-" + std::to_string(rng.below(100000)));
        app->AddCustomer(std::move(c));
    }
    list.SetCurrentApplication(apps.front());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);

    tv::TApplicationList::Options o;
    auto list = std::make_unique<tv::TApplicationList>(std::move(o));
    auto start = Clock::now();
    fill(*list);
    std::printf("Customer list: %d customers in %d applications (made in %.0f ms)\n", kCustomers,
                kApplications, msSince(start));

    tv::gui::TCustomerTree tree(*list);
    tree.resize(1000, 700);
    tree.setLayoutText(list->Setting(tv::kSetColumnLayout));
    tree.setSortState(tv::gui::kColFirstName, 1);
    tree.show();
    QApplication::processEvents();

    const auto settle = [&] {
        tree.viewport()->repaint();
        QApplication::processEvents();
    };

    start = Clock::now();
    tree.RebuildCustomerList();
    tree.SetCustomerFilter(list->CurrentApplication());
    settle();
    bench::reportTime("rebuild (sorted by First Name, filtered)", msSince(start), kTimeTargetMs);

    start = Clock::now();
    tree.SetCustomerFilter(nullptr);
    settle();
    bench::reportTime("filter: show all customers", msSince(start), kTimeTargetMs);
    start = Clock::now();
    tree.SetCustomerFilter(list->CurrentApplication());
    settle();
    bench::reportTime("filter: only the current application", msSince(start), kTimeTargetMs);
    tree.SetCustomerFilter(nullptr);

    double worst = 0;
    int worstColumn = 0;
    for (int column = 0; column < tv::gui::kCustomerColumnCount; ++column) {
        for (int direction : {1, 2}) {
            start = Clock::now();
            tree.setSortState(column, direction);
            settle();
            const double ms = msSince(start);
            if (ms > worst) {
                worst = ms;
                worstColumn = column;
            }
        }
    }
    std::string what =
        "sort, slowest column (" + tv::gui::customerColumnCaption(worstColumn).toStdString() + ")";
    bench::reportTime(what.c_str(), worst, kTimeTargetMs);
    for (int column : {int(tv::gui::kColLastName), int(tv::gui::kColLicenses),
                       int(tv::gui::kColRegistrationDate), int(tv::gui::kColCustomerId)}) {
        tree.customerModel().rebuild(); // forgets the computed orders
        start = Clock::now();
        tree.setSortState(column, 1);
        settle();
        what = "sort, first time: " + tv::gui::customerColumnCaption(column).toStdString();
        bench::reportTime(what.c_str(), msSince(start), kTimeTargetMs);
    }

    QScrollBar* bar = tree.verticalScrollBar();
    constexpr int kPages = 200;
    start = Clock::now();
    for (int i = 0; i < kPages; ++i) {
        bar->setValue(bar->value() + bar->pageStep());
        if (bar->value() >= bar->maximum())
            bar->setValue(0);
        settle();
    }
    bench::reportTime("scroll one page and paint (mean of 200)", msSince(start) / kPages, kScrollTargetMs);

    // The find window walks every shown row when nothing matches.
    tv::TSilentUserInterface silent;
    tv::gui::TCustomerFindForm find(tree);
    find.setUserInterface(&silent);
    find.open(QStringLiteral("App 1"), false);
    find.lastNameEdit()->setText(QStringLiteral("no such name"));
    start = Clock::now();
    find.FindFirst();
    bench::reportTime("find: no match among all customers", msSince(start), kTimeTargetMs);
    find.close();

    // "Set To Registered" over half of the customers: each changed row is refreshed.
    std::vector<tv::TKunde*> everyOther;
    for (std::size_t i = 0; i < list->AllCustomers().size(); i += 2) {
        list->AllCustomers()[i]->SetStatus(tv::kStatusUnregistered);
        everyOther.push_back(list->AllCustomers()[i]);
    }
    start = Clock::now();
    tree.RefreshCustomerRows(tv::SetToRegistered(everyOther));
    settle();
    bench::reportTime("set 100,000 customers to registered", msSince(start), kTimeTargetMs);

    // Deleting half of the customers, as the Delete command does it.
    std::vector<tv::TKunde*> half;
    for (std::size_t i = 0; i < list->AllCustomers().size(); i += 2)
        half.push_back(list->AllCustomers()[i]);
    start = Clock::now();
    tree.clearRows();
    tv::DeleteCustomers(*list, half);
    tree.RebuildCustomerList();
    settle();
    bench::reportTime("delete 100,000 customers and rebuild", msSince(start), kTimeTargetMs);

    std::printf("%s\n", bench::missedTargets() ? "Some targets MISSED." : "All targets met.");
    return bench::missedTargets() ? 1 : 0;
}
