// The model as a COLLADA 1.4.1 document. Each entities collection is one <geometry> whose mesh
// holds its faces as <polylist> (faces with holes as <polygons>), one primitive per layer and
// material; component definitions are nodes of <library_nodes>, their instances <instance_node>
// under a node with the instance's matrix, groups ordinary nodes. What COLLADA cannot say (the
// layers, the hidden edges, a face's back material, the options) goes into <extra> elements of
// profile "edfx20"; other readers pass over them.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

#include "sketchup/su_data.h"
#include "sketchup/su_xml.h"

namespace sucollada {

namespace {

// The writer stamps this on its own <extra> data and technique() accepts no other profile, so both
// sides must change together. A file saved under another value would load without its layers,
// hidden edges, back materials and options.
constexpr const char* kProfile = "edfx20";
// Metres in one inch. The writer puts the same figure as text into <unit>, so a file of ours gives
// a scale of exactly 1 in asset().
constexpr double kInch = 0.0254;

// Seventeen significant digits are enough for a double to come back bit for bit when read again.
// With fewer, corners shared by two faces could drift on each save and load.
std::string num(double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// ---- writing ---------------------------------------------------------------------------------

class Writer {
public:
    // Turns each pointer into its position in the model's list. These positions become the ids fx,
    // mat and cd and the numbers in our <extra> elements, so the lists must not change while the
    // writer lives. The model is held by reference and must outlive the writer.
    explicit Writer(const SUModelData& m) : m_(m)
    {
        for (size_t i = 0; i < m.layers.size(); ++i) layerIndex_[m.layers[i].get()] = i;
        for (size_t i = 0; i < m.materials.size(); ++i) materialIndex_[m.materials[i].get()] = i;
        for (size_t i = 0; i < m.definitions.size(); ++i) definitionIndex_[m.definitions[i].get()] = i;
    }

    // Works in two stages. The scene and the definition nodes are written into side streams first,
    // because nodeContent() fills geometries_ along the way. Only then are the libraries put
    // together in the order of the document, with the geometries ahead of the nodes that use them.
    std::string document()
    {
        std::ostringstream scene;
        scene << "<node id=\"model\" name=\"SketchUp\">";
        nodeContent(scene, m_.entities);
        // The <model/> mark tells the reader to put this node's content straight into the model's
        // own entities. Without it the whole model would come back wrapped in a group.
        scene << "<extra><technique profile=\"" << kProfile << "\"><model/></technique></extra></node>\n";
        std::ostringstream nodes;
        for (size_t i = 0; i < m_.definitions.size(); ++i) {
            const SUComponentDefinitionData& d = *m_.definitions[i];
            nodes << "<node id=\"cd" << i << "\" name=\"" << suxml::escape(d.name) << "\">";
            nodeContent(nodes, d.entities);
            nodes << "</node>\n";
        }
        std::ostringstream o;
        // The dates are fixed text, so the time of saving makes no difference to the document.
        o << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
             "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
             "<asset><contributor><authoring_tool>edfx20</authoring_tool></contributor>"
             "<created>2000-01-01T00:00:00Z</created><modified>2000-01-01T00:00:00Z</modified>"
             "<unit meter=\"0.0254\" name=\"inch\"/><up_axis>Z_UP</up_axis>\n<extra><technique profile=\""
          << kProfile << "\">";
        // Layers are written in list order because a primitive names its layer by position, not by
        // name.
        for (const auto& l : m_.layers) o << "<layer name=\"" << suxml::escape(l->name) << "\"/>";
        for (const auto& [provider, p] : m_.options.providers)
            for (const auto& [key, value] : p.values)
                o << "<option provider=\"" << suxml::escape(provider) << "\" key=\"" << suxml::escape(key)
                  << "\" value=\"" << value << "\"/>";
        o << "</technique></extra></asset>\n";
        // COLLADA asks for at least one entry in a library, so an empty one is left out
        // altogether. Each material gets an effect of the same number to carry its colour: mat3
        // refers to fx3.
        if (!m_.materials.empty()) {
            o << "<library_effects>";
            for (size_t i = 0; i < m_.materials.size(); ++i) {
                const double* c = m_.materials[i]->rgba;
                o << "<effect id=\"fx" << i << "\"><profile_COMMON><technique sid=\"common\"><lambert><diffuse><color>"
                  << num(c[0]) << ' ' << num(c[1]) << ' ' << num(c[2]) << ' ' << num(c[3])
                  << "</color></diffuse></lambert></technique></profile_COMMON></effect>";
            }
            o << "</library_effects>\n<library_materials>";
            for (size_t i = 0; i < m_.materials.size(); ++i)
                o << "<material id=\"mat" << i << "\" name=\"" << suxml::escape(m_.materials[i]->name)
                  << "\"><instance_effect url=\"#fx" << i << "\"/></material>";
            o << "</library_materials>\n";
        }
        if (!geometries_.str().empty()) o << "<library_geometries>\n" << geometries_.str() << "</library_geometries>\n";
        if (!m_.definitions.empty()) o << "<library_nodes>\n" << nodes.str() << "</library_nodes>\n";
        o << "<library_visual_scenes><visual_scene id=\"scene\">\n"
          << scene.str() << "</visual_scene></library_visual_scenes>\n"
          << "<scene><instance_visual_scene url=\"#scene\"/></scene>\n</COLLADA>\n";
        return o.str();
    }

private:
    // COLLADA lists a matrix row by row while values[] is stored column by column, hence the index
    // 4 * c + r. The translation in values[12], [13] and [14] comes out as the 4th, 8th and 12th
    // number.
    static void matrix(std::ostream& o, const SUTransformation& t)
    {
        o << "<matrix>";
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) o << (r || c ? " " : "") << num(t.values[4 * c + r]);
        o << "</matrix>";
    }

    // Writes one entities collection into the node that is open in o: its faces, then its
    // instances, then its groups. Calls itself for each group, so nested groups become nested
    // nodes. The model and the definitions go through here too.
    void nodeContent(std::ostream& o, const SUEntitiesData& e)
    {
        if (!e.faces.empty()) {
            // geometry() has just raised geometryCount_, so the mesh it wrote is number count - 1.
            // The id must be read before the groups below are visited, since their meshes raise
            // the count again.
            const std::set<size_t> used = geometry(e);
            o << "<instance_geometry url=\"#g" << (geometryCount_ - 1) << "\">";
            if (!used.empty()) {
                o << "<bind_material><technique_common>";
                // Symbol and target carry the same number. The binding is still needed, as a
                // primitive's material attribute is only a symbol that the instance resolves.
                for (size_t m : used) o << "<instance_material symbol=\"mat" << m << "\" target=\"#mat" << m << "\"/>";
                o << "</technique_common></bind_material>";
            }
            o << "</instance_geometry>";
        }
        for (const auto& in : e.instances) {
            o << "<node name=\"" << suxml::escape(in->name) << "\">";
            matrix(o, in->transform);
            auto d = definitionIndex_.find(in->definition);
            if (d != definitionIndex_.end()) o << "<instance_node url=\"#cd" << d->second << "\"/>";
            // The count() test comes first because operator[] would add an entry of 0 for an
            // unknown material, and the instance would then claim material 0.
            if (in->material && materialIndex_.count(in->material))
                o << "<extra><technique profile=\"" << kProfile << "\"><material>" << materialIndex_[in->material]
                  << "</material></technique></extra>";
            o << "</node>";
        }
        for (const auto& g : e.groups) {
            o << "<node name=\"" << suxml::escape(g->name) << "\">";
            matrix(o, g->transform);
            nodeContent(o, g->entities);
            // With the <group/> mark childNode() reads this node as a group whatever it holds.
            o << "<extra><technique profile=\"" << kProfile << "\"><group/></technique></extra></node>";
        }
    }

    // Writes the mesh of the faces; returns the materials its primitives name.
    std::set<size_t> geometry(const SUEntitiesData& e)
    {
        // Takes the next free number. It is used in all ids of this mesh, so the position sources
        // of two meshes cannot clash.
        const size_t id = geometryCount_++;
        // Equal coordinates must give equal hashes, and std::hash of double sees to that, 0.0 and
        // -0.0 included. The factors 31 and 131 keep points with swapped coordinates from falling
        // on one hash.
        struct PointHash {
            size_t operator()(const std::tuple<double, double, double>& p) const
            {
                return std::hash<double>()(std::get<0>(p)) ^ (std::hash<double>()(std::get<1>(p)) * 31) ^
                       (std::hash<double>()(std::get<2>(p)) * 131);
            }
        };
        std::unordered_map<std::tuple<double, double, double>, size_t, PointHash> index;
        std::vector<SUPoint3D> points;
        // Answers the index of a point and appends it on first sight. Only points equal in all
        // three coordinates are merged; there is no tolerance here. The size is passed before the
        // push, so a fresh point gets the slot it is about to fill.
        auto at = [&](const SUPoint3D& p) {
            auto [it, fresh] = index.emplace(std::make_tuple(p.x, p.y, p.z), points.size());
            if (fresh) points.push_back(p);
            return it->second;
        };
        // Primitives by (layer, front material, back material, has holes), in order of first use.
        using Key = std::tuple<long, long, long, bool>;
        // Maps a key to its place in prims. The map alone would sort the primitives by key; the
        // vector beside it keeps the order of first use.
        std::map<Key, size_t> order;
        std::vector<std::pair<Key, std::vector<const SUFaceData*>>> prims;
        // Answers -1 for a null pointer and also for an object that is not in the model's list, so
        // such a reference is written as none.
        auto indexOf = [](const auto& map, const auto* p) -> long {
            if (!p) return -1;
            auto it = map.find(p);
            return it == map.end() ? -1 : static_cast<long>(it->second);
        };
        for (const auto& f : e.faces) {
            Key k{indexOf(layerIndex_, f->layer), indexOf(materialIndex_, f->material),
                  indexOf(materialIndex_, f->back), !f->inner.empty()};
            auto [it, fresh] = order.emplace(k, prims.size());
            if (fresh) prims.push_back({k, {}});
            prims[it->second].second.push_back(f.get());
        }
        std::ostringstream body, extra;
        size_t primitive = 0;
        std::set<size_t> used;
        for (const auto& [k, faces] : prims) {
            const auto [layer, front, back, holes] = k;
            // A <polylist> has no way to express holes, which is why the holes flag is part of the
            // key: one primitive has one tag for all its faces.
            const char* tag = holes ? "polygons" : "polylist";
            body << "<" << tag << " count=\"" << faces.size() << "\"";
            if (front >= 0) {
                body << " material=\"mat" << front << "\"";
                used.insert(static_cast<size_t>(front));
            }
            body << "><input semantic=\"VERTEX\" source=\"#g" << id << "-vtx\" offset=\"0\"/>";
            std::ostringstream hidden;
            // Returns the vertex indices of a loop as text and, as a side effect, notes each
            // hidden edge in the stream as face, loop, edge. With edge 1 of face 2's outer loop
            // hidden it adds "2 0 1 ". The face number counts within this primitive, not within
            // the collection.
            auto loopIndices = [&](const SULoopData& l, size_t face, size_t loop) {
                std::string s;
                for (size_t i = 0; i < l.vertices.size(); ++i) {
                    if (i) s += ' ';
                    s += std::to_string(at(l.vertices[i].position));
                    if (i < l.hidden.size() && l.hidden[i]) hidden << face << ' ' << loop << ' ' << i << ' ';
                }
                return s;
            };
            // The corner counts come first, then all indices in one run. A quad and a triangle
            // give the vcount "4 3" and seven indices in <p>.
            if (!holes) {
                body << "<vcount>";
                for (size_t f = 0; f < faces.size(); ++f) body << (f ? " " : "") << faces[f]->outer.vertices.size();
                body << "</vcount><p>";
                for (size_t f = 0; f < faces.size(); ++f) body << (f ? " " : "") << loopIndices(faces[f]->outer, f, 0);
                body << "</p>";
            } else {
                for (size_t f = 0; f < faces.size(); ++f) {
                    body << "<ph><p>" << loopIndices(faces[f]->outer, f, 0) << "</p>";
                    // Loop 0 is the outer one, so inner loop h is noted as h + 1. readMesh()
                    // stores the loops in the same order, which lets the hidden edges find their
                    // loop again.
                    for (size_t h = 0; h < faces[f]->inner.size(); ++h)
                        body << "<h>" << loopIndices(faces[f]->inner[h], f, h + 1) << "</h>";
                    body << "</ph>";
                }
            }
            std::string hid = hidden.str();
            // Each triple ends with a space; the last one is dropped.
            if (!hid.empty()) hid.pop_back();
            // Readers such as Assimp allow no <extra> inside a primitive: the geometry's holds them.
            if (layer >= 0 || back >= 0 || !hid.empty()) {
                // Only a primitive with something to tell gets an element here. The reader keeps
                // -1 and visible edges for the others, which is why the index has to be written
                // out.
                extra << "<primitive index=\"" << primitive << "\">";
                if (layer >= 0) extra << "<layer>" << layer << "</layer>";
                if (back >= 0) extra << "<back_material>" << back << "</back_material>";
                if (!hid.empty()) extra << "<hidden>" << hid << "</hidden>";
                extra << "</primitive>";
            }
            // Counts each primitive, also one without extra data, so the index stays equal to the
            // position the reader gives it in its list.
            ++primitive;
            body << "</" << tag << ">\n";
        }
        // Written after the primitives because points is filled only while their loops are turned
        // into indices. The array count is in numbers and the accessor count in points: 8 points
        // make 24 and 8.
        geometries_ << "<geometry id=\"g" << id << "\"><mesh><source id=\"g" << id << "-pos\"><float_array id=\"g" << id
                    << "-pos-array\" count=\"" << 3 * points.size() << "\">";
        for (size_t i = 0; i < points.size(); ++i)
            geometries_ << (i ? " " : "") << num(points[i].x) << ' ' << num(points[i].y) << ' ' << num(points[i].z);
        geometries_ << "</float_array><technique_common><accessor source=\"#g" << id << "-pos-array\" count=\""
                    << points.size()
                    << "\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/>"
                       "<param name=\"Z\" type=\"float\"/></accessor></technique_common></source><vertices id=\"g"
                    << id << "-vtx\"><input semantic=\"POSITION\" source=\"#g" << id << "-pos\"/></vertices>\n"
                    << body.str() << "</mesh>";
        if (!extra.str().empty())
            geometries_ << "<extra><technique profile=\"" << kProfile << "\">" << extra.str() << "</technique></extra>";
        geometries_ << "</geometry>\n";
        return used;
    }

    const SUModelData& m_;
    std::unordered_map<const SULayerData*, size_t> layerIndex_;
    std::unordered_map<const SUMaterialData*, size_t> materialIndex_;
    std::unordered_map<const SUComponentDefinitionData*, size_t> definitionIndex_;
    // Meshes gathered from all nodeContent() calls, the model's first and then those of each
    // definition.
    std::ostringstream geometries_;
    size_t geometryCount_ = 0;
};

// ---- reading ---------------------------------------------------------------------------------

struct Failure {};

// Gives up the whole document from any depth of the reader. load() catches the exception and
// answers null, so no half-read model gets out.
[[noreturn]] void fail() { throw Failure{}; }

// Splits text at white space into doubles. Empty text gives an empty list, so callers that need a
// certain number of values check the size themselves.
std::vector<double> numbers(const std::string& text)
{
    std::vector<double> out;
    const char* s = text.c_str();
    for (;;) {
        while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r') ++s;
        if (!*s) break;
        char* end = nullptr;
        errno = 0;
        const double v = std::strtod(s, &end);
        // end == s means that no number starts here. The finite test refuses "nan" and "inf" as
        // well as values too large for a double, which strtod answers as infinity.
        if (end == s || !std::isfinite(v)) fail();
        out.push_back(v);
        s = end;
    }
    return out;
}

// Like numbers(), for text of non-negative whole numbers. A sign, a point or a letter fails: "12a"
// is read as 12 and then stops at the "a".
std::vector<size_t> indices(const std::string& text)
{
    std::vector<size_t> out;
    const char* s = text.c_str();
    for (;;) {
        while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r') ++s;
        if (!*s) break;
        if (*s < '0' || *s > '9') fail();
        size_t v = 0;
        for (; *s >= '0' && *s <= '9'; ++s) {
            // Checked before multiplying, with 9 held back for the largest digit, so v * 10 + 9
            // still fits in a size_t.
            if (v > (SIZE_MAX - 9) / 10) fail();
            v = v * 10 + static_cast<size_t>(*s - '0');
        }
        out.push_back(v);
    }
    return out;
}

// Accepts references within the document only: "#g0" answers "g0". A missing attribute, a bare "#"
// or a URL of another file fails.
std::string urlId(const suxml::Element& e, const char* attr)
{
    const std::string* u = e.attribute(attr);
    if (!u || u->size() < 2 || (*u)[0] != '#') fail();
    return u->substr(1);
}

// Finds our own <technique> among the direct <extra> children. Null is the normal answer for an
// element written by another program, so callers treat it as "nothing more to tell".
const suxml::Element* technique(const suxml::Element& e)
{
    for (const suxml::Element* x : e.childrenNamed("extra"))
        for (const suxml::Element* t : x->childrenNamed("technique")) {
            const std::string* p = t->attribute("profile");
            if (p && *p == kProfile) return t;
        }
    return nullptr;
}

// 4x4 row-major.
struct M4 {
    // Starts as the identity; transformOf() and asset() rely on that and set only the entries they
    // need.
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};
M4 mul(const M4& a, const M4& b)
{
    M4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

// The outer loop comes first and the inner ones follow. readMesh() stores no face without at least
// one loop, and content() depends on that when it takes loops[0].
struct MeshFace {
    std::vector<SULoopData> loops;
};
struct Primitive {
    std::vector<MeshFace> faces;
    std::string materialSymbol;
    // Positions in the reader's layers_ and materialList_, or -1 for none.
    long layer = -1, back = -1;
};
struct Mesh {
    std::vector<Primitive> primitives;
};

// Builds one model from one parsed document; make a new reader for each. The element tree must
// stay alive during read(), because the tables below point into it.
class Reader {
public:
    std::unique_ptr<SUModelData> read(const suxml::Element& root)
    {
        if (root.name != "COLLADA") fail();
        model_ = std::make_unique<SUModelData>();
        // Must run before any geometry or node is read: it sets the conversion that points and
        // matrices go through and fills the layer list that primitives refer to.
        asset(root.child("asset"));
        for (const suxml::Element* lib : root.childrenNamed("library_materials"))
            for (const suxml::Element* m : lib->childrenNamed("material")) {
                auto d = std::make_unique<SUMaterialData>();
                const std::string* name = m->attribute("name");
                const std::string* id = m->attribute("id");
                d->name = name ? *name : id ? *id : std::string();
                // Materials are kept twice: by id for COLLADA's own bindings and by position for
                // our <extra> numbers. A material without an id can still be reached by position.
                if (id) materials_[*id] = d.get();
                materialList_.push_back(d.get());
                model_->materials.push_back(std::move(d));
            }
        // Geometries are only noted by id here. mesh() parses one when a node first asks for it,
        // so an unused geometry costs nothing and its errors go unnoticed.
        for (const suxml::Element* lib : root.childrenNamed("library_geometries"))
            for (const suxml::Element* g : lib->childrenNamed("geometry"))
                if (const std::string* id = g->attribute("id")) geometries_[*id] = g;
        for (const suxml::Element* lib : root.childrenNamed("library_nodes"))
            for (const suxml::Element* n : lib->childrenNamed("node")) {
                const std::string* id = n->attribute("id");
                // Instances name a definition by its id, so one without an id or with an id
                // already taken fails the load.
                if (!id || definitions_.count(*id)) fail();
                auto d = std::make_unique<SUComponentDefinitionData>();
                const std::string* name = n->attribute("name");
                d->name = name ? *name : *id;
                d->owned = true;
                definitions_[*id] = {d.get(), n};
                model_->definitions.push_back(std::move(d));
            }
        // A second pass, after all definitions have been created: a definition may place one that
        // stands later in the document, and instance() has to find it.
        for (auto& [id, def] : definitions_) content(*def.second, def.first->entities, 0);
        // Reading does not follow instances into their definitions, so a cycle cannot hang it.
        // Code that walks the finished model would recurse forever, hence the check before the
        // model is handed over.
        noCycles();
        const suxml::Element* scene = nullptr;
        std::string wanted;
        if (const suxml::Element* s = root.child("scene"))
            if (const suxml::Element* iv = s->child("instance_visual_scene")) wanted = urlId(*iv, "url");
        for (const suxml::Element* lib : root.childrenNamed("library_visual_scenes"))
            for (const suxml::Element* v : lib->childrenNamed("visual_scene")) {
                const std::string* id = v->attribute("id");
                // Takes the visual scene that <scene> names, or the first one if none is named. If
                // nothing matches, the model keeps its definitions but has empty entities.
                if (!scene && (wanted.empty() || (id && *id == wanted))) scene = v;
            }
        if (scene)
            for (const suxml::Element* n : scene->childrenNamed("node")) {
                // Our marked node is opened into the model's own entities. A node from another
                // program becomes a group or an instance with its own matrix.
                const suxml::Element* t = technique(*n);
                if (t && t->child("model"))
                    content(*n, model_->entities, 0);
                else
                    childNode(*n, model_->entities, 0);
            }
        return std::move(model_);
    }

private:
    void asset(const suxml::Element* a)
    {
        // COLLADA's defaults for a document that does not state its unit or axis: one metre, y up.
        double meter = 1.0;
        std::string up = "Y_UP";
        if (a) {
            if (const suxml::Element* u = a->child("unit"))
                if (const std::string* m = u->attribute("meter")) {
                    const std::vector<double> v = numbers(*m);
                    // Zero would make fromInches_ divide by zero; written this way round the test
                    // refuses negative values too.
                    if (v.size() != 1 || !(v[0] > 0)) fail();
                    meter = v[0];
                }
            if (const suxml::Element* u = a->child("up_axis")) {
                up = u->text;
                while (!up.empty() && (up.back() == ' ' || up.back() == '\n' || up.back() == '\r')) up.pop_back();
                while (!up.empty() && (up.front() == ' ' || up.front() == '\n')) up.erase(0, 1);
            }
            if (const suxml::Element* t = technique(*a)) {
                for (const suxml::Element* l : t->childrenNamed("layer")) {
                    auto d = std::make_unique<SULayerData>();
                    if (const std::string* n = l->attribute("name")) d->name = *n;
                    d->owned = true;
                    layers_.push_back(d.get());
                    model_->layers.push_back(std::move(d));
                }
                for (const suxml::Element* o : t->childrenNamed("option")) {
                    const std::string *p = o->attribute("provider"), *k = o->attribute("key"),
                                      *v = o->attribute("value");
                    if (!p || !k || !v) fail();
                    const std::vector<double> n = numbers(*v);
                    // An option has to be one whole number between -2147483647 and 2147483647, so
                    // the cast to int32_t below loses nothing.
                    if (n.size() != 1 || n[0] != std::floor(n[0]) || std::fabs(n[0]) > 2147483647.0) fail();
                    model_->options.providers[*p].values[*k] = static_cast<int32_t>(n[0]);
                }
            }
        }
        // Into inches with z up.
        const double k = meter / kInch;
        double R[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        if (up == "Y_UP") {
            // Takes (x, y, z) to (x, -z, y), so the document's up vector (0, 1, 0) becomes (0, 0,
            // 1). It is a rotation, not a mirroring, so faces keep their front side.
            const double r[3][3] = {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}};
            std::memcpy(R, r, sizeof R);
        } else if (up == "X_UP") {
            // Takes (x, y, z) to (y, z, x): x becomes the height, again without mirroring.
            const double r[3][3] = {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
            std::memcpy(R, r, sizeof R);
        } else if (up != "Z_UP") {
            fail();
        }
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                toInches_.m[i][j] = k * R[i][j];
                // The inverse without a general matrix inversion: a rotation is undone by its
                // transpose and the scale by dividing by k.
                fromInches_.m[i][j] = R[j][i] / k;
            }
    }

    SUPoint3D convert(const SUPoint3D& p) const
    {
        // The 3x3 part is enough, as toInches_ has no translation.
        const auto& m = toInches_.m;
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z, m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z,
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z};
    }

    // Multiplies the node's transform elements in document order, so the last one acts on a point
    // first. A <translate> followed by a <rotate> therefore turns the object about its own origin
    // and then moves it.
    SUTransformation transformOf(const suxml::Element& node) const
    {
        M4 t;
        for (const auto& c : node.children) {
            M4 e;
            if (c->name == "matrix") {
                const std::vector<double> v = numbers(c->text);
                if (v.size() != 16) fail();
                for (int r = 0; r < 4; ++r)
                    for (int k = 0; k < 4; ++k) e.m[r][k] = v[4 * r + k];
            } else if (c->name == "translate") {
                const std::vector<double> v = numbers(c->text);
                if (v.size() != 3) fail();
                for (int r = 0; r < 3; ++r) e.m[r][3] = v[r];
            } else if (c->name == "scale") {
                const std::vector<double> v = numbers(c->text);
                if (v.size() != 3) fail();
                for (int r = 0; r < 3; ++r) e.m[r][r] = v[r];
            } else if (c->name == "rotate") {
                const std::vector<double> v = numbers(c->text);
                if (v.size() != 4) fail();
                const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
                // An axis of zero length has no direction and would divide by zero below; such a
                // rotation leaves t as it is.
                if (!(len > 0)) continue;
                const double x = v[0] / len, y = v[1] / len, z = v[2] / len;
                // The angle is in degrees. What follows is the rotation matrix for a unit axis:
                // the axis 0 0 1 with 90 degrees turns the x direction into the y direction.
                const double a = v[3] * 3.14159265358979323846 / 180.0, cs = std::cos(a), sn = std::sin(a), t1 = 1 - cs;
                const double r[3][3] = {{t1 * x * x + cs, t1 * x * y - sn * z, t1 * x * z + sn * y},
                                        {t1 * x * y + sn * z, t1 * y * y + cs, t1 * y * z - sn * x},
                                        {t1 * x * z - sn * y, t1 * y * z + sn * x, t1 * z * z + cs}};
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) e.m[i][j] = r[i][j];
            } else {
                continue;
            }
            t = mul(t, e);
        }
        // The points and the children of this node are already in inches with z up, so the matrix
        // has to work there too: go back to the document's axes, apply t, and convert again. With
        // metres and z up, a translation of 1 0 0 becomes about 39.37 0 0, while a rotation stays
        // as it was.
        const M4 inInches = mul(mul(toInches_, t), fromInches_);
        SUTransformation out;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                out.values[4 * c + r] = inInches.m[r][c];
                // Each number read was finite, but their products can still overflow.
                if (!std::isfinite(out.values[4 * c + r])) fail();
            }
        return out;
    }

