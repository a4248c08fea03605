/*
 * Writes a ZIP archive from file system paths, calling libzip through function pointers that are
 * loaded the first time an archive is made. create opens a new archive and gives each input a
 * top-level name, taken from its last path component and numbered when that name is already used.
 * It then hands each input to add, which walks folders recursively, stores links as their target
 * text and stores files as libzip file sources. Entries that cannot be examined or read are
 * skipped silently. create fails only when libzip is missing, when the archive cannot be opened,
 * when nothing at all was added, or when the final close fails.
 */
#include "shelf/ZipArchive.h"

#include "shelf/ShelfStore.h"
#include "support/SharedLibrary.h"

#include <QFile>
#include <QSet>

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace quillon {

namespace {

// libzip brings libcrypto and the compressors with it: opened on the first
// archive rather than loaded and relocated by every start.
#define QUILLON_ZIP_FUNCTIONS(X)                                                                             \
    X(zip_open)                                                                                              \
    X(zip_close)                                                                                             \
    X(zip_discard)                                                                                           \
    X(zip_strerror)                                                                                          \
    X(zip_error_init_with_code)                                                                              \
    X(zip_error_strerror)                                                                                    \
    X(zip_error_fini)                                                                                        \
    X(zip_get_num_entries)                                                                                   \
    X(zip_file_add)                                                                                          \
    X(zip_dir_add)                                                                                           \
    X(zip_source_buffer)                                                                                     \
    X(zip_source_file)                                                                                       \
    X(zip_source_free)                                                                                       \
    X(zip_file_set_external_attributes)                                                                      \
    X(zip_file_set_mtime)                                                                                    \
    X(zip_set_file_compression)
// The same function list expands here into Zip's members and, in load, into the slots that
// SharedLibrary fills, so a name added to QUILLON_ZIP_FUNCTIONS is both declared and looked up.
#define QUILLON_ZIP_MEMBER(name) QUILLON_LIBRARY_MEMBER(, name)

struct Zip {
    QUILLON_ZIP_FUNCTIONS(QUILLON_ZIP_MEMBER)

    bool load()
    {
        return SharedLibrary::open("libzip.so.4", "ZIP", {QUILLON_ZIP_FUNCTIONS(QUILLON_LIBRARY_SLOT)});
    }
};

// A Unix mode is kept in the high 16 bits of the external attributes: a plain file at 0100644
// (0x81A4) becomes 0x81A40000, and the type bits let readers tell a link from a file.
constexpr zip_uint32_t unixAttributes(mode_t mode)
{
    return zip_uint32_t(mode) << 16;
}

bool readable(const fs::path& path)
{
    // Opened only to see whether reading works, so that an unreadable file is left out here
    // instead of being handed to libzip.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

/// UTF-8 names are marked so; any other name keeps its bytes unmarked.
zip_flags_t nameEncoding(const std::string& name)
{
    const QByteArray bytes = QByteArray::fromStdString(name);
    // Bytes that are valid UTF-8 survive the round trip unchanged; a lone 0xE9 byte decodes to
    // U+FFFD and encodes back as EF BF BD, so the comparison fails and the name is stored raw.
    return QString::fromUtf8(bytes).toUtf8() == bytes ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_RAW;
}

void setAttributes(const Zip& z, zip_t* archive, zip_int64_t index, const struct stat& info)
{
    // ZIP_OPSYS_UNIX tells readers to interpret the attributes as a Unix mode.
    z.zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                       unixAttributes(info.st_mode));
    z.zip_file_set_mtime(archive, zip_uint64_t(index), info.st_mtime, 0);
}

/// Adds `path` as `name`; a folder with everything below it. Entries that
/// cannot be read are left out, as a copy would skip them.
void add(const Zip& z, zip_t* archive, const fs::path& path, const std::string& name)
{
    struct stat info {};
    // lstat looks at a link itself, never at its target; an entry that vanished is skipped.
    if (::lstat(path.c_str(), &info) != 0)
        return;
    if (S_ISLNK(info.st_mode)) {
        std::error_code error;
        const std::string target = fs::read_symlink(path, error).native();
        if (error)
            return;
        // libzip frees the copy once the archive is written.
        void* copy = std::malloc(target.size() + 1);
        if (!copy)
            return;
        std::memcpy(copy, target.data(), target.size());
        zip_source_t* source = z.zip_source_buffer(archive, copy, target.size(), 1);
        // The source was not made, so the buffer is still this function's to free.
        if (!source) {
            std::free(copy);
            return;
        }
        const zip_int64_t index = z.zip_file_add(archive, name.c_str(), source, nameEncoding(name));
        // When the add fails the source stays with the caller, so it is freed here.
        if (index < 0) {
            z.zip_source_free(source);
            return;
        }
        setAttributes(z, archive, index, info);
    } else if (S_ISDIR(info.st_mode)) {
        const zip_int64_t index = z.zip_dir_add(archive, name.c_str(), nameEncoding(name));
        // When the folder entry cannot be added, nothing below it is added either.
        if (index < 0)
            return;
        setAttributes(z, archive, index, info);
        std::error_code error;
        std::vector<fs::path> children;
        // A listing error ends the walk, but the children found before it are still added.
        for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error))
            children.push_back(it->path());
        // Sorting makes the entry order independent of the order in which the folder is read.
        std::sort(children.begin(), children.end());
        for (const fs::path& child : children)
            add(z, archive, child, name + '/' + child.filename().native());
    } else if (S_ISREG(info.st_mode)) {
        if (!readable(path))
            return;
        zip_source_t* source = z.zip_source_file(archive, path.c_str(), 0, -1);
        if (!source)
            return;
        const zip_int64_t index = z.zip_file_add(archive, name.c_str(), source, nameEncoding(name));
        if (index < 0) {
            z.zip_source_free(source);
            return;
        }
        setAttributes(z, archive, index, info);
        // libzip deflates at level 9 unless told: half again the time of
        // zip's level 6 for a few bytes less.
        z.zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFAULT, 6);
    }
}

} // namespace

