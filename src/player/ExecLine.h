// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace quelmor {

// A command line in the style of a desktop entry's Exec key, split into the
// program and its arguments by the same rules: arguments are separated by
// spaces; an argument in double quotes may hold spaces, and in it a
// backslash keeps the next of `"`, `` ` ``, `$` and `\` as it is. Nothing
// else is interpreted: no shell is involved.
//
// The field codes %u, %U, %f and %F stand for the stream URL, as one
// argument of its own or within one; %% is a "%". The codes a launcher has
// no value for (%i, %c, %k and the old %d, %D, %n, %N, %v, %m) are dropped.
// With no field code for the URL, it is appended as the last argument. An
// empty URL leaves no argument behind. The program itself is never named by
// the URL: a line whose first word holds a field code for it is refused.
struct ExecCommand
{
    QStringList words; // the program first
    // The places in `words` of the arguments that begin with the URL, the
    // appended one included: those a program could read as an option when
    // the URL begins with "-".
    QList<qsizetype> startingWithUrl;
};

// The command for the URL; none, with the reason in `why`, for a line that
// breaks the rules (an unknown field code, a quote left open, no program).
std::optional<ExecCommand> execCommand(const QString& line, const QString& url, QString& why);

} // namespace quelmor
