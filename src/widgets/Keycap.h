#pragma once

#include <QStringList>
#include <QWidget>

namespace quillon {

/// One key drawn as a small keycap.
class Keycap final : public QWidget {
    Q_OBJECT

public:
    enum class Look {
        /// In a form: at least 15 wide, a faint fill and edge in the text's
        /// colour.
        form,
        /// On a button's corner over the black shelf: dark, with light text
        /// in the widget's font. It never takes the mouse: clicks reach the
        /// button below.
        corner,
    };

    explicit Keycap(const QString& label, QWidget* parent = nullptr);
    Keycap(const QString& label, Look look, QWidget* parent = nullptr);
    QString label() const { return m_label; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    /// The corner look's size, in fractions of a pixel as its font measures.
    QSizeF fittingSize() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    Look m_look = Look::form;
};

/// A chord as keycaps in the order the text names the keys, the modifiers by
/// their Linux names, a right-hand one with its side ("Right Ctrl").
class KeyChip final : public QWidget {
    Q_OBJECT

public:
    explicit KeyChip(const QString& spec, QWidget* parent = nullptr);
    /// Each keycap's label, in order.
    QStringList parts() const;
};

/// Alternative chords, with "or" between each two.
class Hotkeys final : public QWidget {
    Q_OBJECT

public:
    explicit Hotkeys(const QStringList& keys, QWidget* parent = nullptr);
};

} // namespace quillon
