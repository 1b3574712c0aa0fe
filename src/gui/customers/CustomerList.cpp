#include "gui/customers/CustomerList.h"

#include "core/ApplicationList.h"
#include "core/Cp1252.h"
#include "core/CustomerNumber.h"
#include "core/DayNumber.h"
#include "core/Kunde.h"
#include "core/SharewareApp.h"
#include "gui/common/GuiText.h"

#include <QHash>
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

// The customer's own text a column shows unchanged, if it shows one.
std::optional<TKunde::Text> plainText(int column)
{
    switch (column) {
    case kColFirstName:
        return TKunde::kFirstName;
    case kColLastName:
        return TKunde::kLastName;
    case kColCompany:
        return TKunde::kCompany;
    case kColEMail:
        return TKunde::kEMail;
    case kColRegCode:
        return TKunde::kRegistrationKeys;
    case kColCustomData:
        return TKunde::kCustomData;
    case kColRegistrationMethod:
        return TKunde::kRegistrationMethod;
    case kColZip:
        return TKunde::kZip;
    case kColCity:
        return TKunde::kCity;
    case kColState:
        return TKunde::kState;
    case kColCountry:
        return TKunde::kCountry;
    case kColPhone:
        return TKunde::kPhone;
    case kColFax:
        return TKunde::kFax;
    case kColOrderId:
        return TKunde::kOrderID;
    default:
        return std::nullopt;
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
    if (const auto own = plainText(column))
        return t(*own);
    switch (column) {
    case kColApplication:
        return c.Application() ? cp1252ToQString(c.Application()->Name()) : QString();
    case kColStatus:
        return cp1252ToQString(StatusName(c.Status()));
    case kColCustomerId:
        return t(TKunde::kCustomerNumber);
    case kColLicenses:
        return QString::number(c.Licenses());
    case kColRegistrationDate:
        return dateText(c.RegistrationDate());
    case kColNewsletter:
        return c.Newsletter() ? QStringLiteral("Yes") : QStringLiteral("No");
    case kColComments:
        return oneLine(t(TKunde::kComments));
    case kColFee:
        return cp1252ToQString(c.PriceText());
    case kColDateEntered:
        return dateText(c.DateEntered());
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
        // The kept orders lose the rows and count the rows after them anew.
        const int gone = last - first + 1;
        for (auto& order : m_order) {
            std::erase_if(order, [first, last](int r) { return r >= first && r <= last; });
            for (int& r : order)
                if (r > last)
                    r -= gone;
        }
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
    // A few rows move to their new places in the kept sort orders; many make
    // sorting afresh the cheaper way.
    constexpr std::size_t kMostPlaced = 256;
    const bool place = customers.size() <= kMostPlaced;
    if (!place)
        forgetRanks();
    std::vector<int> kept;
    for (int column = 0; column < kCustomerColumnCount; ++column)
        if (ranksKept(column))
            kept.push_back(column);
    // One change signal over the rows' span: the tree view looks each
    // signalled row up by a walk over its rows, so one signal per row costs
    // a walk per row.
    int first = rowCount();
    int last = -1;
    std::vector<TKunde*> fresh;
    std::vector<int> changed;
    for (TKunde* c : customers) {
        if (const int row = rowOf(c); row >= 0) {
            if (place && std::find(changed.begin(), changed.end(), row) == changed.end())
                changed.push_back(row);
            first = std::min(first, row);
            last = std::max(last, row);
        } else if (std::find(fresh.begin(), fresh.end(), c) == fresh.end()) {
            fresh.push_back(c);
        }
    }
    // All out by their old ranks first, then in by their new texts.
    for (const int column : kept) {
        for (const int row : changed)
            unplaceRow(column, row);
        for (const int row : changed)
            placeRow(column, row);
    }
    if (last >= 0)
        emit dataChanged(index(first, 0), index(last, kCustomerColumnCount - 1));
    if (fresh.empty())
        return 0;
    const int row = rowCount();
    beginInsertRows({}, row, row + static_cast<int>(fresh.size()) - 1);
    for (TKunde* c : fresh) {
        const int added = static_cast<int>(m_rows.size());
        if (!m_rowIndex.empty())
            m_rowIndex.emplace(c, added);
        m_rows.push_back(c);
        // In place before the view asks: the filter puts new rows where the
        // sort says.
        for (const int column : kept) {
            m_ranks[static_cast<std::size_t>(column)].push_back(0);
            placeRow(column, added);
        }
    }
    endInsertRows();
    return static_cast<int>(fresh.size());
}

void TCustomerListModel::forgetRanks()
{
    m_ranks.assign(kCustomerColumnCount, {});
    m_order.assign(kCustomerColumnCount, {});
}

namespace {

// Room between neighbouring ranks, so that a new or changed row mostly finds
// a free rank between its neighbours.
constexpr int kRankGap = 64;

// Sorts the rows by `cmp` (a three-way comparison of two rows); rows that
// compare equal share a rank.
template <typename Compare>
void rankRows(std::vector<int>& order, std::vector<int>& ranks, std::size_t n, Compare cmp)
{
    order.resize(n);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&cmp](int a, int b) { return cmp(a, b) < 0; });
    ranks.assign(n, 0);
    int rank = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && cmp(order[i - 1], order[i]) != 0)
            rank += kRankGap;
        ranks[static_cast<std::size_t>(order[i])] = rank;
    }
}

