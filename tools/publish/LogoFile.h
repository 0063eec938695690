// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/publish/RegularFile.h"

#include <string>

namespace quelmor {

// A logo checked for publishing: the digest text that names it, and the file
// its bytes are read from again when it is copied. No bytes are held, so a
// catalogue of any number of logos takes no more memory for them than for
// their names.
struct Logo
{
    std::string digest;
    std::string path;      // as tried, for messages
    FileIdentity identity; // of the file it was read from
    int width = 0;
    int height = 0;
};

// Reads the file and checks it with the JPEG layer the launcher shows logos
// with, decoding every row of the picture; only this one logo is held while
// it is checked. Raises Error, its message naming the file by the path tried,
// when the file cannot be read, is no regular file, is larger than the
// launcher takes, or holds no picture the launcher shows whole: a fatal JPEG
// error, or any warning of the decoder (a file cut short shows grey where its
// data ends).
Logo checkLogo(const std::string& path);

// Whether the file at the path holds exactly the logo's bytes, as read from
// the logo's file now; both are compared piece by piece.
bool holdsLogo(const std::string& path, const Logo& logo);

// Writes the logo's bytes, read again from its file piece by piece, to the
// descriptor. Returns 0, or the system's error number of a failed write.
// Raises Error when the logo's file can no longer be read, or no longer holds
// the bytes that were checked: nothing but what was checked is published.
int copyLogo(const Logo& logo, int fd);

} // namespace quelmor
