/*
 * Fills MachineFacts from the DMI files under /sys, from Qt's processor architecture, and from
 * sysconf's processor and memory counts.
 */
#include "linux/LinuxMachineFacts.h"

#include <QFile>
#include <QSysInfo>
#include <unistd.h>

namespace quillon::platform::linux_ {

namespace {

QString readFirstLine(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty string, which leaves the model unset.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readLine()).trimmed();
}

} // namespace

MachineFacts readMachineFacts()
{
    MachineFacts facts;
    const QString product = readFirstLine(QStringLiteral("/sys/class/dmi/id/product_name"));
    const QString vendor = readFirstLine(QStringLiteral("/sys/class/dmi/id/sys_vendor"));
    // The vendor is put in front only when the product name does not already start with it: vendor
    // "Maker" with product "Maker X1" stays "Maker X1", and with product "X1" it becomes "Maker
    // X1".
    if (!product.isEmpty())
        facts.model =
            vendor.isEmpty() || product.startsWith(vendor) ? product : vendor + QLatin1Char(' ') + product;
    facts.architecture = QSysInfo::currentCpuArchitecture();
    facts.cores = int(sysconf(_SC_NPROCESSORS_ONLN));
    facts.memoryBytes = qint64(sysconf(_SC_PHYS_PAGES)) * qint64(sysconf(_SC_PAGESIZE));
    return facts;
}

} // namespace quillon::platform::linux_
