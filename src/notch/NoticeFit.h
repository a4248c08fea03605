#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace quillon {

/// Fits a notice into a width by shortening only the names in it (paths and
/// file names), never its words: each name gives up its middle, a path its
/// folders first, then its file name's middle (keeping the name's start and
/// its ending); where even that is not enough, a name gives way to "…"
/// before any word does. Only a sentence too long with every name gone
/// loses its own middle.
class NoticeFit {
public:
    /// A name in a notice: `length` characters from `from`.
    struct Name {
        qsizetype from = 0;
        qsizetype length = 0;
        bool operator==(const Name&) const = default;
    };

    /// The names in `text`, in order: paths ("/…", "~/…") up to where the
    /// sentence goes on; the file name after "as" that ends a sentence
    /// ("moved aside as notes.txt.foreign-…"); and a word-free token that
    /// holds a dot or an underscore ("app.quillon.Quillon.json").
    static QList<Name> names(const QString& text);
    /// `text` no wider than `maxWidth` as `width` measures it.
    static QString fitted(const QString& text, double maxWidth,
                          const std::function<double(const QString&)>& width);
};

} // namespace quillon
