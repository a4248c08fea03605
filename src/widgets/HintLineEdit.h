#pragma once

#include <QLineEdit>
#include <QString>

namespace quillon {

/// A one-line field that shows a grey hint while it is empty, as a
/// placeholder does, without giving the hint to assistive technology: Qt
/// offers a line edit's placeholder as its description, so a screen reader
/// reads an empty field's example ("30", "addr") as if it were typed in.
class HintLineEdit final : public QLineEdit {
    Q_OBJECT

public:
    explicit HintLineEdit(const QString& text = QString(), QWidget* parent = nullptr);

    /// The hint shown while the field is empty.
    QString hint() const { return m_hint; }
    void setHint(const QString& hint);

protected:
    void paintEvent(QPaintEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    QString m_hint;
    /// Text being composed by an input method, shown where the hint would be.
    bool m_composing = false;
};

} // namespace quillon
