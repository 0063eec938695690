/*
 * Runs the launcher's start-up update by constructing a Controller on a label, then checks what it
 * leaves behind: the requests the scripted server received, the control file and logos on disk,
 * the station list, the painted status texts, the message boxes and the request to terminate. The
 * constructor does all of this work, so a test prepares server answers, local files and settings
 * first and reads the results once it returns or throws. The last tests turn to the parsing of the
 * control file and of the settings, whose values are globals shared between cases.
 */
#include "Controller.h"

#include "DistributionSettings.h"
#include "Exceptions.h"
#include "FileHandle.h"
#include "LauncherFixture.h"
#include "Md5.h"
#include "Station.h"
#include "Termination.h"

#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <filesystem>

using namespace quelmor;

namespace {

// The label's text at each paint: every status text must be painted at once.
class PaintedTexts : public QObject
{
public:
    // A hidden widget gets no paint events, so the label is given a size and shown here. The
    // object must exist before the Controller under test is constructed, or the first status texts
    // would go unrecorded.
    explicit PaintedTexts(QLabel& label)
    {
        label.installEventFilter(this);
        label.resize(185, 17);
        label.show();
    }
    // Repaints of an unchanged text are folded into one entry, so a test can compare the exact
    // sequence however often the label is redrawn.
    std::vector<std::string> texts;

protected:
    // Runs before the label handles the paint, and reads the text it is about to draw. The cast
    // holds because the filter is installed on a QLabel and on nothing else. Returning false
    // passes the event on, so the label still paints.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            const auto text = static_cast<QLabel*>(watched)->text().toStdString();
            if (texts.empty() || texts.back() != text)
                texts.push_back(text);
        }
        return false;
    }
};

// Copies of a station's three texts, which compare by value, so whole lists can be checked with
// one EXPECT_EQ.
struct Entry
{
    std::string name, digest, url;
    bool operator==(const Entry&) const = default;
};

std::vector<Entry> entriesOf(const Controller& controller)
{
    std::vector<Entry> entries;
    for (const auto& item : controller.Stations())
        entries.push_back({item.name, item.station->LogoDigest, item.station->StreamUrl});
    return entries;
}

class ControllerTest : public LauncherFixture
{
protected:
    QLabel label;
};

} // namespace

TEST_F(ControllerTest, FirstStartFetchesDigestControlFileAndLogos)
{
    const std::string control =
        publish({{"Alpha", "http://a/stream", Qt::red}, {"Beta", "http://b/stream", Qt::green}});
    writeServerSettings(2, 2, "Stations");
    PaintedTexts painted(label);

    Controller controller(&label);

    // A logo is named after the MD5 of its bytes. The same text serves as digest field in the
    // control file, as file name on the server and as file name in the cache.
    const auto alpha = MD5Exec(jpeg(Qt::red)), beta = MD5Exec(jpeg(Qt::green));
    // The order counts. The digest comes first, the control file follows because there is no local
    // copy yet, and the logos come last in station order.
    EXPECT_EQ(server.requests(),
              (std::vector<std::string>{"/quelmor.dig", "/quelmor.ctl", "/logos/" + alpha + ".jpg",
                                        "/logos/" + beta + ".jpg"}));
    EXPECT_EQ(readFile(work.path("quelmor.ctl")), control);
    EXPECT_EQ(readFile(logoPath(alpha)), jpeg(Qt::red));
    EXPECT_EQ(readFile(logoPath(beta)), jpeg(Qt::green));
    EXPECT_EQ(entriesOf(controller), (std::vector<Entry>{{"Alpha", alpha, "http://a/stream"},
                                                         {"Beta", beta, "http://b/stream"}}));
    // "Fetching updates" stands for the control file's transfer and "Fetching Alpha" for a logo's.
    // Both are missing when the local copies suffice, as the second-start test shows.
    EXPECT_EQ(painted.texts,
              (std::vector<std::string>{"Checking for updates", "Fetching updates",
                                        "Processing Alpha", "Fetching Alpha", "Processing Beta",
                                        "Fetching Beta", "Update Complete"}));
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_FALSE(terminateRequested());
}

TEST_F(ControllerTest, SecondStartMakesOnlyTheDigestTransfer)
{
    publish({{"Alpha", "http://a/stream", Qt::red}});
    writeServerSettings(1, 3, "");
    {
        // Destroyed before the second start, so what carries over is the files on disk.
        Controller first(&label);
    }
    // The server's request list keeps growing over both starts; this count marks where the second
    // one begins.
    const auto firstCount = server.requests().size();

    PaintedTexts painted(label);
    Controller second(&label);
    // The stored control file now hashes to the server's digest and Alpha's logo is in the cache,
    // which leaves nothing else to transfer.
    EXPECT_EQ(std::vector<std::string>(server.requests().begin() + long(firstCount),
                                       server.requests().end()),
              std::vector<std::string>{"/quelmor.dig"});
    EXPECT_EQ(painted.texts, (std::vector<std::string>{"Checking for updates", "Processing Alpha",
                                                       "Update Complete"}));
    EXPECT_EQ(second.Stations().size(), 1u);
}

