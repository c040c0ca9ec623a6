/*
 * Runs the host's command-line input without a user: a test queues answers with feed, calls a
 * parser or a gced prompt, and checks the status, the value and the transcript collected in out.
 * The parsers for points, angles and keywords are tried on plain strings first; the prompts then
 * draw their answers from the queue in order, and a refused answer makes the same call take the
 * next one. System variables, the last point and the gcedInitGet settings are shared state, so
 * they must be set before the call that reads them. Later tests swap the source itself, for a
 * script file, a line reader or a scripted session.
 */
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "host/textutil.h"
#include "host_fixture.h"

namespace {
const double kPi = 3.14159265358979323846;
}

using InputTest = HostTest;

TEST_F(InputTest, PointFormsFollowElevationLastPointAndAngleSettings)
{
    // ELEVATION (300) and the last point's z (5) differ on purpose, so the expected z tells which
    // one was used: "1,2" takes 300, "@5,0" takes 5.
    gch::setSysVarReal("ELEVATION", 300);
    double last[3] = {10, 20, 5};
    gch::setLastPoint(last);
    // "@" adds to the last point (10,20,5): "@5,0,1" gives (15,20,6), and "@10<90" moves 10 along
    // y to (10,30,5). Without "@" a polar form starts at the origin, so "10<0" is (10,0) at the
    // elevation.
    struct Case {
        const char* text;
        double x, y, z;
    } cases[] = {
        {"1,2", 1, 2, 300},    {"1,2,3", 1, 2, 3},  {" -1.5 , 2e1 ", -1.5, 20, 300}, {"@5,0", 15, 20, 5},
        {"@5,0,1", 15, 20, 6}, {"@", 10, 20, 5},    {"@10<90", 10, 30, 5},           {"10<0", 10, 0, 300},
        {"*3,4", 3, 4, 300},   {"@2<N", 10, 22, 5},
    };
    for (const Case& c : cases) {
        double p[3];
        // p is not initialised, so a failed parse has to end the test here, before the checks read
        // it.
        ASSERT_TRUE(gch::parsePoint(c.text, p)) << c.text;
        EXPECT_NEAR(p[0], c.x, 1e-9) << c.text;
        EXPECT_NEAR(p[1], c.y, 1e-9) << c.text;
        EXPECT_NEAR(p[2], c.z, 1e-9) << c.text;
    }
    // Refused forms: too few or too many coordinates, an empty coordinate, half of a polar pair,
    // letters and a wrong separator.
    for (const char* bad : {"", "1", "1,", "a,b", "1,2,3,4", "@x", "5<", "<5", "1;2"}) {
        double p[3];
        EXPECT_FALSE(gch::parsePoint(bad, p)) << bad;
    }
    // Polar angles are typed in the user's angle system: ANGBASE 90, clockwise.
    gch::setSysVarReal("ANGBASE", kPi / 2);
    gch::setSysVarInt("ANGDIR", 1);
    double p[3];
    // Zero now points along +y and angles run clockwise, so a typed 90 is 90 - 90 = 0 degrees in
    // world terms and the point lies on the x axis.
    ASSERT_TRUE(gch::parsePoint("10<90", p));
    EXPECT_NEAR(p[0], 10, 1e-9);
    EXPECT_NEAR(p[1], 0, 1e-9);
}