bool ZipArchive::create(const QString& archivePath, const QList<QByteArray>& inputs, QString& error)
{
    const Zip* z = SharedLibrary::loadedOnce<Zip>();
    if (!z) {
        error = QStringLiteral("libzip could not be loaded");
        return false;
    }
    int openError = 0;
    // ZIP_EXCL makes the open fail when the archive already exists, so an existing file is never
    // overwritten.
    zip_t* archive =
        z->zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_EXCL, &openError);
    if (!archive) {
        zip_error_t details;
        z->zip_error_init_with_code(&details, openError);
        error = QString::fromUtf8(z->zip_error_strerror(&details));
        z->zip_error_fini(&details);
        return false;
    }
    QSet<QByteArray> taken;
    for (const QByteArray& input : inputs) {
        // A path ending in '/' gives an empty base and is skipped, for example "/home/a/notes/".
        const QByteArray base = input.mid(input.lastIndexOf('/') + 1);
        if (base.isEmpty())
            continue;
        QByteArray name = base;
        for (int counter = 2; taken.contains(name); ++counter)
            name = ShelfStore::numberedName(base, counter);
        // A name stays taken even when add later skips its input.
        taken.insert(name);
        add(*z, archive, fs::path(input.toStdString()), name.toStdString());
    }
    // When every input was skipped, discarding the archive leaves no file behind.
    if (z->zip_get_num_entries(archive, 0) == 0) {
        z->zip_discard(archive);
        error = QStringLiteral("no input could be read");
        return false;
    }
    // The archive is written only at close, and the file sources are read then; on failure,
    // discard releases the handle.
    if (z->zip_close(archive) != 0) {
        error = QString::fromUtf8(z->zip_strerror(archive));
        z->zip_discard(archive);
        return false;
    }
    return true;
}

} // namespace quillon
