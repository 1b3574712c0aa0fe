#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

namespace tv {

class TKunde;
class TSharewareApp;

// The first customer of an application, in list order, with a given first
// name or a given last name alone. The application's own search indexes names
// only as pairs and would scan the whole list for every customer without
// e-mail address and with one name missing (common in delimited files). Built
// on first use; the run reports its additions and removals.
class TSingleNameIndex
{
public:
    explicit TSingleNameIndex(const TSharewareApp* app) : m_app(app) {}

    // By `first` when it is set, else by `last`.
    TKunde* find(const std::string& first, const std::string& last);
    void added(TKunde* c);
    void removed(TKunde* c);

private:
    void insert(TKunde* c);

    const TSharewareApp* m_app;
    bool m_built = false;
    // By the application's sequence number, which follows the list order.
    std::unordered_map<std::string, std::map<std::uint64_t, TKunde*>> m_byFirst, m_byLast;
};

} // namespace tv
