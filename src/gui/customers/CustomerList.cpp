#include "gui/customers/CustomerList.h"

#include "core/ApplicationList.h"
#include "core/Cp1252.h"
#include "core/CustomerNumber.h"
#include "core/DayNumber.h"
#include "core/Kunde.h"
#include "core/SharewareApp.h"
#include "gui/common/GuiText.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <numeric>
#include <optional>

namespace tv::gui {

namespace {

constexpr std::array<const char*, kCustomerColumnCount> kCaptions = {"None",
                                                                     "First Name",
                                                                     "Last Name",
                                                                     "Company",
                                                                     "EMail",
                                                                     "Application",
                                                                     "Status",
                                                                     "Customer ID",
                                                                     "RegCode",
                                                                     "Custom Data",
                                                                     "Nr of Licenses",
                                                                     "Registration Date",
                                                                     "Registration Method",
                                                                     "Zip",
                                                                     "City",
                                                                     "State",
                                                                     "Country",
                                                                     "Phone",
                                                                     "Fax",
                                                                     "Newsletter Subscribed",
                                                                     "Comments",
                                                                     "Registration Fee",
                                                                     "Date Entered Into Database",
                                                                     "Order ID"};

enum class SortKind
{
    Text,
    Number,
    Date,
    CustomerId
};

SortKind sortKind(int column)
{
    switch (column) {
    case kColLicenses:
        return SortKind::Number;
    case kColRegistrationDate:
    case kColDateEntered:
        return SortKind::Date;
    case kColCustomerId:
        return SortKind::CustomerId;
    default:
        return SortKind::Text;
    }
}

std::optional<int> readDecimal(std::string_view s)
{
    if (s.empty())
        return std::nullopt;
    int v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return v;
}

QString dateText(TDay day)
{
    // Days carry no time of day, so the short date alone is the whole text.
    return shortDateText(qdateFromDay(day));
}

QString oneLine(QString s)
{
    for (QChar& c : s)
        if (c == u'\r' || c == u'\n' || c == u'\t')
            c = u' ';
    return s;
}

} // namespace

QString customerColumnCaption(int column)
{
    return column >= 0 && column < kCustomerColumnCount ? QString::fromLatin1(kCaptions[column]) : QString();
}

int compareCustomerIds(std::string_view a, std::string_view b)
{
    return CompareCustomerNumbers(a, b);
}

std::vector<TColumnLayoutEntry> parseColumnLayout(std::string_view text)
{
    std::vector<TColumnLayoutEntry> layout;
    std::array<bool, kCustomerColumnCount> seen{};
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view entry = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        // "i<n>:w<n>:v<t|f>"
        const std::size_t c1 = entry.find(':');
        const std::size_t c2 = c1 == std::string_view::npos ? c1 : entry.find(':', c1 + 1);
        if (c2 == std::string_view::npos || entry.size() != c2 + 3 || entry[0] != 'i' ||
            entry[c1 + 1] != 'w' || entry[c2 + 1] != 'v' || (entry[c2 + 2] != 't' && entry[c2 + 2] != 'f'))
            continue;
        const auto index = readDecimal(entry.substr(1, c1 - 1));
        const auto width = readDecimal(entry.substr(c1 + 2, c2 - c1 - 2));
        if (!index || !width || *index < 0 || *index >= kCustomerColumnCount || *width < 0 || seen[*index])
            continue;
        seen[*index] = true;
        layout.push_back({*index, *width, entry[c2 + 2] == 't'});
    }
    for (int i = 0; i < kCustomerColumnCount; ++i)
        if (!seen[i])
            layout.push_back({i, 120, true});
    return layout;
}

std::string formatColumnLayout(const std::vector<TColumnLayoutEntry>& layout)
{
    std::string text;
    for (const auto& e : layout) {
        text += 'i';
        text += std::to_string(e.index);
        text += ":w";
        text += std::to_string(e.width);
        text += e.visible ? ":vt," : ":vf,";
    }
    return text;
}

// --- the model ------------------------------------------------------------------

TCustomerListModel::TCustomerListModel(TApplicationList& list, QObject* parent)
    : QAbstractTableModel(parent), m_list(list)
{
    forgetRanks();
}

int TCustomerListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TCustomerListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kCustomerColumnCount;
}

