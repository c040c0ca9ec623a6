/*
 * Checks the host's system variables as a module sees them, by writing through gcedSetVar or the
 * gch helpers and reading back through gcedGetVar or the typed readers. The tests go from names
 * and types to refused writes, then to which values belong to a document and which to the session.
 * After that, header hooks take over the storage of one variable, and a reactor records the
 * notices around a write. The last test follows ELEVATION and LASTPOINT into point input.
 * Variables belong to the current document or the session, so the order of writes and document
 * switches inside a test matters.
 */
#include <cstdlib>
#include <cstring>
#include <vector>

#include "db/OdDbDatabase.h"
#include "host/gcdb.h"
#include "host_fixture.h"

namespace {

// Puts both notices into one list, so a single comparison checks their order, the variable's name
// and whether the write succeeded.
struct VarRecorder : OdEditorReactor {
    std::vector<std::string> events;
    void sysVarWillChange(const char* n) override { events.push_back(std::string("will ") + n); }
    void sysVarChanged(const char* n, bool ok) override
    {
        events.push_back(std::string(ok ? "changed " : "failed ") + n);
    }
};

// The value is narrowed to a short, so callers must stay within -32768 to 32767. The rest of the
// buffer is zeroed.
resbuf shortRb(int v)
{
    resbuf rb{};
    rb.restype = RTSHORT;
    rb.resval.rint = static_cast<short>(v);
    return rb;
}

} // namespace

using SysVarTest = HostTest;

TEST_F(SysVarTest, EveryVariableTheModuleUsesIsThereWithItsType)
{
    struct Case {
        const char* name;
        short type;
    } cases[] = {
        {"CMDECHO", RTSHORT},   {"ERRNO", RTSHORT},       {"OSMODE", RTSHORT},    {"ELEVATION", RTREAL},
        {"TILEMODE", RTSHORT},  {"DWGNAME", RTSTR},       {"DWGPREFIX", RTSTR},   {"CLAYER", RTSTR},
        {"ATTDIA", RTSHORT},    {"ATTREQ", RTSHORT},      {"ANGDIR", RTSHORT},    {"ANGBASE", RTREAL},
        {"CVPORT", RTSHORT},    {"DIMZIN", RTSHORT},      {"LUPREC", RTSHORT},    {"REGENMODE", RTSHORT},
        {"FILEDIA", RTSHORT},   {"VIEWDIR", RT3DPOINT},   {"VIEWCTR", RT3DPOINT}, {"VIEWSIZE", RTREAL},
        {"DIMSTYLE", RTSTR},    {"DIMSCALE", RTREAL},     {"DIMTXT", RTREAL},     {"DIMLFAC", RTREAL},
        {"DIMDEC", RTSHORT},    {"PICKADD", RTSHORT},     {"EXPERT", RTSHORT},    {"EXTMIN", RT3DPOINT},
        {"EXTMAX", RT3DPOINT},  {"LASTPOINT", RT3DPOINT}, {"CMDNAMES", RTSTR},    {"ORTHOMODE", RTSHORT},
        {"AUNITS", RTSHORT},    {"ACADVER", RTSTR},       {"VERSION", RTSTR},     {"TARGET", RT3DPOINT},
        {"LENSLENGTH", RTREAL}, {"VIEWMODE", RTSHORT},    {"SNAPANG", RTREAL},    {"SNAPMODE", RTSHORT},
        {"SNAPBASE", RTPOINT},
    };
    for (const Case& c : cases) {
        resbuf rb{};
        // The read must succeed before restype is looked at, so a missing name ends the test here
        // and is printed.
        ASSERT_EQ(gcedGetVar(c.name, &rb), RTNORM) << c.name;
        EXPECT_EQ(rb.restype, c.type) << c.name;
        // A string result is allocated for the caller, who must free it; the other types hold
        // their value in the buffer itself.
        if (rb.restype == RTSTR) std::free(rb.resval.rstring);
    }
    resbuf rb{};
    EXPECT_EQ(gcedGetVar("NOSUCHVAR", &rb), RTERROR);
    EXPECT_EQ(gcedGetVar(nullptr, &rb), RTERROR);
    // An empty drawing has EXTMIN beyond EXTMAX; names are read without regard to case.
    ASSERT_EQ(gcedGetVar("extmin", &rb), RTNORM);
    resbuf mx{};
    ASSERT_EQ(gcedGetVar("EXTMAX", &mx), RTNORM);
    EXPECT_GT(rb.resval.rpoint[0], mx.resval.rpoint[0]);
}

