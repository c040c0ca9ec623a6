// ESPORTASU: the 3-D objects of a selection into a SketchUp model. 3DFACEs become faces with
// their invisible edges hidden, each block one component definition with its instances, each
// 3DSOLID a component of its own (through the faceting), drawing layers SketchUp layers; lengths
// in inches.
#pragma once

#include <string>
#include <vector>

#include "db/OdDbObjectId.h"
#include "sketchup/slapi.h"
#include "views3d/faceting/export_solid_faces.h"

class OdDbFace;
class OdDbBlockReference;

// Names cross the model library as UTF-8 of at most 259 bytes, never cut inside a character.
std::string suLimitedText(const std::string& text);

class CEDFEXPORTDWG {
public:
    CEDFEXPORTDWG();
    ~CEDFEXPORTDWG();
    CEDFEXPORTDWG(const CEDFEXPORTDWG&) = delete;
    CEDFEXPORTDWG& operator=(const CEDFEXPORTDWG&) = delete;

    // The settings the export reads: unit factor (drawing units per centimetre) and the curve
    // approximation of the solids.
    void setUnits(double unitFactor, double curveApprox);

    void collectSelection(const std::vector<OdDbObjectId>& selection);
    // Fills the record of a block being read (not yet in the list); true when it took a face or
    // an instance.
    bool collectBlock(const OdDbBlockReference& insert, faceting::SuComponentRecord& record);
    // A face into a block's record, or into the top record when `into` is null.
    void addFace(const OdDbFace& face, faceting::SuComponentRecord* into);
    // The same on corners already read (drawing units), for one layer id.
    void addFaceCorners(const OdGePoint3d corners[4], const bool visible[4], int layer,
                        faceting::SuComponentRecord* into);
    // Joins coplanar triangles of one layer that share a hidden edge, in every record.
    void mergeTrianglePairs();
    // Writes the model; false with the reason printed when a call of the library fails.
    bool writeModel(const std::string& path, int& facesRefused);

    bool empty() const;
    const faceting::SuSolidExport& state() const { return state_; }
    faceting::SuSolidExport& state() { return state_; }

    double unitFactor = 1.0;
    double curveApprox = 1.0;

private:
    int layerIdOf(const std::string& base);
    faceting::SuComponentRecord& target(faceting::SuComponentRecord* into)
    {
        return into ? *into : state_.records.front();
    }
    void addInstance(const OdDbBlockReference& insert, faceting::SuComponentRecord* into, bool& took);
    bool emitRecord(size_t record, SUEntitiesRef entities, int& facesRefused);

    faceting::SuSolidExport state_;
    std::vector<char> filled_;
    std::vector<SULayerRef> layerRefs_;              // held by the model
    std::vector<SUComponentDefinitionRef> definitions_; // held by the model
    std::vector<std::string> reading_;               // blocks being read, outermost first
    SUModelRef model_ = nullptr;
};

void cmdESPORTASU();