int threeWay(long long x, long long y)
{
    return x < y ? -1 : (x > y ? 1 : 0);
}

int compareTexts(const QString& a, const QString& b, const QString& foldedA, const QString& foldedB)
{
    const int r = QString::compare(foldedA, foldedB, Qt::CaseSensitive);
    return r != 0 ? r : QString::compare(a, b, Qt::CaseSensitive);
}

// Each Windows-1252 byte as the character it stands for, and its case fold.
struct TCharTables
{
    std::array<char16_t, 256> plain{};
    std::array<char16_t, 256> folded{};
};

const TCharTables& charTables()
{
    static const TCharTables tables = [] {
        TCharTables t;
        for (int byte = 0; byte < 256; ++byte) {
            const char c = static_cast<char>(byte);
            const QChar ch = cp1252ToQString(std::string_view(&c, 1)).at(0);
            t.plain[static_cast<std::size_t>(byte)] = ch.unicode();
            t.folded[static_cast<std::size_t>(byte)] = ch.toCaseFolded().unicode();
        }
        return t;
    }();
    return tables;
}

// compareTexts on the stored bytes, without making strings: each byte is one
// character, so comparing the characters' case folds and then the characters
// themselves gives the same order.
int compareStoredTexts(std::string_view a, std::string_view b)
{
    const TCharTables& tables = charTables();
    const auto by = [a, b](const std::array<char16_t, 256>& table) {
        const std::size_t n = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < n; ++i) {
            const char16_t x = table[static_cast<unsigned char>(a[i])];
            const char16_t y = table[static_cast<unsigned char>(b[i])];
            if (x != y)
                return x < y ? -1 : 1;
        }
        return threeWay(static_cast<long long>(a.size()), static_cast<long long>(b.size()));
    };
    const int r = by(tables.folded);
    return r != 0 ? r : by(tables.plain);
}

// Each byte's place among the characters' case folds and among the
// characters themselves, from 1: equal folds share a place, and one byte fits
// where a character took two.
struct TPlaceTables
{
    std::array<std::uint8_t, 256> folded{};
    std::array<std::uint8_t, 256> plain{};
};

