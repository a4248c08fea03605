#pragma once

#include <QMargins>
#include <QWidget>

namespace quillon {

/// The tour's header: the title row its owner lays out, and below it a thin
/// line filled as far as the tour has come. The line is painted, not a
/// progress bar of its own: the card's heading already says where the tour
/// stands ("Snap, 2 of 14"), so a screen reader has nothing more to read
/// here, and no percentage to read out.
class TourHeader final : public QWidget {
    Q_OBJECT

public:
    /// `margins` surround the title row and the line together.
    explicit TourHeader(const QMargins& margins, QWidget* parent = nullptr);

    static constexpr int lineHeight = 6;
    static constexpr int lineGap = 10;

    /// Where the owner lays out the title row: the line's room is kept below.
    QMargins textMargins() const;
    /// From 0 (nothing) to 1 (the whole line).
    void setProgress(double progress);
    double progress() const { return m_progress; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMargins m_margins;
    double m_progress = 0;
};

} // namespace quillon