    // Parses a geometry on its first use and keeps it, since several nodes may show the same one.
    // The reference stays valid when more meshes are added, because a std::map does not move its
    // entries.
    const Mesh& mesh(const std::string& id)
    {
        auto done = meshes_.find(id);
        if (done != meshes_.end()) return done->second;
        auto g = geometries_.find(id);
        if (g == geometries_.end()) fail();
        Mesh out;
        if (const suxml::Element* m = g->second->child("mesh")) out = readMesh(*m);
        // Our extra data is applied after the mesh has been read, as it addresses primitives,
        // faces and loops by position and each of them must exist by then.
        if (const suxml::Element* t = technique(*g->second))
            for (const suxml::Element* p : t->childrenNamed("primitive")) {
                const std::string* at = p->attribute("index");
                if (!at) fail();
                const std::vector<size_t> k = indices(*at);
                if (k.size() != 1 || k[0] >= out.primitives.size()) fail();
                primitiveExtra(*p, out.primitives[k[0]]);
            }
        return meshes_[id] = std::move(out);
    }

    // Resolves the chain from a primitive's VERTEX input through <vertices> to the POSITION
    // source. Points are converted as the sources are read, so the loops made further down are
    // already in inches.
    Mesh readMesh(const suxml::Element& m) const
    {
        std::map<std::string, std::vector<SUPoint3D>> sources;
        for (const suxml::Element* s : m.childrenNamed("source")) {
            const std::string* id = s->attribute("id");
            const suxml::Element* fa = s->child("float_array");
            if (!id || !fa) continue;
            const std::vector<double> v = numbers(fa->text);
            // Used when the source has no accessor or the accessor leaves these out: tightly
            // packed triples from the start.
            size_t stride = 3, offset = 0;
            if (const suxml::Element* tc = s->child("technique_common"))
                if (const suxml::Element* ac = tc->child("accessor")) {
                    if (const std::string* st = ac->attribute("stride")) {
                        const std::vector<size_t> n = indices(*st);
                        // A stride of 0 would keep the point loop below from ever moving on.
                        if (n.size() != 1 || n[0] < 3) fail();
                        stride = n[0];
                    }
                    if (const std::string* of = ac->attribute("offset")) {
                        const std::vector<size_t> n = indices(*of);
                        if (n.size() != 1 || n[0] > v.size()) fail();
                        offset = n[0];
                    }
                }
            std::vector<SUPoint3D>& pts = sources[*id];
            // Stops at the last full triple. With stride 4 and 8 numbers the points start at 0 and
            // 4; the fourth number of each is passed over.
            for (size_t i = offset; i + 3 <= v.size(); i += stride) pts.push_back(convert({v[i], v[i + 1], v[i + 2]}));
        }
        // Points into the sources map, which is not changed after this.
        const std::vector<SUPoint3D>* positions = nullptr;
        std::string verticesId;
        if (const suxml::Element* vx = m.child("vertices")) {
            if (const std::string* id = vx->attribute("id")) verticesId = *id;
            for (const suxml::Element* in : vx->childrenNamed("input"))
                if (const std::string* sem = in->attribute("semantic"); sem && *sem == "POSITION") {
                    auto it = sources.find(urlId(*in, "source"));
                    if (it == sources.end()) fail();
                    positions = &it->second;
                }
        }
        Mesh out;
        for (const auto& c : m.children) {
            const std::string& tag = c->name;
            if (tag != "polylist" && tag != "triangles" && tag != "polygons") continue;
            // Checked here and not above, so a mesh that holds only lines may go without
            // positions.
            if (!positions) fail();
            // All inputs share one run of indices, and a corner takes as many of them as the
            // highest offset plus one. With VERTEX at 0, NORMAL at 1 and TEXCOORD at 2 the stride
            // is 3. SIZE_MAX stands for "no VERTEX input seen".
            size_t stride = 1, vertexOffset = SIZE_MAX;
            for (const suxml::Element* in : c->childrenNamed("input")) {
                size_t off = 0;
                if (const std::string* o = in->attribute("offset")) {
                    const std::vector<size_t> n = indices(*o);
                    // The bound keeps the stride at 65 or less, so the products with it further
                    // down stay small.
                    if (n.size() != 1 || n[0] > 64) fail();
                    off = n[0];
                }
                stride = std::max(stride, off + 1);
                const std::string* sem = in->attribute("semantic");
                if (sem && *sem == "VERTEX") {
                    if (urlId(*in, "source") != verticesId) fail();
                    vertexOffset = off;
                }
            }
            if (vertexOffset == SIZE_MAX) fail();
            Primitive prim;
            if (const std::string* mat = c->attribute("material")) prim.materialSymbol = *mat;
            // Makes a loop of count corners, starting at corner number from. With stride 3 and
            // vertex offset 0, corner 4 is read from p[12]. Callers must make sure that p holds
            // that many corners; only the point index itself is checked here.
            auto loopOf = [&](const std::vector<size_t>& p, size_t from, size_t count) {
                SULoopData l;
                for (size_t k = 0; k < count; ++k) {
                    const size_t at = p[(from + k) * stride + vertexOffset];
                    if (at >= positions->size()) fail();
                    l.vertices.push_back({(*positions)[at]});
                    // One flag for each vertex, for the edge that starts there. primitiveExtra()
                    // uses the length of this list as its bound, so the two lists must grow
                    // together.
                    l.hidden.push_back(0);
                }
                return l;
            };
            if (tag == "polylist" || tag == "triangles") {
                const suxml::Element* pe = c->child("p");
                const std::vector<size_t> p = pe ? indices(pe->text) : std::vector<size_t>();
                std::vector<size_t> vcount;
                if (tag == "polylist") {
                    if (const suxml::Element* vc = c->child("vcount")) vcount = indices(vc->text);
                } else {
                    // Triangles carry no corner counts, so they are worked out: 18 indices with a
                    // stride of 2 give 3 triangles.
                    vcount.assign(p.size() / (3 * stride), 3);
                }
                size_t used = 0;
                for (size_t n : vcount) {
                    // Written with a subtraction so that a huge count cannot overflow used + n;
                    // the first test makes sure that the subtraction does not wrap. With 8 corners
                    // in p, 5 used and n = 4, the test 5 > 4 fails the load.
                    if (n > p.size() / stride || used > p.size() / stride - n) fail();
                    prim.faces.push_back({{loopOf(p, used, n)}});
                    used += n;
                }
            } else {
                // A <p> is one face without holes. A <ph> holds the outer loop in its <p> and one
                // <h> for each hole.
                for (const auto& part : c->children) {
                    if (part->name == "p") {
                        const std::vector<size_t> p = indices(part->text);
                        prim.faces.push_back({{loopOf(p, 0, p.size() / stride)}});
                    } else if (part->name == "ph") {
                        MeshFace f;
                        const suxml::Element* pe = part->child("p");
                        if (!pe) fail();
                        std::vector<size_t> p = indices(pe->text);
                        f.loops.push_back(loopOf(p, 0, p.size() / stride));
                        for (const suxml::Element* h : part->childrenNamed("h")) {
                            p = indices(h->text);
                            f.loops.push_back(loopOf(p, 0, p.size() / stride));
                        }
                        prim.faces.push_back(std::move(f));
                    }
                }
            }
            // Stored even if it has no faces, because our <extra> data counts the primitives by
            // position.
            out.primitives.push_back(std::move(prim));
        }
        return out;
    }

