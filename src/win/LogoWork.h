// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogue/LogoCache.h"
#include "catalogue/Station.h"
#include "platform/EventLoop.h"
#include "win/LogoPicture.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace quelmor {
class HeldLogos;
}

namespace quelmor::win {

// What became of a station's logo.
struct LogoOutcome
{
    enum class Kind
    {
        Picture, // its logo matched its name and decoded: the cell shows it
        Tile,    // no logo to be had: missing, not matching its name, unreadable
        Broken   // its logo matched, but is no picture WIC decodes: a tile, and told
    };
    std::size_t station = 0;
    Kind kind = Kind::Tile;
    // The part the cell shows; null for a picture not decoded this time.
    std::shared_ptr<const LogoPicture> picture;
    std::exception_ptr error; // for Broken
};

// The logos' work off the window's thread: each station's logo read and
// checked against its name, once per start, in catalogue order, and the part
// a cell shows decoded with WIC for the cells the window shows first; later,
// a cell that comes into view without its picture has its logo read, checked
// and decoded again. A logo that many stations share is read once per pass.
// Outcomes come from the event loop in batches, in the order found.
class LogoWork
{
public:
    using Report = std::function<void(std::vector<LogoOutcome> outcomes)>;
    // Whether a station's picture is decoded with its check.
    using DecodedFirst = std::function<bool(std::size_t station)>;

    // `checked` hears the checks' outcomes, and `checksEnded` when the last
    // is told; `remade` hears the pictures made again.
    LogoWork(const std::vector<Station>& stations, LogoCache cache,
             std::shared_ptr<const HeldLogos> held, Report checked,
             std::function<void()> checksEnded, Report remade);
    // Stops the work: no outcome is told after this, and no logo file is
    // opened after the one being read.
    ~LogoWork();
    LogoWork(const LogoWork&) = delete;
    LogoWork& operator=(const LogoWork&) = delete;

    // False when no thread could be had: nothing is checked then.
    bool start(DecodedFirst decodedFirst);
    // Asks for the stations' pictures again (their cells came into view).
    void remake(const std::vector<std::size_t>& stations);

private:
    struct Shared;
    Report checked_;
    std::function<void()> checksEnded_;
    Report remade_;
    std::shared_ptr<Shared> shared_;
    Lifetime lifetime_;
};

} // namespace quelmor::win