TEST_F(SysVarTest, WritesAreCheckedForTypeRangeAndReadOnly)
{
    resbuf rb = shortRb(0);
    EXPECT_EQ(gcedSetVar("CMDECHO", &rb), RTNORM);
    EXPECT_EQ(gch::sysVarInt("CMDECHO"), 0);
    rb = shortRb(2);
    EXPECT_EQ(gcedSetVar("CMDECHO", &rb), RTERROR); // out of range
    // A refused write leaves the old value in place: still 0 after the attempt to store 2.
    EXPECT_EQ(gch::sysVarInt("CMDECHO"), 0);
    resbuf real{};
    real.restype = RTREAL;
    real.resval.rreal = 1.0;
    EXPECT_EQ(gcedSetVar("CMDECHO", &real), RTERROR); // wrong type
    rb = shortRb(300);
    EXPECT_EQ(gcedSetVar("ELEVATION", &rb), RTNORM); // an integer for a real is taken
    EXPECT_EQ(gch::sysVarReal("ELEVATION"), 300);
    resbuf s{};
    s.restype = RTSTR;
    s.resval.rstring = const_cast<char*>("x");
    // DWGNAME, CMDNAMES, ACADVER and DIMSTYLE do hold strings, so for them it is not the type that
    // gets the write refused.
    for (const char* ro : {"DWGNAME", "CMDNAMES", "ACADVER", "EXTMIN", "VIEWDIR", "DIMSTYLE"})
        EXPECT_EQ(gcedSetVar(ro, &s), RTERROR) << ro;
    // The current layer names a layer of the drawing.
    EXPECT_EQ(gcedSetVar("CLAYER", &s), RTERROR);
    // The same buffer that was just refused is accepted once the layer exists, so the name is
    // looked up in the drawing at the time of the write.
    gchWorkingDatabase()->getOrCreateLayer("x");
    EXPECT_EQ(gcedSetVar("CLAYER", &s), RTNORM);
    EXPECT_EQ(gch::sysVarString("CLAYER"), "x");
    s.resval.rstring = const_cast<char*>("  ");
    EXPECT_EQ(gcedSetVar("CLAYER", &s), RTERROR); // a current layer without a name
    EXPECT_EQ(gch::sysVarString("CLAYER"), "x");
    // A 2-D point variable keeps the type the host reads it with.
    resbuf p{};
    p.restype = RT3DPOINT;
    // The write of (1,2,3) is accepted as a 3-D point, but reads back as the 2-D point (1,2) with
    // z at 0.
    p.resval.rpoint[0] = 1, p.resval.rpoint[1] = 2, p.resval.rpoint[2] = 3;
    EXPECT_EQ(gcedSetVar("SNAPBASE", &p), RTNORM);
    resbuf back{};
    ASSERT_EQ(gcedGetVar("SNAPBASE", &back), RTNORM);
    EXPECT_EQ(back.restype, RTPOINT);
    EXPECT_EQ(back.resval.rpoint[1], 2);
    EXPECT_EQ(back.resval.rpoint[2], 0);
    // The string read is the caller's copy.
    resbuf name{};
    ASSERT_EQ(gcedGetVar("CLAYER", &name), RTNORM);
    name.resval.rstring[0] = 'y';
    EXPECT_EQ(gch::sysVarString("CLAYER"), "x");
    std::free(name.resval.rstring);
}

