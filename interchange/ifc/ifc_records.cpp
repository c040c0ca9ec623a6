// The element records of the model, built from geometry in drawing units: every record takes its
// entity numbers in the order the lines refer to one another.
#include <cmath>

#include "interchange/ifc/ifc_model.h"

namespace {

void startElement(IfcElementRec& e, std::string name, std::string description, std::string objectType)
{
    e.number = nextIfcEntityNumber();
    e.globalId = makeIfcGlobalId();
    e.name = std::move(name);
    e.description = std::move(description);
    e.objectType = std::move(objectType);
}

// Whether any face has an area to show: more than two vertices.
bool anyDrawnFace(const std::vector<IfcPolygon>& faces)
{
    for (const IfcPolygon& f : faces)
        if (f.size() > 2) return true;
    return false;
}

} // namespace

// Unlike slabs and openings, nothing is checked here: the two outlines must already pair vertex by
// vertex with at least three points each, which addWall sees to before it calls.
IfcWallRec& CIfcFile::addWallRecord(IfcStoreyRec& storey, const OdGePoint3d& axisStart, const OdGePoint3d& axisEnd,
                                    const IfcPolygon& faceA, const IfcPolygon& faceB, std::string_view wallType)
{
    IfcWallRec& w = walls.emplace_back();
    startElement(w, "$", quoteIfcText(wallType), "$");
    // The wall hangs from the storey's placement, so heights count from the storey floor; addWall
    // takes the level off each z first.
    w.placement = relativePlacement(storey.placement.number);
    storey.containment.related.push_back(w.number);
    // The numbers are taken by hand from the parent down: shape, axis, its polyline, body, brep,
    // its face set, and the faces are made last. Moving one of these calls renumbers the entities
    // that follow.
    w.shape.number = nextIfcEntityNumber();
    IfcShapeRepRec& axis = w.shape.reps.emplace_back();
    axis.number = nextIfcEntityNumber();
    axis.context = context;
    axis.identifier = "Axis";
    axis.type = "Curve2D";
    IfcShapeItem& line = axis.items.emplace_back();
    line.kind = IfcItemKind::Polyline;
    line.number = nextIfcEntityNumber();
    line.points.push_back(formatIfcPoint(axisStart, lengthFactor));
    line.points.push_back(formatIfcPoint(axisEnd, lengthFactor));
    IfcShapeRepRec& body = w.shape.reps.emplace_back();
    body.number = nextIfcEntityNumber();
    body.context = context;
    body.identifier = "Body";
    body.type = "Brep";
    IfcShapeItem& brep = body.items.emplace_back();
    brep.kind = IfcItemKind::FacetedBrep;
    brep.number = nextIfcEntityNumber();
    brep.setNumber = nextIfcEntityNumber();
    for (const IfcPolygon& f : prismFaces(faceA, faceB, PrismCaps::Last)) brep.faces.push_back(makeIfcFace(f));
    return w;
}

// Adds a void to its host, a wall or a slab. The pointer refers to an element of into, so use it
// before adding the next opening, as exportOpening does.
IfcOpeningRec* CIfcFile::addOpeningRecord(IfcElementRec& host, std::vector<IfcOpeningRec>& into,
                                          const IfcPolygon& first, const IfcPolygon& second)
{
    // The outlines are the two ends of one prism, so vertex i of one joins vertex i of the other.
    // Outlines of 4 and 5 points give null, and the test stands before a number is taken, so a
    // refused opening leaves nothing behind.
    if (first.size() != second.size() || first.size() < 3) return nullptr;
    IfcOpeningRec& o = into.emplace_back();
    startElement(o, "$", "$", "$");
    o.placement = relativePlacement(host.placement.number);
    o.voids = newRelation("$", "$", host.number);
    o.voids.related.push_back(o.number);
    o.shape = bodyShape(IfcItemKind::FacetedBrep, prismFaces(first, second, PrismCaps::First));
    return &o;
}

