// Placeholder until the encrypted store lands: values in memory only.
#include "Settings.h"

#include <stdexcept>

namespace tv {

TSettings::TSettings(QString iniPath, std::vector<std::string> defaults, bool readOnly)
    : m_iniPath(std::move(iniPath)), m_values(defaults), m_defaults(std::move(defaults)), m_readOnly(readOnly)
{
    if (m_defaults.empty())
        throw std::logic_error("no default values specified for TSettings class");
}

TSettings::~TSettings() = default;

std::string TSettings::Get(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_values.size())
        return "0";
    return m_values[static_cast<std::size_t>(index)];
}

void TSettings::Set(const std::string& text, int index)
{
    if (m_readOnly)
        throw std::logic_error("cannot write to read-only TSettings class");
    while (m_values.size() <= static_cast<std::size_t>(index))
        m_values.emplace_back();
    m_values[static_cast<std::size_t>(index)] = text;
}

void TSettings::SetNumber(long long number, int index)
{
    Set(std::to_string(number), index);
}

std::vector<std::string> TSettings::ApplicationDefaults()
{
    return std::vector<std::string>(kSettingCount);
}

QString TSettings::DefaultIniPath()
{
    return {};
}

void TSettings::load() {}
void TSettings::write() const {}

}  // namespace tv

namespace tv {
void TGlobalBlowFish::Create() {}
void TGlobalBlowFish::Destroy() {}
bool TGlobalBlowFish::Exists() { return true; }
TGlobalBlowFish& TGlobalBlowFish::GetSingleton() { static TGlobalBlowFish b; return b; }
std::string TGlobalBlowFish::Encrypt(const std::string& t, const std::string&) const { return t; }
std::string TGlobalBlowFish::Decrypt(const std::string& t, const std::string&) const { return t; }
std::string TGlobalBlowFish::DefaultKey() { return {}; }
}  // namespace tv