TEST_F(InputTest, AnglesReadTheirUnitMarksAndAUNITS)
{
    // A unit mark wins over AUNITS: "100g" is 90 degrees even with AUNITS 0, while a bare "100"
    // needs AUNITS 2 to mean the same. Minutes and seconds add up as 45 + 30/60 + 36/3600 = 45.51.
    // "S30dW" starts at south, 270, and turns 30 towards west, giving 240.
    struct Case {
        const char* text;
        int aunits;
        double degrees;
        // True for the compass forms only; a plain number reports false, even with a unit mark.
        bool absolute;
    } cases[] = {
        {"90", 0, 90, false},
        {"45d30'", 0, 45.5, false},
        {"45d30'36\"", 1, 45.51, false},
        {"100g", 0, 90, false},
        {"100", 2, 90, false},
        {"1.5707963267948966r", 0, 90, false},
        {"1.5707963267948966", 3, 90, false},
        {"N", 0, 90, true},
        {"N45dE", 0, 45, true},
        {"S30dW", 0, 240, true},
        {"-90", 0, -90, false},
    };
    for (const Case& c : cases) {
        // Set for each row, because the value from the row before would otherwise still apply to
        // unmarked numbers.
        gch::setSysVarInt("AUNITS", c.aunits);
        double r;
        bool abs;
        ASSERT_TRUE(gch::parseAngle(c.text, r, abs)) << c.text;
        // parseAngle returns radians; the sign is kept, so "-90" stays -90 and is not wrapped to
        // 270.
        EXPECT_NEAR(r * 180 / kPi, c.degrees, 1e-9) << c.text;
        EXPECT_EQ(abs, c.absolute) << c.text;
    }
    double r;
    bool abs;
    // AUNITS is 0 here, left by the last row. "N95dE" fails because a bearing turns at most 90
    // degrees from north or south.
    for (const char* bad : {"", "abc", "45d30'x", "N95dE", "1,2"}) EXPECT_FALSE(gch::parseAngle(bad, r, abs)) << bad;
}

TEST_F(InputTest, KeywordAbbreviationsFollowTheCapitals)
{
    // The capitals are the shortest accepted form, and longer prefixes match in either case. "A"
    // is too short for both ANnulla and ARco, so it matches nothing instead of picking the first.
    auto kws = gch::parseKeywordList("ANnulla ARco Chiusura Opzioni Selezione TEstata TRiangolo");
    struct Case {
        const char* typed;
        const char* expect; // null: no match
    } cases[] = {
        {"AN", "ANnulla"},    {"ann", "ANnulla"},      {"ANNULLA", "ANnulla"}, {"A", nullptr},    {"ar", "ARco"},
        {"arc", "ARco"},      {"c", "Chiusura"},       {"chiusurax", nullptr}, {"te", "TEstata"}, {"t", nullptr},
        {"TRI", "TRiangolo"}, {"_TEstata", "TEstata"}, {"_s", "Selezione"},    {"", nullptr},     {"X", nullptr},
    };
    for (const Case& c : cases) {
        std::string kw;
        bool ok = gch::matchKeyword(kws, c.typed, kw);
        if (c.expect) {
            EXPECT_TRUE(ok) << c.typed;
            EXPECT_EQ(kw, c.expect) << c.typed;
        } else {
            EXPECT_FALSE(ok) << c.typed << " -> " << kw;
        }
    }
    // Local and global forms: the global keyword is what the caller gets.
    auto both = gch::parseKeywordList("Si No _ Yes No");
    std::string kw;
    // "s" is matched against the local word Si, and the answer is the global word at the same
    // position, Yes.
    ASSERT_TRUE(gch::matchKeyword(both, "s", kw));
    EXPECT_EQ(kw, "Yes");
    ASSERT_TRUE(gch::matchKeyword(both, "_yes", kw));
    EXPECT_EQ(kw, "Yes");
    // With a global list present, an underscore searches that list alone, so the local "si" is not
    // found. A list without one, as in the table above, accepts "_TEstata" against its only words.
    EXPECT_FALSE(gch::matchKeyword(both, "_si", kw));
    auto glob = gch::parseKeywordList("Annulla Chiudi _ Undo Close");
    ASSERT_TRUE(gch::matchKeyword(glob, "_U", kw)); // the global word's own capitals
    EXPECT_EQ(kw, "Undo");
    ASSERT_TRUE(gch::matchKeyword(glob, "_clo", kw));
    EXPECT_EQ(kw, "Close");
    // A keyword without capitals is typed whole; "Word,Abbrev" names its abbreviation.
    auto whole = gch::parseKeywordList("centro 3punti LTYPE,LT");
    EXPECT_FALSE(gch::matchKeyword(whole, "cen", kw));
    ASSERT_TRUE(gch::matchKeyword(whole, "CENTRO", kw));
    EXPECT_EQ(kw, "centro");
    ASSERT_TRUE(gch::matchKeyword(whole, "lt", kw));
    EXPECT_EQ(kw, "LTYPE");
    // Accented letters fold too.
    auto acc = gch::parseKeywordList("Più Èsatto");
    // Both the ù and its capital lie outside ASCII, so a match that folds only A to Z would fail
    // here.
    ASSERT_TRUE(gch::matchKeyword(acc, "pIÙ", kw));
    EXPECT_EQ(kw, "Più");
    // The accented capital is the only one in the word, so that single letter is its whole
    // abbreviation.
    ASSERT_TRUE(gch::matchKeyword(acc, "è", kw));
    EXPECT_EQ(kw, "Èsatto");
}

