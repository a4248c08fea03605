// What a clipboard read asks another owner for, and in which order: the
// password manager's hint before any text, a secret's text never, and no
// target twice.
#include "linux/QtPasteboard.h"

#include <gtest/gtest.h>
#include <map>

namespace quillon::platform::linux_ {
namespace {

const QString hint = QStringLiteral("x-kde-passwordManagerHint");

/// An owner that answers from a table and records every target asked for;
/// a target without an answer is refused (or, for a large text, timed out).
struct RecordingOwner {
    std::map<QString, QByteArray> answers;
    QStringList asked;

    QtPasteboard::ReadTarget reader()
    {
        return [this](const QString& target) -> std::optional<QByteArray> {
            asked << target;
            const auto found = answers.find(target);
            return found == answers.end() ? std::nullopt : std::optional(found->second);
        };
    }
};

TEST(PasteboardContents, HintIsReadFirstAndEachTargetOnce)
{
    const QStringList captureTypes = {Pasteboard::plainTextType, hint};
    struct Case {
        const char* name;
        QStringList targets;
        std::map<QString, QByteArray> answers;
        QtPasteboard::SecretText secretText;
        QStringList asked;
        std::optional<QString> text;
        bool concealed;
    };
    const Case cases[] = {
        {"secret: the text is never asked for",
         {"TARGETS", "UTF8_STRING", "text/plain;charset=utf-8", hint},
         {{"UTF8_STRING", "hunter2"}, {hint, "secret"}},
         QtPasteboard::SecretText::unread,
         {hint},
         std::nullopt,
         true},
        {"secret of our own: read, since it is ours",
         {"UTF8_STRING", hint},
         {{"UTF8_STRING", "snippet"}, {hint, "secret"}},
         QtPasteboard::SecretText::read,
         {hint, "UTF8_STRING"},
         QStringLiteral("snippet"),
         true},
        {"a hint that is not secret: hint first, then the text",
         {"UTF8_STRING", hint, "TIMESTAMP"},
         {{"UTF8_STRING", "plain"}, {hint, "accepted"}},
         QtPasteboard::SecretText::unread,
         {hint, "UTF8_STRING"},
         QStringLiteral("plain"),
         false},
        {"a text that does not arrive is asked for once, under one name",
         {"UTF8_STRING", "text/plain;charset=utf-8"},
         {},
         QtPasteboard::SecretText::unread,
         {"UTF8_STRING"},
         std::nullopt,
         false},
        {"only the text name offered is asked for",
         {"text/plain;charset=utf-8"},
         {{"text/plain;charset=utf-8", "other name"}},
         QtPasteboard::SecretText::unread,
         {"text/plain;charset=utf-8"},
         QStringLiteral("other name"),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingOwner owner{c.answers, {}};
        const PasteboardContents contents =
            QtPasteboard::contentsOf(c.targets, owner.reader(), captureTypes, c.secretText);
        EXPECT_EQ(owner.asked, c.asked);
        EXPECT_EQ(contents.string(Pasteboard::plainTextType), c.text);
        EXPECT_EQ(contents.types.contains(Pasteboard::concealedType), c.concealed);
        if (c.answers.count(hint)) {
            EXPECT_EQ(contents.string(hint), QString::fromUtf8(c.answers.at(hint)));
        }
    }
}

// A read that stopped past the limit hands back a little more than the
// limit: the text is listed too large and kept nowhere, asked for once.
TEST(PasteboardContents, ATextOverTheLimitIsToldTooLargeNotKept)
{
    for (const qsizetype size : {qsizetype(10), qsizetype(11)}) {
        SCOPED_TRACE(size);
        RecordingOwner owner{{{"UTF8_STRING", QByteArray(size, 'x')}}, {}};
        const PasteboardContents contents =
            QtPasteboard::contentsOf({"UTF8_STRING", "text/plain;charset=utf-8"}, owner.reader(),
                                     {Pasteboard::plainTextType}, QtPasteboard::SecretText::unread, 10);
        EXPECT_EQ(owner.asked, QStringList{"UTF8_STRING"});
        const bool over = size > 10;
        EXPECT_EQ(contents.string(Pasteboard::plainTextType).has_value(), !over);
        EXPECT_EQ(contents.tooLarge, over ? QStringList{Pasteboard::plainTextType} : QStringList());
    }
}

} // namespace
} // namespace quillon::platform::linux_
