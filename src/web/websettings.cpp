#include "web/websettings.h"

#include "base/atomicfile.h"

#include "config/settings.h"

#include <QFile>
#include <QStringList>

namespace guidepost {

namespace {

const QString httpSection = QStringLiteral("HTTP");

QString sectionOf(QStringView line)
{
    const QStringView t = line.trimmed();
    if (t.startsWith(u'[') && t.endsWith(u']'))
        return t.sliced(1, t.size() - 2).trimmed().toString().toUpper();
    return {};
}

} // namespace

bool loadWebSettings(const QString &path, WebSettings &settings, QString *error)
{
    QFile f(path);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot read %1: %2").arg(path, f.errorString());
        return false;
    }
    const QString text = QString::fromUtf8(f.readAll());
    QString section;
    for (const QString &raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (const QString s = sectionOf(line); !s.isEmpty()) {
            section = s;
            continue;
        }
        if (section != httpSection)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toUpper();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("LISTEN")) {
            settings.listen = value;
        } else if (key == QLatin1String("PUBLIC")) {
            settings.publicPages = value.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
        } else if (key == QLatin1String("PASSWORD")) {
            settings.passwordHash = value;
        } else if (key == QLatin1String("HISTORY_DAYS")) {
            bool ok = false;
            const int days = value.toInt(&ok);
            if (ok && days >= 1 && days <= 3650)
                settings.historyDays = days;
        }
    }
    return true;
}

QByteArray setIniKey(const QByteArray &bytes, const QString &section, const QString &key,
                     const QString &value)
{
    const QString text = QString::fromUtf8(bytes);
    const bool crlf = text.contains(QLatin1String("\r\n"));
    QStringList lines = text.split(u'\n');
    for (QString &l : lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QString wanted = section.toUpper();
    const QString entry = key + u'=' + value;
    qsizetype sectionStart = -1;
    qsizetype sectionEnd = lines.size();
    QString current;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const QString s = sectionOf(lines.at(i)); !s.isEmpty()) {
            if (current == wanted && sectionStart >= 0 && sectionEnd == lines.size())
                sectionEnd = i;
            current = s;
            if (s == wanted && sectionStart < 0)
                sectionStart = i;
            continue;
        }
        if (current != wanted)
            continue;
        const QString t = lines.at(i).trimmed();
        const qsizetype eq = t.indexOf(u'=');
        if (eq > 0 && t.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            lines[i] = entry;
            const QString eol = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
            return (lines.join(eol) + eol).toUtf8();
        }
    }
    if (sectionStart < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << u'[' + wanted + u']' << entry;
    } else {
        // After the section's last non-empty line.
        qsizetype at = sectionEnd;
        while (at > sectionStart + 1 && lines.at(at - 1).trimmed().isEmpty())
            --at;
        lines.insert(at, entry);
    }
    const QString eol = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    return (lines.join(eol) + eol).toUtf8();
}

bool storeWebPasswordHash(const QString &path, const QString &hash, QString *error)
{
    QByteArray bytes;
    QFile f(path);
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("Cannot read %1: %2").arg(path, f.errorString());
            return false;
        }
        bytes = f.readAll();
        f.close();
    }
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The file holds secrets: narrow it before the hash goes in.
    if (f.exists() && !f.setPermissions(ownerOnly)) {
        if (error)
            *error = QStringLiteral("Cannot make %1 readable by its owner only").arg(path);
        return false;
    }
    if (QString why; !writeFileAtomically(
            path, setIniKey(bytes, httpSection, QStringLiteral("PASSWORD"), hash), &why, ownerOnly)) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(path, why);
        return false;
    }
    QFile::setPermissions(path, ownerOnly);
    return true;
}

bool parseListenAddress(const QString &text, QHostAddress &address, quint16 &port,
                        QString *error)
{
    const QString t = text.trimmed();
    const qsizetype colon = t.lastIndexOf(u':');
    auto fail = [&] {
        if (error)
            *error = QStringLiteral("\"%1\" is not ADDRESS:PORT (for example 127.0.0.1:8073)").arg(t);
        return false;
    };
    if (colon <= 0)
        return fail();
    QString host = t.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    const uint p = t.mid(colon + 1).toUInt(&ok);
    if (!ok || p > 65535)
        return fail();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        host = QStringLiteral("127.0.0.1");
    QHostAddress a;
    if (!a.setAddress(host))
        return fail();
    address = a;
    port = quint16(p);
    return true;
}

} // namespace guidepost
