// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/StationModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <limits>

using namespace quelmor;

namespace {

std::vector<Station> stationsNamed(std::initializer_list<const char*> names)
{
    std::vector<Station> stations;
    for (const char* name : names)
        stations.push_back({name, std::string(32, 'a'), std::string("http://radio/") + name});
    return stations;
}

// The grid grows as the logos are checked: rows as far as the last station
// shown, with its logo or as a tile; columns only once a station is shown at
// all, so an empty grid scrolls nowhere.
TEST(StationModel, RowsReachTheLastStationShown)
{
    StationModel model(stationsNamed({"A", "B", "C", "D", "E", "F", "G"}), 3);
    QSignalSpy rows(&model, &StationModel::rowsInserted);
    QSignalSpy changed(&model, &StationModel::dataChanged);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);

    model.show(2, {1});
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.columnCount(), 3);
    // A with a tile, B with its logo: both enabled; C not checked yet.
    EXPECT_TRUE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEnabled));
    EXPECT_TRUE(model.flags(model.index(0, 1)).testFlag(Qt::ItemIsEnabled));
    EXPECT_FALSE(model.flags(model.index(0, 2)).testFlag(Qt::ItemIsEnabled));
    EXPECT_FALSE(model.hasLogo(0));
    EXPECT_TRUE(model.hasLogo(1));

    model.show(7, {2, 6});
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(rows.count(), 2);
    // C, in a row that was there already, repaints its cell.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(model.hasLogo(2));
    EXPECT_FALSE(model.hasLogo(3));
    EXPECT_TRUE(model.flags(model.index(1, 0)).testFlag(Qt::ItemIsEnabled));
    EXPECT_TRUE(model.hasLogo(6));
    // Past the last station there is no cell to enable.
    EXPECT_EQ(model.flags(model.index(2, 1)), Qt::NoItemFlags);

    // Stations shown stay as they are.
    model.show(7, {3});
    EXPECT_FALSE(model.hasLogo(3));
}

TEST(StationModel, EachCellHoldsTheStationOfItsIndexInCatalogueOrder)
{
    StationModel model(stationsNamed({"A", "B", "C", "D", "E"}), 2);
    model.show(5, {0, 1, 2, 3, 4});
    for (std::size_t i = 0; i < 5; ++i) {
        const QModelIndex index = model.indexOf(i);
        EXPECT_EQ(index.row(), int(i / 2));
        EXPECT_EQ(index.column(), int(i % 2));
        EXPECT_EQ(model.stationAt(index), i);
    }
    EXPECT_EQ(model.stationAt(model.index(2, 1)), std::nullopt);
    EXPECT_FALSE(model.indexOf(5).isValid());
}

TEST(StationModel, TooltipsAndAccessibleNamesAreTheStationsNamesAsText)
{
    StationModel model({{"<b>Rock</b>", "d", "u"}, {"Caf\xe9", "d", "u"}, {"Plain", "d", "u"}}, 3);
    model.show(2, {0});
    const auto data = [&](std::size_t station, int role) {
        return model.data(model.indexOf(station), role);
    };
    // A name that looks like markup is escaped, so it shows as it is named.
    EXPECT_EQ(data(0, Qt::ToolTipRole).toString(),
              QStringLiteral("<p style=\"white-space:pre\">&lt;b&gt;Rock&lt;/b&gt;</p>"));
    EXPECT_EQ(data(0, Qt::AccessibleTextRole).toString(), QStringLiteral("<b>Rock</b>"));
    EXPECT_EQ(data(1, Qt::ToolTipRole).toString(), QStringLiteral("Caf\u00e9"));
    EXPECT_EQ(data(1, Qt::AccessibleTextRole).toString(), QStringLiteral("Caf\u00e9"));
    // A cell shows no text of its own, and a station not shown yet has no
    // cell to name; a tile is named as a logo is.
    EXPECT_FALSE(data(1, Qt::DisplayRole).isValid());
    EXPECT_FALSE(data(2, Qt::ToolTipRole).isValid());
}

// The station playing is marked by its role, and says so to a tooltip and
// to assistive tools; the mark moves with the station, and each change tells
// the cells it touches.
TEST(StationModel, TheStationPlayingIsMarkedAndSaysSo)
{
    StationModel model(stationsNamed({"A", "B", "C"}), 2);
    model.show(3, {0, 1, 2});
    std::vector<std::pair<int, int>> changed;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex& to) {
                         EXPECT_EQ(from, to);
                         changed.emplace_back(from.row(), from.column());
                     });
    const auto data = [&](std::size_t station, int role) {
        return model.data(model.indexOf(station), role);
    };
    EXPECT_FALSE(data(0, StationModel::kPlayingRole).toBool());
    EXPECT_FALSE(data(0, Qt::AccessibleDescriptionRole).isValid());

    model.setPlaying(2);
    EXPECT_TRUE(data(2, StationModel::kPlayingRole).toBool());
    EXPECT_FALSE(data(0, StationModel::kPlayingRole).toBool());
    EXPECT_EQ(data(2, Qt::ToolTipRole).toString(), QStringLiteral("C \u2014 playing"));
    EXPECT_EQ(data(2, Qt::AccessibleDescriptionRole).toString(), QStringLiteral("Playing"));
    EXPECT_EQ(data(2, Qt::AccessibleTextRole).toString(), QStringLiteral("C"));
    EXPECT_EQ(changed, (std::vector<std::pair<int, int>>{{1, 0}}));

    model.setPlaying(2, true);
    EXPECT_TRUE(data(2, StationModel::kPlayingRole).toBool());
    EXPECT_EQ(data(2, Qt::ToolTipRole).toString(), QStringLiteral("C \u2014 paused"));
    EXPECT_EQ(data(2, Qt::AccessibleDescriptionRole).toString(), QStringLiteral("Paused"));

    changed.clear();
    model.setPlaying(1);
    EXPECT_EQ(changed, (std::vector<std::pair<int, int>>{{1, 0}, {0, 1}}));
    EXPECT_FALSE(data(2, StationModel::kPlayingRole).toBool());
    EXPECT_EQ(data(2, Qt::ToolTipRole).toString(), QStringLiteral("C"));
    model.setPlaying(1);
    EXPECT_EQ(changed.size(), 2u) << "nothing changed, nothing told";

    model.setPlaying(std::nullopt);
    EXPECT_FALSE(model.playing().has_value());
    EXPECT_FALSE(data(1, StationModel::kPlayingRole).toBool());
    // A station the catalogue does not have plays nowhere in the grid.
    model.setPlaying(9);
    EXPECT_FALSE(model.playing().has_value());
}

TEST(StationModel, ColumnCountsBelowOneCountAsOneAndHugeOnesAreCut)
{
    struct Case
    {
        std::int32_t columns;
        int expected;
    };
    const Case cases[] = {
        {0, 1}, {-5, 1}, {1, 1}, {84, 84}, {std::numeric_limits<std::int32_t>::max(), 11012736}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        StationModel model(stationsNamed({"A", "B"}), c.columns);
        model.show(2, {0, 1});
        EXPECT_EQ(model.columns(), c.expected);
        EXPECT_EQ(model.indexOf(1).row(), c.expected == 1 ? 1 : 0);
    }
}

} // namespace
