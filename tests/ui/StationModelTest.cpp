// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/StationModel.h"

#include "launcher/Grid.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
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

TEST(StationModel, NamesAreTheStationsNamesAsText)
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
    // The name a tile shows, as plain text too.
    EXPECT_EQ(data(0, Qt::DisplayRole).toString(), QStringLiteral("<b>Rock</b>"));
    EXPECT_EQ(data(1, Qt::DisplayRole).toString(), QStringLiteral("Caf\u00e9"));
    // A station not shown yet has no cell to name.
    for (const int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::AccessibleTextRole),
                           int(StationModel::HasLogoRole), int(Qt::DecorationRole)})
        EXPECT_FALSE(data(2, role).isValid()) << role;
}

// Names of megabytes are cut to what each use can show, and never in the
// middle of a character.
TEST(StationModel, LongNamesAreCutToWhatTheyShow)
{
    const std::string name = "\xc3\xa9" + std::string(4000, 'x');
    StationModel model({{name, "d", "u"}}, 1);
    model.show(1, {});
    const QModelIndex cell = model.indexOf(0);
    // "é" and 254 "x" are the 256 bytes shown, and an ellipsis says there is more.
    const QString shown = QChar(0xe9) + QString(254, u'x') + QChar(0x2026);
    EXPECT_EQ(cell.data(Qt::DisplayRole).toString(), shown);
    EXPECT_EQ(cell.data(Qt::AccessibleTextRole).toString(), shown);
    EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), shown);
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
    EXPECT_FALSE(data(0, StationModel::PlayingRole).toBool());
    EXPECT_FALSE(data(0, Qt::AccessibleDescriptionRole).isValid());

    model.setPlaying(2);
    EXPECT_TRUE(data(2, StationModel::PlayingRole).toBool());
    EXPECT_FALSE(data(0, StationModel::PlayingRole).toBool());
    EXPECT_EQ(data(2, Qt::ToolTipRole).toString(), QStringLiteral("C \u2014 playing"));
    EXPECT_EQ(data(2, Qt::AccessibleDescriptionRole).toString(), QStringLiteral("Playing"));
    EXPECT_EQ(data(2, Qt::AccessibleTextRole).toString(), QStringLiteral("C"));
    EXPECT_EQ(changed, (std::vector<std::pair<int, int>>{{1, 0}}));

    model.setPlaying(2, true);
    EXPECT_TRUE(data(2, StationModel::PlayingRole).toBool());
    EXPECT_EQ(data(2, Qt::ToolTipRole).toString(), QStringLiteral("C \u2014 paused"));
    EXPECT_EQ(data(2, Qt::AccessibleDescriptionRole).toString(), QStringLiteral("Paused"));

    changed.clear();
    model.setPlaying(1);
    EXPECT_EQ(changed, (std::vector<std::pair<int, int>>{{1, 0}, {0, 1}}));
    EXPECT_FALSE(data(2, StationModel::PlayingRole).toBool());
    EXPECT_EQ(data(2, Qt::ToolTipRole).toString(), QStringLiteral("C"));
    model.setPlaying(1);
    EXPECT_EQ(changed.size(), 2u) << "nothing changed, nothing told";

    model.setPlaying(std::nullopt);
    EXPECT_FALSE(model.playing().has_value());
    EXPECT_FALSE(data(1, StationModel::PlayingRole).toBool());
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

