// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace quelmor {

// Why mpv could not play a stream, in the user's words: "the stream answered
// HTTP 404", "could not connect: connection refused", "unsupported format".
// Read from what mpv said: the file_error of its end-file event (empty when
// there is none, as for a player that ended) and its last messages, the
// latest last, as its log or its error output gives them. Empty when
// neither tells a cause the user can act on.
QString mpvFailureReason(const QString& fileError, const QStringList& messages);

} // namespace quelmor
