// SPDX-License-Identifier: GPL-3.0-or-later
// The control file's path from bytes to entries: the file read with its
// digest check, its lines, the fields of each field line and the entries.
// Every entry must come from a pair of lines whose field line has two fields
// or more, in file order; fields must split as the field rules say.
#include "Require.h"
#include "ScratchFolder.h"
#include "catalogue/ControlFile.h"
#include "core/Fields.h"
#include "core/Lines.h"
#include "digest/FileCheck.h"
#include "digest/Md5.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace quelmor;
using quelmor::fuzz::require;

namespace {

bool isSeparator(char c)
{
    return static_cast<unsigned char>(c) >= 1 && static_cast<unsigned char>(c) <= 32;
}

std::vector<std::string> runsBetweenSeparators(std::string_view line)
{
    std::vector<std::string> runs;
    std::string run;
    for (const char c : line) {
        if (!isSeparator(c)) {
            run += c;
        } else if (!run.empty()) {
            runs.push_back(run);
            run.clear();
        }
    }
    if (!run.empty())
        runs.push_back(run);
    return runs;
}

std::string quotedLine(const std::vector<std::string>& fields)
{
    std::string line;
    for (const auto& field : fields) {
        if (!line.empty())
            line += ' ';
        line += '"';
        for (const char c : field) {
            line += c;
            if (c == '"')
                line += '"';
        }
        line += '"';
    }
    return line;
}

std::vector<std::string> checkedFields(std::string_view line)
{
    auto fields = splitFields(line);
    require(fields.size() <= line.size(), "every field takes at least one character");
    // Without a quote there is no way to an empty field or one with a separator.
    if (line.find('"') == std::string_view::npos)
        require(fields == runsBetweenSeparators(line),
                "unquoted fields are the runs between separators");
    require(splitFields(quotedLine(fields)) == fields,
            "fields written back quoted split into themselves");
    return fields;
}

void checkEntries(std::string_view text)
{
    const auto lines = splitLines(text);
    const auto entries = readControlFile(text);
    std::size_t next = 0;
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        const auto fields = checkedFields(lines[i + 1]);
        if (fields.size() < 2)
            continue;
        require(next < entries.size(), "an entry for every pair with two fields");
        const auto& entry = entries[next++];
        require(entry.name == lines[i], "the entry's name is its first line");
        require(entry.logoDigest == fields[0], "the logo digest is the first field");
        require(entry.streamUrl == fields[1], "the stream URL is the second field");
    }
    require(next == entries.size(), "no entry without a pair of lines");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    quelmor::fuzz::enterScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // Fields of a raw text, with its line breaks and NULs, must follow the same rules.
    checkedFields(input);

    quelmor::fuzz::writeFile("quelmor.ctl", input);
    const std::optional<std::string> checked =
        readVerifiedFile("quelmor.ctl", digestTextOf(input), kMaxControlFileSize);
    require(checked.has_value(), "the control file matches its own digest text");
    require(*checked == input, "the checked file's contents are its bytes, NULs and all");
    checkEntries(*checked);
    return 0;
}