    void primitiveExtra(const suxml::Element& t, Primitive& prim) const
    {
        // Reads an optional element that holds one number; -1 says that it is not there.
        auto single = [&](const char* name) -> long {
            const suxml::Element* e = t.child(name);
            if (!e) return -1;
            const std::vector<size_t> v = indices(e->text);
            if (v.size() != 1) fail();
            return static_cast<long>(v[0]);
        };
        prim.layer = single("layer");
        prim.back = single("back_material");
        // Compared as signed numbers, so that -1 for "none" passes. content() uses both values as
        // list positions without checking them again.
        if (prim.layer >= static_cast<long>(layers_.size())) fail();
        if (prim.back >= static_cast<long>(materialList_.size())) fail();
        if (const suxml::Element* h = t.child("hidden")) {
            const std::vector<size_t> v = indices(h->text);
            // The hidden edges come as triples of face, loop and edge, as loopIndices wrote them.
            if (v.size() % 3) fail();
            for (size_t i = 0; i < v.size(); i += 3) {
                // The order of the two tests matters: the loops of a face are looked at only once
                // the face number is known to be in range.
                if (v[i] >= prim.faces.size() || v[i + 1] >= prim.faces[v[i]].loops.size()) fail();
                SULoopData& l = prim.faces[v[i]].loops[v[i + 1]];
                if (v[i + 2] >= l.hidden.size()) fail();
                l.hidden[v[i + 2]] = 1;
            }
        }
    }

