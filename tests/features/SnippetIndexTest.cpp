#include "features/snippets/SnippetIndex.h"

#include "features/snippets/SnippetStore.h"

#include <gtest/gtest.h>
#include <random>

namespace quillon {
namespace {

// The index answers each query as the store's plain search does, whatever
// the queries before it: typed on, deleted back, or replaced.
void expectSameAsTheStore(SnippetIndex& index, const std::vector<Snippet>& library, const QString& query)
{
    EXPECT_EQ(index.matches(query), SnippetStore::matchIndices(query, library))
        << "query \"" << query.toStdString() << "\"";
}

TEST(SnippetIndexTest, RanksAsTheStoreDoesWhileAQueryIsTypedAndDeleted)
{
    const std::vector<Snippet> library{
        {QUuid::createUuid(), "sig", "Best regards"},
        {QUuid::createUuid(), "addr", "see sig below"},
        {QUuid::createUuid(), "mysig", "x"},
        {QUuid::createUuid(), "Sign-off", "y"},
        {QUuid::createUuid(), "\u212Aelvin", "ÄRGER über"},    // the Kelvin sign lower-cases to k
        {QUuid::createUuid(), "Caf\u00e9", "na\u00efve Text"}, // ASCII first, then not
        {QUuid::createUuid(), "\u0130stanbul", "two-character lower case"},
        {QUuid::createUuid(), "", ""},
    };
    SnippetIndex index(library);
    EXPECT_EQ(index.size(), library.size());
    const QStringList queries{"  :SIG\t", "sign-off", "kelvin", "CAFÉ ", "na\u00efve", "i\u0307st", "ärger"};
    for (const QString& query : queries) {
        // Typed key by key, then deleted key by key.
        for (qsizetype length = 0; length <= query.size(); ++length)
            expectSameAsTheStore(index, library, query.left(length));
        for (qsizetype length = query.size(); length >= 0; --length)
            expectSameAsTheStore(index, library, query.left(length));
        // Replaced whole, from a query it does not extend, and grown by
        // more than one character at once (keys searched together).
        expectSameAsTheStore(index, library, query);
        expectSameAsTheStore(index, library, "zz" + query);
        expectSameAsTheStore(index, library, query.left(2));
        expectSameAsTheStore(index, library, query);
    }
}

TEST(SnippetIndexTest, RanksAsTheStoreDoesOverARandomLibraryAndTyping)
{
    // Few letters, so that queries match in triggers and bodies alike.
    const QString letters = QStringLiteral("abAB :\u00e9\u00c9\u212A");
    std::mt19937 random(64);
    const auto text = [&](int longest) {
        QString made;
        for (int n = int(random() % unsigned(longest + 1)); n > 0; --n)
            made += letters[qsizetype(random() % unsigned(letters.size()))];
        return made;
    };
    std::vector<Snippet> library;
    for (int i = 0; i < 300; ++i)
        library.push_back({QUuid::createUuid(), text(6), text(20)});
    SnippetIndex index(library);
    QString query;
    for (int key = 0; key < 2000; ++key) {
        // Mostly typing, some deleting, now and then a fresh query.
        const unsigned roll = random() % 10;
        if (roll < 6)
            query += letters[qsizetype(random() % unsigned(letters.size()))];
        else if (roll < 9)
            query.chop(1);
        else
            query = text(4);
        expectSameAsTheStore(index, library, query);
        if (HasFailure())
            return;
    }
}

} // namespace
} // namespace quillon