TEST_F(InputTest, GetPointStatusesAndTranscript)
{
    // The first call takes both "bogus" and "10,20"; each later call takes one answer.
    feed({"bogus", "10,20", "", "*cancel*", "te", "@1,1"});
    gch::setSysVarReal("ELEVATION", 7);
    double p[3];
    ASSERT_EQ(gcedGetPoint(nullptr, "\nPunto iniziale:", p), RTNORM);
    EXPECT_EQ(p[0], 10);
    EXPECT_EQ(p[2], 7);
    EXPECT_EQ(gcedGetPoint(nullptr, "\nAl punto:", p), RTNONE);
    EXPECT_EQ(gcedGetPoint(nullptr, "\nAl punto:", p), RTCAN);
    gcedInitGet(0, "Testata Selezione");
    EXPECT_EQ(gcedGetPoint(nullptr, "\n[Testata/<Selezione>]Punto iniziale:", p), RTKWORD);
    std::string kw;
    // The prompt reports only that a keyword was given; the word is fetched here, in its full
    // listed spelling and not as the typed "te".
    EXPECT_EQ(gcedGetInput(kw), RTNORM);
    EXPECT_EQ(kw, "Testata");
    // The keyword list applied to one call only: "@1,1" is relative to the last point.
    ASSERT_EQ(gcedGetPoint(nullptr, "\nAl punto:", p), RTNORM);
    // Enter, cancel and the keyword left the last point at (10,20), so "@1,1" gives (11,21).
    EXPECT_EQ(p[0], 11);
    EXPECT_EQ(p[1], 21);
    // Each answer is echoed after its prompt, and a refusal prints its message and then the prompt
    // again. The very first newline is missing because the output already stands at the start of a
    // line.
    EXPECT_EQ(out, "Punto iniziale:bogus\nInvalid point.\nPunto iniziale:10,20\nAl punto:\nAl punto:*cancel*"
                   "\n*Cancel*\n[Testata/<Selezione>]Punto iniziale:te\nAl punto:@1,1");
    // With the source used up a prompt is cancelled, never waits.
    EXPECT_EQ(gcedGetPoint(nullptr, "\nAl punto:", p), RTCAN);
}

TEST_F(InputTest, InitGetBitsRefuseEnterZeroAndNegatives)
{
    // The first four answers are refused one after another, "2.5" is accepted, and "3,4" stays
    // queued for the next call.
    feed({"", "0", "-3", "abc", "2.5", "3,4"});
    gcedInitGet(RSG_NONULL | RSG_NOZERO | RSG_NONEG, nullptr);
    double d;
    ASSERT_EQ(gcedGetDist(nullptr, "\nSpessore:", &d), RTNORM);
    EXPECT_EQ(d, 2.5);
    EXPECT_NE(out.find("Value must be positive and nonzero."), std::string::npos);
    EXPECT_NE(out.find("Requires numeric distance or two points."), std::string::npos);
    // A distance from a base point, and from two points without one.
    double base[3] = {0, 0, 0};
    // The typed point is measured from the base: (3,4) from the origin is 5 long.
    ASSERT_EQ(gcedGetDist(base, "\nDistanza:", &d), RTNORM);
    EXPECT_DOUBLE_EQ(d, 5);
    // With a null base the first point becomes the base and a second is asked for: (1,1) to (4,5)
    // is 3 by 4, so 5.
    feed({"1,1", "4,5"});
    ASSERT_EQ(gcedGetDist(nullptr, "\nDistanza:", &d), RTNORM);
    EXPECT_DOUBLE_EQ(d, 5);
    // 2-D distance ignores z.
    feed({"3,4,100"});
    // With z counted the length would be about 100.1, so 5 shows that only x and y were used.
    gcedInitGet(RSG_2D, nullptr);
    ASSERT_EQ(gcedGetDist(base, "\nDistanza:", &d), RTNORM);
    EXPECT_DOUBLE_EQ(d, 5);
}

