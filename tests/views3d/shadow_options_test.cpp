// The shadow options dialog driven by "@" lines: what it shows of the drawing's settings and
// what it stores on OK (the light direction from azimuth and elevation, the fill options, the
// excluded layers), a number refused, a layer typed twice, a stored light direction no
// elevation gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/projectdata/settings_fixture.h"
#include "ui/uidriver.h"
#include "views3d/sections/sezione.h"
#include "views3d/shadows/shadow_options.h"

using namespace sections;

namespace {

// Each helper opens its object, copies the value out and closes it again before returning, so the
// tests can call them before or after the command without leaving an object open.
class ShadowOptions : public SettingsDrawing {
protected:
    SetupPoint light()
    {
        EDFX_SETUP* s = openSetupObject(true);
        const SetupPoint p = s->item(kSetupSETOMBRE_DIRLUCE)->point();
        s->close();
        return p;
    }
    std::vector<std::string> layers()
    {
        EDFX_LAYEROMBRA* o = openLayerOmbraObject();
        const std::vector<std::string> l = o->list();
        o->close();
        return l;
    }
};

} // namespace

// Each case stores the same starting light, queues its dialog answers, runs the command and reads
// the light back. The expected vector is (cos el cos az, cos el sin az, sin el): azimuth 180 and
// elevation 30 give (-0.866, 0, 0.5).
TEST_F(ShadowOptions, OkStoresTheLightFromItsAnglesAndTheOptions)
{
    const double r = std::sqrt(0.5);
    struct Case {
        const char* what;
        std::vector<std::string> answers;
        double x, y, z;
    } cases[] = {
        {"the default shown as 45 and 45, stored as a unit vector", {"@ok"}, 0.5, 0.5, r},
        {"straight down whatever the azimuth", {"@set 1325 30", "@set 1326 90", "@ok"}, 0, 0, 1},
        {"from the west, low", {"@set 1325 180", "@set 1326 30", "@ok"}, -std::sqrt(3.0) / 2, 0, 0.5},
        {"a number refused keeps the dialog open; Annulla stores nothing",
         {"@set 1326 alto", "@ok", "@cancel"}, r, r, r},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EDFX_SETUP* s = openSetupObject(false);
        // This start is deliberately not a unit vector. Its z of 0.7071 is taken as the sine of
        // the elevation, 45 degrees, so OK alone rewrites it as (0.5, 0.5, 0.7071), while a
        // cancelled dialog leaves (r, r, r); the two outcomes can be told apart.
        s->itemForWrite(kSetupSETOMBRE_DIRLUCE)->setPoint({r, r, r});
        s->close();
        // The answers must be queued before the command runs, since the dialog takes them from the
        // session's input.
        for (const std::string& a : c.answers) session->feed({a});
        cmdPREFOMBRE();
        // An empty queue proves that every answer was used; in the refused case, that the dialog
        // was still open after "@ok" to take "@cancel".
        EXPECT_EQ(session->input().remaining(), 0u);
        const SetupPoint p = light();
        EXPECT_NEAR(p.x, c.x, 1e-12);
        EXPECT_NEAR(p.y, c.y, 1e-12);
        EXPECT_NEAR(p.z, c.z, 1e-12);
    }
}

TEST_F(ShadowOptions, FillOptionsAndExcludedLayersAreStored)
{
    // The drawing already has excluded layers, so the check below is on growth by one, not on a
    // fixed size.
    const std::vector<std::string> before = layers();
    ASSERT_FALSE(before.empty());
    uiClearMessageBoxLog();
    // Control 1324 adds the name typed in 1323, so each "@set 1323" must come before its click.
    session->feed({"@check 1320 0", "@check 1319 0", "@set 1327 30", "@set 1328 2.5", "@set 105 ANSI31",
                   "@check 1329 1", "@set 1323 3DTETTI*", "@click 1324", "@set 1323 3dtetti*", "@click 1324",
                   "@ok"});
    cmdPREFOMBRE();
    EXPECT_EQ(session->input().remaining(), 0u);
    EDFX_SETUP* s = openSetupObject(true);
    EXPECT_EQ(s->item(kSetupSETOMBRE_GHATCH)->shortValue(), 0);
    EXPECT_EQ(s->item(kSetupSETOMBRE_COLOR)->shortValue(), 0);
    EXPECT_EQ(s->item(kSetupSETOMBRE_SFUMA)->shortValue(), 1);
    // With the gradient on the pattern's values are still kept.
    EXPECT_DOUBLE_EQ(s->item(kSetupSETOMBRE_ANGHATCH)->real(), 30);
    EXPECT_DOUBLE_EQ(s->item(kSetupSETOMBRE_FSHATCH)->real(), 2.5);
    EXPECT_EQ(s->item(kSetupSETOMBRE_MHATCH)->text(), "ANSI31");
    s->close();
    // The layer typed twice (the second time in other letters) is listed once.
    std::vector<std::string> after = layers();
    EXPECT_EQ(after.size(), before.size() + 1);
    // The first spelling is the one kept; the second differs only in case and counts as a
    // duplicate.
    EXPECT_EQ(std::count(after.begin(), after.end(), "3DTETTI*"), 1);
    EXPECT_EQ(std::count(after.begin(), after.end(), "3dtetti*"), 0);
    ASSERT_EQ(uiMessageBoxLog().size(), 1u);
    EXPECT_EQ(uiMessageBoxLog()[0].text, "Layer esistente");
}

// A z of 1.5 is beyond 1 and so is no sine of an elevation. The dialog warns once and offers 45
// and 45 instead, which a plain OK then stores over the bad vector.
TEST_F(ShadowOptions, AStoredLightBeyondTheVerticalIsOfferedAsTheDefault)
{
    EDFX_SETUP* s = openSetupObject(false);
    s->itemForWrite(kSetupSETOMBRE_DIRLUCE)->setPoint({0.2, 0.1, 1.5});
    s->close();
    uiClearMessageBoxLog();
    session->feed({"@ok"});
    cmdPREFOMBRE();
    const SetupPoint p = light();
    EXPECT_NEAR(p.x, 0.5, 1e-12);
    EXPECT_NEAR(p.y, 0.5, 1e-12);
    EXPECT_NEAR(p.z, std::sqrt(0.5), 1e-12);
    ASSERT_EQ(uiMessageBoxLog().size(), 1u);
    EXPECT_NE(uiMessageBoxLog()[0].text.find("direzione della luce memorizzata non è valida"), std::string::npos);
}
