#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QLocalServer;
class QLockFile;

namespace tv::gui {

// One running program per working folder, however the folder is named: the
// first start holds a lock file inside the folder and listens on a local
// socket named after the folder's canonical path; a later start asks it to
// show its window and ends.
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
    // The lock file inside the working folder.
    static QString lockFilePath(const QString& dataDir);

signals:
    // A later start asked this instance to bring its window to the front.
    void raiseRequested();

private:
    // Asks a running instance to raise its window: HandedOver when it did,
    // NoAnswer when it did not answer, none when nobody listens.
    std::optional<Result> knock(int answerTimeoutMs) const;
    bool listen();

    QString m_name;
    QString m_lockPath;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};

} // namespace tv::gui
