// SPDX-License-Identifier: GPL-3.0-or-later
#include "http/UrlResolve.h"

#include "http/UrlParts.h"

namespace quelmor {

namespace {

// A reference split into path, query (with its "?") and fragment (with its "#").
struct Reference
{
    std::string_view path;
    std::string_view query;
    std::string_view fragment;
};

Reference splitReference(std::string_view text)
{
    Reference ref;
    // The fragment is cut off first, since a "?" after the "#" belongs to it and begins no query.
    if (const auto hash = text.find('#'); hash != std::string_view::npos) {
        ref.fragment = text.substr(hash);
        text = text.substr(0, hash);
    }
    if (const auto question = text.find('?'); question != std::string_view::npos) {
        ref.query = text.substr(question);
        text = text.substr(0, question);
    }
    ref.path = text;
    return ref;
}

void removeLastSegment(std::string& out)
{
    const auto slash = out.rfind('/');
    // The slash goes with its segment: "/a/b" becomes "/a", and a text without a slash becomes
    // empty.
    out.erase(slash == std::string::npos ? 0 : slash);
}

} // namespace

// Moves segments from the front of `in` to the end of `out`, where a ".." takes the last one back:
// "/a/b/../c" builds "/a/b", falls back to "/a" and ends as "/a/c".
std::string removeDotSegments(std::string_view in)
{
    std::string out;
    while (!in.empty()) {
        if (in.starts_with("../")) {
            in.remove_prefix(3);
        } else if (in.starts_with("./") || in.starts_with("/./")) {
            in.remove_prefix(2);
        } else if (in == "/.") {
            in = "/";
        } else if (in.starts_with("/../")) {
            // Three characters, not four: the slash that is left begins the next segment.
            in.remove_prefix(3);
            removeLastSegment(out);
        } else if (in == "/..") {
            in = "/";
            removeLastSegment(out);
        } else if (in == "." || in == "..") {
            in = {};
        } else {
            // The search skips the first character, so a leading slash moves with its segment and
            // each round takes at least one character.
            const auto next = std::min(in.find('/', 1), in.size());
            out += in.substr(0, next);
            in.remove_prefix(next);
        }
    }
    return out;
}

std::string resolveLocation(std::string_view base, std::string_view location)
{
    if (schemeLength(location) > 0)
        return std::string(location);

    std::string absoluteBase(base);
    auto schemeEnd = schemeLength(base);
    if (schemeEnd == 0 || base.substr(schemeEnd, 3) != "://") {
        absoluteBase.insert(0, "http://");
        schemeEnd = 4;
    }
    if (location.starts_with("//"))
        return absoluteBase.substr(0, schemeEnd + 1) + std::string(location);

    const std::string_view whole = absoluteBase;
    // Searched from past the "://", whose own slashes would otherwise end the authority.
    const auto authorityEnd = std::min(whole.find_first_of("/?#", schemeEnd + 3), whole.size());
    const std::string origin(whole.substr(0, authorityEnd));
    const Reference from = splitReference(whole.substr(authorityEnd));
    const std::string basePath = from.path.empty() ? "/" : std::string(from.path);
    const Reference to = splitReference(location);

    // Without a path the base's path stays, and its query too unless the location brings one: "#x"
    // against "/a?q" gives "/a?q#x". The base's fragment is dropped.
    if (to.path.empty()) {
        const auto query = to.query.empty() ? from.query : to.query;
        return origin + basePath + std::string(query) + std::string(to.fragment);
    }
    std::string path;
    // A relative path replaces what follows the base's last slash: "c" against "/a/b" gives
    // "/a/c".
    if (to.path.starts_with('/'))
        path = std::string(to.path);
    else
        path = basePath.substr(0, basePath.rfind('/') + 1) + std::string(to.path);
    return origin + removeDotSegments(path) + std::string(to.query) + std::string(to.fragment);
}

} // namespace quelmor
