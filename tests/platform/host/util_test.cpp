/*
 * Checks the host's utility calls: wildcard matching, number and angle text, plane geometry, file
 * search, dialogs, alerts, palette, status bar, documents and module registration. Pure functions
 * are run over tables of input and expected result. The interactive ones read their answers from
 * the fixture's queue of input lines, so the order of the fed lines must follow the order of the
 * calls. Several tests change state that outlives a call, such as the support path, the input
 * source, observers and reactors, and put it back before their local objects go away.
 */
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "host_fixture.h"

namespace {
const double kPi = 3.14159265358979323846;
}

using UtilTest = HostTest;

// The rows fix the pattern language: # takes a digit, @ a letter, a dot anything that is neither,
// and ? exactly one character. A leading ~ negates, a backquote makes the next character literal,
// and a comma separates alternatives of which one is enough, so "0" matches "*,~0" through its
// first half. Letters match without regard to case, accented ones too. An unclosed bracket matches
// nothing here. The long run of A's has no match, and a matcher that retries every star against
// every position would take very long to find that out.
TEST_F(UtilTest, WildcardsOfTheHost)
{
    struct Case {
        const char* text;
        const char* pattern;
        bool match;
    } cases[] = {
        {"EDFX2DMURI$300", "*$300", true},
        {"EDFX2DMURI$3000", "*$300", false},
        {"3DMODELLODTM1", "3DMODELLODTM*", true},
        {"edfx3dmuri$0", "*3D*", true},
        {"ABC", "A?C", true},
        {"AC", "A?C", false},
        {"A1C", "A#C", true},
        {"AXC", "A#C", false},
        {"AxC", "A@C", true},
        {"A1C", "A@C", false},
        {"A-C", "A.C", true},
        {"AbC", "A.C", false},
        {"LINE", "LINE,ARC", true},
        {"arc", "LINE,ARC", true},
        {"CIRCLE", "LINE,ARC", false},
        {"B", "[ABC]", true},
        {"D", "[A-C]", false},
        {"d", "[A-D]", true},
        {"D", "[~ABC]", true},
        {"A", "[~ABC]", false},
        {"X", "~A*", true},
        {"ABC", "~A*", false},
        {"A*B", "A`*B", true},
        {"AXB", "A`*B", false},
        {"A,B", "A`,B", true},
        {"", "*", true},
        {"", "?", false},
        {"PERCHÉ", "perché", true},
        {"Città", "CITT@", true},
        {"ÀÈ", "[à-è]*", true},
        {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAB", "*A*A*A*A*A*C", false},
        {"X", "[AB", false},
        {"0", "*,~0", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gcutWcMatch(c.text, c.pattern), c.match ? RTNORM : RTNONE) << c.text << " ~ " << c.pattern;
    // A null text is an error, kept apart from RTNONE, which means the text was compared and did
    // not match.
    EXPECT_EQ(gcutWcMatch(nullptr, "*"), RTERROR);
}

TEST_F(UtilTest, RealsToTextInEveryUnit)
{
    // The units are 1 scientific, 2 decimal, 3 feet and decimal inches, 4 feet and fractional
    // inches, 5 fractional. For fractions the precision is a power of two: 2 allows quarters, and
    // 15.5 gives 2/4, reduced to 1/2. In units 3 and 4 the value counts inches, so 15.5 is 1 foot
    // and 3.5 inches. DIMZIN 4 drops the leading zero, 8 the trailing zeros and 12 both, which
    // turns 0.500 into .5.
    struct Case {
        double v;
        int unit, prec, dimzin;
        const char* text;
    } cases[] = {
        {300, 2, 2, 0, "300.00"},     {300, 2, 2, 8, "300"},         {0.5, 2, 3, 12, ".5"},
        {-0.25, 2, 2, 4, "-.25"},     {1.005, 2, 0, 0, "1"},         {15.5, 1, 4, 0, "1.5500E+01"},
        {15.5, 3, 2, 0, "1'-3.50\""}, {15.5, 4, 2, 0, "1'-3 1/2\""}, {15.5, 5, 2, 0, "15 1/2"},
        {0.75, 5, 2, 0, "3/4"},       {-0.0001, 2, 2, 0, "-0.00"},
    };
    for (const Case& c : cases) {
        // gcdbRToS takes no argument for zero suppression but reads this variable, so it has to be
        // set before each conversion.
        gch::setSysVarInt("DIMZIN", c.dimzin);
        char buf[64];
        ASSERT_EQ(gcdbRToS(c.v, c.unit, c.prec, buf), RTNORM) << c.text;
        EXPECT_STREQ(buf, c.text);
    }
    // A unit or precision of -1 is taken from LUNITS or LUPREC, here 2 and 3. DIMZIN goes back to
    // 0 first, as the table's last rows should not decide whether the zeros of "2.500" stay.
    gch::setSysVarInt("DIMZIN", 0);
    gch::setSysVarInt("LUNITS", 2);
    gch::setSysVarInt("LUPREC", 3);
    char buf[64];
    ASSERT_EQ(gcdbRToS(2.5, -1, -1, buf), RTNORM);
    EXPECT_STREQ(buf, "2.500");
    // An unknown unit and a value that is not a number are both refused.
    EXPECT_EQ(gcdbRToS(1, 9, 2, buf), RTERROR);
    EXPECT_EQ(gcdbRToS(NAN, 2, 2, buf), RTERROR);
    // "300.00" needs seven bytes with its terminator, and only three are offered.
    char tiny[3];
    EXPECT_EQ(gcdbRToS(300, 2, 2, tiny, sizeof tiny), RTERROR); // never a cut number

    // 45.51 degrees is 45 degrees and 30.6 minutes, thus 30 minutes and 36 seconds. 90 degrees are
    // 100 grads, and 180 degrees are pi radians. Unit 4 is a bearing, counted from north towards
    // east. A negative angle is brought into one full turn, so -90 is written as 270.
    struct ACase {
        double deg;
        int unit, prec;
        const char* text;
    } acases[] = {
        {45, 0, 2, "45.00"},    {45.51, 1, 4, "45d30'36\""}, {90, 2, 1, "100.0g"},
        {180, 3, 4, "3.1416r"}, {45, 4, 0, "N45dE"},         {-90, 0, 0, "270"},
    };
    for (const ACase& c : acases) {
        // The table is in degrees for the reader; the call takes radians.
        ASSERT_EQ(gcdbAngToS(c.deg * kPi / 180, c.unit, c.prec, buf), RTNORM) << c.text;
        EXPECT_STREQ(buf, c.text);
    }
}

TEST_F(UtilTest, PolarAngleDistance)
{
    double p[3] = {1, 2, 5}, q[3];
    // Three units straight up from (1,2) is (1,5). The comparison has a tolerance because the
    // cosine of the rounded pi / 2 is not exactly zero.
    gcutPolar(p, kPi / 2, 3, q);
    EXPECT_NEAR(q[0], 1, 1e-12);
    EXPECT_NEAR(q[1], 5, 1e-12);
    EXPECT_EQ(q[2], 5); // z of the base
    // Straight down is 270 degrees and not -90: angles are counted from 0 to a full turn.
    double a[3] = {0, 0, 0}, b[3] = {0, -1, 0};
    EXPECT_NEAR(gcutAngle(a, b), 3 * kPi / 2, 1e-12);
    // The distance includes z: the root of 1 + 4 + 4 is 3, while in the plane alone it would be
    // about 2.24.
    double c[3] = {1, 2, 2};
    EXPECT_DOUBLE_EQ(gcutDistance(a, c), 3);
}

TEST_F(UtilTest, FindFileSearchesDrawingFolderThenSupportPathFoldingCase)
{
    namespace fs = std::filesystem;
    std::string root = std::string(EDFX_TEST_SCRATCH) + "/find";
    // Files left by an earlier run could be found in place of the expected ones, so the tree is
    // built anew.
    fs::remove_all(root);
    fs::create_directories(root + "/dwg");
    fs::create_directories(root + "/sup1/Sub");
    fs::create_directories(root + "/sup2");
    std::ofstream(root + "/sup1/LAYERC.DEF") << "1";
    std::ofstream(root + "/sup2/LAYERC.DEF") << "2";
    std::ofstream(root + "/sup2/vxd.lst") << "x";
    std::ofstream(root + "/dwg/LayerC.def") << "0";
    std::ofstream(root + "/sup1/Sub/Wall.mxt") << "m";
    // The blank after the semicolon is dropped when the path is stored; kept, it would make the
    // second folder's name wrong.
    gchSetSupportPath(root + "/sup1; " + root + "/sup2");
    EXPECT_EQ(gchSupportPath(), root + "/sup1;" + root + "/sup2");
    std::string found;
    // Both support folders hold this name, and the first in the list wins. The copy in dwg is not
    // seen, since no drawing from that folder is open yet.
    ASSERT_EQ(gcedFindFile("LAYERC.DEF", found), RTNORM);
    EXPECT_EQ(found, root + "/sup1/LAYERC.DEF");
    ASSERT_EQ(gcedFindFile("VXD.LST", found), RTNORM); // only a different case exists
    EXPECT_EQ(found, root + "/sup2/vxd.lst");
    ASSERT_EQ(gcedFindFile("sub\\WALL.MXT", found), RTNORM); // a Windows path from the module
    EXPECT_EQ(found, root + "/sup1/Sub/Wall.mxt");
    // The drawing's folder comes first.
    gcDocManager->appendDocument(root + "/dwg/casa.dwg");
    // The drawing folder's copy wins although its case differs and sup1 has the exact spelling, so
    // folder order counts before spelling.
    ASSERT_EQ(gcedFindFile("LAYERC.DEF", found), RTNORM);
    EXPECT_EQ(found, root + "/dwg/LayerC.def");
    // An absolute path is matched without regard to case in its folders too, and the result
    // carries the names as they are on disk.
    ASSERT_EQ(gcedFindFile((root + "/SUP2/vxd.lst").c_str(), found), RTNORM);
    EXPECT_EQ(found, root + "/sup2/vxd.lst");
    EXPECT_EQ(gcedFindFile("NOSUCH.DEF", found), RTERROR);
    EXPECT_EQ(gcedFindFile("Sub", found), RTERROR); // a folder is not a file
    char small[8];
    // The path does not fit in eight bytes, and the call fails instead of giving a cut one.
    EXPECT_EQ(gcedFindFile("LAYERC.DEF", small, sizeof small), RTERROR);
    gchSetSupportPath("");
}

// The search keeps what it read of each folder while the folder stays as it was: a file put in,
// renamed or taken out of a folder searched before is seen at the next search, in a folder
// changed long ago (its listing kept) as in one changed a moment ago.
TEST_F(UtilTest, FindFileSeesFilesComeAndGoInFoldersSearchedBefore)
{
    namespace fs = std::filesystem;
    const std::string root = std::string(EDFX_TEST_SCRATCH) + "/find_changes";
    fs::remove_all(root);
    fs::create_directories(root + "/sup");
    std::ofstream(root + "/sup/other.txt") << "x";
    gchSetSupportPath(root + "/sup");
    // Puts the folder's time an hour back, to look like one changed long ago. Each call counts
    // from the present moment, so the time still moves forward from one step to the next.
    auto age = [&] { fs::last_write_time(root + "/sup", fs::file_time_type::clock::now() - std::chrono::hours(1)); };
    std::string found;
    // Each round ends with the file removed, so the second starts from the same folder content as
    // the first.
    for (bool aged : {true, false}) {
        SCOPED_TRACE(aged);
        if (aged) age();
        // This miss comes first on purpose: it lets the search remember a listing without the
        // file, which must not hide the file created next.
        EXPECT_EQ(gcedFindFile("Layerc.Def", found), RTERROR);
        std::ofstream(root + "/sup/LAYERC.DEF") << "1";
        if (aged) age();
        ASSERT_EQ(gcedFindFile("Layerc.Def", found), RTNORM);
        EXPECT_EQ(found, root + "/sup/LAYERC.DEF");
        // Only the case changes, so an outdated listing would still match but return the old
        // spelling.
        fs::rename(root + "/sup/LAYERC.DEF", root + "/sup/layerc.def");
        if (aged) age();
        ASSERT_EQ(gcedFindFile("Layerc.Def", found), RTNORM);
        EXPECT_EQ(found, root + "/sup/layerc.def");
        fs::remove(root + "/sup/layerc.def");
        if (aged) age();
        EXPECT_EQ(gcedFindFile("Layerc.Def", found), RTERROR);
    }
    gchSetSupportPath("");
}

TEST_F(UtilTest, FileAndColourDialogsTakeTheirAnswersFromTheSource)
{
    namespace fs = std::filesystem;
    std::string root = std::string(EDFX_TEST_SCRATCH) + "/dlg";
    fs::create_directories(root);
    std::ofstream(root + "/oggetto.txt") << "x";
    // One line for each call, except that the last call uses two. The empty line accepts the
    // proposed a.csv, "nuovo" gets the extension csv, "@cancel" gives RTCAN, "oggetto" is
    // completed from the given folder and extension, and "@type" answers with a short instead of a
    // path.
    feed({"", (root + "/nuovo").c_str(), "@cancel", "oggetto", "@type", (root + "/manca.txt").c_str(), "*cancel*"});
    resbuf rb{};
    EXPECT_EQ(gcedGetFileD("Salva", (root + "/a.csv").c_str(), "csv", 1, &rb), RTNORM);
    EXPECT_STREQ(rb.resval.rstring, (root + "/a.csv").c_str());
    std::free(rb.resval.rstring);
    EXPECT_EQ(gcedGetFileD("Salva", "", "csv", 1, &rb), RTNORM);
    EXPECT_STREQ(rb.resval.rstring, (root + "/nuovo.csv").c_str());
    std::free(rb.resval.rstring);
    EXPECT_EQ(gcedGetFileD("Apri", "", "txt", 0, &rb), RTCAN);
    EXPECT_EQ(gcedGetFileD("Apri", root.c_str(), "txt", 16, &rb), RTNORM);
    EXPECT_STREQ(rb.resval.rstring, (root + "/oggetto.txt").c_str());
    std::free(rb.resval.rstring);
    EXPECT_EQ(gcedGetFileD("Apri", root.c_str(), "txt", 16, &rb), RTNORM);
    // With flag 16 the user may choose to type the name instead. The result is then a short, so
    // there is no string to free.
    EXPECT_EQ(rb.restype, RTSHORT);
    EXPECT_EQ(gcedGetFileD("Apri", "", "txt", 0, &rb), RTCAN); // missing file asked again, then Esc
    EXPECT_NE(out.find("Cannot find the file"), std::string::npos);

    // The first answer has no extension and gets txt, the first in "txt;bmp". The second chooses a
    // file in root under the name povRayImg, and the bare "oggetto" of the third is found there
    // only because that folder was kept.
    feed({"@set nome povray", (root + "/oggetto").c_str(), "oggetto"});
    resbuf* list = nullptr;
    EXPECT_EQ(gcedGetFileNavDialog("Immagine", "", "txt;bmp", "povRayOut", 1, &list), RTNORM);
    EXPECT_NE(std::string(list->resval.rstring).find("povray.txt"), std::string::npos);
    // The result is a chain of buffers, released as a whole together with its string, unlike the
    // single buffer of gcedGetFileD.
    odutRelRb(list);
    EXPECT_EQ(gcedGetFileNavDialog("Immagine", "", "txt;bmp", "povRayImg", 0, &list), RTNORM);
    odutRelRb(list);
    // The folder of the last choice is kept under the dialog's name.
    EXPECT_EQ(gcedGetFileNavDialog("Immagine", "", "txt", "povRayImg", 0, &list), RTNORM);
    EXPECT_STREQ(list->resval.rstring, (root + "/oggetto.txt").c_str());
    odutRelRb(list);

    feed({"@set colore 12", "", "bylayer", "@color 5", "red", "*cancel*"});
    int color = 7;
    EXPECT_TRUE(gcedSetColorDialog(color, false, 1));
    EXPECT_EQ(color, 12);
    EXPECT_TRUE(gcedSetColorDialog(color, false, 1)); // Enter keeps it
    EXPECT_EQ(color, 12);
    // The second argument allows BYLAYER, stored as 256. With false the same word is refused, as
    // the loop below shows.
    EXPECT_TRUE(gcedSetColorDialog(color, true, 1));
    EXPECT_EQ(color, 256);
    EXPECT_TRUE(gcedSetColorDialog(color, false, 1));
    EXPECT_EQ(color, 5);
    EXPECT_TRUE(gcedSetColorDialog(color, false, 1));
    EXPECT_EQ(color, 1);
    // Cancelling returns false and leaves the caller's colour at 1.
    EXPECT_FALSE(gcedSetColorDialog(color, false, 1));
    EXPECT_EQ(color, 1);

    // What a script answers and the chooser cannot take ends it there, the line after left alone.
    for (const char* refused : {"BYLAYER", "300", "rosso", "@color 300", "@check 1005 1"}) {
        SCOPED_TRACE(refused);
        // "@ok" is left over from the round before and would be read as this round's first answer.
        input.clear();
        out.clear();
        feed({refused, "@ok"});
        EXPECT_FALSE(gcedSetColorDialog(color, false, 1));
        EXPECT_EQ(color, 1);
        EXPECT_NE(out.find("Invalid color."), std::string::npos) << out;
        EXPECT_EQ(input.remaining(), 1u);
    }
    // A person at a terminal is asked again.
    class Typed : public gch::QueueInput {
    public:
        // This is what makes the chooser treat the source as a terminal. The three refused lines
        // are then passed over, and the fourth sets 4.
        bool echoesItself() const override { return true; }
    } typed;
    typed.push({"BYLAYER", "300", "rosso", "@color 4"});
    gch::setInputSource(&typed);
    EXPECT_TRUE(gcedSetColorDialog(color, false, 1));
    EXPECT_EQ(color, 4);
    // The source was set by pointer and typed is local, so the fixture's queue must be back in
    // place before the test ends.
    gch::setInputSource(&input);

    input.clear();
    feed({"10,20,30", "RGB:1,2,3,4", "@color #0A141E", "5"});
    // The top byte tells the kind of colour: C3 has an index in its low byte, C2 has red, green
    // and blue in the lower three. 10,20,30 is 0A,14,1E in hexadecimal, hence 0xC20A141E. The
    // answer with four components is refused and changes nothing.
    uint32_t tc = 0xC3000007;
    EXPECT_TRUE(gcedSetColorDialogTrueColor(tc, false, 0xC3000001));
    EXPECT_EQ(tc, 0xC20A141Eu);
    EXPECT_FALSE(gcedSetColorDialogTrueColor(tc, false, 0xC3000001));
    EXPECT_EQ(tc, 0xC20A141Eu);
    // Cleared because the next answer names the colour already held, and a call that stored
    // nothing would pass unnoticed.
    tc = 0;
    EXPECT_TRUE(gcedSetColorDialogTrueColor(tc, false, 0xC3000001));
    EXPECT_EQ(tc, 0xC20A141Eu);
    EXPECT_TRUE(gcedSetColorDialogTrueColor(tc, false, 0xC3000001));
    EXPECT_EQ(tc, 0xC3000005u);
}

TEST_F(UtilTest, AlertTakesAnAnswerMeantForIt)
{
    feed({"@answer OK", "1,1"});
    gcedAlert("Tratteggio troppo denso");
    EXPECT_EQ(out, "** Tratteggio troppo denso **");
    std::string line;
    // Peeking leaves the line in the queue, so it is still there for the second alert to pass
    // over.
    ASSERT_TRUE(gch::peekInputLine(line));
    EXPECT_EQ(line, "1,1");
    gcedAlert("Ancora"); // a point is not for the alert
    EXPECT_EQ(input.remaining(), 1u);
}

TEST_F(UtilTest, PaletteOfTheHost)
{
    // From 10 upwards, each step of ten in these rows turns the hue by 15 degrees: 10 is red, 30
    // orange, 50 yellow. An odd index is the same hue mixed halfway with white, as 11 shows beside
    // 10. 22 is colour 20 at 80 percent, which takes FF to CC. 250 and 255 are greys.
    struct Case {
        int aci;
        uint32_t rgb;
    } cases[] = {{1, 0xFF0000},  {7, 0xFFFFFF},   {8, 0x808080},  {10, 0xFF0000}, {11, 0xFF7F7F},
                 {20, 0xFF3F00}, {21, 0xFF9F7F},  {30, 0xFF7F00}, {50, 0xFFFF00}, {60, 0xBFFF00},
                 {22, 0xCC3300}, {250, 0x333333}, {255, 0xFFFFFF}};
    for (const Case& c : cases) EXPECT_EQ(gcedGetRGB(c.aci), c.rgb) << c.aci;
}

namespace {
// The flag lies outside the pane, because a deleted pane can no longer be asked. It may stay null
// for a pane whose end is of no interest.
struct Pane : GcPane {
    int clicks = 0;
    bool* deleted = nullptr;
    ~Pane() override
    {
        if (deleted) *deleted = true;
    }
    void OnLButtonDown(unsigned int, GcPoint) override { ++clicks; }
};
} // namespace

TEST_F(UtilTest, StatusBarPanesTellTheirObserver)
{
    GcApStatusBar* bar = gcedGetApplicationStatusBar();
    ASSERT_NE(bar, nullptr);
    std::vector<std::string> seen;
    // A notice that concerns no single pane comes with a null pointer and is recorded as "*".
    bar->setObserver([&](const GcApStatusBar&, const GcPane* p) { seen.push_back(p ? p->GetText() : "*"); });
    bool vistaDeleted = false;
    {
        // The bar owns a pane given to it; one deleted by its maker leaves the bar by itself.
        Pane qpav;
        auto* vista = new Pane;
        vista->deleted = &vistaDeleted;
        qpav.SetText("Piano corrente:");
        qpav.SetToolTipText("Selezione e visualizzazione piani");
        qpav.SetStyle(2);
        // The bar is still empty, so position 1 lies past the end and is accepted all the same.
        // Inserting vista at 0 then moves this pane to index 1.
        EXPECT_TRUE(bar->Insert(1, &qpav));
        vista->SetText("2D+3D");
        EXPECT_TRUE(bar->Insert(0, vista));
        EXPECT_FALSE(bar->Insert(0, vista)); // already there
        EXPECT_EQ(bar->GetPane(0), vista);
        EXPECT_EQ(bar->GetPane(1), &qpav);
        qpav.SetText("Quota piano corrente:300.0");
        qpav.SetText("Quota piano corrente:300.0"); // unchanged: no notice
        bar->GetPane(1)->OnLButtonDown(0, GcPoint{});
        EXPECT_EQ(qpav.clicks, 1);
        // Removing deletes the pane, so vista must not be used after this line.
        EXPECT_TRUE(bar->Remove(vista));
        EXPECT_TRUE(vistaDeleted);
        EXPECT_EQ(bar->GetPaneCount(), 1);
        // qpav leaves the bar when it is destroyed.
    }
    EXPECT_EQ(bar->GetPaneCount(), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"Piano corrente:", "2D+3D", "Quota piano corrente:300.0", "*"}));
    EXPECT_EQ(gcedSetStatusBarProgressMeter("Esportazione IFC", 0, 10), 0);
    gcedSetStatusBarProgressMeterPos(-1);
    // The meter runs from 0 to 10, and a position beyond the end is held at 10.
    gcedSetStatusBarProgressMeterPos(40);
    EXPECT_EQ(bar->progress().pos, 10);
    gcedRestoreStatusBar();
    EXPECT_FALSE(bar->progress().active);
    // After the restore there is no meter to move, which is answered with -1.
    EXPECT_EQ(gcedSetStatusBarProgressMeterPos(1), -1);
    // The observer refers to the local list and must be gone before the list is.
    bar->setObserver(nullptr);
    gchSetStatusBarEnabled(false);
    EXPECT_EQ(gcedGetApplicationStatusBar(), nullptr);
    gchSetStatusBarEnabled(true);
}