const TPlaceTables& placeTables()
{
    static const TPlaceTables tables = [] {
        const TCharTables& chars = charTables();
        TPlaceTables t;
        const auto rank = [](const std::array<char16_t, 256>& of, std::array<std::uint8_t, 256>& place) {
            std::vector<char16_t> values(of.begin() + 1, of.end());
            std::sort(values.begin(), values.end());
            values.erase(std::unique(values.begin(), values.end()), values.end());
            for (int byte = 1; byte < 256; ++byte)
                place[static_cast<std::size_t>(byte)] = static_cast<std::uint8_t>(
                    1 + (std::lower_bound(values.begin(), values.end(), of[static_cast<std::size_t>(byte)]) -
                         values.begin()));
        };
        rank(chars.folded, t.folded);
        rank(chars.plain, t.plain);
        return t;
    }();
    return tables;
}

// A row's place in a sort, read from its customer once and packed so that
// comparing keys mostly decides without reading the customers again. For a
// stored text: the places of its first sixteen characters' case folds, then
// of the characters themselves; where the folds differ they order the texts
// as compareStoredTexts does, and for texts of up to sixteen characters the
// whole key does. Stored texts hold no zero byte, so the zeros after a short
// text sort it before its longer kin. For a number: the number, exactly.
struct TSortKey
{
    std::uint64_t folded[2] = {0, 0};
    std::uint64_t plain[2] = {0, 0};
    int row = 0;
    bool whole = true; // the key alone orders the row

    static TSortKey ofText(int row, std::string_view text)
    {
        const TPlaceTables& tables = placeTables();
        TSortKey k;
        k.row = row;
        k.whole = text.size() <= 16;
        for (std::size_t i = 0; i < 16 && i < text.size(); ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            const unsigned shift = 8 * (7 - i % 8);
            k.folded[i / 8] |= std::uint64_t{tables.folded[byte]} << shift;
            k.plain[i / 8] |= std::uint64_t{tables.plain[byte]} << shift;
        }
        return k;
    }
    static TSortKey ofNumber(int row, long long value)
    {
        TSortKey k;
        k.row = row;
        k.folded[0] = static_cast<std::uint64_t>(value) ^ (std::uint64_t{1} << 63);
        return k;
    }
    // Three-way; 2 when only the rows themselves can tell.
    int compare(const TSortKey& o) const
    {
        for (int i = 0; i < 2; ++i)
            if (folded[i] != o.folded[i])
                return folded[i] < o.folded[i] ? -1 : 1;
        if (!whole || !o.whole)
            return 2;
        for (int i = 0; i < 2; ++i)
            if (plain[i] != o.plain[i])
                return plain[i] < o.plain[i] ? -1 : 1;
        return 0;
    }
};

// rankRows for rows with keys: the keys are sorted together, in one array,
// and `cmp` compares two rows only where their keys cannot.
template <typename Compare>
void rankKeys(std::vector<int>& order, std::vector<int>& ranks, std::vector<TSortKey>& keys, Compare cmp)
{
    const auto threeWayOf = [&cmp](const TSortKey& a, const TSortKey& b) {
        const int r = a.compare(b);
        return r != 2 ? r : cmp(a.row, b.row);
    };
    std::sort(keys.begin(), keys.end(),
              [&threeWayOf](const TSortKey& a, const TSortKey& b) { return threeWayOf(a, b) < 0; });
    order.resize(keys.size());
    ranks.assign(keys.size(), 0);
    int rank = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i > 0 && threeWayOf(keys[i - 1], keys[i]) != 0)
            rank += kRankGap;
        order[i] = keys[i].row;
        ranks[static_cast<std::size_t>(keys[i].row)] = rank;
    }
}

int compareIds(const std::optional<TCustomerNumberParts>& x, const std::optional<TCustomerNumberParts>& y,
               std::string_view a, std::string_view b)
{
    if (x && y)
        return CompareCustomerNumberParts(*x, *y);
    return compareCustomerIds(a, b);
}

} // namespace

