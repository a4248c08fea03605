#pragma once

// Whether a text the list menu lays out to show whole (an empty state, a
// placeholder) shows every word of `expected` within the menu's width.

#include "widgets/FittedText.h"
#include "widgets/ListMenuLayout.h"

#include <QFontMetricsF>
#include <QString>
#include <gtest/gtest.h>

#include <optional>

namespace quillon::testing {

inline ::testing::AssertionResult shownWhole(const std::optional<FittedText>& shown, const QString& expected)
{
    if (!shown)
        return ::testing::AssertionFailure() << "not shown";
    if (!shown->whole || shown->text != expected)
        return ::testing::AssertionFailure() << "cut to \"" << shown->text.toStdString() << "\"";
    const QFontMetricsF metrics(shown->font);
    // Laid out as it is drawn: every line within the frame's width, all
    // lines within its height, the frame inside the panel.
    const QRectF needed =
        metrics.boundingRect(QRectF(0, 0, shown->frame.width(), 1e6), shown->flags, shown->text);
    if (needed.width() > shown->frame.width() || needed.height() > shown->frame.height() + 0.5)
        return ::testing::AssertionFailure()
               << "needs " << needed.width() << " x " << needed.height() << ", has " << shown->frame.width()
               << " x " << shown->frame.height();
    if (shown->frame.left() < 0 || shown->frame.right() > ListMenuLayout::panelWidth)
        return ::testing::AssertionFailure()
               << "outside the panel: " << shown->frame.left() << " to " << shown->frame.right();
    return ::testing::AssertionSuccess()
           << "whole at " << shown->font.pixelSize() << " px, " << (shown->flags ? "wrapped" : "one line");
}

} // namespace quillon::testing