namespace {
// Titles are copied during the call, so the list stays valid after a document is destroyed. For
// locks only the new mode is kept.
struct DocRecorder : GcApDocManagerReactor {
    std::vector<std::string> events;
    void documentCreated(GcApDocument* d) override { events.push_back("created " + d->docTitle()); }
    void documentBecameCurrent(GcApDocument* d) override { events.push_back("current " + d->docTitle()); }
    void documentToBeDestroyed(GcApDocument* d) override { events.push_back("destroy " + d->docTitle()); }
    void documentLockModeChanged(GcApDocument*, GcApLockMode, GcApLockMode now) override
    {
        events.push_back("lock " + std::to_string(int(now)));
    }
};
} // namespace

TEST_F(UtilTest, DocumentsLocksAndTheirReactors)
{
    DocRecorder rec;
    gcDocManager->addReactor(&rec);
    GcApDocument* a = gcDocManager->curDocument();
    GcApDocument* b = gcDocManager->appendDocument("/d/b.dwg");
    EXPECT_EQ(gcDocManager->documentCount(), 2);
    EXPECT_EQ(gcDocManager->lockDocument(b, GcAp::kWrite), 0);
    // Two locks need two unlocks. The modes reported are 4, 4, then 4 again after the first unlock
    // and 2 after the second. The refused kXWrite and the third unlock report nothing.
    EXPECT_EQ(gcDocManager->lockDocument(b, GcAp::kWrite), 0); // locks nest
    EXPECT_EQ(b->lockMode(), GcAp::kWrite);
    EXPECT_NE(gcDocManager->lockDocument(b, GcAp::kXWrite), 0);
    EXPECT_FALSE(gcDocManager->closeDocument(b)); // locked
    EXPECT_EQ(gcDocManager->unlockDocument(b), 0);
    EXPECT_EQ(gcDocManager->unlockDocument(b), 0);
    EXPECT_NE(gcDocManager->unlockDocument(b), 0); // nothing left to unlock
    EXPECT_TRUE(gcDocManager->setCurDocument(a));
    EXPECT_FALSE(gcDocManager->setCurDocument(nullptr));
    // b is no longer current by now, so closing it reports only its destruction and no change of
    // the current document.
    EXPECT_TRUE(gcDocManager->closeDocument(b));
    EXPECT_FALSE(gcDocManager->isDocument(b));
    EXPECT_EQ(gcDocManager->curDocument(), a);
    gcDocManager->removeReactor(&rec);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"created Drawing1.dwg", "current Drawing1.dwg", "created b.dwg",
                                                    "current b.dwg", "lock 4", "lock 4", "lock 4", "lock 2",
                                                    "current Drawing1.dwg", "destroy b.dwg"}));
}

TEST_F(UtilTest, ModuleRegistrationAndContextMenus)
{
    int appId = 0;
    unlockApplication(&appId);
    registerAppMDIAware(&appId);
    EXPECT_TRUE(isApplicationUnlockable(&appId));
    EXPECT_TRUE(isApplicationMDIAware(&appId));
    struct Menu : OdEdUIContext {
        unsigned last = 0;
        void onCommand(unsigned int id) override { last = id; }
    } menu;
    // The address of a local serves as a key for the lookup; no class object stands behind it.
    const OdRxClass* cls = reinterpret_cast<const OdRxClass*>(&appId); // any class pointer
    EXPECT_TRUE(gcedAddObjectContextMenu(cls, &menu, &appId));
    // A second menu for the same class is refused, so the single removal below is enough to leave
    // the class without one.
    EXPECT_FALSE(gcedAddObjectContextMenu(cls, &menu, &appId));
    ASSERT_EQ(gchObjectContextMenu(cls), &menu);
    gchObjectContextMenu(cls)->onCommand(3);
    EXPECT_EQ(menu.last, 3u);
    EXPECT_TRUE(gcedRemoveObjectContextMenu(cls, &menu));
    EXPECT_EQ(gchObjectContextMenu(cls), nullptr);
}
