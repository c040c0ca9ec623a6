// An object placed on a roof pitch: the pick refuses what is no roof element, the plane of the
// picked pitch reaches the definition, the object stands at z 0 and its ring becomes a hole of
// the pitch.
#include <cmath>

#include "parobj/parobj_generate.h"
#include "parobj_fixture.h"
#include "tests/roofs/roofs_fixture.h"

namespace {

std::string handleOf(const ads_name e)
{
    OdRbList l(gcdbEntGet(e));
    const resbuf* h = findResbufByCode(l.get(), 5);
    return h ? h->resval.rstring : "";
}

int ringCount()
{
    resbuf* filter = odutBuildList(-3, 1001, kAppVFalda, RTNONE);
    ads_name ss;
    const int st = gcedSSGet("X", nullptr, nullptr, filter, ss);
    odutRelRb(filter);
    if (st != RTNORM) return -1;
    ads_name e;
    gcedSSName(ss, 0, e);
    gcedSSFree(ss);
    CFALDA f;
    double level = 0;
    if (!readFaldaFromInsert(e, f, level)) return -1;
    int n = 0;
    for (const PolygonNode* p = f.rings; p; p = p->next) ++n;
    return n;
}

class RoofPlacement : public ParObjTest {};

TEST_F(RoofPlacement, SkylightOnAPitchBecomesAHoleOfIt)
{
    setSetupShort(9, 0);
    setSetupShort(261, 0);
    ads_name roof;
    rooftest::makeElement(rooftest::singlePitch(), roof); // 600 x 400 rising at 30 degrees along y
    ASSERT_EQ(ringCount(), 1);
    ads_name line;
    const double a[3] = {-100, -100, 0}, b[3] = {-50, -100, 0};
    ASSERT_EQ(gcdbEntMake(OdRbList(odutBuildList(RTDXF0, "LINE", 8, "0", 10, a, 11, b, RTNONE)).get()), RTNORM);
    gcdbEntLast(line);
    writeFile("lucernario.txt", "VAR\n$3 = 19\nEND_VAR\n"
                                "POLIG\n4\n(0 0 0) (50 0 0) (50 50 0) (0 50 0)\n"
                                "DIS\nOGGETTI\nLINE\n2DOGGETTI\n(0 0 0) (50 0 0)\nEND\n");
    // Typology; a line (refused), Enter (asked again in the first object), the pitch; a point
    // and Enter at the angle.
    session->feed({"", "#" + handleOf(line), "", "#" + handleOf(roof), "200,100", ""});
    auto c = createParObjContext("lucernario");
    fillSystemVariables(*c);
    EXPECT_EQ(insertParObj(*c, nullptr, nullptr, true), 0) << output();
    EXPECT_NE(output().find("L'oggetto selezionato non è un elemento di copertura"), std::string::npos) << output();
    const std::string prompt = "Selezionare l'elemento di copertura sul quale applicare l'oggetto:";
    std::size_t asked = 0;
    for (std::size_t at = output().find(prompt); at != std::string::npos; at = output().find(prompt, at + 1)) ++asked;
    EXPECT_EQ(asked, 3u) << output();
    // The pitch's plane a x + b y + c z + d = 0 with c not 0; $23 becomes its height term at the
    // insertion point.
    const double pa = findVariable(20, c->variables)->value, pb = findVariable(21, c->variables)->value,
                 pc = findVariable(22, c->variables)->value;
    EXPECT_GT(std::fabs(pc), 1e-3);
    EXPECT_NEAR(pa, 0.0, 1e-9);
    EXPECT_NEAR(-pb / pc, std::tan(30.0 * gPi / 180.0), 1e-9) << "rising 30 degrees along y";
    EXPECT_NEAR(c->insertionPoint[0], 200.0, 1e-9);
    EXPECT_NEAR(c->insertionPoint[2], 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(c->rotation, 0.0);
    freeParObjContext(c);
    EXPECT_EQ(ringCount(), 2) << "the ring is a hole of the pitch";
}

} // namespace
