// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "digest/Md5.h"
#include "tools/publish/RegularFile.h"

#include <QSize>
#include <string>

namespace quelmor {

// Reads a logo file whole, to be checked; only this one logo is held. Raises
// Error, its message naming the file by the path tried, when the file cannot
// be read, is no regular file, or is larger than the launcher takes.
RegularFile readLogo(const std::string& path);

// Checks a logo's bytes with the JPEG layer the launcher shows logos with,
// decoding every row of the picture, and returns the picture's size. Raises
// Error, naming the file by the path tried, when they hold no picture the
// launcher shows whole: a fatal JPEG error, or any warning of the decoder (a
// file cut short shows grey where its data ends).
QSize checkLogoPicture(const std::string& path, std::string bytes);

// A checked logo as it is published: the file its bytes are read from again,
// and the digest those bytes had when they were checked.
struct LogoSource
{
    std::string path; // as tried, for messages
    Md5Digest digest;
};

// Whether the file at the path holds exactly the logo's bytes, as read from
// the logo's file now; both are compared piece by piece.
bool holdsLogo(const std::string& path, const LogoSource& logo);

// Writes the logo's bytes, read again from its file piece by piece, to the
// descriptor. Returns 0, or the system's error number of a failed write.
// Raises Error when the logo's file can no longer be read, or no longer holds
// the bytes that were checked: nothing but what was checked is published.
int copyLogo(const LogoSource& logo, int fd);

} // namespace quelmor
