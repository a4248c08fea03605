#include "linux/QtStatusItem.h"

#include <QPixmap>
#include <gtest/gtest.h>

using quillon::platform::linux_::QtStatusItem;

// Qt's offscreen platform answers for X11 too, but without a connection:
// showing the icon there once ended the process in its flush to the server.
TEST(QtStatusItem, ShowsOnAPlatformWithoutAnXConnection)
{
    QPixmap glyph(22, 22);
    glyph.fill(Qt::black);
    QIcon icon(glyph);
    icon.setIsMask(true);
    QtStatusItem item;
    item.setIcon(icon);
    EXPECT_EQ(item.icon().cacheKey(), icon.cacheKey());
}