TEST_F(SysVarTest, DocumentAndHeaderValuesFollowTheCurrentDocument)
{
    GcApDocument* a = gcDocManager->curDocument();
    gch::setSysVarReal("ELEVATION", 100);
    gch::setSysVarInt("OSMODE", 33);
    // Appending a document also makes it current, so the reads below answer for b. Its path is
    // split after the last slash: the folder, slash included, goes to DWGPREFIX and the rest to
    // DWGNAME.
    GcApDocument* b = gcDocManager->appendDocument("/progetti/casa/piano.dwg");
    EXPECT_EQ(gcDocManager->curDocument(), b);
    EXPECT_EQ(gch::sysVarReal("ELEVATION"), 0); // the new drawing's own
    EXPECT_EQ(gch::sysVarInt("OSMODE"), 33);    // the session's
    EXPECT_EQ(gch::sysVarString("DWGNAME"), "piano.dwg");
    EXPECT_EQ(gch::sysVarString("DWGPREFIX"), "/progetti/casa/");
    gcDocManager->setCurDocument(a);
    EXPECT_EQ(gch::sysVarReal("ELEVATION"), 100);
    EXPECT_EQ(gch::sysVarString("DWGNAME"), "Drawing1.dwg");
}

namespace {
// Starts at 42 and not at 0, the value a new drawing gives, so the first read shows that the hook
// was asked.
double gHeaderElevation = 42;
// Returning false hands the variable back to the host's own storage; true means v has been filled
// in. A scalar travels in num[0].
bool hookGet(GcApDocument*, const gch::SysVarDef& d, gch::SysVarValue& v)
{
    if (d.name != "ELEVATION") return false;
    v.num[0] = gHeaderElevation;
    return true;
}
// Has to claim the same names as hookGet, or a value would be written to one place and read from
// another.
bool hookSet(GcApDocument*, const gch::SysVarDef& d, const gch::SysVarValue& v)
{
    if (d.name != "ELEVATION") return false;
    gHeaderElevation = v.num[0];
    return true;
}
} // namespace

TEST_F(SysVarTest, HeaderHooksStoreTheDrawingsVariablesAndReactorsHearChanges)
{
    gch::HeaderVarHooks h;
    h.get = hookGet;
    h.set = hookSet;
    gch::setHeaderVarHooks(h);
    EXPECT_EQ(gch::sysVarReal("ELEVATION"), 42);
    gch::setSysVarReal("ELEVATION", 7);
    EXPECT_EQ(gHeaderElevation, 7);
    gch::setSysVarInt("TILEMODE", 0); // not bound by the hook: kept per document
    EXPECT_EQ(gch::sysVarInt("TILEMODE"), 0);
    // Empty hooks take both functions out again, so later reads of ELEVATION no longer reach
    // gHeaderElevation.
    gch::setHeaderVarHooks(gch::HeaderVarHooks());

    VarRecorder rec;
    odedEditor()->addReactor(&rec);
    resbuf rb = shortRb(1);
    gcedSetVar("TILEMODE", &rb);
    // 9 is out of range for TILEMODE and is turned down before sysVarWillChange is sent, so a
    // reactor that hears "will" is not told of this attempt at all.
    rb = shortRb(9);
    gcedSetVar("TILEMODE", &rb); // refused: no notification
    // The editor holds a pointer to a local object, so it must be taken out before the test
    // returns.
    odedEditor()->removeReactor(&rec);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"will TILEMODE", "changed TILEMODE"}));
}

TEST_F(SysVarTest, PointInputUsesElevationAndMovesLastPoint)
{
    gch::setSysVarReal("ELEVATION", 250);
    // One line for each gcedGetPoint. "3,4" has no z and takes 250 from ELEVATION; "@1,0" is added
    // to LASTPOINT, which the first answer moved to 3,4, and gives 4,4,250.
    feed({"3,4", "@1,0"});
    double p[3];
    ASSERT_EQ(gcedGetPoint(nullptr, "\nP:", p), RTNORM);
    EXPECT_EQ(p[2], 250);
    double lp[3];
    gch::sysVarPoint("LASTPOINT", lp);
    EXPECT_EQ(lp[0], 3);
    ASSERT_EQ(gcedGetPoint(nullptr, "\nP:", p), RTNORM);
    EXPECT_EQ(p[0], 4);
    EXPECT_EQ(p[2], 250);
}