IfcDoorWindowRec* CIfcFile::addDoorOrWindowRecord(IfcStoreyRec& storey, IfcOpeningRec& opening, FillKind kind,
                                                  const std::vector<IfcPolygon>& faces, double height, double width,
                                                  const std::string& name, const std::string& description,
                                                  const std::string& objectType, const IfcPropertySetList& sets)
{
    if (!anyDrawnFace(faces)) return nullptr;
    // A kind other than Window goes to the door slot. The opening owns the record, and the
    // returned pointer ends with it.
    std::unique_ptr<IfcDoorWindowRec>& slot = kind == FillKind::Window ? opening.window : opening.door;
    slot = std::make_unique<IfcDoorWindowRec>();
    IfcDoorWindowRec& d = *slot;
    startElement(d, name, description, objectType);
    // Sizes come in drawing units: with a factor of 10, a height of 210 is stored as 2100.
    d.height = real(height * lengthFactor);
    d.width = real(width * lengthFactor);
    d.propertySets = makePropertySets(sets, d.number);
    d.placement = relativePlacement(opening.placement.number);
    d.fills = newRelation("$", "$", opening.number);
    d.fills.related.push_back(d.number);
    // The filling is placed in its opening but listed in the storey; the opening itself is not
    // listed there.
    storey.containment.related.push_back(d.number);
    d.shape = bodyShape(IfcItemKind::SurfaceModel, faces);
    return &d;
}

// Contour 0 of each list is the slab's edge and the later pairs are its holes. Only pair 0 is
// tested before the slab is made; addOpeningRecord tests each hole, so one with 4 points below and
// 5 above is left out while the slab stays.
IfcSlabRec* CIfcFile::addSlabRecord(IfcStoreyRec* storey, const std::vector<IfcPolygon>& lower,
                                    const std::vector<IfcPolygon>& upper, std::string_view predefinedType,
                                    const std::string& name, const std::string& description,
                                    const std::string& objectType, const IfcPropertySetList& sets)
{
    if (lower.empty() || lower.size() != upper.size() || lower[0].size() < 3 || lower[0].size() != upper[0].size())
        return nullptr;
    IfcSlabRec& s = slabs.emplace_back();
    startElement(s, name, description, objectType);
    s.predefinedType = predefinedType;
    s.propertySets = makePropertySets(sets, s.number);
    s.placement = relativePlacement(placementOf(storey));
    containmentOf(storey).related.push_back(s.number);
    s.shape = bodyShape(IfcItemKind::FacetedBrep, prismFaces(lower[0], upper[0], PrismCaps::First));
    for (std::size_t i = 1; i < lower.size(); ++i) addOpeningRecord(s, s.openings, lower[i], upper[i]);
    return &s;
}

// The faces go into a surface model as they are, with no pairing of outlines as for a slab. At
// least one must have three points, or null is returned and nothing is added.
IfcStairRec* CIfcFile::addStairRecord(IfcStoreyRec* storey, const std::vector<IfcPolygon>& faces,
                                      const std::string& name, const std::string& description,
                                      const std::string& objectType, const IfcPropertySetList& sets)
{
    if (!anyDrawnFace(faces)) return nullptr;
    IfcStairRec& s = stairs.emplace_back();
    startElement(s, name, description, objectType);
    s.propertySets = makePropertySets(sets, s.number);
    s.placement = relativePlacement(placementOf(storey));
    containmentOf(storey).related.push_back(s.number);
    s.shape = bodyShape(IfcItemKind::SurfaceModel, faces);
    return &s;
}

IfcGenericElementRec* CIfcFile::addGenericRecord(IfcStoreyRec* storey, const std::vector<IfcPolygon>& faces,
                                                 int classCode, const std::string& name,
                                                 const std::string& description, const std::string& objectType,
                                                 const IfcPropertySetList& sets)
{
    if (classCode < 0 || classCode >= kIfcObjectClassCount) return nullptr;
    if (!anyDrawnFace(faces)) return nullptr;
    IfcGenericElementRec& g = genericElements.emplace_back();
    std::string n = name;
    // Only class 0 gets a name in place of "$"; the literal carries its own quotes because
    // startElement adds none.
    if (classCode == 0 && n == "$") n = "'Nome Proxy non presente'";
    startElement(g, n, description, objectType);
    g.classCode = classCode;
    g.propertySets = makePropertySets(sets, g.number);
    g.placement = relativePlacement(placementOf(storey));
    containmentOf(storey).related.push_back(g.number);
    g.shape = bodyShape(IfcItemKind::SurfaceModel, faces);
    return &g;
}

