// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/DisplayText.h"

#include <QStringDecoder>

namespace quelmor {
namespace {

// Windows-1252 at 0x80 to 0x9F; the five unassigned codes keep their C1 value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString fromCp1252(std::string_view bytes)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Byte 0x80 takes entry 0, the euro sign; bytes outside the table's range equal their code
        // points. The unsigned value matters, as a signed char would be negative here.
        text.append(b >= 0x80 && b < 0xa0 ? QChar(kCp1252High[b - 0x80]) : QChar(char16_t(b)));
    }
    return text;
}

} // namespace

QString displayText(std::string_view bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of holding it back for a
    // further call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!utf8.hasError())
        return text;
    // One invalid byte sends the whole text here, so its valid UTF-8 sequences are read byte by
    // byte as well.
    return fromCp1252(bytes);
}

} // namespace quelmor
