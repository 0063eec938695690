// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/RuntimeFolder.h"

#include "platform/linux/FileDescriptor.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quelmor {
namespace {

// The numbered names tried after the usual one. The names are the same at
// every start, so that a start finds the mpv an earlier one left playing.
constexpr int kOtherFolderNames = 8;

// The record holds one path: none is longer than Linux opens.
constexpr qint64 kLongestRecord = 4096;

// Opened only to be looked at, so a folder the owner may not read is one
// too; a link is not followed, wherever it leads.
FileDescriptor openFolder(const QString& path)
{
    return FileDescriptor(
        ::open(QFile::encodeName(path).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Whether what is open was made by the owner and may be changed by nobody
// else: `others` are the permission bits no one but the owner may have.
bool isOwners(int fd, uid_t owner, mode_t type, mode_t others)
{
    struct stat st
    {};
    return ::fstat(fd, &st) == 0 && (st.st_mode & S_IFMT) == type && st.st_uid == owner &&
           (st.st_mode & others) == 0;
}

// The record's folder must be the owner's to change: anyone else who may
// could put a record of their own there.
bool isSafeRecordFolder(const QString& path, uid_t owner)
{
    const FileDescriptor folder = openFolder(path);
    return folder.isOpen() && isOwners(folder.get(), owner, S_IFDIR, S_IWGRP | S_IWOTH);
}

// The record, opened and locked, so that launchers that start together make
// one fresh folder between them; it is held for the few system calls that
// read or write it.
FileDescriptor lockedRecord(const QString& path, uid_t owner)
{
    const QString folder = QFileInfo(path).absolutePath();
    QDir().mkpath(QFileInfo(folder).absolutePath());
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    if (!isSafeRecordFolder(folder, owner))
        return {};
    FileDescriptor record(::open(QFile::encodeName(path).constData(),
                                 O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!record.isOpen() || !isOwners(record.get(), owner, S_IFREG, S_IWGRP | S_IWOTH))
        return {};
    int locked;
    do
        locked = ::flock(record.get(), LOCK_EX);
    while (locked != 0 && errno == EINTR);
    return locked == 0 ? std::move(record) : FileDescriptor();
}

QString readRecord(int fd)
{
    QByteArray text(kLongestRecord + 1, '\0');
    qint64 length = 0;
    while (length < text.size()) {
        const ssize_t got = ::pread(fd, text.data() + length, size_t(text.size() - length), length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        length += got;
    }
    text.truncate(length);
    if (length > kLongestRecord || !text.endsWith('\n'))
        return {};
    text.chop(1);
    return QFile::decodeName(text);
}

bool writeRecord(int fd, const QString& folder)
{
    const QByteArray text = QFile::encodeName(folder) + '\n';
    return ::ftruncate(fd, 0) == 0 &&
           ::pwrite(fd, text.constData(), size_t(text.size()), 0) == text.size();
}

QString freshFolder(const RuntimeFolderPlaces& places)
{
    QByteArray name = QFile::encodeName(places.temporary +
                                        QStringLiteral("/quelmor-%1-XXXXXX").arg(places.owner));
    // mkdtemp makes it 0700, under a name no one had.
    if (::mkdtemp(name.data()) == nullptr)
        return {};
    return QFile::decodeName(name);
}

// The folder the record names, checked again: the record is only a name,
// and the folder may since have been removed, and its name taken.
QString recordedFolder(const RuntimeFolderPlaces& places)
{
    if (places.record.isEmpty())
        return {};
    const FileDescriptor record = lockedRecord(places.record, places.owner);
    if (!record.isOpen())
        return {};
    const QString recorded = readRecord(record.get());
    if (recorded.startsWith(u'/') && isPrivateFolder(recorded, places.owner))
        return recorded;
    const QString fresh = freshFolder(places);
    if (fresh.isEmpty() || !writeRecord(record.get(), fresh))
        return {};
    return fresh;
}

// The folder an earlier start recorded, while it is still this user's
// alone; nothing is made or written when there is no record.
QString folderOnRecord(const RuntimeFolderPlaces& places)
{
    struct stat st
    {};
    if (places.record.isEmpty() || ::lstat(QFile::encodeName(places.record).constData(), &st) != 0)
        return {};
    const FileDescriptor record = lockedRecord(places.record, places.owner);
    if (!record.isOpen())
        return {};
    const QString recorded = readRecord(record.get());
    return recorded.startsWith(u'/') && isPrivateFolder(recorded, places.owner) ? recorded
                                                                                : QString();
}

} // namespace

RuntimeFolderPlaces runtimeFolderPlaces()
{
    RuntimeFolderPlaces places;
    places.owner = ::geteuid();
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    places.usual = runtime.startsWith(u'/')
                       ? runtime + QStringLiteral("/quelmor")
                       : QDir::tempPath() + QStringLiteral("/quelmor-%1").arg(places.owner);
    places.temporary = QDir::tempPath();
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString home = qEnvironmentVariable("HOME");
    if (config.startsWith(u'/'))
        places.record = config + QStringLiteral("/quelmor/runtime-folder");
    else if (home.startsWith(u'/'))
        places.record = home + QStringLiteral("/.config/quelmor/runtime-folder");
    return places;
}

bool isPrivateFolder(const QString& path, uid_t owner)
{
    const FileDescriptor folder = openFolder(path);
    return folder.isOpen() && isOwners(folder.get(), owner, S_IFDIR, 077);
}

QString findRuntimeFolder(const RuntimeFolderPlaces& places)
{
    // A recorded folder comes first: launchers that started while another
    // user held the usual names still run there after the names are freed,
    // and a start that took a freed name would run beside them.
    if (QString recorded = folderOnRecord(places); !recorded.isEmpty())
        return recorded;
    for (int n = 0; n <= kOtherFolderNames; ++n) {
        const QString folder = n == 0 ? places.usual : places.usual + QStringLiteral("-%1").arg(n);
        // Made for this user alone; a name that is taken is only looked at.
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
        if (isPrivateFolder(folder, places.owner))
            return folder;
    }
    return recordedFolder(places);
}

} // namespace quelmor
