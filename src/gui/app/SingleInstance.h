#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace tv::gui {

// One running program per user and working folder: the first start listens
// on a local socket; a later start asks it to show its window and ends.
class TSingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Result
    {
        First,
        HandedOver,
        NoAnswer
    };

    explicit TSingleInstance(const QString& dataDir, QObject* parent = nullptr);
    ~TSingleInstance() override;

    // Hands over to a running instance, or becomes the one that runs.
    Result start(int answerTimeoutMs = 5000);
    QString serverName() const { return m_name; }

signals:
    // A later start asked this instance to bring its window to the front.
    void raiseRequested();

private:
    QString m_name;
    QLocalServer* m_server = nullptr;
};

} // namespace tv::gui
