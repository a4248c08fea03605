#include "common/Desktop.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTimer>
#include <xcb/xcb.h>

namespace quillon::testing {

namespace {

QString findMissingDesktop()
{
    const QString through = QStringLiteral(
        "; desktop tests run on a virtual desktop of their own: through ctest, or by hand as "
        "scripts/with-desktop build/tests/test_desktop --gtest_filter=...");
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return QStringLiteral("DISPLAY is not set: no X server") + through;
    const QString display = qEnvironmentVariable("DISPLAY");
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    const bool answers = x && !xcb_connection_has_error(x);
    xcb_disconnect(x);
    if (!answers)
        return QStringLiteral("no X server answers on DISPLAY=%1").arg(display) + through;
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return QStringLiteral("Qt draws on its \"%1\" platform, not on the X server (QT_QPA_PLATFORM=%2)")
                   .arg(QGuiApplication::platformName(), qEnvironmentVariable("QT_QPA_PLATFORM")) +
               through;
    }
    struct Bus {
        const char* variable;
        const char* name;
        QDBusConnection (*connect)();
    };
    const Bus buses[] = {
        {"DBUS_SESSION_BUS_ADDRESS", "private session bus", &QDBusConnection::sessionBus},
        // Unset, the machine's own system bus would be used, and test services
        // would be registered on it.
        {"DBUS_SYSTEM_BUS_ADDRESS", "stand-in system bus", &QDBusConnection::systemBus},
    };
    for (const Bus& bus : buses) {
        if (qEnvironmentVariableIsEmpty(bus.variable))
            return QStringLiteral("%1 is not set: no %2").arg(bus.variable, bus.name) + through;
        const QDBusConnection connection = bus.connect();
        if (!connection.isConnected()) {
            return QStringLiteral("the %1 at %2=%3 does not answer: %4")
                       .arg(bus.name, bus.variable, qEnvironmentVariable(bus.variable),
                            connection.lastError().message()) +
                   through;
        }
    }
    return {};
}

} // namespace

QString missingDesktop()
{
    // The desktop does not come or go while a test program runs.
    static const QString missing = findMissingDesktop();
    return missing;
}

bool onDesktop() { return missingDesktop().isEmpty(); }

QString run(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool waitForCount(const std::function<int()>& count, int target, int stallMs)
{
    int last = count();
    while (last < target) {
        if (!waitFor([&] { return count() != last; }, stallMs))
            return false;
        last = count();
    }
    return true;
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The condition is looked at once a tick, whatever came meanwhile: some
    // act as they look (a drag nudged a pixel), and events their acts cause
    // must not drive them faster. Between ticks the loop sleeps as the
    // application's own does, so what runs as it goes to sleep runs here
    // too: the X connections hand out then the events a reply wait took off
    // their sockets, which would otherwise wait for the next event to come.
    bool ticked = false;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&ticked] { ticked = true; });
    tick.start(5);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        ticked = false;
        while (!ticked)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void nothingHappensFor(int ms, const char* reason)
{
    Q_UNUSED(reason);
    waitFor([] { return false; }, ms);
}

} // namespace quillon::testing