    // Geometry, instances and child nodes of a node into one entities collection.
    void content(const suxml::Element& node, SUEntitiesData& e, int depth)
    {
        // Each nested node adds a level of recursion, so the limit keeps a deeply nested document
        // from using up the stack. The count starts again at 0 for each definition.
        if (depth > 100) fail();
        for (const auto& c : node.children) {
            if (c->name == "instance_geometry") {
                // What the material symbols mean for this placement of the mesh. The parsed mesh
                // keeps symbols instead of materials because another node may bind them
                // differently.
                std::map<std::string, SUMaterialData*> bound;
                if (const suxml::Element* bm = c->child("bind_material"))
                    if (const suxml::Element* tc = bm->child("technique_common"))
                        for (const suxml::Element* im : tc->childrenNamed("instance_material")) {
                            const std::string* sym = im->attribute("symbol");
                            auto it = materials_.find(urlId(*im, "target"));
                            if (sym && it != materials_.end()) bound[*sym] = it->second;
                        }
                const Mesh& m = mesh(urlId(*c, "url"));
                for (const Primitive& p : m.primitives) {
                    SUMaterialData* front = nullptr;
                    if (!p.materialSymbol.empty()) {
                        // A symbol bound by the instance comes first. Failing that, it is tried as
                        // a material id, and if that finds nothing the face gets no front
                        // material.
                        auto it = bound.find(p.materialSymbol);
                        if (it != bound.end()) front = it->second;
                        else if (auto d = materials_.find(p.materialSymbol); d != materials_.end()) front = d->second;
                    }
                    SULayerData* layer = p.layer >= 0 ? layers_[static_cast<size_t>(p.layer)] : nullptr;
                    SUMaterialData* back = p.back >= 0 ? materialList_[static_cast<size_t>(p.back)] : nullptr;
                    for (const MeshFace& f : p.faces) {
                        // Copies the inner loops, because the mesh stays in the cache and may be
                        // placed again.
                        std::vector<SULoopData> inner(f.loops.begin() + 1, f.loops.end());
                        sumodel::addFace(e, f.loops[0], std::move(inner), layer, front, back, false);
                    }
                }
            } else if (c->name == "instance_node") {
                // A bare <instance_node> has no node of its own around it and so no matrix: it
                // sits at the origin of the collection, without name or material.
                const SUTransformation identity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
                instance(*c, e, identity, nullptr, "");
            } else if (c->name == "node") {
                childNode(*c, e, depth + 1);
            }
        }
    }