QString TCustomerListModel::text(int row, int column) const
{
    const TKunde& c = *m_rows[static_cast<std::size_t>(row)];
    const auto t = [&c](TKunde::Text f) { return cp1252ToQString(c.text(f)); };
    switch (column) {
    case kColFirstName:
        return t(TKunde::kFirstName);
    case kColLastName:
        return t(TKunde::kLastName);
    case kColCompany:
        return t(TKunde::kCompany);
    case kColEMail:
        return t(TKunde::kEMail);
    case kColApplication:
        return c.Application() ? cp1252ToQString(c.Application()->Name()) : QString();
    case kColStatus:
        return cp1252ToQString(StatusName(c.Status()));
    case kColCustomerId:
        return t(TKunde::kCustomerNumber);
    case kColRegCode:
        return t(TKunde::kRegistrationKeys);
    case kColCustomData:
        return t(TKunde::kCustomData);
    case kColLicenses:
        return QString::number(c.Licenses());
    case kColRegistrationDate:
        return dateText(c.RegistrationDate());
    case kColRegistrationMethod:
        return t(TKunde::kRegistrationMethod);
    case kColZip:
        return t(TKunde::kZip);
    case kColCity:
        return t(TKunde::kCity);
    case kColState:
        return t(TKunde::kState);
    case kColCountry:
        return t(TKunde::kCountry);
    case kColPhone:
        return t(TKunde::kPhone);
    case kColFax:
        return t(TKunde::kFax);
    case kColNewsletter:
        return c.Newsletter() ? QStringLiteral("Yes") : QStringLiteral("No");
    case kColComments:
        return oneLine(t(TKunde::kComments));
    case kColFee:
        return cp1252ToQString(c.PriceText());
    case kColDateEntered:
        return dateText(c.DateEntered());
    case kColOrderId:
        return t(TKunde::kOrderID);
    default:
        return QString();
    }
}

QVariant TCustomerListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= kCustomerColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return text(index.row(), index.column());
    return {};
}

QVariant TCustomerListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return customerColumnCaption(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void TCustomerListModel::rebuild()
{
    beginResetModel();
    m_rows = m_list.AllCustomers();
    m_rowIndex.clear();
    forgetRanks();
    endResetModel();
}

void TCustomerListModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_rowIndex.clear();
    forgetRanks();
    endResetModel();
}

bool TCustomerListModel::removeCustomers(const std::vector<TKunde*>& customers)
{
    std::vector<int> rows;
    rows.reserve(customers.size());
    for (const TKunde* c : customers)
        if (const int row = rowOf(c); row >= 0)
            rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Each run of neighbouring rows is one removal, which the view and the
    // filter handle in a pass over their rows.
    std::vector<std::pair<int, int>> runs;
    for (const int row : rows) {
        if (!runs.empty() && runs.back().second + 1 == row)
            runs.back().second = row;
        else
            runs.emplace_back(row, row);
    }
    constexpr std::size_t kMostRuns = 64;
    if (runs.size() > kMostRuns)
        return false;
    // From the end, so that the rows still to go keep their numbers.
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        const auto [first, last] = *it;
        beginRemoveRows({}, first, last);
        const auto erase = [first, last](auto& v) {
            if (static_cast<int>(v.size()) > last)
                v.erase(v.begin() + first, v.begin() + last + 1);
        };
        erase(m_rows);
        for (auto& ranks : m_ranks)
            erase(ranks);
        m_rowIndex.clear();
        endRemoveRows();
    }
    return true;
}

int TCustomerListModel::rowOf(const TKunde* customer) const
{
    // Built on the first lookup after a rebuild: commands that refresh many
    // rows would otherwise search the whole list once per row.
    if (m_rowIndex.empty() && !m_rows.empty()) {
        m_rowIndex.reserve(m_rows.size());
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            m_rowIndex.emplace(m_rows[i], static_cast<int>(i));
    }
    const auto it = m_rowIndex.find(customer);
    return it == m_rowIndex.end() ? -1 : it->second;
}

bool TCustomerListModel::refreshCustomer(TKunde* customer)
{
    return refreshCustomers({customer}) > 0;
}

