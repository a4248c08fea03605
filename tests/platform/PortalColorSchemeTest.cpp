/*
 * Tests how the light or dark appearance is read, from the desktop portal's color-scheme value and
 * from a GTK theme name. The portal's 1 is dark and 2 light; 0, any other number and a non-number
 * give no answer. A theme is dark by the form of its name alone.
 */
#include "linux/PortalColorScheme.h"

#include <QDBusVariant>
#include <gtest/gtest.h>

namespace quillon {
namespace {

using platform::Appearance;
using platform::linux_::PortalColorScheme;

TEST(PortalColorScheme, ReadsThePortalsValueHoweverDeeplyWrapped)
{
    // Nests the number in QDBusVariant `depth` times, as D-Bus may hand it; depth 0 is the bare
    // number.
    const auto wrapped = [](uint scheme, int depth) {
        QVariant value = QVariant::fromValue(scheme);
        for (int i = 0; i < depth; ++i)
            value = QVariant::fromValue(QDBusVariant(value));
        return value;
    };
    for (const int depth : {0, 1, 2}) {
        EXPECT_EQ(PortalColorScheme::fromPortal(wrapped(1, depth)), Appearance::dark) << depth;
        EXPECT_EQ(PortalColorScheme::fromPortal(wrapped(2, depth)), Appearance::light) << depth;
        EXPECT_EQ(PortalColorScheme::fromPortal(wrapped(0, depth)), std::nullopt) << "no preference";
        EXPECT_EQ(PortalColorScheme::fromPortal(wrapped(7, depth)), std::nullopt);
    }
    EXPECT_EQ(PortalColorScheme::fromPortal(QVariant(QStringLiteral("dark"))), std::nullopt);
}

TEST(PortalColorScheme, AGtkThemeNamedDarkIsDark)
{
    // "dark" counts only after a ':' or '-', in either case, so "Darkroom" and the empty name are
    // light.
    const struct {
        const char* theme;
        Appearance appearance;
    } cases[] = {
        {"Adwaita:dark", Appearance::dark},
        {"Adwaita-dark", Appearance::dark},
        {"Arc-Dark-solid", Appearance::dark},
        {"Adwaita", Appearance::light},
        {"", Appearance::light},
        {"Darkroom", Appearance::light},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PortalColorScheme::fromGtkTheme(QString::fromLatin1(c.theme)), c.appearance) << c.theme;
}

} // namespace
} // namespace quillon