    void instance(const suxml::Element& in, SUEntitiesData& e, const SUTransformation& t, SUMaterialData* material,
                  const std::string& name)
    {
        // Only the top-level nodes of <library_nodes> can be placed. The instance merely points at
        // the definition, which the model owns.
        auto it = definitions_.find(urlId(in, "url"));
        if (it == definitions_.end()) fail();
        auto inst = std::make_unique<SUComponentInstanceData>();
        inst->definition = it->second.first;
        inst->transform = t;
        inst->material = material;
        inst->name = name;
        inst->owned = true;
        e.instances.push_back(std::move(inst));
    }

    void childNode(const suxml::Element& n, SUEntitiesData& e, int depth)
    {
        // Decides whether a node becomes an instance or a group. It is an instance if it holds
        // exactly one <instance_node>, no geometry, no child node and no group mark. Anything
        // else, an empty node included, becomes a group with the node's matrix and name.
        const SUTransformation t = transformOf(n);
        const std::string* nm = n.attribute("name");
        const std::string name = nm ? *nm : std::string();
        const suxml::Element* tech = technique(n);
        const std::vector<const suxml::Element*> refs = n.childrenNamed("instance_node");
        if (refs.size() == 1 && !n.child("instance_geometry") && !n.child("node") && !(tech && tech->child("group"))) {
            SUMaterialData* material = nullptr;
            if (tech)
                if (const suxml::Element* m = tech->child("material")) {
                    // The number is a position in the material list, as nodeContent() wrote it.
                    const std::vector<size_t> v = indices(m->text);
                    if (v.size() != 1 || v[0] >= materialList_.size()) fail();
                    material = materialList_[v[0]];
                }
            instance(*refs[0], e, t, material, name);
            return;
        }
        auto g = std::make_unique<SUGroupData>();
        g->transform = t;
        g->name = name;
        // content() and childNode() call each other down the tree; the depth is raised in
        // content() when it meets a child node.
        content(n, g->entities, depth);
        e.groups.push_back(std::move(g));
    }

