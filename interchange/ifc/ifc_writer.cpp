// The lines of the data section, section by section, each record as one line ending CR LF.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "interchange/ifc/ifc_model.h"

namespace {

// Buffered output: into a text, or into a file flushed in large blocks.
class StepOut {
public:
    // A null file selects text mode: flush() then does nothing and the text grows until take().
    // The extra 4096 bytes leave room for the piece that crosses the block limit, so an ordinary
    // line does not make the buffer grow.
    explicit StepOut(std::FILE* file) : file_(file) { buf_.reserve(kBlock + 4096); }
    // Sends the rest of the buffer, but a failure noted here can no longer be asked for. A caller
    // that needs to know flushes first and reads failed() while the object still exists.
    ~StepOut() { flush(); }
    // The piece is appended whole before the size is checked, so the buffer may pass kBlock by the
    // length of the last piece. The other output methods end up here, apart from the '#' that
    // ref() adds directly.
    StepOut& operator<<(std::string_view s)
    {
        buf_.append(s);
        if (file_ && buf_.size() >= kBlock) flush();
        return *this;
    }
    StepOut& operator<<(int n)
    {
        // Sixteen bytes hold the longest int, "-2147483648" with 11 characters, and its
        // terminator, so k is the true length.
        char b[16];
        const int k = std::snprintf(b, sizeof b, "%d", n);
        return *this << std::string_view(b, static_cast<std::size_t>(k));
    }
    StepOut& ref(int n)
    {
        buf_ += '#';
        return *this << n;
    }
    // "#n = NAME(" at the start of a line.
    StepOut& open(int n, std::string_view entity)
    {
        ref(n);
        return *this << " = " << entity << "(";
    }
    // Closes the parenthesis that open() left open, so each open() needs one end() after its
    // attributes. For example open(5, "IFCFACE"), the attributes and end() give "#5 =
    // IFCFACE(...);" as one line.
    void end() { *this << ");\r\n"; }
    // "#a, #b, #c" of a list.
    void list(const std::vector<int>& refs)
    {
        for (std::size_t i = 0; i < refs.size(); ++i) {
            if (i) *this << ", ";
            ref(refs[i]);
        }
    }
    // A short write sets failed_, which stays set, and the buffer is emptied all the same: the
    // writers run on to their end and the failure is judged once, in writeFile. In text mode the
    // buffer is left alone for take().
    void flush()
    {
        if (file_ && !buf_.empty()) {
            if (std::fwrite(buf_.data(), 1, buf_.size(), file_) != buf_.size()) failed_ = true;
            buf_.clear();
        }
    }
    bool failed() const { return failed_; }
    // Moves the text out, so it is meant as the last call. With a file, the blocks already flushed
    // are no longer in it.
    std::string take() { return std::move(buf_); }

private:
    static constexpr std::size_t kBlock = 1 << 16;
    std::FILE* file_;
    std::string buf_;
    bool failed_ = false;
};

// The writers: one function per record kind, as the lines refer to each other.
struct Writer {
    // Both members are references set by brace initialisation in this order. The model and the
    // output must outlive the writer.
    const CIfcFile& m;
    StepOut& o;

