// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "digest/Md5.h"
#include "tools/publish/LogoFile.h"
#include "tools/publish/PositionIndex.h"
#include "tools/publish/RegularFile.h"

#include <QSize>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelmor {

// The logos of a catalogue, each file checked once and each content kept
// once, in a few dozen bytes a file besides its path: a catalogue of 200,000
// stations with a logo each holds no more than some 20 MiB for them, and one
// whose stations share a few logo files no more than for those.
class LogoSet
{
public:
    // What a station's logo is.
    struct Checked
    {
        std::uint32_t logo = 0; // the position of its content, from 0 in the order first met
        QSize size;             // of its picture
    };

    // Logo files are found relative to the folder (the stations file's).
    explicit LogoSet(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // The logo in the file a station names, found relative to the folder and
    // named in messages by the path tried. A file met before (by device and
    // inode, whatever the path or link to it) is not read again, and bytes met
    // before in another file are not decoded again. Raises Error as readLogo
    // and checkLogoPicture do.
    Checked add(std::string_view logoFile);

    // The path tried for a logo file a station names.
    std::string pathTried(std::string_view logoFile) const;

    // How many distinct contents, the logos to publish.
    std::size_t size() const { return logos_.size(); }
    const Md5Digest& digest(std::uint32_t logo) const { return logos_[logo].digest; }
    // The first file met with the logo's bytes, from which it is published.
    LogoSource source(std::uint32_t logo) const;

    // The path of the logo file with that identity, when one was read.
    std::optional<std::string> pathOf(const FileIdentity& identity) const;

private:
    struct File
    {
        FileIdentity identity;
        std::uint32_t logo;
        std::uint32_t nameEnd; // in names_, where the next file's name begins
    };
    struct Logo
    {
        Md5Digest digest;
        std::uint32_t file; // the first with these bytes
        std::uint16_t width;
        std::uint16_t height;
    };

    std::optional<std::uint32_t> fileWith(const FileIdentity& identity) const;
    std::optional<std::uint32_t> logoWith(const Md5Digest& digest) const;
    void addFile(const FileIdentity& identity, std::uint32_t logo, std::string_view logoFile);
    std::string pathOfFile(std::uint32_t file) const;
    Checked checked(std::uint32_t logo) const;

    std::filesystem::path folder_;
    std::vector<File> files_;
    std::vector<Logo> logos_;
    std::string names_; // every file's name as a station wrote it, one after another
    PositionIndex filesByIdentity_;
    PositionIndex logosByDigest_;
};

} // namespace quelmor