TEST_F(ControllerTest, DigestAnswerMatchesOnlyByItsFirst32Characters)
{
    // One station, A, with digest text "d" and address "u". The same text lies on disk and on the
    // server, so the outcome depends on the digest answer alone.
    const std::string control = "A\r\nd u\r\n";
    const std::string digest = MD5Exec(control);
    std::string upper = digest;
    // toupper is undefined for negative values, hence the cast to unsigned char.
    for (auto& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    struct Case
    {
        std::string answer;
        bool matches;
    };
    // Text after the 32nd character is ignored, which admits a line end or a trailing file name.
    // The comparison is case-sensitive and starts at the first character: one leading space makes
    // the first 32 characters a space plus 31 digits, which do not match.
    const std::vector<Case> cases = {
        {digest, true},
        {digest + "\r\n", true},
        {digest + "  quelmor.ctl\n", true},
        {upper, false},
        {" " + digest, false},
        {"\r\n" + digest, false},
        {digest.substr(0, 31), false},
        {"", false},
    };
    for (const auto& c : cases) {
        work.write("quelmor.ctl", control);
        server.put("/quelmor.ctl", control);
        server.put("/quelmor.dig", c.answer);
        writeServerSettings(1, 3, "");
        // A mismatching case ends with a request to terminate, which must not reach the next case.
        Termination::instance().reset();
        const auto before = server.requests().size();
        Controller controller(&label);
        // Searches just the requests made in this turn, from the count taken before the start.
        const bool fetchedControlFile =
            std::find(server.requests().begin() + long(before), server.requests().end(),
                      "/quelmor.ctl") != server.requests().end();
        EXPECT_EQ(!fetchedControlFile, c.matches) << "answer [" << c.answer << "]";
        // Fetching cannot rescue a mismatch. The fetched file has the right contents, but it is
        // checked against the same bad answer, so no station is listed.
        EXPECT_EQ(controller.Stations().size(), c.matches ? 1u : 0u) << c.answer;
    }
}

TEST_F(ControllerTest, ShortDigestAnswerEndsInTheFailureMessage)
{
    const std::string control = publish({{"Alpha", "http://a/stream", Qt::red}});
    work.write("quelmor.ctl", control); // current, but the server's answer is unusable
    server.put("/quelmor.dig", MD5Exec(control).substr(0, 31));
    writeServerSettings(1, 3, "");
    PaintedTexts painted(label);

    Controller controller(&label);

    // The mismatch is met twice, for the local copy and for the fetched one, yet a single box
    // appears.
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text,
              QStringLiteral("Unable to get control file from server. Please try again in a few "
                             "minutes."));
    EXPECT_EQ(boxes.shown()[0].icon, int(QMessageBox::NoIcon));
    EXPECT_TRUE(terminateRequested());
    EXPECT_TRUE(controller.Stations().empty());
    // The failed start still runs to its last status text.
    EXPECT_EQ(painted.texts.back(), "Update Complete");
    // The digest is not requested again after the fetch, and no logo is requested.
    EXPECT_EQ(server.requests(), (std::vector<std::string>{"/quelmor.dig", "/quelmor.ctl"}));
}

TEST_F(ControllerTest, NoSettingsFileMeansTwoFailedTransfersAndTheFailureMessage)
{
    Controller controller(&label);
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(terminateRequested());
    EXPECT_EQ(label.text(), QStringLiteral("Update Complete"));
    // A failed transfer must not leave a control file behind, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(work.path("quelmor.ctl")));
}

TEST_F(ControllerTest, RelocationWithABodyWritesOnlyThatBody)
{
    const std::string control = publish({{"Alpha", "http://a/stream", Qt::red}});
    server.put("/moved.ctl", control);
    server.put("/quelmor.ctl", {302, "Found", "moved to /moved.ctl",
                                "Location: " + server.url("/moved.ctl") + "\r\n"});
    writeServerSettings(1, 3, "");

    Controller controller(&label);

    // The file holds the 302 answer's own body, not the control file at the new address. That body
    // does not hash to the published digest, so the start ends with one box and no stations.
    EXPECT_EQ(readFile(work.path("quelmor.ctl")), "moved to /moved.ctl");
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(controller.Stations().empty());
}

