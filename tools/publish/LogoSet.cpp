// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/publish/LogoSet.h"

#include <cstring>

namespace quelmor {
namespace {

// Device and inode numbers are small and close together: their bits are mixed
// (the finaliser of splitmix64), so that the table's low bits spread them.
std::uint64_t mixed(std::uint64_t value)
{
    // Each step can be undone, the multipliers being odd, so different values stay different.
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ull;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebull;
    return value ^ (value >> 31);
}

std::uint64_t hashOf(const FileIdentity& identity)
{
    // The device is mixed before the two are combined. A plain XOR would give inode 5 on device 4
    // and inode 4 on device 5 the same hash.
    return mixed(std::uint64_t(identity.inode) ^ mixed(std::uint64_t(identity.device)));
}

// A digest's bits are spread already.
std::uint64_t hashOf(const Md5Digest& digest)
{
    std::uint64_t hash = 0;
    // Takes the first eight of the digest's bytes; logoWith compares whole digests, so a shared
    // start does no harm.
    std::memcpy(&hash, digest.data(), sizeof hash);
    return hash;
}

} // namespace

std::string LogoSet::pathTried(std::string_view logoFile) const
{
    // An absolute name replaces the folder instead of being joined to it.
    return (folder_ / logoFile).string();
}

LogoSet::Checked LogoSet::add(std::string_view logoFile)
{
    const std::string path = pathTried(logoFile);
    FileIdentity identity;
    // When the identity cannot be had, readLogo below meets the same path and raises the error
    // that names it.
    if (identityOf(path, identity))
        if (const auto file = fileWith(identity))
            return checked(files_[*file].logo);

    RegularFile file = readLogo(path);
    // The name may lead elsewhere now than a moment ago.
    if (const auto known = fileWith(file.identity))
        return checked(files_[*known].logo);
    const Md5Digest digest = md5(file.bytes);
    if (const auto logo = logoWith(digest)) {
        // The second file is recorded as well, so a later station naming it is answered by
        // identity without another read.
        addFile(file.identity, *logo, logoFile);
        return checked(*logo);
    }
    // Raises before anything is recorded, so a logo that fails leaves the set as it was. The bytes
    // are moved away here, which is why the digest is taken first.
    const QSize size = checkLogoPicture(path, std::move(file.bytes));
    const auto logo = static_cast<std::uint32_t>(logos_.size());
    // A JPEG picture's sides are 16-bit numbers.
    logos_.push_back({digest, static_cast<std::uint32_t>(files_.size()),
                      static_cast<std::uint16_t>(size.width()),
                      static_cast<std::uint16_t>(size.height())});
    // The logo must already be in logos_, since the index gets its hash through its position. Its
    // file number was set above to files_.size(), the position addFile is about to fill; no other
    // file may be added in between.
    logosByDigest_.add(logo, [this](std::uint32_t at) { return hashOf(logos_[at].digest); });
    addFile(file.identity, logo, logoFile);
    return {logo, size};
}

LogoSource LogoSet::source(std::uint32_t logo) const
{
    return {pathOfFile(logos_[logo].file), logos_[logo].digest};
}

std::optional<std::string> LogoSet::pathOf(const FileIdentity& identity) const
{
    const auto file = fileWith(identity);
    return file ? std::optional(pathOfFile(*file)) : std::nullopt;
}

std::optional<std::uint32_t> LogoSet::fileWith(const FileIdentity& identity) const
{
    // The hash only narrows the search; the comparison decides, as two identities may share a
    // hash.
    return filesByIdentity_.find(hashOf(identity),
                                 [&](std::uint32_t at) { return files_[at].identity == identity; });
}

std::optional<std::uint32_t> LogoSet::logoWith(const Md5Digest& digest) const
{
    return logosByDigest_.find(hashOf(digest),
                               [&](std::uint32_t at) { return logos_[at].digest == digest; });
}

void LogoSet::addFile(const FileIdentity& identity, std::uint32_t logo, std::string_view logoFile)
{
    // The name goes in first, so that names_.size() below is its end. After "a.jpg" and "bc.jpg"
    // the ends are 5 and 11.
    names_ += logoFile;
    const auto file = static_cast<std::uint32_t>(files_.size());
    files_.push_back({identity, logo, static_cast<std::uint32_t>(names_.size())});
    filesByIdentity_.add(file, [this](std::uint32_t at) { return hashOf(files_[at].identity); });
}

std::string LogoSet::pathOfFile(std::uint32_t file) const
{
    // A name begins where the one before it ends: with ends 5 and 11, file 1 is the 6 characters
    // from 5.
    const std::uint32_t begin = file == 0 ? 0 : files_[file - 1].nameEnd;
    return pathTried(std::string_view(names_).substr(begin, files_[file].nameEnd - begin));
}

LogoSet::Checked LogoSet::checked(std::uint32_t logo) const
{
    return {logo, QSize(logos_[logo].width, logos_[logo].height)};
}

} // namespace quelmor
