// Times the customer list over a database of 200,000 customers in 10
// applications: a rebuild, switching the "Show:" filter both ways, sorting by
// every column (each first sort computes that column's order, so the figure is
// the worst case) and scrolling page by page with the view painted. Every
// figure is printed with its target.

#include "BenchSupport.h"
#include "CustomerGenerator.h"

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

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);

    tv::TApplicationList::Options o;
    auto list = std::make_unique<tv::TApplicationList>(std::move(o));
    auto start = Clock::now();
    bench::fillCustomers(*list, kApplications, kCustomers);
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
