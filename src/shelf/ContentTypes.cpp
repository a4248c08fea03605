/*
 * Answers a file's MIME type name from its extension, its path or its bytes, all through Qt's MIME
 * database, and tests a type name against the kinds the shelf handles. Each lookup but conforms
 * passes through meaningful, so an unknown or fallback type comes back as none rather than as a
 * name.
 */
#include "shelf/ContentTypes.h"

#include "support/NativeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

namespace quillon {

namespace {

// Turns a database answer into a name, dropping an invalid type and the database's default
// fallback type, which says no more than that the file is data.
std::optional<QString> meaningful(const QMimeType& type)
{
    if (!type.isValid() || type.isDefault())
        return std::nullopt;
    return type.name();
}

} // namespace

std::optional<QString> ContentTypes::ofExtension(const QString& extension)
{
    if (extension.isEmpty())
        return std::nullopt;
    // A name of the extension alone, so nothing but the extension decides.
    return meaningful(QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + extension.toLower(),
                                                      QMimeDatabase::MatchExtension));
}

std::optional<QString> ContentTypes::ofPath(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // No dot, or only a leading one as in ".profile", leaves no extension; for "notes.tar.gz" the
    // last dot is found and "gz" is looked up.
    if (dot <= 0)
        return std::nullopt;
    return ofExtension(name.mid(dot + 1));
}

std::optional<QString> ContentTypes::ofContent(const QByteArray& path)
{
    QFile file;
    if (!NativeFile::open(file, path, QIODevice::ReadOnly))
        return std::nullopt;
    return meaningful(QMimeDatabase().mimeTypeForData(&file));
}

std::optional<QString> ContentTypes::named(const QString& name)
{
    return meaningful(QMimeDatabase().mimeTypeForName(name));
}

bool ContentTypes::conforms(const QString& type, Kind kind)
{
    const QMimeType mime = QMimeDatabase().mimeTypeForName(type);
    // A type the database does not know is compared by its raw text, and only by equality, since
    // it has no parents to inherit from.
    const QString name = mime.isValid() ? mime.name() : type;
    const auto is = [&](const char* other) {
        return name == QLatin1String(other) || (mime.isValid() && mime.inherits(QLatin1String(other)));
    };
    switch (kind) {
    case Kind::Image:
        // Any image subtype counts, checked by the prefix of the resolved name rather than by
        // inheritance.
        return name.startsWith(QLatin1String("image/"));
    case Kind::Jpeg:
        return is("image/jpeg");
    case Kind::Png:
        return is("image/png");
    case Kind::Heif:
        return is("image/heif") || is("image/heic") || is("image/heif-sequence") || is("image/heic-sequence");
    case Kind::Tiff:
        return is("image/tiff");
    case Kind::Pdf:
        return is("application/pdf");
    }
    return false;
}

} // namespace quillon
