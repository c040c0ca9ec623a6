// Generation of a stair: the plan drawing for its start storey and, when it has one, for its
// arrival storey, its 3-D faces, nested in anonymous blocks, and the one stair INSERT that
// carries the stair record:
//   stair INSERT (layerBase, at the first step's first point, z = startLevel)
//     outer block: INSERT of the main block (storey layer of layerBase at startLevel)
//                  INSERT of the arrival block (storey layer at arrivalLevel, raised to it)
//       main block: start plan, tread faces, nosings and risers, structure, closing face
//       arrival block: arrival plan
#include <string>

#include "common/geom.h"
#include "common/layerutil.h"
#include "db/resbuf.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "projectdata/ifc_propertyset.h"
#include "projectdata/layer_defs.h"
#include "projectdata/layers.h"
#include "projectdata/storey_layers.h"
#include "stairs/stair_blocks.h"
#include "stairs/stair_geom.h"
#include "stairs/stair_model.h"
#include "stairs/stair_record.h"

namespace {

constexpr const char* kMsgStairNotMade = "\nImpossibile creare la scala: il disegno non è stato modificato";
constexpr const char* kMsgStairIncomplete = "\nLa scala non ha almeno due linee di gradino e i due lati";

bool make(resbuf* list)
{
    OdRbList l(list);
    return gcdbEntMake(l.get()) == RTNORM;
}

const std::string& slotLayer(const CSCALA& m, int slot)
{
    switch (slot) {
    case 1: return m.layerPlan1;
    case 2: return m.layerPlan2;
    case 3: return m.layerPlan3;
    default: return m.layerPlan4;
    }
}

bool writePlan(const CSCALA& m, const PlanSegmentList& plan)
{
    for (const PlanSegment& s : plan) {
        resbuf* list;
        if (s.isCircle()) {
            list = odutBuildList(RTDXF0, "CIRCLE", 8, slotLayer(m, s.code - 10).c_str(), 10, xyz(s.first), 40,
                                 s.radius(), RTNONE);
        } else if (s.isLine()) {
            list = odutBuildList(RTDXF0, "LINE", 8, slotLayer(m, s.code).c_str(), 10, xyz(s.first), 11,
                                 xyz(s.second), RTNONE);
        } else {
            list = odutBuildList(RTDXF0, "ARC", 8, slotLayer(m, -s.code).c_str(), 10, xyz(s.first), 40, s.radius(),
                                 50, s.second.y, 51, s.second.z, RTNONE);
        }
        if (!make(list)) return false;
    }
    return true;
}

bool insertOf(const std::string& block, const std::string& layer, const OdGePoint3d& at)
{
    return make(odutBuildList(RTDXF0, "INSERT", 2, block.c_str(), 8, layer.c_str(), 10, xyz(at), 50, 0.0, RTNONE));
}

} // namespace

bool CSCALA::generateBlockAndInsert(double rotation, ads_name madeInsert)
{
    std::string why;
    if (steps.size() < 2 || side1.empty() || side2.empty()) {
        gcutPrintf("%s", kMsgStairIncomplete);
        return false;
    }
    if (!stepsMeetSides(&why)) {
        gcutPrintf("%s", why.c_str());
        return false;
    }

    // Block coordinates: the first step's first point is the origin.
    const OdGePoint3d origin = steps.front().def1;
    shiftStairElements(side2, origin.x, origin.y);
    shiftStairElements(side1, origin.x, origin.y);
    shiftStairElements(steps, origin.x, origin.y);

    // The layers, each name replaced by the layer it is defined as.
    AAR_LAYERC defs;
    readSupportLayerDefs(defs);
    std::vector<std::string*> layers{&layerTreads};
    if (structureKind != 3) layers.push_back(&layerRisers);
    for (std::string* l : {&layerStructure, &layerPlan1, &layerPlan4, &layerPlan2, &layerPlan3}) layers.push_back(l);
    for (std::string* l : layers)
        if (!ensureLayerExists(*l, defs, false, 0.0, false, nullptr)) {
            gcutPrintf("%s", kMsgStairNotMade);
            return false;
        }

    // The plan drawing of the two storeys.
    buildPlanDrawing();

    MadeBlocks made;
    faceStatus_ = RTNORM;
    auto fail = [&]() {
        gcutPrintf("%s", kMsgStairNotMade);
        return false;
    };

    // The arrival block.
    std::string arrivalBlock;
    if (!planArrival.empty()) {
        if (!beginAnonymousBlock() || !writePlan(*this, planArrival) || !endAnonymousBlock(arrivalBlock, made)) return fail();
    }

    // The main block.
    if (!beginAnonymousBlock() || !writePlan(*this, planStart)) return fail();
    treads = buildTreadPolygons(steps, noseType, 0.0);
    if (!facesFromRings(treads, layerTreads)) return fail();
    if (!treads.empty()) cornersAtStep(treads.back(), steps.back(), closingFace[0], closingFace[1]);
    if (!buildNosingsAndRisers()) return fail();
    if (noseType == 1) treads = buildTreadPolygons(steps, 0, 0.0);
    bool built = false;
    switch (structureKind) {
    case 0: built = buildSolidStructure(); break;
    case 1: built = buildSteppedStructure(false) && buildSideFaces(false); break;
    case 2: built = buildRampStructure() && buildSideFaces(false); break;
    default: built = buildSteppedStructure(true) && buildSideFaces(true); break;
    }
    if (!built) return fail();
    if (!make(odutBuildList(RTDXF0, "3DFACE", 8, layerStructure.c_str(), 62, 256, 10, xyz(closingFace[0]), 11,
                            xyz(closingFace[1]), 12, xyz(closingFace[2]), 13, xyz(closingFace[3]), 70, 0, RTNONE)))
        return fail();
    std::string mainBlock;
    if (!endAnonymousBlock(mainBlock, made)) return fail();

    // The outer block.
    std::string startLayer = layerBase, arrivalLayer = layerBase;
    getStoreyLayerName(startLayer, startLevel);
    getStoreyLayerName(arrivalLayer, arrivalLevel);
    std::string outerBlock;
    if (!beginAnonymousBlock() || !insertOf(mainBlock, startLayer, OdGePoint3d::kOrigin)) return fail();
    if (!arrivalBlock.empty() &&
        !insertOf(arrivalBlock, arrivalLayer, OdGePoint3d(0.0, 0.0, arrivalLevel - startLevel)))
        return fail();
    if (!endAnonymousBlock(outerBlock, made)) return fail();

    // The stair INSERT with its record.
    const OdGePoint3d at(origin.x, origin.y, startLevel);
    OdRbList insert(odutBuildList(RTDXF0, "INSERT", 2, outerBlock.c_str(), 8, layerBase.c_str(), 10, xyz(at), 50,
                                  rotation, RTNONE));
    insert.append(buildModeScaleXdata(at));
    insert.append(buildIfcPropertySetXdata(kStairIfcClass, kStairIfcName, "", ""));
    if (gcdbEntMake(insert.get()) != RTNORM) return fail();
    if (madeInsert) gcdbEntLast(madeInsert);
    made.kept = true;
    return true;
}
