/*
 * Gives the current time from three sources in order: a value fixed by setFixed, then the
 * TALLYVANE_TODAY variable, then the real clock.
 */
#include "core/Clock.h"

#include <QByteArray>

namespace tv {

namespace {
QDateTime& fixed()
{
    // Invalid by default, so the fixed clock stays off until setFixed stores a valid time.
    static QDateTime value;
    return value;
}

QDateTime fromEnvironment()
{
    const QByteArray env = qgetenv("TALLYVANE_TODAY");
    if (env.isEmpty())
        return {};
    const QString text = QString::fromLatin1(env).trimmed();
    QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(text, Qt::ISODate);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}
} // namespace

QDateTime TClock::now()
{
    if (fixed().isValid())
        return fixed();
    // Read once per process, so changing the variable later has no effect.
    static const QDateTime env = fromEnvironment();
    if (env.isValid())
        return env;
    return QDateTime::currentDateTime();
}

TDay TClock::today()
{
    return dayFromQDate(now().date());
}

void TClock::setFixed(const QDateTime& when)
{
    fixed() = when;
}

} // namespace tv
