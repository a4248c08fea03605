#pragma once

#include <QLabel>
#include <QString>

namespace quillon {

/// A one-line label that ends what does not fit its width with "…", rather
/// than cutting it at the edge: a run of wide letters ("WWWW…") can be wider
/// than a text cut to a number of characters.
class ElidedLabel final : public QLabel {
public:
    explicit ElidedLabel(const QString& text = QString(), QWidget* parent = nullptr);

    /// The text whole, as given; `text()` is what shows.
    QString fullText() const { return m_full; }
    void setFullText(const QString& text);
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString m_full;
};

} // namespace quillon