// A space is filled without startElement and joins the storey's aggregation, not its containment.
IfcSpaceRec& CIfcFile::addSpaceRecord(IfcStoreyRec& storey, const RoomValues& room)
{
    IfcSpaceRec& s = spaces.emplace_back();
    // With number 3, text79 A and text75 Cucina, the names are 3/A and Cucina - 3/A.
    s.spaceName = room.number + "/" + room.text79;
    s.longName = room.text75 + " - " + room.number + "/" + room.text79;
    s.spaceDescription = room.text75;
    s.number = nextIfcEntityNumber();
    s.globalId = makeIfcGlobalId();
    s.elevation = real(storey.floorLevel * lengthFactor);
    s.placement = relativePlacement(storey.placement.number);
    storey.aggregation.related.push_back(s.number);

    IfcElementQuantityRec& q = s.quantity;
    q.number = nextIfcEntityNumber();
    q.globalId = makeIfcGlobalId();
    q.name = "Valori Vano";
    q.description = "Contiene i valori del vano " + room.number + "/" + room.text79;
    q.relNumber = nextIfcEntityNumber();
    q.relGlobalId = makeIfcGlobalId();
    // Each call takes the next number, so the order of the calls is the order of the entities. The
    // value must already be multiplied by the factor that fits its kind: length, area or volume.
    auto add = [&](IfcQuantityKind kind, const char* name, const char* description, double value) {
        IfcQuantityRec& r = q.quantities.emplace_back();
        r.number = nextIfcEntityNumber();
        r.kind = kind;
        r.name = name;
        r.description = description;
        r.value = value;
    };
    if (room.nonResidential)
        add(IfcQuantityKind::Area, "Superficie Non residenziale", "Superficie Non residenziale Netta",
            room.nonResidentialArea * areaFactor);
    else
        add(IfcQuantityKind::Area, "Superficie Residenziale", "Superficie Residenziale Netta",
            room.residentialArea * areaFactor);
    // The flag changes the labels only: room.height is the value in both branches, and the volume
    // below follows the same pattern.
    if (room.constantHeight)
        add(IfcQuantityKind::Length, "Altezza vano costante", "Altezza vano costante netta", room.height * lengthFactor);
    else
        add(IfcQuantityKind::Length, "Altezza vano media", "Altezza vano media netta", room.height * lengthFactor);
    add(IfcQuantityKind::Area, "Superficie illuminante", "Superficie illuminante Netta",
        room.lightingSurface * areaFactor);
    add(IfcQuantityKind::Area, "Superficie areante", "Superficie areante Netta", room.ventilationSurface * areaFactor);
    add(IfcQuantityKind::Length, "Perimetro", "Perimentro vano netto", room.perimeter * lengthFactor);
    if (room.constantHeight)
        add(IfcQuantityKind::Volume, "Volume vano costante", "Volume vano costante netta", room.volume * volumeFactor);
    else
        add(IfcQuantityKind::Volume, "Volume vano media", "Volume vano media netta", room.volume * volumeFactor);

    s.shape.number = nextIfcEntityNumber();
    IfcShapeRepRec& rep = s.shape.reps.emplace_back();
    rep.number = nextIfcEntityNumber();
    rep.context = context;
    rep.identifier = "FootPrint";
    rep.type = "Curve2D";
    IfcShapeItem& line = rep.items.emplace_back();
    line.kind = IfcItemKind::Polyline;
    line.number = nextIfcEntityNumber();
    for (const OdGePoint3d& p : room.contour) line.points.push_back(formatIfcPoint(p, lengthFactor));
    // Repeats the first point to close the line: four corners give five points. The test keeps
    // front() off an empty contour, which leaves a line without points.
    if (!room.contour.empty()) line.points.push_back(formatIfcPoint(room.contour.front(), lengthFactor));
    return s;
}
