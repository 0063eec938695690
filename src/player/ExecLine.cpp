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

// A word with its field codes filled in.
struct Expanded
{
    QString text;
    bool holdsUrl = false;
    bool startsWithUrl = false;
};

// None for an unknown code.
std::optional<Expanded> expand(const QString& text, const QString& url, QString& why)
{
    Expanded out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') {
            out.text += text[i];
            continue;
        }
        const QChar code = i + 1 < text.size() ? text[++i] : QChar();
        switch (code.unicode()) {
        case u'%':
            out.text += u'%';
            break;
        case u'u':
        case u'U':
        case u'f':
        case u'F':
            if (out.text.isEmpty() && !url.isEmpty())
                out.startsWithUrl = true;
            out.text += url;
            out.holdsUrl = true;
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
        const auto expanded = expand(word.text, url, why);
        if (!expanded)
            return std::nullopt;
        // The catalogue's address never chooses the program that is run.
        if (command.words.isEmpty() && expanded->holdsUrl) {
            why = QStringLiteral("its program is named by the stream address");
            return std::nullopt;
        }
        usedUrl = usedUrl || expanded->holdsUrl;
        // A word of codes that stand for nothing here, such as %i, or for an
        // empty URL, leaves no argument.
        if (expanded->text.isEmpty())
            continue;
        if (expanded->startsWithUrl)
            command.startingWithUrl.append(command.words.size());
        command.words.append(expanded->text);
    }
    if (command.words.isEmpty() || command.words.front().isEmpty()) {
        why = QStringLiteral("it names no program");
        return std::nullopt;
    }
    if (!usedUrl && !url.isEmpty()) {
        command.startingWithUrl.append(command.words.size());
        command.words.append(url);
    }
    return command;
}

} // namespace quelmor
