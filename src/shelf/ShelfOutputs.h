#pragma once

#include "shelf/ShelfConvert.h"
#include "shelf/ShelfStore.h"
#include "support/Lifetime.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace quillon {

/// A conversion started from the open shelf, and where its outputs go: onto
/// the shelf, or, when the shelf cannot take one, beside the file its input
/// came from (else into Downloads), told through `onNotice`. An output is
/// never lost: one that finds no place stays in its scratch folder, and the
/// notice says where. Outputs that finish after the owner is gone are kept
/// the same way, untold.
class ShelfOutputs {
public:
    explicit ShelfOutputs(ShelfStore& store)
        : m_store(store)
    {
    }
    ShelfOutputs(const ShelfOutputs&) = delete;
    ShelfOutputs& operator=(const ShelfOutputs&) = delete;

    /// A failure to tell ("Couldn't convert photo.heic: the file is damaged").
    std::function<void(const QString&)> onNotice;
    /// Outputs joined the shelf.
    std::function<void()> onPlaced;

    void convert(const QList<QUrl>& urls, ShelfConvert::Format format);

private:
    /// Where a conversion's output goes when the shelf cannot take it.
    QStringList rescueFolders(const QList<QUrl>& urls) const;
    void stashOutputs(const QList<QUrl>& output, const QStringList& folders);
    /// Removes the scratch folders of the outputs the shelf took, keeps the
    /// `left` ones in `folders` and tells where (through `tell`, if any;
    /// without it, every output is kept).
    static void keepOutputs(const QList<QUrl>& output, const QStringList& folders, QList<QUrl> left,
                            const QString& why, std::function<void(const QString&)> tell);
    void notice(const QString& text);

    ShelfStore& m_store;
    Lifetime m_lifetime;
};

} // namespace quillon