int TCustomerListModel::refreshCustomers(const std::vector<TKunde*>& customers)
{
    forgetRanks();
    // One change signal over the rows' span: the tree view looks each
    // signalled row up by a walk over its rows, so one signal per row costs
    // a walk per row.
    int first = rowCount();
    int last = -1;
    std::vector<TKunde*> fresh;
    for (TKunde* c : customers) {
        if (const int row = rowOf(c); row >= 0) {
            first = std::min(first, row);
            last = std::max(last, row);
        } else if (std::find(fresh.begin(), fresh.end(), c) == fresh.end()) {
            fresh.push_back(c);
        }
    }
    if (last >= 0)
        emit dataChanged(index(first, 0), index(last, kCustomerColumnCount - 1));
    if (fresh.empty())
        return 0;
    const int row = rowCount();
    beginInsertRows({}, row, row + static_cast<int>(fresh.size()) - 1);
    for (TKunde* c : fresh) {
        if (!m_rowIndex.empty())
            m_rowIndex.emplace(c, static_cast<int>(m_rows.size()));
        m_rows.push_back(c);
    }
    endInsertRows();
    return static_cast<int>(fresh.size());
}

void TCustomerListModel::forgetRanks()
{
    m_ranks.assign(kCustomerColumnCount, {});
}

const std::vector<int>& TCustomerListModel::sortRanks(int column) const
{
    std::vector<int>& ranks = m_ranks[static_cast<std::size_t>(column)];
    if (ranks.size() == m_rows.size())
        return ranks;
    const std::size_t n = m_rows.size();
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    // Sorting once per column and comparing ranks afterwards keeps every
    // comparison the proxy makes to two integers.
    std::function<int(int, int)> cmp;
    std::vector<QString> texts;
    std::vector<std::optional<TCustomerNumberParts>> ids;
    switch (sortKind(column)) {
    case SortKind::Number:
        cmp = [this](int a, int b) {
            const auto x = m_rows[a]->Licenses(), y = m_rows[b]->Licenses();
            return x < y ? -1 : (x > y ? 1 : 0);
        };
        break;
    case SortKind::Date:
        cmp = [this, column](int a, int b) {
            const auto date = [column](const TKunde* c) {
                return column == kColDateEntered ? c->DateEntered() : c->RegistrationDate();
            };
            const TDay x = date(m_rows[a]), y = date(m_rows[b]);
            return x < y ? -1 : (x > y ? 1 : 0);
        };
        break;
    case SortKind::CustomerId:
        // Read every ID once: parsing inside the comparison costs twice the
        // whole sort.
        ids.reserve(n);
        for (const TKunde* c : m_rows)
            ids.push_back(ParseCustomerNumber(c->text(TKunde::kCustomerNumber)));
        cmp = [this, &ids](int a, int b) {
            const auto& x = ids[static_cast<std::size_t>(a)];
            const auto& y = ids[static_cast<std::size_t>(b)];
            if (x && y)
                return CompareCustomerNumberParts(*x, *y);
            return compareCustomerIds(m_rows[a]->text(TKunde::kCustomerNumber),
                                      m_rows[b]->text(TKunde::kCustomerNumber));
        };
        break;
    case SortKind::Text:
        texts.reserve(n);
        for (std::size_t i = 0; i < n; ++i)
            texts.push_back(text(static_cast<int>(i), column));
        cmp = [&texts](int a, int b) {
            const int r = QString::compare(texts[a], texts[b], Qt::CaseInsensitive);
            return r != 0 ? r : QString::compare(texts[a], texts[b], Qt::CaseSensitive);
        };
        break;
    }
    std::sort(order.begin(), order.end(), [&cmp](int a, int b) { return cmp(a, b) < 0; });
    ranks.assign(n, 0);
    int rank = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && cmp(order[i - 1], order[i]) != 0)
            ++rank;
        ranks[static_cast<std::size_t>(order[i])] = rank;
    }
    return ranks;
}

// --- the filter -----------------------------------------------------------------

TCustomerFilterModel::TCustomerFilterModel(TCustomerListModel& source, QObject* parent)
    : QSortFilterProxyModel(parent), m_source(source)
{
    setSourceModel(&source);
    // A changed or appended row keeps its place until the next sort.
    setDynamicSortFilter(false);
}

void TCustomerFilterModel::setOnlyApplication(const TSharewareApp* app)
{
    m_only = app;
    // A whole new mapping: cheaper than moving many rows in and out one by one.
    invalidate();
}

TKunde* TCustomerFilterModel::customerAt(int row) const
{
    const QModelIndex s = mapToSource(index(row, 0));
    return s.isValid() ? m_source.customerAt(s.row()) : nullptr;
}

bool TCustomerFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    return !m_only || m_source.customerAt(sourceRow)->Application() == m_only;
}

bool TCustomerFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const std::vector<int>& ranks = m_source.sortRanks(left.column());
    return ranks[static_cast<std::size_t>(left.row())] < ranks[static_cast<std::size_t>(right.row())];
}

} // namespace tv::gui
