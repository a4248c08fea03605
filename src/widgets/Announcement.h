#pragma once

#include <QWidget>

namespace quillon {

/// A line a screen reader reads out as it is said, wherever the focus is:
/// to assistive technology a notification, named with the line, that comes
/// into view when said. It draws nothing and takes no room. For what the
/// AT-SPI bridge would not carry otherwise (Qt 6.4 sends no change of an
/// expanded state, and a name or description change reaches a screen reader
/// without its words).
class Announcement final : public QWidget {
    Q_OBJECT

public:
    explicit Announcement(QWidget* parent = nullptr);

    /// Reads `line` out, once.
    void say(const QString& line);
    /// Out of view again, so nothing is read twice.
    void quiet();
    QString line() const { return m_line; }

private:
    QString m_line;
};

} // namespace quillon