int TCustomerListModel::compareRows(int column, int a, int b) const
{
    const TKunde* x = m_rows[static_cast<std::size_t>(a)];
    const TKunde* y = m_rows[static_cast<std::size_t>(b)];
    switch (sortKind(column)) {
    case SortKind::Number:
        return threeWay(x->Licenses(), y->Licenses());
    case SortKind::Date:
        return column == kColDateEntered ? threeWay(x->DateEntered(), y->DateEntered())
                                         : threeWay(x->RegistrationDate(), y->RegistrationDate());
    case SortKind::CustomerId: {
        const auto ix = x->text(TKunde::kCustomerNumber);
        const auto iy = y->text(TKunde::kCustomerNumber);
        return compareIds(ParseCustomerNumber(ix), ParseCustomerNumber(iy), ix, iy);
    }
    case SortKind::Text: {
        if (const auto t = plainText(column))
            return compareStoredTexts(x->text(*t), y->text(*t));
        const QString tx = text(a, column);
        const QString ty = text(b, column);
        return compareTexts(tx, ty, tx.toCaseFolded(), ty.toCaseFolded());
    }
    }
    return 0;
}

const std::vector<int>& TCustomerListModel::sortRanks(int column) const
{
    std::vector<int>& ranks = m_ranks[static_cast<std::size_t>(column)];
    if (ranks.size() == m_rows.size())
        return ranks;
    std::vector<int>& order = m_order[static_cast<std::size_t>(column)];
    const std::size_t n = m_rows.size();
    // Sorting once per column and comparing ranks afterwards keeps every
    // comparison the proxy makes to two integers.
    switch (sortKind(column)) {
    case SortKind::Number:
    case SortKind::Date: {
        std::vector<TSortKey> keys;
        keys.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            const TKunde* c = m_rows[i];
            const long long value = sortKind(column) == SortKind::Number ? c->Licenses()
                                    : column == kColDateEntered          ? c->DateEntered()
                                                                         : c->RegistrationDate();
            keys.push_back(TSortKey::ofNumber(static_cast<int>(i), value));
        }
        rankKeys(order, ranks, keys, [this, column](int a, int b) { return compareRows(column, a, b); });
        break;
    }
    case SortKind::CustomerId: {
        // Read every ID once: parsing inside the comparison costs twice the
        // whole sort.
        std::vector<std::optional<TCustomerNumberParts>> ids;
        ids.reserve(n);
        for (const TKunde* c : m_rows)
            ids.push_back(ParseCustomerNumber(c->text(TKunde::kCustomerNumber)));
        rankRows(order, ranks, n, [this, &ids](int a, int b) {
            return compareIds(ids[static_cast<std::size_t>(a)], ids[static_cast<std::size_t>(b)],
                              m_rows[a]->text(TKunde::kCustomerNumber),
                              m_rows[b]->text(TKunde::kCustomerNumber));
        });
        break;
    }
    case SortKind::Text: {
        if (const auto t = plainText(column)) {
            const TKunde::Text field = *t;
            std::vector<TSortKey> keys;
            keys.reserve(n);
            for (std::size_t i = 0; i < n; ++i)
                keys.push_back(TSortKey::ofText(static_cast<int>(i), m_rows[i]->text(field)));
            rankKeys(order, ranks, keys, [this, field](int a, int b) {
                return compareStoredTexts(m_rows[a]->text(field), m_rows[b]->text(field));
            });
            break;
        }
        // Rows mostly share a few shown texts (a status, an application, a
        // price): each distinct text is folded and sorted once, and the rows
        // take its place. Distinct texts never compare equal.
        QHash<QString, int> ids;
        std::vector<QString> distinct;
        std::vector<int> idOfRow(n);
        for (std::size_t i = 0; i < n; ++i) {
            QString shown = text(static_cast<int>(i), column);
            auto it = ids.constFind(shown);
            if (it == ids.cend()) {
                it = ids.insert(shown, static_cast<int>(distinct.size()));
                distinct.push_back(std::move(shown));
            }
            idOfRow[i] = *it;
        }
        std::vector<QString> folded;
        folded.reserve(distinct.size());
        for (const QString& t : distinct)
            folded.push_back(t.toCaseFolded());
        std::vector<int> byText(distinct.size());
        std::iota(byText.begin(), byText.end(), 0);
        std::sort(byText.begin(), byText.end(), [&distinct, &folded](int a, int b) {
            return compareTexts(distinct[a], distinct[b], folded[a], folded[b]) < 0;
        });
        std::vector<int> place(distinct.size());
        for (std::size_t p = 0; p < byText.size(); ++p)
            place[static_cast<std::size_t>(byText[p])] = static_cast<int>(p);
        std::vector<TSortKey> keys;
        keys.reserve(n);
        for (std::size_t i = 0; i < n; ++i)
            keys.push_back(
                TSortKey::ofNumber(static_cast<int>(i), place[static_cast<std::size_t>(idOfRow[i])]));
        rankKeys(order, ranks, keys, [](int, int) { return 0; });
        break;
    }
    }
    return ranks;
}

