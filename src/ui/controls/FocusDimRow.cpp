/*
 * Shows the focus dimming alpha on a slider whose integer positions are the alpha times
 * `resolution`, next to a truncated percentage. Dragging goes through moved, which previews the
 * value on the focus feature and holds it in `m_dragValue`, and then released, which stores it.
 * Changes with no drag come through stepped, which stores each value at once. reload and showValue
 * set the slider with its signals blocked, so showing a stored value never writes it back.
 */
#include "ui/controls/FocusDimRow.h"

#include "features/focus/FocusFeature.h"
#include "settings/Settings.h"
#include "ui/SettingsModel.h"
#include "ui/controls/Glyph.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <cmath>
#include <utility>

namespace quillon {

FocusDimRow::FocusDimRow(SettingsModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new QLabel(QStringLiteral("Dim strength")), 0, Qt::AlignVCenter);
    layout->addStretch(1);

    m_slider = new QSlider(Qt::Horizontal);
    // Rounded to the nearest position: 0.1 and 0.8 give 10 and 80.
    m_slider->setRange(int(std::lround(minimum * resolution)), int(std::lround(maximum * resolution)));
    // One position per arrow key (1%) and ten per page step (10%).
    m_slider->setSingleStep(resolution / 100);
    m_slider->setPageStep(resolution / 10);
    m_slider->setFixedWidth(200);
    m_slider->setAccessibleName(QStringLiteral("Dim strength"));
    m_slider->setAccessibleDescription(QStringLiteral("percent"));
    layout->addWidget(m_slider, 0, Qt::AlignVCenter);

    m_percent = new QLabel;
    m_percent->setFont(pixelFont(m_percent->font(), 12));
    m_percent->setForegroundRole(QPalette::WindowText);
    m_percent->setFixedWidth(38);
    m_percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(m_percent, 0, Qt::AlignVCenter);

    connect(m_slider, &QSlider::sliderMoved, this, &FocusDimRow::moved);
    connect(m_slider, &QSlider::sliderReleased, this, &FocusDimRow::released);
    // valueChanged also fires during a drag; stepped ignores those while the thumb is held down.
    connect(m_slider, &QSlider::valueChanged, this, &FocusDimRow::stepped);
    reload();
}

QString FocusDimRow::percentText(double value)
{
    // A non-finite value shows a dash instead of a number.
    if (!std::isfinite(value))
        return QStringLiteral("–");
    return QString::number(static_cast<long long>(std::trunc(value * 100))) + QLatin1Char('%');
}

void FocusDimRow::reload()
{
    // A reload in the middle of a drag would move the thumb back to the stored value, so it is
    // skipped until the release.
    if (m_dragValue)
        return;
    showValue(m_model.features.settings.defaults().doubleForKey(SettingsKeys::focusAlpha));
}

void FocusDimRow::showValue(double value)
{
    {
        // An imported value outside the range sits at the slider's end and
        // stays as stored until the person moves it.
        const QSignalBlocker quiet(m_slider);
        // A non-finite value puts the thumb at the minimum; 0.95 puts it at 80 while the label
        // still reads "95%".
        const double shown = std::isfinite(value) ? std::clamp(value, minimum, maximum) : minimum;
        m_slider->setValue(int(std::lround(shown * resolution)));
    }
    m_percent->setText(percentText(value));
}

void FocusDimRow::moved(int position)
{
    // A position of 35 is an alpha of 0.35, previewed without being stored.
    const double value = double(position) / resolution;
    m_dragValue = value;
    m_percent->setText(percentText(value));
    m_model.features.focus.applyAlpha(value);
}

void FocusDimRow::released()
{
    // Clears the drag before storing, and a release with no move in between stores nothing.
    if (const auto value = std::exchange(m_dragValue, std::nullopt))
        store(*value);
}

void FocusDimRow::stepped(int position)
{
    // Values that come while the thumb is held are the drag's; its release
    // stores the last one.
    if (m_slider->isSliderDown())
        return;
    // For example a Page Up from 30 arrives as 40 and is stored as 0.4.
    const double value = double(position) / resolution;
    m_percent->setText(percentText(value));
    store(value);
}

void FocusDimRow::store(double value)
{
    // Stores through the settings object only; the focus feature is sent the value only during
    // drags, through applyAlpha.
    m_model.features.settings.set(value, SettingsKeys::focusAlpha);
}

} // namespace quillon