TEST_F(InputTest, GetAngleIsRelativeToAngbaseAndFollowsAngdir)
{
    double base[3] = {0, 0, 0};
    double a;
    // Typed 90 with ANGBASE 90 and clockwise angles gives 270 degrees from ANGBASE; a point
    // straight up from the base is 0 from ANGBASE.
    gch::setSysVarReal("ANGBASE", kPi / 2);
    gch::setSysVarInt("ANGDIR", 1);
    feed({"90", "0,10", "0"});
    ASSERT_EQ(gcedGetAngle(base, "\nAngolo:", &a), RTNORM);
    EXPECT_NEAR(a, 3 * kPi / 2, 1e-12);
    ASSERT_EQ(gcedGetAngle(base, "\nAngolo:", &a), RTNORM);
    EXPECT_NEAR(a, 0, 1e-12);
    // gcedGetOrient reads the typed 0 in the same angle system but returns it from the world x
    // axis, so it gives ANGBASE itself, 90 degrees.
    ASSERT_EQ(gcedGetOrient(base, "\nAngolo:", &a), RTNORM);
    EXPECT_NEAR(a, kPi / 2, 1e-12);
    // AUNITS 3: typed values are radians.
    gch::setSysVarReal("ANGBASE", 0);
    gch::setSysVarInt("ANGDIR", 0);
    gch::setSysVarInt("AUNITS", 3);
    feed({"1.25"});
    ASSERT_EQ(gcedGetAngle(nullptr, "\nAngolo:", &a), RTNORM);
    EXPECT_NEAR(a, 1.25, 1e-12);
}

TEST_F(InputTest, IntegerRealStringAndKeywordPrompts)
{
    // "1.5" is no integer, "40000" is out of the 16-bit range and "-2" breaks RSG_NONEG, so one
    // call uses all four answers.
    feed({"1.5", "40000", "-2", "12"});
    gcedInitGet(RSG_NONEG, nullptr);
    int i;
    ASSERT_EQ(gcedGetInt("\nNumero:", &i), RTNORM);
    EXPECT_EQ(i, 12);
    EXPECT_NE(out.find("Requires an integer value."), std::string::npos);
    EXPECT_NE(out.find("between -32768 and 32767"), std::string::npos);

    feed({"", "x", "-0.5"});
    // A value no answer gives: Enter must return RTNONE and leave the caller's variable as it was.
    double r = 99;
    EXPECT_EQ(gcedGetReal("\nValore:", &r), RTNONE);
    EXPECT_EQ(r, 99);
    // "x" is refused first. "-0.5" then passes, since RSG_NONEG was used up by the integer prompt.
    ASSERT_EQ(gcedGetReal("\nValore:", &r), RTNORM);
    EXPECT_EQ(r, -0.5);

    feed({"Nome con spazi", "Nome con spazi", "àèìòù parola lunga"});
    std::string s;
    // With 0 the string ends at the first space, and the rest of that line is dropped, not kept
    // for the next prompt. With 1 spaces belong to the text.
    ASSERT_EQ(gcedGetString(0, "\nNome:", s), RTNORM);
    EXPECT_EQ(s, "Nome");
    ASSERT_EQ(gcedGetString(1, "\nNome:", s), RTNORM);
    EXPECT_EQ(s, "Nome con spazi");
    // Room for five bytes and the terminator. Each accented letter takes two bytes in UTF-8, so
    // two fit and half of the third must not be stored.
    char small[6];
    EXPECT_EQ(gcedGetString(1, "\nNome:", small, sizeof small), RTINPUTTRUNCATED);
    EXPECT_STREQ(small, "àè"); // cut on a whole character

    // The yes/no question of the module: "si" in lower case, Enter, Escape, a wrong word.
    feed({"si", "", "*cancel*", "forse", "No"});
    char kw[30];
    gcedInitGet(0, "Si No");
    ASSERT_EQ(gcedGetKword("\nContinuare?", kw, sizeof kw), RTNORM);
    EXPECT_STREQ(kw, "Si");
    // The keyword list holds for one call, so it is given again before each question.
    gcedInitGet(0, "Si No");
    EXPECT_EQ(gcedGetKword("\nContinuare?", kw, sizeof kw), RTNONE);
    gcedInitGet(0, "Si No");
    EXPECT_EQ(gcedGetKword("\nContinuare?", kw, sizeof kw), RTCAN);
    gcedInitGet(0, "Si No");
    ASSERT_EQ(gcedGetKword("\nContinuare?", kw, sizeof kw), RTNORM);
    EXPECT_STREQ(kw, "No");
    EXPECT_NE(out.find("Invalid option keyword."), std::string::npos);
}

