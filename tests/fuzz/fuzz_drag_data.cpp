// Feeds a fuzzer-built drag to what the shelf reads of it, both while it is
// under way (the X drag probe) and at the drop (its MIME data). The first
// byte holds how many atoms the source's TARGETS answer has (low six bits)
// and whether that answer was a list of atoms at all (bit 6 clear); the
// answer follows, 32 bits an atom. The rest is NUL-separated parts: the
// names of atoms 1, 2, ... one a line, the XdndTypeList (names, one a
// line), the text/uri-list answer (none when empty), then the drop's data
// under each named type in turn.
// Beyond not crashing: types are MIME types listed once, files are local
// and absolute, every item has one content type, and image data kept at a
// drop goes under a plain name of its own.

#include "fakes/FakePlatform.h"
#include "fuzz/FuzzSupport.h"
#include "linux/X11DragProbe.h"
#include "shelf/DragData.h"
#include "shelf/ShelfDrop.h"

#include <QMimeData>
#include <QSet>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

using namespace quillon;
using platform::linux_::X11DragProbe;
using quillon::fuzz::require;

namespace {

void requireFiles(const QList<QUrl>& files)
{
    for (const QUrl& url : files)
        require(url.isLocalFile() && url.toLocalFile().startsWith(QLatin1Char('/')));
}

void requireItemTypes(const DragData& drag)
{
    require(ShelfDrop::draggedContentTypes(drag).size() == drag.items.size());
    if (!drag.fileUrls.isEmpty() || drag.filesOfUnknownTypes)
        require(ShelfDrop::carriesFiles(drag));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fakes::FakePlatform fake;
    if (size == 0)
        return 0;
    const uint8_t head = data[0];
    const char* rest = reinterpret_cast<const char*>(data + 1);
    const qsizetype atomBytes = std::min<qsizetype>((head & 0x3F) * 4, qsizetype(size - 1));
    const QByteArray targetsAnswer(rest, atomBytes);
    QList<QByteArray> parts = QByteArray(rest + atomBytes, qsizetype(size - 1) - atomBytes).split('\0');
    while (parts.size() < 3)
        parts.push_back({});
    const QStringList names = QString::fromLatin1(parts[0]).split(QLatin1Char('\n'), Qt::SkipEmptyParts);

    // Under way: atoms the server has no name for are left out, as their
    // replies are.
    QStringList targets;
    for (const xcb_atom_t atom : X11DragProbe::atomsOf(targetsAnswer))
        if (atom >= 1 && atom <= xcb_atom_t(names.size()))
            targets << names[qsizetype(atom) - 1];
    const X11DragProbe::Study study =
        X11DragProbe::studyOf((head & 0x40) ? std::nullopt : std::optional(targets),
                              [&] { return QString::fromLatin1(parts[1]).split(QLatin1Char('\n')); },
                              [&]() -> std::optional<QByteArray> {
                                  if (parts[2].isEmpty())
                                      return std::nullopt;
                                  return parts[2];
                              });
    for (const QString& type : study.types)
        require(type.contains(QLatin1Char('/')));
    require(QSet<QString>(study.types.begin(), study.types.end()).size() == study.types.size());
    requireFiles(study.files);
    require(study.carries || study.files.isEmpty());

    fake.dragProbeImpl.startDrag(study.files, study.types, study.carries && study.files.isEmpty());
    requireItemTypes(DragData::fromProbe(fake.dragProbeImpl));

    // At the drop.
    QMimeData mime;
    for (qsizetype i = 0; i < names.size(); ++i)
        mime.setData(names[i], parts.value(3 + i));
    ShelfDrop::offersFiles(&mime);
    const DragData drop = DragData::fromMimeData(mime);
    requireFiles(drop.fileUrls);
    requireItemTypes(drop);
    for (const ShelfDrop::SnapshotEntry& entry : ShelfDrop::dataSnapshot(drop, names)) {
        require(!entry.data.isEmpty() && !entry.name.isEmpty() && !entry.name.contains(QLatin1Char('/')));
        require(entry.name != QLatin1String(".") && entry.name != QLatin1String(".."));
    }
    return 0;
}