    // A definition may not hold an instance of itself, however deep, nor sit more than 100
    // components down (whoever walks the model recurses that deep).
    void noCycles() const
    {
        constexpr size_t kMaxDepth = 100;
        std::map<const SUComponentDefinitionData*, int> state; // 1 on the path, 2 done
        std::map<const SUComponentDefinitionData*, size_t> height; // of a done one: levels from it down
        // The definitions an entities collection and its groups place.
        auto placed = [](const SUEntitiesData& e) {
            // Uses its own stack for the groups, so they add no recursion and do not count as
            // levels. A definition placed twice is listed twice, which costs little because the
            // second visit finds it done.
            std::vector<const SUComponentDefinitionData*> out;
            std::vector<const SUEntitiesData*> todo{&e};
            while (!todo.empty()) {
                const SUEntitiesData* x = todo.back();
                todo.pop_back();
                for (const auto& in : x->instances) out.push_back(in->definition);
                for (const auto& g : x->groups) todo.push_back(&g->entities);
            }
            return out;
        };
        // One definition on the current path: what it places, how far that list has been worked
        // through, and the greatest height among those already done.
        struct Frame {
            const SUComponentDefinitionData* d;
            std::vector<const SUComponentDefinitionData*> next;
            size_t at = 0;
            size_t below = 0;
        };
        // Starts from each definition, so those that nothing places are checked as well. If A
        // places B and B places C, the heights come out as 1 for C, 2 for B and 3 for A.
        for (const auto& root : model_->definitions) {
            if (state[root.get()] == 2) continue;
            std::vector<Frame> path;
            state[root.get()] = 1;
            path.push_back({root.get(), placed(root->entities)});
            while (!path.empty()) {
                Frame& f = path.back();
                if (f.at == f.next.size()) {
                    state[f.d] = 2;
                    // The height is copied before pop_back(), after which f no longer refers to
                    // anything. The definition above then takes it into account.
                    const size_t h = height[f.d] = f.below + 1;
                    path.pop_back();
                    if (!path.empty()) path.back().below = std::max(path.back().below, h);
                    continue;
                }
                const SUComponentDefinitionData* d = f.next[f.at++];
                // A definition met for the first time gets the value 0 here, neither on the path
                // nor done.
                int& s = state[d];
                // It is on the current path, so it would contain itself, directly or through
                // others.
                if (s == 1) fail();
                if (s == 2) {
                    // A finished definition is not walked again, so its known height is added to
                    // the levels above it. A path of 60 over a height of 41 makes 101 and fails.
                    if (path.size() + height[d] > kMaxDepth) fail();
                    f.below = std::max(f.below, height[d]);
                    continue;
                }
                if (path.size() >= kMaxDepth) fail();
                s = 1;
                // The push may move the frames in memory, so f must not be used after it; the next
                // round fetches it again.
                path.push_back({d, placed(d->entities)});
            }
        }
    }