    // Leaves out z. Polylines use it, while faces and placements write their points through
    // point().
    void point2d(const IfcPointRec& p)
    {
        o.open(p.number, "IFCCARTESIANPOINT") << "(" << p.x << ", " << p.y << ")";
        o.end();
    }
    void point(const IfcPointRec& p)
    {
        o.open(p.number, "IFCCARTESIANPOINT") << "(" << p.x << ", " << p.y << ", " << p.z << ")";
        o.end();
    }
    void direction(const IfcDirectionRec& d)
    {
        o.open(d.number, "IFCDIRECTION") << "(" << d.c[0] << ", " << d.c[1] << ", " << d.c[2] << ")";
        o.end();
    }
    // The placement line comes first and the lines it refers to follow, since STEP allows a
    // reference to a number defined further on. A null axis or refDirection becomes "$" and gets
    // no line of its own, so both tests have to stay in step.
    void axisPlacement(const IfcAxisPlacementRec& a)
    {
        o.open(a.number, "IFCAXIS2PLACEMENT3D").ref(a.location.number) << ", ";
        if (a.axis) o.ref(a.axis->number) << ", ";
        else o << "$, ";
        if (a.refDirection) o.ref(a.refDirection->number);
        else o << "$";
        o.end();
        point(a.location);
        if (a.axis) direction(*a.axis);
        if (a.refDirection) direction(*a.refDirection);
    }
    void localPlacement(const IfcLocalPlacementRec& p)
    {
        o.open(p.number, "IFCLOCALPLACEMENT");
        // A relativeTo of 0 means no parent placement and is written as "$".
        if (p.relativeTo) o.ref(p.relativeTo) << ", ";
        else o << "$, ";
        // With its own axis placement, the record names it and writes its lines below. Otherwise
        // it names the number in shared and writes nothing more, because a second line with that
        // number would define it twice.
        o.ref(p.own ? p.own->number : p.shared);
        o.end();
        if (p.own) axisPlacement(*p.own);
    }
    void aggregation(const IfcRelationRec& r)
    {
        // Without members there is no line at all, since the relation needs at least one. The
        // number then stays unused, which STEP permits. Name and description are written as they
        // stand, so they must arrive as finished STEP values, quoted or "$".
        if (r.related.empty()) return;
        o.open(r.number, "IFCRELAGGREGATES") << "'" << r.globalId << "', ";
        o.ref(m.ownerHistory) << ", " << r.name << ", " << r.description << ", ";
        o.ref(r.relating) << ", (";
        o.list(r.related);
        o << ")";
        o.end();
    }
    void containment(const IfcRelationRec& r)
    {
        if (r.related.empty()) return;
        o.open(r.number, "IFCRELCONTAINEDINSPATIALSTRUCTURE") << "'" << r.globalId << "', ";
        // The member list comes before the relating structure here, the reverse of aggregation().
        // The attributes go by position, so the two functions cannot share one order.
        o.ref(m.ownerHistory) << ", " << r.name << ", " << r.description << ", (";
        o.list(r.related);
        o << "), ";
        o.ref(r.relating);
        o.end();
    }
    // Writes a chain: the face names its bound, the bound its loop, the loop its points. The
    // points belong to this face and are written with it, so a face with four corners takes 3 + 4
    // = 7 lines.
    void face(const IfcFaceRec& f)
    {
        o.open(f.number, "IFCFACE") << "(";
        o.ref(f.boundNumber) << ")";
        o.end();
        o.open(f.boundNumber, f.outer ? "IFCFACEOUTERBOUND" : "IFCFACEBOUND").ref(f.loopNumber) << ", .T.";
        o.end();
        o.open(f.loopNumber, "IFCPOLYLOOP") << "(";
        for (std::size_t i = 0; i < f.points.size(); ++i) {
            if (i) o << ", ";
            o.ref(f.points[i].number);
        }
        o << ")";
        o.end();
        for (const IfcPointRec& p : f.points) point(p);
    }
    // Writes the references only. The caller closes its line first and then writes the faces,
    // because a record must be complete before the next one opens.
    void faceList(const std::vector<IfcFaceRec>& faces)
    {
        for (std::size_t i = 0; i < faces.size(); ++i) {
            if (i) o << ", ";
            o.ref(faces[i].number);
        }
    }
    // A polyline needs two points, the other kinds at least one face. Reference lists and
    // definition lines both go by this test; if one of them used another rule, a reference could
    // point to a number without a line.
    static bool itemWritable(const IfcShapeItem& i)
    {
        return i.kind == IfcItemKind::Polyline ? i.points.size() >= 2 : !i.faces.empty();
    }
    // Must give true exactly when productShape() writes its line. The element's own line uses this
    // answer to choose between the shape number and "$", before the shape itself is written.
    static bool shapeWritable(const IfcShapeRec& s)
    {
        for (const IfcShapeRepRec& r : s.reps)
            for (const IfcShapeItem& i : r.items)
                if (itemWritable(i)) return true;
        return false;
    }
    void shapeRepresentation(const IfcShapeRepRec& r)
    {
        // The numbers are gathered first because the list stands inside the line, and an item
        // without usable geometry must not be named in it. With nothing left, the representation
        // is not written.
        std::vector<int> items;
        for (const IfcShapeItem& i : r.items)
            if (itemWritable(i)) items.push_back(i.number);
        if (items.empty()) return;
        o.open(r.number, "IFCSHAPEREPRESENTATION").ref(r.context) << ", '" << r.identifier << "', '" << r.type
                                                                  << "', (";
        o.list(items);
        o << ")";
        o.end();
        for (const IfcShapeItem& i : r.items) {
            if (!itemWritable(i)) continue;
            switch (i.kind) {
            case IfcItemKind::Polyline:
                o.open(i.number, "IFCPOLYLINE") << "(";
                for (std::size_t k = 0; k < i.points.size(); ++k) {
                    if (k) o << ", ";
                    o.ref(i.points[k].number);
                }
                o << ")";
                o.end();
                // These points are flat, so they are written with two coordinates, after the line
                // that lists them.
                for (const IfcPointRec& p : i.points) point2d(p);
                break;
            case IfcItemKind::FacetedBrep:
                // The item refers to its shell through setNumber, a second number of the same
                // item. The shell line then lists the faces.
                o.open(i.number, "IFCFACETEDBREP").ref(i.setNumber);
                o.end();
                o.open(i.setNumber, "IFCCLOSEDSHELL") << "(";
                faceList(i.faces);
                o << ")";
                o.end();
                for (const IfcFaceRec& f : i.faces) face(f);
                break;
            case IfcItemKind::SurfaceModel:
                o.open(i.number, "IFCFACEBASEDSURFACEMODEL") << "(";
                // The reference stands in parentheses because this entity takes a set of face
                // sets, here with one member. The brep above takes a single shell without them.
                o.ref(i.setNumber) << ")";
                o.end();
                o.open(i.setNumber, "IFCCONNECTEDFACESET") << "(";
                faceList(i.faces);
                o << ")";
                o.end();
                for (const IfcFaceRec& f : i.faces) face(f);
                break;
            }
        }
    }
    void productShape(const IfcShapeRec& s)
    {
        std::vector<int> reps;
        for (const IfcShapeRepRec& r : s.reps) {
            // A representation is listed if at least one of its items can be written, the same
            // condition under which shapeRepresentation() writes its line.
            bool any = false;
            for (const IfcShapeItem& i : r.items) any = any || itemWritable(i);
            if (any) reps.push_back(r.number);
        }
        if (reps.empty()) return;
        o.open(s.number, "IFCPRODUCTDEFINITIONSHAPE") << "$, $, (";
        o.list(reps);
        o << ")";
        o.end();
        // Goes over the skipped representations too; shapeRepresentation() returns by itself for
        // those, so the list above and the lines below agree.
        for (const IfcShapeRepRec& r : s.reps) shapeRepresentation(r);
    }
    // "#placement, #shape" (or "$" for a shape with nothing to show).
    void placementAndShape(const IfcElementRec& e)
    {
        o.ref(e.placement.number) << ", ";
        if (shapeWritable(e.shape)) o.ref(e.shape.number);
        else o << "$";
    }
    // Writes the attributes that the elements share, from the identifier to the shape, and leaves
    // the line open. The caller adds its remaining attributes, starting with a comma, and then
    // calls end().
    void head(const IfcElementRec& e, std::string_view entity)
    {
        o.open(e.number, entity) << "'" << e.globalId << "', ";
        o.ref(m.ownerHistory) << ", " << e.name << ", " << e.description << ", " << e.objectType << ", ";
        placementAndShape(e);
    }
    void propertySet(const IfcPropertySetRec& p)
    {
        // The relation that ties the set to its element comes first, then the set, then its
        // values. The three are joined by numbers, so relNumber, setNumber and the value numbers
        // must differ.
        o.open(p.relNumber, "IFCRELDEFINESBYPROPERTIES") << "'" << p.relGlobalId << "', ";
        o.ref(m.ownerHistory) << ", $, $, (";
        o.ref(p.relatedElement) << "), ";
        o.ref(p.setNumber);
        o.end();
        o.open(p.setNumber, "IFCPROPERTYSET") << "'" << p.setGlobalId << "', ";
        o.ref(m.ownerHistory) << ", " << p.name << ", " << p.description << ", (";
        for (std::size_t i = 0; i < p.values.size(); ++i) {
            if (i) o << ", ";
            o.ref(p.values[i].number);
        }
        o << ")";
        o.end();
        for (const IfcSingleValueRec& v : p.values) {
            o.open(v.number, "IFCPROPERTYSINGLEVALUE") << v.name << ", " << v.description << ", ";
            char b[64];
            switch (v.kind) {
            case IfcNominalKind::Integer:
                o << "IFCINTEGER(" << v.intValue << ")";
                break;
            case IfcNominalKind::Real:
                // An infinite or undefined value would print as a word that is no STEP number, so
                // 0.0 takes its place. For example 2.5 gives "IFCREAL(2.500000)".
                std::snprintf(b, sizeof b, "IFCREAL(%f)", std::isfinite(v.realValue) ? v.realValue : 0.0);
                o << b;
                break;
            case IfcNominalKind::Logical:
                // -1 is unknown and 0 is false; other values count as true.
                o << (v.intValue == -1 ? "IFCLOGICAL(.U.)" : v.intValue == 0 ? "IFCLOGICAL(.F.)" : "IFCLOGICAL(.T.)");
                break;
            case IfcNominalKind::Text:
                // A text that is just "$" stands for a missing value and goes out without the
                // IFCTEXT wrapper. Other texts are wrapped as they stand, so they have to bring
                // their own quotes.
                o << (v.textValue == "$" ? std::string("$") : "IFCTEXT(" + v.textValue + ")");
                break;
            }
            o << ", $";
            o.end();
        }
    }
    void propertySets(const std::vector<IfcPropertySetRec>& sets)
    {
        for (const IfcPropertySetRec& p : sets) propertySet(p);
    }
    void fillsOrVoids(const IfcRelationRec& r, std::string_view entity)
    {
        o.open(r.number, entity) << "'" << r.globalId << "', ";
        o.ref(m.ownerHistory) << ", " << r.name << ", " << r.description << ", ";
        o.ref(r.relating) << ", ";
        // Takes the first related number and no other, so the record must hold at least one.
        // Unlike aggregation(), an empty list is not tested here.
        o.ref(r.related.front());
        o.end();
    }
    void doorOrWindow(const IfcDoorWindowRec& d, std::string_view entity)
    {
        head(d, entity);
        // Height goes before width, as these attributes are told apart by position alone.
        o << ", $, " << d.height << ", " << d.width;
        o.end();
        propertySets(d.propertySets);
        localPlacement(d.placement);
        fillsOrVoids(d.fills, "IFCRELFILLSELEMENT");
        productShape(d.shape);
    }
    void opening(const IfcOpeningRec& op)
    {
        head(op, "IFCOPENINGELEMENT");
        o << ", $";
        o.end();
        localPlacement(op.placement);
        fillsOrVoids(op.voids, "IFCRELVOIDSELEMENT");
        productShape(op.shape);
        // A window or door is written after the opening it fills. Its own relation, written in
        // doorOrWindow(), links the two, and not the order of the lines.
        if (op.window) doorOrWindow(*op.window, "IFCWINDOW");
        if (op.door) doorOrWindow(*op.door, "IFCDOOR");
    }

