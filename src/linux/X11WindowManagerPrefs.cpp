/*
 * Decides whether the running window manager tiles windows dragged to a screen edge.
 * windowManagerName() opens an X connection once, lazily, and reads the name through the
 * _NET_SUPPORTING_WM_CHECK window; forWindowManager() picks a reader by that name: GSettings for
 * Mutter or GNOME Shell, kwinrc for KWin, the xfconf channel XML for xfwm4. An unrecognised
 * manager gives none, while each reader counts a missing setting or unreadable file as enabled.
 * The parsing in kwinEdgeTilingOf() and xfwmEdgeTilingOf() works on given bytes, apart from
 * reading files.
 */
#include "linux/X11WindowManagerPrefs.h"

#include "linux/Ewmh.h"
#include "linux/GSettingsKey.h"
#include "linux/X11Connection.h"

#include <QFile>
#include <QXmlStreamReader>

namespace quillon::platform::linux_ {

X11WindowManagerPrefs::X11WindowManagerPrefs(QString configHome)
    : m_configHome(std::move(configHome))
{
}

X11WindowManagerPrefs::~X11WindowManagerPrefs() = default;

QString X11WindowManagerPrefs::windowManagerName()
{
    // Only one attempt is made; a failed open is remembered, so later calls return an empty name
    // without retrying.
    if (!m_triedX) {
        m_triedX = true;
        m_x = X11Connection::open();
    }
    if (!m_x)
        return {};
    Ewmh ewmh(*m_x);
    const auto check = ewmh.windowValue(m_x->root(), "_NET_SUPPORTING_WM_CHECK");
    if (!check)
        return {};
    // A check window without _NET_WM_NAME gives an empty name, which forWindowManager() maps to
    // none.
    return ewmh.utf8(*check, "_NET_WM_NAME").value_or(QString());
}

std::optional<bool> X11WindowManagerPrefs::edgeTilingEnabled()
{
    return forWindowManager(windowManagerName(), m_configHome);
}

std::optional<bool> X11WindowManagerPrefs::forWindowManager(const QString& name, const QString& configHome,
                                                            const std::optional<QString>& schemaDir)
{
    // Matching ignores case, so a name such as "KWin" starts with "kwin".
    const QString lower = name.toLower();
    if (lower.contains(QLatin1String("mutter")) || lower.contains(QLatin1String("gnome shell")))
        return mutterEdgeTiling(schemaDir);
    if (lower.startsWith(QLatin1String("kwin")))
        return kwinEdgeTiling(configHome);
    if (lower.startsWith(QLatin1String("xfwm4")))
        return xfwmEdgeTiling(configHome);
    return std::nullopt;
}

std::optional<bool> X11WindowManagerPrefs::mutterEdgeTiling(const std::optional<QString>& schemaDir)
{
    // Stays true when the callback does not run; only a missing schema yields none.
    bool enabled = true;
    const auto found =
        GSettingsKey::read("org.gnome.mutter", "edge-tiling", schemaDir, [&](GSettings* settings) {
            enabled = GSettingsKey::boolean(settings, "edge-tiling");
        });
    if (found == GSettingsKey::Found::noSchema)
        return std::nullopt;
    return enabled;
}

namespace {

// Bounds what is read of a settings file: these are a few KiB.
constexpr qint64 largestSettingsFile = 1 << 20;

// The file's first MiB; none when it cannot be read.
std::optional<QByteArray> readSettingsFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A larger file is cut at the bound rather than failing.
    return file.read(largestSettingsFile);
}

// A boolean as KConfig reads one; none for any other text, which reads as
// the default.
std::optional<bool> kconfigBoolean(const QByteArray& text)
{
    // Compared lowercased, so "TRUE" and "Yes" count as well.
    const QByteArray lower = text.toLower();
    if (lower == "true" || lower == "on" || lower == "yes" || lower == "1")
        return true;
    if (lower == "false" || lower == "off" || lower == "no" || lower == "0")
        return false;
    return std::nullopt;
}

} // namespace

bool X11WindowManagerPrefs::kwinEdgeTiling(const QString& configHome)
{
    // An unreadable file becomes empty text, which reads as the default: enabled.
    return kwinEdgeTilingOf(readSettingsFile(configHome + QStringLiteral("/kwinrc")).value_or(QByteArray()));
}

bool X11WindowManagerPrefs::kwinEdgeTilingOf(const QByteArray& kwinrc)
{
    // KConfig's format: "[Group]" lines, "Key=Value" lines and "#" comments;
    // of a key given twice the last counts. "Key[$i]" is a locked value.
    std::optional<bool> sides;
    std::optional<bool> top;
    bool inWindows = false;
    for (const QByteArray& raw : kwinrc.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            // Any other group header ends the [Windows] section; keys before the first header are
            // ignored.
            inWindows = line == "[Windows]";
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        // Skips lines with no '=' and lines whose key would be empty.
        if (!inWindows || equals <= 0)
            continue;
        QByteArray key = line.left(equals).trimmed();
        // The locked form "Key[$i]" is treated as the same key.
        if (key.endsWith("[$i]"))
            key.chop(4);
        // An unrecognised value resets the key to its default: ElectricBorderTiling=false followed
        // by ElectricBorderTiling=maybe leaves sides unset, so tiling reads as on. Only both keys
        // set to false return false.
        const std::optional<bool> value = kconfigBoolean(line.mid(equals + 1).trimmed());
        if (key == "ElectricBorderTiling")
            sides = value;
        else if (key == "ElectricBorderMaximize")
            top = value;
    }
    // Side edges tile, the top edge maximises; either counts.
    return sides.value_or(true) || top.value_or(true);
}

bool X11WindowManagerPrefs::xfwmEdgeTiling(const QString& configHome)
{
    const auto channel =
        readSettingsFile(configHome + QStringLiteral("/xfce4/xfconf/xfce-perchannel-xml/xfwm4.xml"));
    // An unreadable channel file counts as enabled.
    return !channel || xfwmEdgeTilingOf(*channel);
}

bool X11WindowManagerPrefs::xfwmEdgeTilingOf(const QByteArray& channel)
{
    QXmlStreamReader xml(channel);
    QStringList path;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // Other elements push an empty entry so the path depth still matches the end elements,
            // and the parent check only ever matches a property named "general".
            if (xml.name() != QLatin1String("property")) {
                path << QString();
                continue;
            }
            const QString name = xml.attributes().value(QLatin1String("name")).toString();
            path << name;
            // Only tile_on_move directly inside the "general" property counts; any value but
            // "false", including none, enables it.
            if (path.size() >= 2 && path[path.size() - 2] == QLatin1String("general") &&
                name == QLatin1String("tile_on_move"))
                return xml.attributes().value(QLatin1String("value")) != QLatin1String("false");
        } else if (token == QXmlStreamReader::EndElement && !path.isEmpty()) {
            path.removeLast();
        }
    }
    // A channel without that property counts as enabled.
    return true;
}

} // namespace quillon::platform::linux_
