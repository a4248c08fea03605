// Feeds arbitrary bytes to the autostart entry's reader as the entry's text,
// and as the program path the entry is written for. Beyond not crashing:
// the entry written for any path reads as switched on, and its Exec line
// starts exactly that path, as the desktop-entry reader takes it apart.

#include "fuzz/FuzzSupport.h"
#include "linux/AutostartLoginItem.h"
#include "linux/DesktopEntry.h"

#include <cstdint>
#include <cstdlib>

using namespace quillon::platform;
using linux_::AutostartLoginItem;
using linux_::DesktopEntry;
using quillon::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    AutostartLoginItem::statusOf(bytes);

    // A path holds no NUL.
    const QString program = QString::fromUtf8(bytes);
    if (program.isEmpty() || program.contains(QChar(0)))
        return 0;
    const QByteArray entry = AutostartLoginItem::entry(program);
    require(AutostartLoginItem::statusOf(entry) == LoginItem::Status::enabled);
    const auto parsed = DesktopEntry::parse(entry);
    require(parsed.has_value());
    const auto arguments = DesktopEntry::arguments(parsed->value(QStringLiteral("Exec")));
    require(arguments.has_value() && *arguments == QStringList{program});
    return 0;
}