    // ---- sections ----
    void projectBlock()
    {
        o.open(m.projectNumber, "IFCPROJECT") << "'" << m.projectGlobalId << "', ";
        o.ref(m.ownerHistory) << ", " << stepQuoted(m.projectName) << ", " << stepQuoted(m.projectDescription)
                              << ", $, $, " << stepQuoted(m.projectPhase) << ", (";
        o.ref(m.context) << "), ";
        o.ref(m.unitAssignment);
        o.end();
        o.open(m.ownerHistory, "IFCOWNERHISTORY").ref(m.personAndOrganisation) << ", ";
        o.ref(m.application) << ",  $, .ADDED., $, $, $, ";
        char b[32];
        // The date is formatted here because StepOut takes numbers as int, which would cut down a
        // 64-bit count.
        std::snprintf(b, sizeof b, "%lld", m.creationDate);
        o << b;
        o.end();
        o.open(m.personAndOrganisation, "IFCPERSONANDORGANIZATION").ref(m.person.number) << ", ";
        o.ref(m.organisation.number) << ",  $";
        o.end();
        o.open(m.person.number, "IFCPERSON") << stepQuoted(m.person.id) << ", " << stepQuoted(m.person.family) << ", "
                                             << stepQuoted(m.person.given) << ", $, (" << stepQuoted(m.person.prefix)
                                             << "), $, $, $";
        o.end();
        // The application line is written once, after the first organisation, yet it names the
        // second one, the developer. The test compares addresses, so two organisations with equal
        // contents are still told apart.
        for (const CIfcFile::Organisation* org : {&m.organisation, &m.developer}) {
            o.open(org->number, "IFCORGANIZATION") << org->id << ", " << stepQuoted(org->name) << ", "
                                                   << stepQuoted(org->description) << ", $, $";
            o.end();
            if (org == &m.organisation) {
                o.open(m.application, "IFCAPPLICATION").ref(m.developer.number) << ", '2020', 'Edifex', 'EDFX001'";
                o.end();
            }
        }
        o.open(m.unitAssignment, "IFCUNITASSIGNMENT") << "(";
        // The four indexes are fixed, while the loop below writes a line for each unit in the
        // model. If units are added there, this list has to grow with them.
        o.list({m.units[0].number, m.units[1].number, m.units[2].number, m.units[3].number});
        o << ")";
        o.end();
        for (const CIfcFile::Unit& u : m.units) {
            // Type and name are put between dots as enumeration values and must come as bare
            // words. The prefix is written as it stands, so it carries its own dots or is "$".
            o.open(u.number, "IFCSIUNIT") << "*, ." << u.type << "., " << u.prefix << ", ." << u.name << ".";
            o.end();
        }
        o.open(m.context, "IFCGEOMETRICREPRESENTATIONCONTEXT") << "$, 'Model', 3, 1.000E-5, ";
        o.ref(m.contextPlacement.number) << ", $";
        o.end();
        axisPlacement(m.contextPlacement);
        aggregation(m.projectAggregation);
        axisPlacement(m.worldPlacement);
        o.open(m.buildingNumber, "IFCBUILDING") << "'" << m.buildingGlobalId << "', ";
        o.ref(m.ownerHistory) << ", " << stepQuoted(m.buildingName) << ", " << stepQuoted(m.buildingDescription)
                              << ", $, ";
        o.ref(m.buildingPlacement.number) << ", $, $, .ELEMENT., $, $, $";
        o.end();
        localPlacement(m.buildingPlacement);
        aggregation(m.buildingAggregation);
        containment(m.buildingContainment);
    }
    void storeys()
    {
        for (const IfcStoreyRec& s : m.storeys) {
            // Storey texts pass through stepQuoted(), while the identifier is put between quotes
            // unchanged. The same holds for the project, the building and the spaces.
            o.open(s.number, "IFCBUILDINGSTOREY") << "'" << s.globalId << "', ";
            o.ref(m.ownerHistory) << ", " << stepQuoted(s.name) << ", " << stepQuoted(s.description) << ", $, ";
            o.ref(s.placement.number) << ", $, $, .ELEMENT., " << s.elevation;
            o.end();
            localPlacement(s.placement);
            containment(s.containment);
            aggregation(s.aggregation);
        }
    }
    void walls()
    {
        for (const IfcWallRec& w : m.walls) {
            head(w, "IFCWALL");
            o << ", $";
            o.end();
            localPlacement(w.placement);
            productShape(w.shape);
            for (const IfcOpeningRec& op : w.openings) opening(op);
        }
    }
    void slabs()
    {
        for (const IfcSlabRec& s : m.slabs) {
            head(s, "IFCSLAB");
            // predefinedType must be a bare word, since the dots are added here.
            o << ", $, ." << s.predefinedType << ".";
            o.end();
            propertySets(s.propertySets);
            localPlacement(s.placement);
            productShape(s.shape);
            for (const IfcOpeningRec& op : s.openings) opening(op);
        }
    }
    void stairs()
    {
        for (const IfcStairRec& s : m.stairs) {
            head(s, "IFCSTAIR");
            o << ", $, .USERDEFINED.";
            o.end();
            propertySets(s.propertySets);
            localPlacement(s.placement);
            productShape(s.shape);
        }
    }
    void spaces()
    {
        for (const IfcSpaceRec& s : m.spaces) {
            // Does not use head(), because the space takes its name and description from fields of
            // its own and quotes them here. The attributes up to the shape must still keep the
            // same order.
            o.open(s.number, "IFCSPACE") << "'" << s.globalId << "', ";
            o.ref(m.ownerHistory) << ", " << stepQuoted(s.spaceName) << ", " << stepQuoted(s.spaceDescription)
                                  << ", $, ";
            placementAndShape(s);
            o << ", " << stepQuoted(s.longName) << ", .ELEMENT., .INTERNAL., " << s.elevation;
            o.end();
            localPlacement(s.placement);
            const IfcElementQuantityRec& q = s.quantity;
            o.open(q.number, "IFCELEMENTQUANTITY") << "'" << q.globalId << "', ";
            o.ref(m.ownerHistory) << ", " << stepQuoted(q.name) << ", " << stepQuoted(q.description) << ", $, (";
            for (std::size_t i = 0; i < q.quantities.size(); ++i) {
                if (i) o << ", ";
                o.ref(q.quantities[i].number);
            }
            o << ")";
            o.end();
            // Quantities are tied to the space by the same kind of relation as property sets, with
            // q.number in the place of the set.
            o.open(q.relNumber, "IFCRELDEFINESBYPROPERTIES") << "'" << q.relGlobalId << "', ";
            o.ref(m.ownerHistory) << ", $, $, (";
            o.ref(s.number) << "), ";
            o.ref(q.number);
            o.end();
            for (const IfcQuantityRec& r : q.quantities) {
                // A kind that is neither length nor area is written as a volume.
                const char* kind = r.kind == IfcQuantityKind::Length ? "IFCQUANTITYLENGTH"
                                   : r.kind == IfcQuantityKind::Area ? "IFCQUANTITYAREA"
                                                                     : "IFCQUANTITYVOLUME";
                o.open(r.number, kind) << stepQuoted(r.name) << ", " << stepQuoted(r.description) << ", $, "
                                       << m.real(r.value);
                o.end();
            }
            productShape(s.shape);
        }
    }
    void genericElements()
    {
        for (const IfcGenericElementRec& g : m.genericElements) {
            // classCode is used as an index without a range check, so it must be valid for the
            // class table. The table's tail supplies the closing attributes without a leading
            // comma.
            head(g, gIfcObjectClasses[g.classCode].entity);
            o << ", " << gIfcObjectClasses[g.classCode].tail;
            o.end();
            propertySets(g.propertySets);
            localPlacement(g.placement);
            productShape(g.shape);
        }
    }

