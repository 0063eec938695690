// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Files as each platform keeps them. Paths are 8-bit texts: the system's own
// bytes on Linux, UTF-8 on Windows (made the system's wide names there).
// Nothing here includes a system header; each platform layer defines these.
namespace quelmor {

// Who else may use a file while we hold it open: Exclusive shares it with no
// one, DenyWrite with readers only, DenyNone with everyone. Windows has these
// as share modes; on Linux every part of the system takes advisory locks
// that stand for them.
enum class ShareMode
{
    Exclusive,
    DenyWrite,
    DenyNone
};

// Why a file operation failed: what the caller must tell apart, and the
// system's reason for a person ("permission denied").
struct FileFailure
{
    enum class Kind
    {
        NotFound, // nothing at the path, or a folder on the way is missing
        NotAFile, // a folder, device or FIFO where a regular file was wanted
        NoAccess, // permission denied, or held by another program
        Other     // a full disk, an I/O error, ...
    };
    Kind kind = Kind::Other;
    std::string reason;
};

// The folder a path names a file in: "." for a bare name.
std::string parentFolder(const std::string& path);
// The file's own name, without the folder parentFolder() gives.
std::string fileNameOf(const std::string& path);

// A regular file (or a link to one) is at the path; a folder is no file.
bool fileExists(const std::string& path);

// Anything is at the path (a file, a folder, ...), links followed.
bool pathExists(const std::string& path);

// Whether the path is absolute as the system reads it, rather than relative
// to the working folder: "/..." on Linux; on Windows a drive's "C:\..." or a
// network share's "\\server\...", with either slash.
bool isAbsolutePath(const std::string& path);

// Whether the path is absolute as Windows reads it, whichever system asks:
// for Windows' own folders, named in a Windows program's surroundings.
bool isAbsoluteWindowsPath(std::string_view path);

// What reading a whole file came to.
struct FileRead
{
    // The file is there and no larger than the limit: its bytes were read
    // (a failed read ends the reading as the end of the file does).
    bool read = false;
    // A regular file is there but could not be had with the share mode (held
    // by another program, no access).
    std::optional<FileFailure> openFailure;
};

// Reads the regular file at the path whole into `bytes` (whose room is used
// again, so reading thousands of small files takes no new memory for each),
// when it holds at most `limit` bytes; a larger one is not read.
FileRead readFileInto(const std::string& path, ShareMode share, std::uint64_t limit,
                      std::string& bytes);

// Makes the folder and any missing folder above it.
std::optional<FileFailure> makeFolders(const std::string& path);

// A new file beside a final path, written before it is known to be good: made
// exclusively under a name no one else has, never through a link, and held
// while open so that a file in use can be told from one that a program which
// died left behind. Unless it is moved into place, it is removed again when
// it goes out of scope. Its name is ".<final name>.<8 hex digits>.part".
class TemporaryFile
{
public:
    explicit TemporaryFile(std::string finalPath);
    ~TemporaryFile();
    TemporaryFile(TemporaryFile&& other) noexcept;
    TemporaryFile& operator=(TemporaryFile&&) = delete;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Why it could not be made, when it could not.
    const std::optional<FileFailure>& failure() const;
    const std::string& finalPath() const;

    // Writes every byte (some may be written when it fails).
    std::optional<FileFailure> write(std::string_view bytes);
    // Closes the file, reporting a late write failure.
    std::optional<FileFailure> close();
    // Moves the file to its final path by one rename, replacing what is there,
    // so a reader sees the old file or the whole new one.
    std::optional<FileFailure> replaceFinal();
    // Gives the file its final name unless that name is taken, in which case
    // the file there stays: only for files named by a digest of their
    // contents. The temporary file is gone afterwards either way.
    std::optional<FileFailure> publishFinal();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The final name (without its folder) of a file TemporaryFile names
// ".<final name>.<8 lowercase hex digits>.part"; none for any other name.
std::optional<std::string_view> temporaryFileFinalName(std::string_view name);

// Whether a final name is one of the caller's own, whose leftovers it may
// remove.
using FinalNameTest = std::function<bool(std::string_view finalName)>;

// Removes from the folder the temporary files that runs which ended without
// tidying up left behind: regular files named as TemporaryFile names them,
// for a final name `ours` accepts, that no one holds. The folder may be
// anyone's, so a look-alike of another program's stays. Returns how many went.
int removeAbandonedTemporaryFiles(const std::string& folder, const FinalNameTest& ours);

} // namespace quelmor