namespace {

QImage filled(QColor colour)
{
    QImage image(192, 64, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The stations "A" to "D", the first three with logos of their own, the
// fourth sharing the first's; all shown.
class ModelImages : public ::testing::Test
{
protected:
    ModelImages()
        : model({{"A", digest('a'), "u"},
                 {"B", digest('b'), "u"},
                 {"C", digest('c'), "u"},
                 {"D", digest('a'), "u"}},
                2)
    {
        model.show(4, {0, 1, 2, 3});
    }

    static std::string digest(char c) { return std::string(32, c); }
    QVariant data(std::size_t station, int role) const
    {
        return model.data(model.indexOf(station), role);
    }
    QImage image(std::size_t station) const
    {
        return qvariant_cast<QImage>(data(station, Qt::DecorationRole));
    }
    bool showsLogo(std::size_t station) const
    {
        return data(station, StationModel::HasLogoRole).toBool();
    }

    StationModel model;
    QSignalSpy wanted{&model, &StationModel::imagesWanted};
    QSignalSpy changed{&model, &StationModel::dataChanged};
};

} // namespace

// An image handed over is what the cells of its logo give; one that is not
// held is asked for after the paint that wanted it, once, with the others
// wanted in the same turn, and its cells are told when it comes.
TEST_F(ModelImages, ACellGivesItsLogosImageOrAsksForItOnce)
{
    model.takeImages({{digest('a'), filled(Qt::red)}});
    EXPECT_EQ(image(0), filled(Qt::red));
    EXPECT_EQ(image(3), filled(Qt::red));
    EXPECT_TRUE(wanted.isEmpty());
    EXPECT_TRUE(changed.isEmpty()) << "no cell waited for it";

    // B and C are painted, twice: nothing yet, and the request waits for the
    // event loop.
    for (int paint = 0; paint < 2; ++paint) {
        EXPECT_TRUE(image(1).isNull());
        EXPECT_TRUE(image(2).isNull());
        EXPECT_TRUE(showsLogo(1));
    }
    EXPECT_TRUE(wanted.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !wanted.isEmpty(); }, 1000));
    QTest::qWait(10);
    ASSERT_EQ(wanted.size(), 1);
    EXPECT_EQ(wanted[0][0].value<std::vector<std::string>>(),
              (std::vector<std::string>{digest('b'), digest('c')}));
    image(1); // still waiting: not asked again
    QTest::qWait(10);
    EXPECT_EQ(wanted.size(), 1);

    model.takeImages({{digest('b'), filled(Qt::green)}, {digest('c'), QImage()}});
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed[0][0].toModelIndex(), model.indexOf(1));
    EXPECT_EQ(changed[1][0].toModelIndex(), model.indexOf(2));
    EXPECT_EQ(image(1), filled(Qt::green));
    // C's logo turned out to have nothing to show: a tile, not asked again.
    EXPECT_FALSE(showsLogo(2));
    EXPECT_TRUE(image(2).isNull());
    QTest::qWait(10);
    EXPECT_EQ(wanted.size(), 1);
    // The check's verdict stands.
    EXPECT_TRUE(model.hasLogo(2));
}

// A station without a logo is a tile: it has no image to ask for.
TEST(StationModel, ATileAsksForNoImage)
{
    StationModel model({{"A", std::string(32, 'a'), "u"}}, 1);
    QSignalSpy wanted(&model, &StationModel::imagesWanted);
    model.show(1, {});
    const QModelIndex tile = model.indexOf(0);
    EXPECT_EQ(tile.data(StationModel::HasLogoRole), QVariant(false));
    EXPECT_FALSE(tile.data(Qt::DecorationRole).isValid());
    QTest::qWait(10);
    EXPECT_TRUE(wanted.isEmpty());
}

// The images held are bounded: past the bound the least recently painted
// goes, and is asked for again when its cell is painted anew.
TEST(StationModel, HoldsABoundedNumberOfImagesTheLeastRecentlyPaintedGoingFirst)
{
    constexpr auto kHeld = kHeldPictures;
    std::vector<Station> stations;
    std::vector<std::size_t> all;
    for (std::size_t i = 0; i <= kHeld; ++i) {
        stations.push_back(
            {"S", QByteArray::number(qulonglong(i)).rightJustified(32, '0').toStdString(), "u"});
        all.push_back(i);
    }
    StationModel model(stations, 10);
    model.show(stations.size(), all);
    QSignalSpy wanted(&model, &StationModel::imagesWanted);
    const QImage picture = filled(Qt::blue);
    const auto held = [&](std::size_t station) {
        return !qvariant_cast<QImage>(model.data(model.indexOf(station), Qt::DecorationRole))
                    .isNull();
    };
    std::vector<LogoImage> images;
    for (std::size_t i = 0; i < kHeld; ++i)
        images.push_back({stations[i].logoDigest, picture});
    model.takeImages(images);
    EXPECT_TRUE(held(0)); // painted: now the most recent
    model.takeImages({{stations[kHeld].logoDigest, picture}});
    EXPECT_TRUE(held(kHeld));
    EXPECT_TRUE(held(0));
    EXPECT_FALSE(held(1)) << "the least recently painted is let go";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !wanted.isEmpty(); }, 1000));
    EXPECT_EQ(wanted[0][0].value<std::vector<std::string>>(),
              std::vector<std::string>{stations[1].logoDigest});
}