    // With selectionOnly, walls, slabs, stairs and spaces are left out, while the project block,
    // storeys and generic elements stay. The storey relations are still written as the model holds
    // them, so they should name only elements that get a line.
    void file(bool selectionOnly)
    {
        const IfcHeader& h = m.header;
        o << "ISO-10303-21;\r\nHEADER;\r\n";
        // The description is the one header text not passed through stepQuoted(), so it must
        // already be valid between these parentheses.
        o << "FILE_DESCRIPTION (" << h.description << ");\r\n";
        o << "FILE_NAME (" << stepQuoted(h.fileName) << ", " << stepQuoted(h.timestamp) << ", ("
          << stepQuoted(h.author) << "), (" << stepQuoted(h.organisation) << "), " << stepQuoted(h.preprocessor)
          << ", " << stepQuoted(h.originatingSystem) << ", " << stepQuoted(h.authorisation) << " );\r\n";
        o << "FILE_SCHEMA (('IFC2X3'));\r\nENDSEC;\r\nDATA;\r\n";
        projectBlock();
        storeys();
        if (!selectionOnly) {
            walls();
            slabs();
            stairs();
            spaces();
        }
        genericElements();
        o << "ENDSEC;\r\nEND-ISO-10303-21;\r\n";
    }
};

} // namespace

std::string CIfcFile::writeToString(bool selectionOnly) const
{
    StepOut out(nullptr);
    Writer{*this, out}.file(selectionOnly);
    return out.take();
}

CIfcFile::OpenFailure CIfcFile::writeFile(const std::string& path, bool selectionOnly) const
{
    // Binary mode keeps the CR LF pairs as written; text mode on Windows would turn them into CR
    // CR LF.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return OpenFailure::Open;
    bool failed;
    {
        // The inner scope ends the StepOut before fclose(), since its destructor may still write
        // to f.
        StepOut out(f);
        Writer{*this, out}.file(selectionOnly);
        // The last block is often smaller than kBlock and still waiting here. It must go out
        // before failed() is read, or its failure would be missed.
        out.flush();
        failed = out.failed();
    }
    // The C library buffers too, so a full disk may show up only on closing.
    if (std::fclose(f) != 0) failed = true;
    if (failed) {
        // With an error code the removal does not throw, and its outcome is ignored: the caller is
        // told of the failed write either way.
        std::error_code ec;
        std::filesystem::remove(path, ec); // never a half-written file
        return OpenFailure::Write;
    }
    return OpenFailure::None;
}
