#include "platform/UriList.h"

namespace quillon::platform {

QList<QUrl> localFilesOfUriList(const QByteArray& data)
{
    QList<QUrl> files;
    for (const QByteArray& rawLine : data.split('\n')) {
        // Lines end in CR LF (RFC 2483) or LF alone (most file managers), the
        // last perhaps in neither; PCManFM's list ends in a NUL, as a C
        // string, which trimmed() alone would keep as part of the URL.
        QByteArray line = rawLine.trimmed();
        while (line.endsWith('\0'))
            line = line.chopped(1).trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile())
            continue;
        // file://host/ names another machine's file; only our own count.
        if (!url.host().isEmpty() && url.host() != QLatin1String("localhost"))
            continue;
        const QByteArray path = localPath(url);
        if (path.isEmpty() || !path.startsWith('/') || path.contains('\0'))
            continue;
        // Most lists name clean paths: their URL is kept as it came, which
        // spares a drop of thousands a second parse of each.
        const QByteArray clean = cleanPath(path);
        if (clean == path && url.host().isEmpty() && !url.hasQuery() && !url.hasFragment())
            files.push_back(url);
        else
            files.push_back(fileUrl(clean));
    }
    return files;
}

QByteArray localPath(const QUrl& url)
{
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
}

QUrl fileUrl(const QByteArray& path)
{
    // Encoded by hand: QUrl::fromLocalFile takes a QString, which holds no
    // byte that is not UTF-8.
    QUrl url;
    url.setScheme(QStringLiteral("file"));
    url.setPath(QString::fromLatin1(path.toPercentEncoding("/")), QUrl::TolerantMode);
    return url;
}

QByteArray cleanPath(const QByteArray& path)
{
    if (path.startsWith('/') && !path.contains("//") && !path.contains("/./") && !path.contains("/../") &&
        !path.endsWith("/.") && !path.endsWith("/..") && (path.size() == 1 || !path.endsWith('/')))
        return path;
    QList<QByteArray> kept;
    for (const QByteArray& part : path.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..") {
            if (!kept.isEmpty())
                kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    return '/' + kept.join('/');
}

} // namespace quillon::platform