    // Owns all that is built. The lists and maps below hold plain pointers to objects that stay
    // where they are when unique_ptrs move, so they remain good until the end of read().
    std::unique_ptr<SUModelData> model_;
    M4 toInches_, fromInches_;
    std::vector<SULayerData*> layers_;
    std::vector<SUMaterialData*> materialList_;
    std::map<std::string, SUMaterialData*> materials_;
    std::map<std::string, const suxml::Element*> geometries_;
    std::map<std::string, Mesh> meshes_;
    // For each id, the definition in the model and the element its content is read from.
    std::map<std::string, std::pair<SUComponentDefinitionData*, const suxml::Element*>> definitions_;
};

} // namespace

// The whole text is made before a file is opened. An existing file at the path stays untouched
// until the rename, and each failure answers false.
bool save(const SUModelData& model, const std::string& path)
{
    const std::string text = Writer(model).document();
    const std::string temp = path + ".part";
    {
        // The inner block closes the stream before the rename; Windows will not rename a file that
        // is still open for writing like this.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text;
        // Forces buffered text out, so that a full disk shows in the test below and not first in
        // the destructor, where nobody would notice.
        out.flush();
        if (!out) {
            out.close();
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    // Replaces a file already at the path. The temporary name lies in the same directory, so the
    // rename does not have to cross file systems.
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

// Answers null for a file that cannot be opened, is not well formed or is refused by the reader;
// the caller cannot tell these apart.
std::unique_ptr<SUModelData> load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::ostringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    std::string error;
    std::unique_ptr<suxml::Element> root = suxml::parse(text, &error);
    if (!root) return nullptr;
    // Only the reader's own Failure becomes null; other exceptions, such as running out of memory,
    // pass on to the caller. Whatever was built so far is freed together with the reader.
    try {
        return Reader().read(*root);
    } catch (const Failure&) {
        return nullptr;
    }
}

} // namespace sucollada
