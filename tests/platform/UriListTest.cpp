// A `text/uri-list` as the programs that offer one write it: RFC 2483's
// CR LF lines, the file managers' LF lines, no line end after the last,
// PCManFM's closing NUL, comments and blanks around the URLs.
#include "platform/UriList.h"

#include <gtest/gtest.h>

namespace quillon::platform {
namespace {

TEST(UriList, EachWriterOfTheListIsReadAlike)
{
    struct Case {
        const char* name;
        QByteArray body;
        QList<QByteArray> paths;
    };
    const QList<QByteArray> two{"/home/ann/a.txt", "/home/ann/b c.txt"};
    const Case cases[] = {
        {"RFC 2483, CR LF", "file:///home/ann/a.txt\r\nfile:///home/ann/b%20c.txt\r\n", two},
        {"LF lines", "file:///home/ann/a.txt\nfile:///home/ann/b%20c.txt\n", two},
        {"no line end after the last", "file:///home/ann/a.txt\r\nfile:///home/ann/b%20c.txt", two},
        {"PCManFM: one file, a NUL and no line end",
         QByteArray("file:///home/ann/a.txt\0", 23),
         {"/home/ann/a.txt"}},
        {"PCManFM: two files, CR LF between, a NUL at the end",
         QByteArray("file:///home/ann/a.txt\r\nfile:///home/ann/b%20c.txt\0", 51), two},
        {"a NUL after the last line end",
         QByteArray("file:///home/ann/a.txt\r\n\0", 25),
         {"/home/ann/a.txt"}},
        {"comments and blank lines",
         "# copied\r\n\r\nfile:///home/ann/a.txt\r\n#file:///home/ann/x\r\n\r\n",
         {"/home/ann/a.txt"}},
        {"blanks around a URL", "  file:///home/ann/a.txt \t\r\n\tfile:///home/ann/b%20c.txt  ", two},
        {"localhost and a clean path", "file://localhost/home/ann/./x/../a.txt\n", {"/home/ann/a.txt"}},
        {"another machine's file, a web page, a relative name",
         "file://elsewhere/home/ann/a.txt\r\nhttps://example.org/a.txt\r\na.txt\r\n",
         {}},
        {"a NUL inside a URL", QByteArray("file:///home/ann/a\0.txt\r\n", 25), {}},
        {"empty", "", {}},
        {"only a NUL", QByteArray("\0", 1), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QByteArray> paths;
        for (const QUrl& url : localFilesOfUriList(c.body))
            paths << localPath(url);
        EXPECT_EQ(paths, c.paths);
    }
}

} // namespace
} // namespace quillon::platform
