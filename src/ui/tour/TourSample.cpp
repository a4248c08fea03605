#include "ui/tour/TourSample.h"

#include "support/AppFiles.h"
#include "support/AtomicFile.h"
#include "support/OwnFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <cmath>

namespace quillon {

namespace {

QImage draw()
{
    const QSize size(640, 400);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // 305° measured y-up runs towards the bottom right; with y down that is
    // the direction (cos 305°, −sin 305°).
    const double angle = 305.0 * M_PI / 180.0;
    const QPointF direction(std::cos(angle), -std::sin(angle));
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    const double reach =
        std::abs(direction.x()) * size.width() / 2 + std::abs(direction.y()) * size.height() / 2;
    QLinearGradient gradient(centre - direction * reach, centre + direction * reach);
    gradient.setColorAt(0, QColor::fromRgbF(0.357f, 0.357f, 0.839f));
    gradient.setColorAt(1, QColor::fromRgbF(0.667f, 0.42f, 0.44f));
    painter.fillRect(image.rect(), gradient);

    QFont font = painter.font();
    font.setPixelSize(54);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(QColor::fromRgbF(1, 1, 1, 0.92f));
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Quillon"));
    return image;
}

} // namespace

QString TourSample::path()
{
    return AppFiles::root() + QStringLiteral("/Onboarding/Quillon Sample.png");
}

std::optional<QString> TourSample::imageURL()
{
    const QString file = path();
    // A picture or a folder of another account's is not shown as Quillon's:
    // it goes aside, and a new picture is drawn.
    if (!OwnFile::keepOut(QFileInfo(file).path()) || !OwnFile::keepOut(file))
        return std::nullopt;
    if (QFileInfo(file).isFile())
        return file;
    // A write cut short by a crash leaves its temporary file; this path
    // is written nowhere else.
    AtomicFile::removeLeftovers(file);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!draw().save(&buffer, "PNG") || !AtomicFile::write(file, png))
        return std::nullopt;
    return file;
}

} // namespace quillon
