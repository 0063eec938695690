// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/ExecLine.h"

namespace quelmor {
namespace {

// The characters a backslash keeps inside a quoted argument.
bool isEscapable(QChar c)
{
    return c == u'"' || c == u'`' || c == u'$' || c == u'\\';
}

// One argument as written, and whether any of it stood in quotes (field
// codes are not expanded there).
struct Word
{
    QString text;
    bool quoted = false;
};

std::optional<QList<Word>> splitWords(const QString& line, QString& why)
{
    QList<Word> words;
    std::optional<Word> word;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u' ' || c == u'\t') {
            if (word)
                words.append(*std::exchange(word, std::nullopt));
            continue;
        }
        if (!word)
            word = Word{};
        if (c != u'"') {
            word->text += c;
            continue;
        }
        word->quoted = true;
        for (++i;; ++i) {
            if (i >= line.size()) {
                why = QStringLiteral("a quote is left open");
                return std::nullopt;
            }
            if (line[i] == u'"')
                break;
            if (line[i] == u'\\' && i + 1 < line.size() && isEscapable(line[i + 1]))
                ++i;
            word->text += line[i];
        }
    }
    if (word)
        words.append(*word);
    return words;
}

// The word with its field codes filled in; none for an unknown code.
std::optional<QString> expand(const QString& text, const QString& url, bool& usedUrl, QString& why)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') {
            out += text[i];
            continue;
        }
        const QChar code = i + 1 < text.size() ? text[++i] : QChar();
        switch (code.unicode()) {
        case u'%':
            out += u'%';
            break;
        case u'u':
        case u'U':
        case u'f':
        case u'F':
            out += url;
            usedUrl = true;
            break;
        case u'i':
        case u'c':
        case u'k':
        case u'd':
        case u'D':
        case u'n':
        case u'N':
        case u'v':
        case u'm':
            break;
        default:
            why = QStringLiteral("it holds the unknown field code %") + code;
            return std::nullopt;
        }
    }
    return out;
}

} // namespace

std::optional<ExecCommand> execCommand(const QString& line, const QString& url, QString& why)
{
    const auto words = splitWords(line, why);
    if (!words)
        return std::nullopt;
    if (words->isEmpty()) {
        why = QStringLiteral("it names no program");
        return std::nullopt;
    }
    ExecCommand command;
    bool usedUrl = false;
    for (const Word& word : *words) {
        if (word.quoted) {
            command.words.append(word.text);
            continue;
        }
        const auto expanded = expand(word.text, url, usedUrl, why);
        if (!expanded)
            return std::nullopt;
        // A word of codes that stand for nothing here, such as %i, or for an
        // empty URL, leaves no argument.
        if (!expanded->isEmpty())
            command.words.append(*expanded);
    }
    if (command.words.isEmpty() || command.words.front().isEmpty()) {
        why = QStringLiteral("it names no program");
        return std::nullopt;
    }
    if (!usedUrl && !url.isEmpty()) {
        command.words.append(url);
        command.urlAppended = true;
    }
    return command;
}

} // namespace quelmor
