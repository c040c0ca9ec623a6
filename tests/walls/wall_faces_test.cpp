// Reading wall-face xdata with its defaults, the pick of a wall face and the clean-up of
// zero-length wall lines.
#include "projectdata/setup_access.h"
#include "tests/walls/walls_fixture.h"
#include "walls/faces/wall_drawing.h"
#include "walls/faces/wall_faces.h"
#include "walls/faces/wall_segment.h"

namespace {

// An entity list's xdata part: -3 followed by the given items.
struct Xd {
    resbuf* list = nullptr;
    // Takes over the items: they are linked behind the -3 node, so the one odutRelRb in the
    // destructor frees them together with the head, and the caller must not release them.
    explicit Xd(resbuf* items)
    {
        list = odutBuildList(RTDXF0, "LINE", 0);
        list->rbnext = odutNewRb(-3);
        list->rbnext->rbnext = items;
    }
    ~Xd() { odutRelRb(list); }
};

TEST(WallFaceXdata, DefaultsWithoutXdata)
{
    // With no xdata the second argument comes back as edgeVisibility, here 2; the name, the zeros
    // and the wall id of -1 are the reader's own defaults.
    WallFaceXdata x = readWallFaceXdata(nullptr, 2);
    EXPECT_EQ(x.wallType, "Muro Generico");
    EXPECT_EQ(x.externalSide, 0);
    EXPECT_EQ(x.height, 0.0);
    EXPECT_EQ(x.base, 0.0);
    EXPECT_EQ(x.taper, 0.0);
    EXPECT_EQ(x.wallId, -1.0);
    EXPECT_EQ(x.edgeVisibility, 2);
}

TEST(WallFaceXdata, FiveItemDdmuroThenAnotherAppReadsNoTaper)
{
    // DDMURO has five items here; a sixth would be the taper. The 1001 of the next application
    // must end the reading, so the 7.0 behind it becomes wallId and the taper stays 0.
    Xd x(odutBuildList(1001, "EDFX5$_$DDMURO-", 1040, 0.0, 1040, 10.0, 1070, 3, 1040, 1.0, 1070, 0, 1001,
                       "EDFX13CAD$_$RECTANGLINE-", 1040, 7.0, 1001, "EDFX12CAD$_$TIPOM3DAUTOMATICO-", 1070, 2, 0));
    WallFaceXdata r = readWallFaceXdata(x.list);
    EXPECT_TRUE(r.hasDdmuro);
    EXPECT_EQ(r.height, 0.0); // the storey height
    EXPECT_EQ(r.base, 10.0);
    EXPECT_EQ(r.edgeVisibility, 3);
    EXPECT_EQ(r.keepHeight, 1.0);
    EXPECT_EQ(r.taper, 0.0);
    EXPECT_EQ(r.wallId, 7.0);
    EXPECT_EQ(r.auto3dType, 2);
}

TEST(WallFaceXdata, TypeNameAndExternalFlag)
{
    Xd a(odutBuildList(1001, "EDFX5$_$DDMURO-", 1040, 250.0, 1040, 0.0, 1070, 0, 1040, 0.0, 1070, 1, 1040, 4.0, 1001,
                       "EDFX5$_$DATITIPOMURO-", 1000, "Muratura 30", 0));
    WallFaceXdata r = readWallFaceXdata(a.list);
    EXPECT_EQ(r.wallType, "Muratura 30");
    EXPECT_EQ(r.externalSide, 1); // no 1070 after the name: DDMURO item 5 stays
    EXPECT_EQ(r.taper, 4.0);
    EXPECT_EQ(r.height, 250.0);
    // Without a DDMURO block the 1070 after the type name supplies the external flag.
    Xd b(odutBuildList(1001, "EDFX5$_$DATITIPOMURO-", 1000, "Tramezzo", 1070, 1, 0));
    EXPECT_EQ(readWallFaceXdata(b.list).externalSide, 1);
}

class WallFacePick : public WallsDrawing {
protected:
    void SetUp() override
    {
        WallsDrawing::SetUp();
        ensureWallTypeAppRegistered();
        const double a[3] = {0, 0, 0}, b[3] = {1000, 0, 0};
        ASSERT_TRUE(makeWallLine("EDFX2DMURI$0", a, b, "Muro Generico", false, wall));
        // A line on another layer just above the face.
        resbuf* l =
            odutBuildList(RTDXF0, "LINE", 8, "0", 10, (const double[3]){0, 2, 0}, 11, (const double[3]){1000, 2, 0}, 0);
        gcdbEntMake(l);
        odutRelRb(l);
        // gcdbEntLast names the newest entity, so it has to follow gcdbEntMake with nothing
        // created in between.
        gcdbEntLast(other);
    }
    ads_name wall{}, other{};
};

TEST_F(WallFacePick, NonWallEntityNearAFaceGivesTheFace)
{
    resbuf* h = gcdbEntGet(other);
    std::string handle;
    for (resbuf* p = h; p; p = p->rbnext)
        if (p->restype == 5) handle = p->resval.rstring;
    // The handle was copied into a std::string first, because rstring points into the chain
    // released here.
    odutRelRb(h);
    // A miss asks again; then the other line, picked by its handle.
    session->feed({"5000,5000", "#" + handle});
    ads_name found;
    double level = 0, pt[3];
    // The second reply names the line on layer 0, 2 units above the face at y 0, yet found must
    // come back as the wall. Both replies are used up by this one call, since the miss only
    // repeats the prompt.
    EXPECT_EQ(pickWallFaceNearPoint("LINE", "\nSelezionare il muro:", found, level, true, nullptr, pt), 1)
        << session->output();
    EXPECT_TRUE(found[0] == wall[0] && found[1] == wall[1]);
    session->feed({"*cancel*"});
    EXPECT_EQ(pickWallFaceNearPoint("TUTTO", "\nSelezionare il muro:", found, level, true, nullptr, pt), -2);
}

TEST_F(WallFacePick, ZeroLengthWallLinesErasedOthersKept)
{
    const double p[3] = {10, 10, 0};
    ads_name zero, zeroOther;
    ASSERT_TRUE(makeWallLine("EDFX2DMURI$0", p, p, "Muro Generico", false, zero));
    // The same degenerate geometry on layer 0: length alone must not be enough to erase a line.
    resbuf* l = odutBuildList(RTDXF0, "LINE", 8, "0", 10, p, 11, p, 0);
    gcdbEntMake(l);
    odutRelRb(l);
    gcdbEntLast(zeroOther);
    eraseZeroLengthWallLines();
    EXPECT_TRUE(read(zero).erased);
    EXPECT_FALSE(read(zeroOther).erased);
    EXPECT_FALSE(read(wall).erased);
}

} // namespace
