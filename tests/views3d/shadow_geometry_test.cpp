// The shadow stage's polygon operations on inputs the facades gave them.
#include <gtest/gtest.h>

#include "views3d/shadows/shadow_geometry.h"

namespace {

namespace bg = boost::geometry;
using sections::shadowgeom::Multi;

// A window frame's shadow as its faces' pieces had united it (one ring with a spike of no width
// along x = 230.7046) and the shadow of the frame's front: the library's union of the two
// covered less than either alone, so the frame's shadow was lost from the wall.
TEST(ShadowGeometry, AUnionKeepsAtLeastTheAreaOfEachPartWhenOneRingHasASpike)
{
    Multi a, b;
    bg::read_wkt("MULTIPOLYGON(((238.14669041128025 104.16578268221005,342.33586746621535 139.71050473490732,"
                 "342.33586746621535 147.73275103152304,312.56753214900027 178.83438179935703,"
                 "309.31451132628752 177.72459686655336,208.3783541098702 143.28966077493587,"
                 "208.3783541098702 135.26741447832018,238.14669041128025 104.16578268221005),"
                 "(214.1666401108015 137.24211665756798,208.3783541098702 143.28966077493587,"
                 "214.16664464701989 137.24211820512116,214.1666401108015 137.24211665756798)),"
                 "((230.70460633592771 248.31937767370454,300.16405770588449 272.01585904216938,"
                 "295.20268457771977 277.19944735805336,225.7433025052795 253.5028935883021,"
                 "230.70460633592771 248.31937767370454)),"
                 "((230.70460633592771 248.31937767370454,225.74321695235938 253.50298297305622,"
                 "225.74321695235938 157.23602741366778,230.70460633592774 152.0524221143161,"
                 "300.16405770588449 175.74890348278097,295.20270720449014 180.93246815846302,"
                 "252.78244869740456 166.46061296144831,230.70460493465296 158.92863274764827,"
                 "230.70460633592771 248.31937767370454)))",
                 a);
    bg::read_wkt("MULTIPOLYGON(((295.20266564059375 270.32325231525152,230.70460633592771 248.31937767370454,"
                 "230.70460633592771 152.0524221143161,300.16405770588449 175.74890348278097,"
                 "300.16405770588449 272.01585904216938,295.20266832231613 277.19946434152109,"
                 "295.20266564059375 270.32325231525152)))",
                 b);
    const Multi u = sections::shadowgeom::unionAll({a, b});
    const double areaA = bg::area(a), areaB = bg::area(b);
    EXPECT_GE(bg::area(u), std::max(areaA, areaB) * (1.0 - 1e-9));
    // Every corner of the frame's front is covered.
    for (const auto& p : b.front().outer()) {
        bool covered = false;
        for (const auto& piece : u) covered = covered || bg::covered_by(p, piece);
        EXPECT_TRUE(covered) << bg::wkt(p);
    }
}

} // namespace