TEST_F(ControllerTest, FailedLogoTransfersLeaveNothingInTheCache)
{
    const std::string good = jpeg(Qt::red);
    const std::string digest = MD5Exec(good);
    const std::string wrong = MD5Exec(jpeg(Qt::blue));
    // Two stations whose logos fail in different ways: the first is absent from the server, the
    // second is delivered with bytes that do not hash to its name.
    const std::string control = "Missing\r\n" + digest + " u1\r\nWrong\r\n" + wrong + " u2\r\n";
    server.put("/quelmor.ctl", control);
    server.put("/quelmor.dig", MD5Exec(control));
    server.put("/logos/" + wrong + ".jpg", good); // contents do not match the name
    writeServerSettings(1, 3, "");

    {
        Controller first(&label);
    } // the first logo answers 404 with a page
    EXPECT_FALSE(std::filesystem::exists(logoPath(digest)));
    EXPECT_FALSE(std::filesystem::exists(logoPath(wrong)));
    // is_empty throws for a missing path, so this also requires that the images folder exists.
    EXPECT_TRUE(std::filesystem::is_empty(program.path("images")));

    server.put("/logos/" + digest + ".jpg", good);
    Controller second(&label);
    EXPECT_EQ(readFile(logoPath(digest)), good);
    // One request got the 404 and one the picture. The failure was not remembered, since a logo
    // missing from the cache is tried again at the next start.
    EXPECT_EQ(
        std::count(server.requests().begin(), server.requests().end(), "/logos/" + digest + ".jpg"),
        2);
}

TEST_F(ControllerTest, PresentLogoFilesAreNeverFetchedOrTouched)
{
    const std::string control = publish({{"Alpha", "u", Qt::red}});
    const std::string digest = MD5Exec(jpeg(Qt::red));
    std::filesystem::create_directories(program.path("images"));
    // These bytes do not hash to the file's name. The cache goes by presence alone, so the file is
    // neither checked nor replaced.
    program.write("images/" + digest + ".jpg", "damaged");
    writeServerSettings(1, 3, "");

    Controller controller(&label);
    EXPECT_EQ(readFile(logoPath(digest)), "damaged");
    EXPECT_EQ(server.requests(), (std::vector<std::string>{"/quelmor.dig", "/quelmor.ctl"}));
}

TEST_F(ControllerTest, DigestTextWithAPathSeparatorHasNoLogo)
{
    // One digest text holds a slash and the other a backslash. Used as file names they would point
    // outside the images folder or into a subfolder, so no logo is requested for either, while
    // both stations stay in the list.
    const std::string control = "Up\r\n../x u1\r\nBack\r\na\\b u2\r\n";
    server.put("/quelmor.ctl", control);
    server.put("/quelmor.dig", MD5Exec(control));
    writeServerSettings(1, 3, "");

    Controller controller(&label);
    EXPECT_EQ(server.requests(), (std::vector<std::string>{"/quelmor.dig", "/quelmor.ctl"}));
    EXPECT_EQ(controller.Stations().size(), 2u);
}

TEST_F(ControllerTest, ControlFileHeldByAnotherWriterRaisesTheOpenError)
{
    const std::string control = publish({{"Alpha", "u", Qt::red}});
    work.write("quelmor.ctl", control);
    writeServerSettings(1, 3, "");
    // Must stay open until the Controller has been tried, because the open handle is what denies
    // the read.
    const auto writer = FileHandle::create(work.path("quelmor.ctl"));
    try {
        Controller controller(&label);
        // FAIL records the failure and returns from the test; it does not throw, so the handler
        // below sees just the Controller's error.
        FAIL() << "no error";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.message(), "Cannot open file quelmor.ctl");
    }
}

namespace {

// A control file's text, which may contain a NUL, and the station names expected from it in order.
struct ControlCase
{
    std::string text;
    std::vector<std::string> names;
};

} // namespace

