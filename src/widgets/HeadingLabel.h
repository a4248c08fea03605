#pragma once

#include <QLabel>

namespace quillon {

/// A title that assistive technology reads as a heading, named by its
/// accessible name (which may say more than the text shown, such as where
/// in a sequence the page stands), else by its text. It is no Tab stop, but
/// the focus can be put on it so a screen reader says where a person is.
class HeadingLabel final : public QLabel {
    Q_OBJECT

public:
    explicit HeadingLabel(const QString& text, QWidget* parent = nullptr);
};

} // namespace quillon
