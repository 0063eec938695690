// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <sys/types.h>

namespace quelmor {

// Where the launcher's own folder (mpv's control socket, the desktop player's
// playlists, the lock of one launcher per catalogue) is looked for.
struct RuntimeFolderPlaces
{
    // The usual name; the numbered ones beside it ("-1" ...) come after it.
    QString usual;
    // Where a folder of a fresh name is made when every usual one is taken.
    QString temporary;
    // The file that names that fresh folder, for the next launcher of the
    // same user; empty when there is nowhere to keep it.
    QString record;
    // The user the folders must belong to.
    uid_t owner = 0;
};

// The places of this process: $XDG_RUNTIME_DIR/quelmor, else quelmor-UID in
// the temporary folder; the record beside the user's settings.
RuntimeFolderPlaces runtimeFolderPlaces();

// The folder an earlier start recorded, while it is still the owner's alone;
// else the first of the usual names that is a folder of the owner's alone,
// made when missing. When another user has taken them all, a fresh one
// (mkdtemp) that the record then names: the same folder for every launcher
// of the user, so that one launcher per catalogue holds. Empty when none can
// be had.
QString findRuntimeFolder(const RuntimeFolderPlaces& places);

// Whether the path is a folder of the owner's alone: not a link, owned by
// them, and entered by nobody else.
bool isPrivateFolder(const QString& path, uid_t owner);

} // namespace quelmor
