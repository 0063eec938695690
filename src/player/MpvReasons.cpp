// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/MpvReasons.h"

#include <QRegularExpression>

namespace quelmor {
namespace {

struct Cause
{
    const char* said; // what mpv, or FFmpeg within it, writes; any case
    const char* told; // what the user is told
};

// The network's causes, as FFmpeg's tcp, tls and http protocols word them.
constexpr Cause kConnectCauses[] = {
    {"Connection refused", "could not connect: connection refused"},
    {"Failed to resolve hostname", "could not connect: the server's name was not found"},
    {"Temporary failure in name resolution", "could not connect: the server's name was not found"},
    {"Connection timed out", "could not connect: the server did not answer"},
    {"Network is unreachable", "could not connect: the network is out of reach"},
    {"No route to host", "could not connect: the server is out of reach"},
    {"tls: ", "could not connect: the secure connection failed"},
};

// The causes mpv gives as its end-file's file_error, or in its own words.
constexpr Cause kPlayCauses[] = {
    {"unrecognized file format", "unsupported format"},
    {"Failed to recognize file format", "unsupported format"},
    {"no audio or video data played", "the stream held nothing to play"},
    {"audio output initialization failed", "no sound output could be opened"},
};

QString causeIn(const QString& text, const auto& causes)
{
    for (const Cause& cause : causes)
        if (text.contains(QLatin1StringView(cause.said), Qt::CaseInsensitive))
            return QString::fromLatin1(cause.told);
    return {};
}

} // namespace

QString mpvFailureReason(const QString& fileError, const QStringList& messages)
{
    // FFmpeg's "HTTP error 404 Not Found": the server's own reason is left
    // out, since it is as the server words it.
    static const QRegularExpression httpError(QStringLiteral("HTTP error ([1-5][0-9][0-9])\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    // The latest message that names a cause is the one that ended the load.
    for (auto message = messages.crbegin(); message != messages.crend(); ++message) {
        if (const auto match = httpError.match(*message); match.hasMatch())
            return QStringLiteral("the stream answered HTTP ") + match.captured(1);
        if (QString told = causeIn(*message, kConnectCauses); !told.isEmpty())
            return told;
        if (QString told = causeIn(*message, kPlayCauses); !told.isEmpty())
            return told;
    }
    return causeIn(fileError, kPlayCauses);
}

} // namespace quelmor