bool TCustomerListModel::ranksKept(int column) const
{
    // A row added or taken out already changed the row count: the kept order
    // then lacks exactly those rows.
    return !m_order[static_cast<std::size_t>(column)].empty();
}

void TCustomerListModel::placeRow(int column, int row) const
{
    std::vector<int>& order = m_order[static_cast<std::size_t>(column)];
    std::vector<int>& ranks = m_ranks[static_cast<std::size_t>(column)];
    const auto at = static_cast<std::size_t>(
        std::lower_bound(order.begin(), order.end(), row,
                         [this, column](int other, int r) { return compareRows(column, other, r) < 0; }) -
        order.begin());
    int rank = 0;
    if (at < order.size() && compareRows(column, order[at], row) == 0) {
        rank = ranks[static_cast<std::size_t>(order[at])];
    } else {
        const auto rankAt = [&](std::size_t i) { return ranks[static_cast<std::size_t>(order[i])]; };
        int low = at > 0 ? rankAt(at - 1) : (order.empty() ? 0 : rankAt(0) - 2 * kRankGap);
        int high = at < order.size() ? rankAt(at) : low + 2 * kRankGap;
        if (high - low < 2) {
            // No room left between the neighbours: every rank anew, gaps again.
            int next = 0;
            int previous = 0;
            for (std::size_t i = 0; i < order.size(); ++i) {
                int& r = ranks[static_cast<std::size_t>(order[i])];
                if (i > 0 && r != previous)
                    next += kRankGap;
                previous = r;
                r = next;
            }
            low = at > 0 ? rankAt(at - 1) : -2 * kRankGap;
            high = at < order.size() ? rankAt(at) : low + 2 * kRankGap;
        }
        rank = low + (high - low) / 2;
    }
    ranks[static_cast<std::size_t>(row)] = rank;
    order.insert(order.begin() + static_cast<long>(at), row);
}

void TCustomerListModel::unplaceRow(int column, int row) const
{
    std::vector<int>& order = m_order[static_cast<std::size_t>(column)];
    const std::vector<int>& ranks = m_ranks[static_cast<std::size_t>(column)];
    const int rank = ranks[static_cast<std::size_t>(row)];
    auto it = std::lower_bound(order.begin(), order.end(), rank, [&ranks](int other, int r) {
        return ranks[static_cast<std::size_t>(other)] < r;
    });
    for (; it != order.end() && ranks[static_cast<std::size_t>(*it)] == rank; ++it)
        if (*it == row) {
            order.erase(it);
            return;
        }
}

// --- the filter -----------------------------------------------------------------

TCustomerFilterModel::TCustomerFilterModel(TCustomerListModel& source, QObject* parent)
    : QSortFilterProxyModel(parent), m_source(source)
{
    setSourceModel(&source);
    // A changed or appended row goes where the sort puts it; the source model
    // keeps its ranks up to date, so that costs a few comparisons a row.
    setDynamicSortFilter(true);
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