TEST_F(InputTest, ArbitraryInputComesBackAsKeyword)
{
    feed({"qualcosa"});
    // RSG_OTHER turns text that is not a point into an RTKWORD answer, where "bogus" without it
    // was refused and asked again.
    gcedInitGet(RSG_OTHER, nullptr);
    double p[3];
    ASSERT_EQ(gcedGetPoint(nullptr, "\nPunto:", p), RTKWORD);
    std::string s;
    gcedGetInput(s);
    EXPECT_EQ(s, "qualcosa");
}

// The answers every value prompt shares (keywords, arbitrary text, Enter, cancel) and its own
// refusals, prompt by prompt.
TEST_F(InputTest, EveryValuePromptSharesOneAnswerLoop)
{
    using Ask = int (*)(double&);
    static const Ask dist = [](double& v) { return gcedGetDist(nullptr, "\nD:", &v); };
    static const Ask angle = [](double& v) { return gcedGetAngle(nullptr, "\nA:", &v); };
    static const Ask real = [](double& v) { return gcedGetReal("\nR:", &v); };
    // The integer is widened to double so that one table can hold every prompt; i starts at 0
    // because v is set from it even when the prompt returns no value.
    static const Ask integer = [](double& v) {
        int i = 0;
        int st = gcedGetInt("\nI:", &i);
        v = i;
        return st;
    };
    static const Ask point = [](double& v) {
        double p[3] = {0, 0, 0};
        int st = gcedGetPoint(nullptr, "\nP:", p);
        v = p[0];
        return st;
    };
    // One row is one call. For example, "angle of two points" goes from (1,1) to (2,2) and expects
    // pi / 4, while Enter at the second point of a distance counts as a cancel, not as RTNONE.
    struct Case {
        const char* what;
        Ask ask;
        int flags;
        const char* keywords;
        std::vector<std::string> answers;
        int status;
        // Compared only when status is RTNORM; in other rows it is a filler.
        double value;
        const char* message; // printed on the way, or null
    } cases[] = {
        {"dist keyword", dist, 0, "Tutto", {"tutto"}, RTKWORD, 0, nullptr},
        {"angle keyword", angle, 0, "Tutto", {"T"}, RTKWORD, 0, nullptr},
        {"real keyword", real, 0, "Tutto", {"tutto"}, RTKWORD, 0, nullptr},
        {"int keyword", integer, 0, "Tutto", {"T"}, RTKWORD, 0, nullptr},
        {"point keyword", point, 0, "Tutto", {"x", "T"}, RTKWORD, 0, "Point or option keyword required."},
        {"real arbitrary", real, RSG_OTHER, nullptr, {"abc"}, RTKWORD, 0, nullptr},
        {"int arbitrary", integer, RSG_OTHER, nullptr, {"abc"}, RTKWORD, 0, nullptr},
        {"dist second point cancelled", dist, 0, nullptr, {"1,1", "*cancel*"}, RTCAN, 0, nullptr},
        {"dist second point Enter", dist, 0, nullptr, {"1,1", ""}, RTCAN, 0, nullptr},
        {"angle second point cancelled", angle, 0, nullptr, {"1,1", "*cancel*"}, RTCAN, 0, nullptr},
        {"angle of two points", angle, 0, nullptr, {"1,1", "2,2"}, RTNORM, kPi / 4, nullptr},
        {"angle zero refused", angle, RSG_NOZERO, nullptr, {"0", "45"}, RTNORM, kPi / 4, "Value must be nonzero."},
        {"angle not a number", angle, 0, nullptr, {"abc", "90"}, RTNORM, kPi / 2, "Requires valid numeric angle"},
        {"real refused then Enter", real, RSG_NONEG, nullptr, {"-1", ""}, RTNONE, 0, "Value must be positive."},
        {"int Enter refused", integer, RSG_NONULL, nullptr, {"", "3"}, RTNORM, 3, nullptr},
        {"point cancelled", point, 0, nullptr, {"*cancel*"}, RTCAN, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a message printed by an earlier row could satisfy this row's check.
        out.clear();
        for (const std::string& a : c.answers) input.push(a);
        gcedInitGet(c.flags, c.keywords);
        double v = 0;
        EXPECT_EQ(c.ask(v), c.status);
        if (c.status == RTNORM) {
            EXPECT_NEAR(v, c.value, 1e-12);
        }
        if (c.message) {
            EXPECT_NE(out.find(c.message), std::string::npos) << out;
        }
        // Every answer was taken: the loop asked again after each refusal, and no more.
        std::string rest;
        EXPECT_FALSE(gch::peekInputLine(rest)) << rest;
    }
}

TEST_F(InputTest, KeywordPromptTakesArbitraryTextWithOther)
{
    // The first call takes the first answer as it is; the second, without RSG_OTHER, refuses
    // "forse" and goes on to "Si".
    feed({"qualsiasi cosa", "forse", "Si"});
    std::string kw;
    gcedInitGet(RSG_OTHER, "Si No");
    // A keyword prompt returns arbitrary text with RTNORM, unlike the value prompts, which answer
    // RTKWORD.
    ASSERT_EQ(gcedGetKword("\nContinuare?", kw), RTNORM);
    EXPECT_EQ(kw, "qualsiasi cosa");
    std::string last;
    gcedGetInput(last);
    EXPECT_EQ(last, "qualsiasi cosa");
    gcedInitGet(0, "Si No");
    ASSERT_EQ(gcedGetKword("\nContinuare?", kw), RTNORM);
    EXPECT_EQ(kw, "Si");
    EXPECT_NE(out.find("Invalid option keyword."), std::string::npos);
}

TEST_F(InputTest, QuietAndTerminalOutput)
{
    gch::setQuiet(true);
    gcutPrintf("\nNon si vede %d", 1);
    EXPECT_TRUE(out.empty());
    gch::setQuiet(false);
    gcutPrintf("\nQuota %.2f", 300.0);
    EXPECT_EQ(out, "Quota 300.00"); // the command line starts on a fresh line: no blank line
    gcutPrintf("\n%s", "dopo");
    EXPECT_EQ(out, "Quota 300.00\ndopo");
}

TEST_F(InputTest, DialogDriverSeesTheSourceLines)
{
    feed({"@set 1001 abc", "1,1"});
    std::string line;
    // Peeking leaves the line queued and taking removes it, so the point prompt below finds "1,1"
    // and not the dialog command.
    ASSERT_TRUE(gch::peekInputLine(line));
    EXPECT_EQ(line, "@set 1001 abc");
    ASSERT_TRUE(gch::takeInputLine(line));
    double p[3];
    EXPECT_EQ(gcedGetPoint(nullptr, "\nP:", p), RTNORM);
    EXPECT_FALSE(gch::peekInputLine(line));
}

TEST_F(InputTest, ScriptFileLinesWithCrLf)
{
    std::string dir = EDFX_TEST_SCRATCH;
    std::filesystem::create_directories(dir);
    std::string path = dir + "/script.scr";
    {
        // Binary mode keeps the line ends exactly as written on every platform.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // The byte order mark has its own literal because a hex escape would otherwise swallow the
        // "1" after it. The reader must drop the mark, or "1,2" would not parse.
        std::fputs("\xEF\xBB\xBF"
                   "1,2\r\n\r\n*CANCEL*\r\n",
                   f);
        std::fclose(f);
    }
    gch::ScriptInput script;
    ASSERT_TRUE(script.open(path));
    gch::setInputSource(&script);
    double p[3];
    EXPECT_EQ(gcedGetPoint(nullptr, "\nP:", p), RTNORM);
    EXPECT_EQ(p[1], 2);
    // The second line holds only a carriage return before its line feed; it has to be stripped for
    // the line to count as Enter.
    EXPECT_EQ(gcedGetPoint(nullptr, "\nP:", p), RTNONE);
    EXPECT_EQ(gcedGetPoint(nullptr, "\nP:", p), RTCAN);
    gch::ScriptInput missing;
    EXPECT_FALSE(missing.open(dir + "/nope.scr"));
}

namespace {
// An object snap as the database half adds it: "_NEAR" takes the next answer and snaps it to the x axis.
bool nearHook(const gch::HostInput& in, double out[3])
{
    // Returning false declines the input.
    if (in.kind != gch::HostInput::kText || !gch::equalsNoCase(in.text, "_NEAR")) return false;
    // Takes the next answer from the same source with its own prompt, so the snap and its point
    // are used up within one gcedGetPoint call.
    gch::HostInput pick = gch::nextInput("\nto ");
    double p[3];
    if (!gch::inputToPoint(pick, p)) return false;
    out[0] = p[0];
    out[1] = 0;
    out[2] = p[2];
    return true;
}
} // namespace

TEST_F(InputTest, PointHookTakesObjectSnapsAndUserBreakIsTakenOnce)
{
    gch::setPointInputHook(nearHook);
    feed({"_near", "3,4", "_MID"});
    double p[3];
    ASSERT_EQ(gcedGetPoint(nullptr, "\nPunto:", p), RTNORM);
    EXPECT_EQ(p[0], 3);
    EXPECT_EQ(p[1], 0);
    EXPECT_NE(out.find("Punto:_near\nto 3,4"), std::string::npos);
    EXPECT_EQ(gcedGetPoint(nullptr, "\nPunto:", p), RTCAN); // "_MID" refused, then the end
    // The hook is set for the whole host, so it is removed before other prompts run.
    gch::setPointInputHook(nullptr);

    EXPECT_EQ(gcedUsrBrk(), 0);
    // The request stays pending until gcedUsrBrk reports it once, which also clears it.
    gch::requestUserBreak();
    EXPECT_EQ(gcedUsrBrk(), 1);
    EXPECT_EQ(gcedUsrBrk(), 0);
}

TEST_F(InputTest, TerminalTakesItsLinesFromItsReaderAndDoesNotEchoThem)
{
    std::vector<std::string> lines = {"5,6", "*cancel*"};
    std::size_t next = 0;
    // The reader holds references to lines and next, so it is taken off again at the end, before
    // they go out of scope. Returning false means the end of the input.
    gch::terminalInput().setLineReader([&](std::string& l) {
        if (next >= lines.size()) return false;
        l = lines[next++];
        return true;
    });
    // A null source selects the terminal.
    gch::setInputSource(nullptr);
    double p[3];
    EXPECT_EQ(gcedGetPoint(nullptr, "\nP:", p), RTNORM);
    EXPECT_EQ(p[0], 5);
    EXPECT_EQ(gcedGetPoint(nullptr, "\nQ:", p), RTCAN);
    EXPECT_EQ(gcedGetPoint(nullptr, "\nR:", p), RTCAN); // the reader has ended
    EXPECT_EQ(out, "P:Q:R:");                           // the terminal shows what was typed; prompts start fresh lines
    gch::terminalInput().setLineReader(nullptr);
}

TEST(HostSession, ScriptedSessionAndResetGiveAFreshHost)
{
    gch::resetHost();
    {
        // The inner block ends the session's life before the last check, which expects the
        // terminal to be the source again.
        gch::ScriptedSession s;
        s.feed({"1,2"});
        gch::setSysVarReal("ELEVATION", 5);
        gcedInitGet(RSG_NONULL, "Uno Due");
        double p[3];
        ASSERT_EQ(gcedGetPoint(nullptr, "\nP:", p), RTNORM);
        EXPECT_EQ(p[2], 5);
        EXPECT_EQ(s.output(), "P:1,2");
        // Left unused on purpose, so that resetHost has a pending keyword list to clear, along
        // with the ELEVATION of 5.
        gcedInitGet(0, "Uno");
        gch::resetHost();
        EXPECT_EQ(gch::sysVarReal("ELEVATION"), 0);
        EXPECT_TRUE(gch::currentInitGet().keywords.empty());
        EXPECT_EQ(gcDocManager->documentCount(), 1);
    }
    EXPECT_EQ(gch::inputSource(), static_cast<gch::InputSource*>(&gch::terminalInput()));
}
