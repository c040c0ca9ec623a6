// The commands that work on a stair as a whole: ESCALA edits one in its options dialog and
// regenerates it in place, CREASCALA builds one from drawn lines and arcs, MODELSCALA turns
// one back into such lines.
#include <string>

#include "common/entutil.h"
#include "common/geom.h"
#include "common/rbutil.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/wallutil.h"
#include "roofs/falda_openings.h"
#include "stairs/stair_define.h"
#include "stairs/stair_model.h"
#include "stairs/stair_options_dialog.h"
#include "stairs/stair_record.h"

namespace {

constexpr const char* kPromptStairToEdit = "\nSelezionare la scala da modificare:";
constexpr const char* kPromptStairToModel = "\nSelezionare la scala da trasformare in modello di definizione:";
constexpr const char* kPromptFirstStep = "\nSelezionare la linea del primo gradino:";
constexpr const char* kMsgNotAStair = "\nEntità selezionata non è una scala";
constexpr const char* kMsgNotALine = "\nEntità selezionata deve essere una linea!";

constexpr int kColourSteps = 7;
constexpr int kColourSides = 1;

enum class Pick { Picked, Missed, Ended };

Pick pickEntity(const char* prompt, ads_name e)
{
    double pt[3];
    const int st = gcedEntSel(prompt, e, pt);
    if (st == RTNORM) return Pick::Picked;
    if (st == RTCAN) return Pick::Ended;
    resbuf rb{};
    // ERRNO 7: the pick found nothing, the user tries again.
    if (gcedGetVar("ERRNO", &rb) == RTNORM && rb.restype == RTSHORT && rb.resval.rint == 7) return Pick::Missed;
    return Pick::Ended;
}

// Asks until a stair is picked; its entity data with the stair record, or null on cancel.
resbuf* pickStair(const char* prompt, ads_name stair, bool tryPickFirst)
{
    bool fromPickFirst = false;
    if (tryPickFirst) {
        ads_name ss;
        if (gcedSSGet("_I", nullptr, nullptr, nullptr, ss) == RTNORM) {
            int32_t n = 0;
            fromPickFirst = gcedSSLength(ss, &n) == RTNORM && n == 1 && gcedSSName(ss, 0, stair) == RTNORM;
            gcedSSFree(ss);
        }
    }
    for (;;) {
        if (!fromPickFirst) {
            const Pick p = pickEntity(prompt, stair);
            if (p == Pick::Ended) return nullptr;
            if (p == Pick::Missed) continue;
        }
        if (resbuf* data = getEntityXdata(stair, kAppModeScaleRecord)) return data;
        // Another entity already selected is passed over silently.
        if (!fromPickFirst) gcutPrintf("%s", kMsgNotAStair);
        fromPickFirst = false;
    }
}

// The INSERT's position and rotation from its entity data.
void placeOf(resbuf* data, OdGePoint3d& at, double& rotation)
{
    at = OdGePoint3d::kOrigin;
    rotation = 0.0;
    if (const resbuf* p = findResbufByCode(data, 10)) at = OdGePoint3d(p->resval.rpoint[0], p->resval.rpoint[1], p->resval.rpoint[2]);
    if (const resbuf* r = findResbufByCode(data, 50)) rotation = r->resval.rreal;
}

void makeLineEntity(const char* layer, const OdGePoint3d& a, const OdGePoint3d& b, double height, int colour)
{
    if (a.distanceTo(b) < gTolerance) return;
    const OdGePoint3d p(a.x, a.y, height), q(b.x, b.y, height);
    OdRbList l(odutBuildList(RTDXF0, "LINE", 8, layer, 62, colour, 10, xyz(p), 11, xyz(q), RTNONE));
    gcdbEntMake(l.get());
}

void makeArcEntity(const char* layer, const OdGePoint3d& centre, double radius, double start, double end, double height,
                   int colour)
{
    if (std::fabs(end - start) < gTolerance) return;
    const OdGePoint3d c(centre.x, centre.y, height);
    OdRbList l(odutBuildList(RTDXF0, "ARC", 8, layer, 62, colour, 10, xyz(c), 40, radius, 50, start, 51, end, RTNONE));
    gcdbEntMake(l.get());
}

void drawDefinitionElement(const StairElement& e, int colour)
{
    if (e.isArc())
        makeArcEntity("0", e.def1, e.radius(), e.startAngle(), e.endAngle(), 0.0, colour);
    else
        makeLineEntity("0", e.def1, e.def2, 0.0, colour);
}

} // namespace

void cmdESCALA()
{
    ads_name old;
    OdRbList data(pickStair(kPromptStairToEdit, old, true));
    if (!data) return;
    OdGePoint3d at;
    double rotation = 0.0;
    placeOf(data.get(), at, rotation);
    CSCALA stair;
    if (!stair.readModeScaleXdata(data.get(), at, rotation, -100)) return;
    data.reset();
    if (!runStairOptionsDialog(stair)) return;

    // The new stair first: only once it stands does the old one go, so that a stair the host
    // refuses leaves the drawing as it was. The model is in drawing coordinates already.
    ads_name made = {0, 0};
    if (!stair.generateBlockAndInsert(0.0, made)) return;
    ads_name element = {0, 0};
    const bool hadOpening = eraseFaldaOpeningObject(old, element) == 1 && (element[0] != 0 || element[1] != 0);
    if (hadOpening) applyOpeningToFalda(made, element);
}

void cmdCREASCALA()
{
    ads_name first;
    for (;;) {
        const Pick p = pickEntity(kPromptFirstStep, first);
        if (p == Pick::Ended) return;
        if (p == Pick::Missed) continue;
        std::string type;
        getEntityTypeAndColor(first, type, nullptr);
        if (type == "LINE") break;
        gcutPrintf("%s", kMsgNotALine);
    }
    highlightEntity(first, 0);
    const char* prompts[2] = {"Selezionare gli oggetti che definiscono la scala:", "Eliminare gli oggetti dalla selezione:"};
    ads_name ss;
    const int st = gcedSSGet(":$", prompts, nullptr, nullptr, ss);
    highlightEntity(first, 1);
    if (st != RTNORM) return;
    keepFreeLinesAndArcs(ss);
    createStairFromDefinition(ss, first);
    gcedSSFree(ss);
}

void cmdMODELSCALA()
{
    ads_name stairName;
    OdRbList data(pickStair(kPromptStairToModel, stairName, false));
    if (!data) return;
    OdGePoint3d at;
    double rotation = 0.0;
    placeOf(data.get(), at, rotation);
    // Read whole before anything changes: a damaged record leaves the stair in place.
    CSCALA stair;
    if (!stair.readModeScaleXdata(data.get(), at, rotation, -100)) return;
    data.reset();
    ads_name element;
    eraseFaldaOpeningObject(stairName, element);
    for (const StairElement& e : stair.steps) drawDefinitionElement(e, kColourSteps);
    for (const StairElement& e : stair.side1) drawDefinitionElement(e, kColourSides);
    for (const StairElement& e : stair.side2) drawDefinitionElement(e, kColourSides);
}
