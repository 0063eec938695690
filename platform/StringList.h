#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quelmor {

// An ordered list of 8-bit lines, filled from a text by the system's line rules:
// the text ends at its first NUL byte; a line ends at CR LF, a lone LF or a lone
// CR (so LF CR is two line ends); a final line break adds no empty line.
class StringList
{
public:
    void setText(std::string_view text);

    void clear() { lines_.clear(); }
    void add(std::string line) { lines_.push_back(std::move(line)); }

    int count() const { return static_cast<int>(lines_.size()); }
    bool empty() const { return lines_.empty(); }

    // Raises EStringListError "List index out of bounds (%d)" outside the list.
    const std::string& at(int index) const;

    auto begin() const { return lines_.begin(); }
    auto end() const { return lines_.end(); }

private:
    std::vector<std::string> lines_;
};

} // namespace quelmor
