#include "FileHandle.h"
#include "Md5.h"
#include "StringList.h"

namespace quelmor {

bool CheckFileDigest(const std::string& path, std::string_view expected, StringList* lines)
{
    if (!fileExists(path))
        return false;

    std::string text;
    {
        auto file = FileHandle::openRead(path, ShareMode::Exclusive);
        text = file.readAll();
    }
    // The caller gets the lines whatever the comparison says.
    if (lines)
        lines->setText(text);
    return MD5Exec(text) == expected;
}

} // namespace quelmor
