#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>

class QComboBox;
class QLineEdit;
class QTableWidget;

namespace tv {
class IUserInterface;
class TApplicationList;
} // namespace tv

namespace tv::gui {

struct TConnectionSpeed
{
    const char* name;
    float kilobytesPerSecond; // single precision, as the table has always been computed
};

const std::array<TConnectionSpeed, 7>& connectionSpeeds();

// "h:min:sec" without leading zeros; anything under a second shows 0:0:1.
QString downloadTime(std::int64_t kilobytes, float kilobytesPerSecond);

// Estimates the download time of an application's setup file over seven
// kinds of connection. Nothing it computes is stored.
class TCalculateDownloadTimeForm : public QDialog
{
    Q_OBJECT
public:
    TCalculateDownloadTimeForm(const TApplicationList& list, IUserInterface& ui, const QStringList& names,
                               int selected, QWidget* parent = nullptr);

    QComboBox* applications() const { return m_applications; }
    QLineEdit* sizeEdit() const { return m_size; }
    QTableWidget* table() const { return m_table; }

private:
    void applicationChanged();
    void sizeChanged(const QString& text);

    const TApplicationList& m_list;
    IUserInterface& m_ui;
    QComboBox* m_applications;
    QLineEdit* m_size;
    QTableWidget* m_table;
};

} // namespace tv::gui