TEST_F(ControllerTest, ControlFileEntriesAreLinePairs)
{
    using namespace std::string_literals;
    // A station is a name line followed by a line with digest and address. With the stray blank
    // line the pairs become (A, "D1 U1") and ("", "B"); the second has one field and is skipped,
    // and "D2 U2" is left without a partner. At the NUL reading stops altogether: B keeps the
    // single field "D2" and C is not reached. Empty names, repeated entries and a quoted empty
    // address are accepted.
    const std::vector<ControlCase> cases = {
        {"A\r\nD1 U1\r\nB\r\nD2 U2\r\n", {"A", "B"}},
        {"A\nD1 U1\nB\nD2 U2", {"A", "B"}},
        {"A\rD1 U1\rB\rD2 U2\r", {"A", "B"}},
        {"A\r\nD1 U1\r\nB\r\nD2 U2\r\n\r\n", {"A", "B"}},
        {"A\r\nD1 U1\r\n\r\nB\r\nD2 U2\r\n", {"A"}}, // a stray line shifts the pairs
        {"A\r\n", {}},
        {"", {}},
        {"A\r\nD1 U1\r\nB\r\nD2\0 U2\r\nC\r\nD3 U3\r\n"s, {"A"}}, // lines end at NUL
        {"A\r\nD1\r\nB\r\nD2 U2\r\n", {"B"}},                     // one field: skipped
        {"\r\nD1 U1\r\nA\r\nD1 U1\r\nA\r\nD2 \"\"\r\n", {"", "A", "A"}},
    };
    writeServerSettings(1, 3, "");
    for (const auto& c : cases) {
        work.write("quelmor.ctl", c.text);
        // Hashing the very text on disk makes the local copy current, so it is parsed without a
        // transfer.
        server.put("/quelmor.dig", MD5Exec(c.text));
        Controller controller(&label);
        std::vector<std::string> names;
        for (const auto& item : controller.Stations())
            names.push_back(item.name);
        EXPECT_EQ(names, c.names) << "control file [" << c.text << "]";
    }
}

namespace {

struct NumberCase
{
    std::string line;
    std::int32_t columns;
};

} // namespace

TEST_F(ControllerTest, SettingsNumbersFollowTheNumberRule)
{
    // Leading white space is skipped, then a sign and digits are read up to the first other
    // character, so "0x10" gives 0 and "12abc" gives 12. Where no number can be read the result is
    // 1. That covers "- 3", whose sign is not directly followed by a digit, and 99999999999, which
    // does not fit 32 bits and is not clamped.
    const std::vector<NumberCase> cases = {
        {"  4 columns", 4},
        {"x4", 1},
        {"", 1},
        {"-1", -1},
        {"+2", 2},
        {"0x10", 0},
        {"\t\v\f7", 7},
        {"99999999999", 1},
        {"-2147483648", -2147483648LL},
        {"2147483647", 2147483647},
        {"- 3", 1},
        {"12abc", 12},
    };
    for (const auto& c : cases) {
        // The settings are globals; without the reset a value could survive from the case before.
        ResetDistributionSettings();
        // The tested text is the fourth line, the column count. The 5 after it shows that a bad
        // number does not disturb the row count.
        writeSettings("c\nd\nl\n" + c.line + "\n5\ncap\n");
        ReadDistributionSettings();
        EXPECT_EQ(GridColumns, c.columns) << "line [" << c.line << "]";
        EXPECT_EQ(GridRows, 5);
    }
}

TEST_F(ControllerTest, SettingsLinesAreTakenWhole)
{
    // Each line-end style must give the same six values. Spaces around an address or the caption
    // are kept, and the seventh line is ignored.
    for (const std::string eol : {"\r\n", "\n", "\r"}) {
        ResetDistributionSettings();
        writeSettings(" http://c " + eol + "http://d" + eol + "http://l/" + eol + "2" + eol + "4" +
                      eol + "  My caption " + eol + "seventh" + eol);
        ReadDistributionSettings();
        EXPECT_EQ(ControlFileUrl, " http://c ");
        EXPECT_EQ(DigestUrl, "http://d");
        EXPECT_EQ(LogoBaseUrl, "http://l/");
        EXPECT_EQ(GridColumns, 2);
        EXPECT_EQ(GridRows, 4);
        EXPECT_EQ(WindowCaption, "  My caption ");
    }
    // Six line ends supply the six lines the reader needs. The first has 300 characters and is cut
    // to 255.
    writeSettings(std::string(300, 'x') + "\n\n\n\n\n\n");
    ReadDistributionSettings();
    EXPECT_EQ(ControlFileUrl, std::string(255, 'x'));
}

TEST_F(ControllerTest, FewerThanSixSettingsLinesEndTheStartWithTheIndex)
{
    // Five lines fill indexes 0 to 4, so reading the caption at index 5 raises the error.
    writeSettings("http://c\nhttp://d\nhttp://l/\n7\n8\n");
    try {
        Controller controller(&label);
        FAIL() << "no error";
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.message(), "List index out of bounds (5)");
    }
    // Values are stored as they are read, so the five lines before the missing one have taken
    // effect, yet no transfer has begun.
    EXPECT_EQ(ControlFileUrl, "http://c");
    EXPECT_EQ(GridColumns, 7);
    EXPECT_EQ(GridRows, 8);
    EXPECT_TRUE(server.requests().empty());
}
