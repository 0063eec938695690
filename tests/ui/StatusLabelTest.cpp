// The label's own drawing of a line must look exactly like QLabel's, and it
// must leave to QLabel every text it cannot draw the same way.
#include "ui/StatusLabel.h"

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>
#include <ostream>

namespace quelmor {
namespace {

struct LabelCase
{
    const char* name;
    QString text;
    Qt::Alignment alignment;
    QSize size;
};

QFont unshapedFont()
{
    QFont font;
    font.setPointSize(8);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// Both labels drawn on the same background, with the same set-up.
QImage drawn(QLabel& label, const LabelCase& c)
{
    label.setFont(unshapedFont());
    label.setTextFormat(Qt::PlainText);
    label.setAlignment(c.alignment);
    label.setFixedSize(c.size);
    // StatusLabel fills its background itself.
    label.setAutoFillBackground(qobject_cast<StatusLabel*>(&label) == nullptr);
    label.setText(c.text);
    return label.grab().toImage();
}

void PrintTo(const LabelCase& c, std::ostream* out)
{
    *out << c.name;
}

class LabelLooksLikeQLabel : public testing::TestWithParam<LabelCase>
{};

TEST_P(LabelLooksLikeQLabel, PixelForPixel)
{
    const LabelCase& c = GetParam();
    QLabel reference;
    StatusLabel label;
    const QImage expected = drawn(reference, c);
    const QImage actual = drawn(label, c);
    ASSERT_EQ(actual.size(), expected.size());
    EXPECT_TRUE(actual == expected);
}

const Qt::Alignment topCentre = Qt::AlignHCenter | Qt::AlignTop;

INSTANTIATE_TEST_SUITE_P(
    Texts, LabelLooksLikeQLabel,
    testing::Values(
        LabelCase{"status", QStringLiteral("Fetching Radio Aurora"), topCentre, {185, 17}},
        LabelCase{"kerning_pairs", QStringLiteral("AVA To Wa LT Yo"), topCentre, {185, 17}},
        LabelCase{"latin1",
                  QStringLiteral(u"Processing Caf\u00e9 M\u00fcnchen \u00bd"),
                  topCentre,
                  {185, 17}},
        LabelCase{"wider_than_label",
                  QStringLiteral("Processing A Station Whose Name Is Long"),
                  topCentre,
                  {185, 17}},
        LabelCase{"left_vcentre",
                  QStringLiteral("Checking for updates"),
                  Qt::AlignLeft | Qt::AlignVCenter,
                  {185, 30}},
        LabelCase{"right_bottom",
                  QStringLiteral("Update Complete"),
                  Qt::AlignRight | Qt::AlignBottom,
                  {185, 30}},
        LabelCase{"lower_than_text", QStringLiteral("Fetching updates"), topCentre, {185, 9}},
        // Drawn by QLabel itself.
        LabelCase{"two_lines", QStringLiteral("Fetching\nupdates"), topCentre, {185, 40}},
        LabelCase{"combining", QStringLiteral(u"Fetching Cafe\u0301"), topCentre, {185, 17}},
        LabelCase{"arabic",
                  QStringLiteral(u"Fetching \u0631\u0627\u062f\u064a\u0648"),
                  topCentre,
                  {185, 17}},
        LabelCase{"cjk", QStringLiteral(u"Fetching \u6771\u4eac"), topCentre, {185, 17}}),
    [](const testing::TestParamInfo<LabelCase>& param) { return std::string(param.param.name); });

TEST(Label, FollowsAFontChange)
{
    const LabelCase c{"", QStringLiteral("Fetching Radio Aurora"), topCentre, {185, 30}};
    QLabel reference;
    StatusLabel label;
    drawn(reference, c);
    drawn(label, c);
    QFont larger = unshapedFont();
    larger.setPointSize(14);
    reference.setFont(larger);
    label.setFont(larger);
    EXPECT_TRUE(label.grab().toImage() == reference.grab().toImage());
}

} // namespace
} // namespace quelmor
