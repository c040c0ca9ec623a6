// Selection sets: the modes of gcedSSGet, filter lists, interactive object selection, the
// pick-first set and the previous selection.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <unordered_set>

#include "db/OdDbDatabase.h"
#include "db/OdDbEntities.h"
#include "db/OdDbProxy.h"
#include "db/OdDbSymbolTable.h"
#include "host/commands.h"
#include "host/docman.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "host/pickgeom.h"
#include "host/sysvars.h"

namespace gch::detail {
// The caller owns the returned list. In this code apps is a chain of RTSTR name patterns that
// picks the applications whose xdata the list includes, and a null result is taken as "this object
// has no list".
resbuf* objectList(const OdDbObjectId& id, const resbuf* apps);
}

using gch::HostInput;
using gch::detail::WindowMode;

namespace {

// Set names carry this tag in their second word, which no database address has.
constexpr int64_t kSetTag = -0x5353;

// An ordered set of objects: ids keeps the order in which they were added, which is the order
// gcedSSName indexes, and members answers membership without a scan. The two must hold the same
// objects, so code that edits ids directly has to rebuild members, as forgetSelections does.
struct SelSet {
    std::vector<OdDbObjectId> ids;
    std::unordered_set<OdDbStub*> members;
    // Null ids and objects already present are dropped without a word, so callers may pass raw
    // pick results. The insert into members decides whether ids grows.
    void add(const OdDbObjectId& id)
    {
        if (!id.isNull() && members.insert(id.stub()).second) ids.push_back(id);
    }
    // The hash lookup comes first, so the linear search in ids runs just for an object known to be
    // there and its result can be erased without a check against end().
    bool remove(const OdDbObjectId& id)
    {
        if (!members.erase(id.stub())) return false;
        ids.erase(std::find(ids.begin(), ids.end(), id));
        return true;
    }
};

// The state shared by the selection functions here. sets maps the first word of a set name to its
// contents; previous and pickfirst are plain id lists that may hold objects erased since, so
// readers filter them when they hand them out.
struct SetStore {
    std::map<int64_t, SelSet> sets;
    // Numbers count up and are not given out again, so the name of a freed set fails its lookup
    // instead of reaching a newer set.
    int64_t next = 1;
    std::vector<OdDbObjectId> previous;
    std::vector<OdDbObjectId> pickfirst;
};
// Built on first use, so it is ready even for code that runs during static initialisation.
SetStore& store()
{
    static SetStore s;
    return s;
}

// Null for a missing name, a name without the tag, or a set already freed. The pointer goes into a
// std::map node, so it survives the creation of other sets and dies when its own set is erased.
SelSet* findSet(const ads_name ss)
{
    if (!ss || ss[1] != kSetTag) return nullptr;
    auto it = store().sets.find(ss[0]);
    return it == store().sets.end() ? nullptr : &it->second;
}

// Makes a set even when ids is empty, which gcedSSAdd relies on to hand out an empty set. Since
// ids pass through SelSet::add, the result can be shorter than the input.
void newSet(const std::vector<OdDbObjectId>& ids, ads_name ss)
{
    SetStore& s = store();
    int64_t n = s.next++;
    SelSet& set = s.sets[n];
    for (const OdDbObjectId& id : ids) set.add(id);
    ss[0] = n;
    ss[1] = kSetTag;
}

// ---- filters ---------------------------------------------------------------------------------

struct Filter {
    // A node of the parsed filter tree. The default kind is kAnd, which makes the root a
    // conjunction of the items at the top level of the list.
    enum Kind { kTest, kAnd, kOr, kXor, kNot, kApps } kind = kAnd;
    // Points into the caller's resbuf list and is not a copy, so a Filter must not outlive the
    // list it was built from.
    const resbuf* test = nullptr;
    std::string rel = "=";
    std::vector<std::string> apps;
    std::vector<Filter> kids;
};

std::string upper(const char* s)
{
    std::string u = s ? s : "";
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// Parses items up to the closing operator (empty: the end of the list). False when malformed.
bool parseFilter(const resbuf*& p, Filter& into, const std::string& closing)
{
    // Recursive descent over the list; p is shared by reference, so when a nested call returns,
    // the caller goes on after that group's closing operator. For example -4 "<OR", 0 "LINE", 0
    // "ARC", -4 "OR>" gives the root one kOr child with two kTest children.
    while (p) {
        if (p->restype == -4) {
            std::string op = upper(p->resval.rstring);
            if (!closing.empty() && op == closing) {
                p = p->rbnext;
                return true;
            }
            Filter f;
            std::string close;
            if (op == "<AND")
                f.kind = Filter::kAnd, close = "AND>";
            else if (op == "<OR")
                f.kind = Filter::kOr, close = "OR>";
            else if (op == "<XOR")
                f.kind = Filter::kXor, close = "XOR>";
            else if (op == "<NOT")
                f.kind = Filter::kNot, close = "NOT>";
            if (!close.empty()) {
                p = p->rbnext;
                if (!parseFilter(p, f, close)) return false;
                // evaluate indexes kids[0] and kids[1] of an XOR and kids[0] of a NOT without
                // looking at the size, so these counts must hold here. An empty AND or OR group is
                // refused as well.
                if ((f.kind == Filter::kXor && f.kids.size() != 2) || (f.kind == Filter::kNot && f.kids.size() != 1) ||
                    f.kids.empty())
                    return false;
                into.kids.push_back(std::move(f));
                continue;
            }
            if (op == "AND>" || op == "OR>" || op == "XOR>" || op == "NOT>")
                return false; // closes a group that is not open
            // A relational test on the next group.
            p = p->rbnext;
            // A relational operator needs an ordinary group right behind it; the end of the list,
            // another operator or an xdata marker makes the filter malformed. The operator itself
            // is not looked at here: checkOps refuses an unknown one afterwards.
            if (!p || p->restype == -4 || p->restype == -3) return false;
            f.kind = Filter::kTest;
            f.rel = op;
            f.test = p;
            into.kids.push_back(std::move(f));
            p = p->rbnext;
            continue;
        }
        if (p->restype == -3) {
            Filter f;
            f.kind = Filter::kApps;
            // Takes the whole run of 1001 groups behind the marker as one node, so an entity must
            // carry xdata of all the applications named, not just one of them. The loop leaves p
            // on the first group that is not a 1001.
            for (p = p->rbnext; p && p->restype == 1001; p = p->rbnext)
                f.apps.push_back(p->resval.rstring ? p->resval.rstring : "");
            if (f.apps.empty()) return false;
            into.kids.push_back(std::move(f));
            continue;
        }
        if (p->restype == 1001) {
            // An application group on its own asks for entities with that application's xdata.
            Filter f;
            f.kind = Filter::kApps;
            f.apps.push_back(p->resval.rstring ? p->resval.rstring : "");
            into.kids.push_back(std::move(f));
            p = p->rbnext;
            continue;
        }
        Filter f;
        f.kind = Filter::kTest;
        f.test = p;
        into.kids.push_back(std::move(f));
        p = p->rbnext;
    }
    // Running out of items is right at the top level alone; inside a group it means that the
    // closing operator was missing.
    return closing.empty();
}

// Compares with a tolerance that grows with the operands: it is 1e-10 for values up to 1 and 1e-4
// for values near 1000000. The strict operators exclude that band and the inclusive ones take it
// in, so "<" and ">=" are never both true.
bool compareNum(double a, const std::string& op, double b)
{
    double tol = 1e-10 * std::max({1.0, std::fabs(a), std::fabs(b)});
    if (op == "*") return true;
    if (op == "=") return std::fabs(a - b) <= tol;
    if (op == "!=" || op == "/=" || op == "<>") return std::fabs(a - b) > tol;
    if (op == "<") return a < b - tol;
    if (op == "<=") return a <= b + tol;
    if (op == ">") return a > b + tol;
    if (op == ">=") return a >= b - tol;
    // The bit tests work on the integer parts. With a = 5 and b = 6 the common bits are 4, so "&"
    // passes because some bit is shared, while "&=" fails because not all bits of b are set in a.
    if (op == "&") return (static_cast<long>(a) & static_cast<long>(b)) != 0;
    if (op == "&=") return (static_cast<long>(a) & static_cast<long>(b)) == static_cast<long>(b);
    return false;
}

// The operators compareNum knows. The two lists must agree: one missing here makes the filter
// malformed, and one missing there makes a test that never passes.
bool validOp(const std::string& op)
{
    static const char* const ops[] = {"*", "=", "!=", "/=", "<>", "<", "<=", ">", ">=", "&", "&="};
    for (const char* o : ops)
        if (op == o) return true;
    return false;
}

// Default values of groups an entity list leaves out.
bool defaultGroup(int code, resbuf& out)
{
    // Clearing the whole buffer matters for the point default, where just the third coordinate is
    // set below and the first two have to be 0.
    std::memset(&out, 0, sizeof out);
    out.restype = static_cast<short>(code);
    switch (code) {
    case 62:
        out.resval.rint = 256;
        return true;
    case 60:
    case 67:
        out.resval.rint = 0;
        return true;
    case 370:
        out.resval.rint = -1;
        return true;
    case 39:
        out.resval.rreal = 0;
        return true;
    case 48:
        out.resval.rreal = 1;
        return true;
    case 210:
        out.resval.rpoint[2] = 1;
        return true;
    case 6:
        // The text is a literal, so the buffer filled here must be read only and its string must
        // not be freed.
        out.resval.rstring = const_cast<char*>("BYLAYER");
        return true;
    default:
        return false;
    }
}

// The test's group code, not the object's, chooses which member of the value union is read on both
// sides. Callers pass groups of the same code as the test, apart from RTDXF0, which stands for
// code 0 in a test.
bool groupPasses(const resbuf* g, const Filter& f)
{
    const resbuf* t = f.test;
    switch (odGroupValueKind(t->restype == RTDXF0 ? 0 : t->restype)) {
    case kGvString: {
        // A missing string on either side counts as empty text instead of failing, so such a group
        // can still satisfy "!=" against a non-empty pattern.
        const char* v = odGroupValueKind(g->restype) == kGvString && g->resval.rstring ? g->resval.rstring : "";
        const char* pat = t->resval.rstring ? t->resval.rstring : "";
        if (f.rel == "*") return true;
        bool m = gcutWcMatch(v, pat) == RTNORM;
        if (f.rel == "=") return m;
        if (f.rel == "!=" || f.rel == "/=" || f.rel == "<>") return !m;
        // An ordering or bit operator gets through checkOps for a string test but has no meaning
        // for text, so the test matches nothing.
        return false;
    }
    case kGvReal:
        return compareNum(g->resval.rreal, f.rel, t->resval.rreal);
    case kGvShort:
        return compareNum(g->resval.rint, f.rel, t->resval.rint);
    case kGvLong:
        return compareNum(g->resval.rlong, f.rel, t->resval.rlong);
    case kGvPoint: {
        // "op" for every coordinate, or "opx,opy,opz".
        std::vector<std::string> ops;
        std::string cur;
        for (char c : f.rel) {
            if (c == ',') {
                ops.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        ops.push_back(cur);
        for (int i = 0; i < 3; ++i) {
            // A single operator applies to all three coordinates; in a list, coordinates without
            // an operator of their own are left free. With ">=,<=" and the test point (5,5,0), the
            // point (7,3,9) passes: 7 >= 5, 3 <= 5, and z is compared with "*".
            std::string op = ops.size() == 1 ? ops[0] : i < static_cast<int>(ops.size()) ? ops[i] : std::string("*");
            if (!compareNum(g->resval.rpoint[i], op, t->resval.rpoint[i])) return false;
        }
        return true;
    }
    case kGvName:
        return g->resval.rlname[0] == t->resval.rlname[0] && g->resval.rlname[1] == t->resval.rlname[1];
    default:
        return false;
    }
}

// What a filter sees of one object: the groups of its entity list with all applications' xdata.
// The common properties of an entity are read from its fields; the list is built only when a
// test asks for a group that has no field here.
class GroupSource {
public:
    virtual ~GroupSource() = default;
    // Calls f on each group of the code before the xdata until f answers true; whether one
    // answered true. seen tells whether the object has the group at all.
    virtual bool anyGroup(int code, const std::function<bool(const resbuf*)>& f, bool& seen) = 0;
    // Names of the applications whose xdata the object carries, matched against the patterns of
    // kApps nodes. The reference stays good as long as the source lives.
    virtual const std::vector<std::string>& apps() = 0;
};

// The entity list itself.
class ListSource : public GroupSource {
public:
    explicit ListSource(const OdDbObjectId& id) : m_id(id) {}
    // Tells an object without a list from one whose list merely lacks a group; without this check
    // the defaults could let an object with no list pass.
    bool valid()
    {
        load();
        return m_list.get() != nullptr;
    }
    bool anyGroup(int code, const std::function<bool(const resbuf*)>& f, bool& seen) override
    {
        load();
        seen = false;
        // Stops at the xdata marker, so a test on an ordinary code never sees values inside an
        // application's data. A repeated group is offered to f one occurrence at a time until f
        // accepts one.
        for (const resbuf* g = m_list.get(); g && g->restype != -3; g = g->rbnext) {
            if (g->restype != code) continue;
            seen = true;
            if (f(g)) return true;
        }
        return false;
    }
    const std::vector<std::string>& apps() override
    {
        load();
        return m_apps;
    }

private:
    void load()
    {
        if (m_loaded) return;
        // Set before the list is built, so a failure is remembered too and the object is not asked
        // again for every test.
        m_loaded = true;
        resbuf star;
        std::memset(&star, 0, sizeof star);
        // A one-node chain on the stack with the pattern "*", so the list comes with the xdata of
        // every application. It is needed just for the call below.
        star.restype = RTSTR;
        star.resval.rstring = const_cast<char*>("*");
        m_list.reset(gch::detail::objectList(m_id, &star));
        bool inX = false;
        for (const resbuf* g = m_list.get(); g; g = g->rbnext) {
            // Application names count after the -3 marker alone; a 1001 group before it is not
            // taken for xdata.
            if (g->restype == -3)
                inX = true;
            else if (inX && g->restype == 1001 && g->resval.rstring)
                m_apps.emplace_back(g->resval.rstring);
        }
    }
    OdDbObjectId m_id;
    bool m_loaded = false;
    OdRbList m_list;
    std::vector<std::string> m_apps;
};

// An entity open for read: type, layer, colour, linetype, its scale, line weight, visibility,
// space and xdata applications from the fields, as its list would carry them.
class FieldSource : public GroupSource {
public:
    // The entity is borrowed: whoever makes the source must keep it open for read while the source
    // is in use. The inner ListSource costs nothing until a test falls through to it.
    FieldSource(const OdDbObjectId& id, const OdDbEntity* e) : m_list(id), m_ent(e) {}
    bool anyGroup(int code, const std::function<bool(const resbuf*)>& f, bool& seen) override
    {
        // The group is put together on the stack for one call of f, and its string points into the
        // local text, so f must not keep the pointer.
        resbuf g;
        std::memset(&g, 0, sizeof g);
        g.restype = static_cast<short>(code);
        std::string text;
        switch (code) {
        case 0:
            text = m_ent->dxfTypeName();
            break;
        case 8: {
            OdDbObject* o = m_ent->layerId().rawObject();
            auto* r = o ? odrxCastPtr<OdDbSymbolTableRecord>(o) : nullptr;
            // A layer that cannot be resolved to a record gives an empty name, not an absent
            // group, so a "!=" test on the layer still gets an answer.
            text = r ? r->m_name : std::string();
            break;
        }
        case 6: {
            // A list leaves BYLAYER out; its default says BYLAYER.
            OdDbObject* o = m_ent->linetypeId().rawObject();
            auto* r = o ? odrxCastPtr<OdDbSymbolTableRecord>(o) : nullptr;
            text = r && !r->m_name.empty() && !odEqualNoCase(r->m_name, "ByLayer") ? r->m_name : "BYLAYER";
            break;
        }
        case 62:
            g.resval.rint = m_ent->colorIndex();
            break;
        case 370:
            g.resval.rint = static_cast<short>(m_ent->lineWeight());
            break;
        case 48:
            g.resval.rreal = m_ent->linetypeScale();
            break;
        case 60:
            g.resval.rint = m_ent->visibility() == OdDb::kInvisible ? 1 : 0;
            break;
        case 67: {
            OdDbDatabase* db = m_ent->database();
            g.resval.rint = db && !m_ent->ownerId().isNull() && m_ent->ownerId() == db->getPaperSpaceId() ? 1 : 0;
            break;
        }
        default:
            // Codes with no field here go to the entity list, which is built at the first such
            // test and reused for the later ones.
            return m_list.anyGroup(code, f, seen);
        }
        if (odGroupValueKind(code) == kGvString) g.resval.rstring = const_cast<char*>(text.c_str());
        // Field groups always count as present, so evaluate does not turn to defaultGroup for
        // them; the values above must already match what the default would say.
        seen = true;
        return f(&g);
    }
    const std::vector<std::string>& apps() override
    {
        if (!m_appsRead) {
            m_apps = m_ent->xDataApps();
            m_appsRead = true;
        }
        return m_apps;
    }

private:
    ListSource m_list;
    const OdDbEntity* m_ent;
    bool m_appsRead = false;
    std::vector<std::string> m_apps;
};

// Walks the filter tree for one object. AND and OR stop at the first child that decides, so an
// early test on a field can spare the building of the entity list.
bool evaluate(const Filter& f, GroupSource& src)
{
    switch (f.kind) {
    case Filter::kAnd:
        for (const Filter& k : f.kids)
            if (!evaluate(k, src)) return false;
        return true;
    case Filter::kOr:
        for (const Filter& k : f.kids)
            if (evaluate(k, src)) return true;
        return false;
    case Filter::kXor:
        return evaluate(f.kids[0], src) != evaluate(f.kids[1], src);
    case Filter::kNot:
        return !evaluate(f.kids[0], src);
    case Filter::kApps: {
        const std::vector<std::string>& apps = src.apps();
        // Each wanted name is a wildcard pattern that at least one application of the object must
        // match; the first one without a match fails the node.
        for (const std::string& want : f.apps) {
            bool found = false;
            for (const std::string& a : apps)
                if (gcutWcMatch(a.c_str(), want.c_str()) == RTNORM) found = true;
            if (!found) return false;
        }
        return true;
    }
    case Filter::kTest: {
        int code = f.test->restype == RTDXF0 ? 0 : f.test->restype;
        bool seen = false;
        // One matching occurrence is enough, so "!=" on a repeated group passes when any of its
        // values differs.
        if (src.anyGroup(code, [&f](const resbuf* g) { return groupPasses(g, f); }, seen)) return true;
        resbuf def;
        // The default stands in only when the group is absent, not when it is present and failed.
        // With no default, an absent group fails even a "!=" test, while a <NOT around an "=" test
        // on it passes.
        if (!seen && defaultGroup(code, def)) return groupPasses(&def, f);
        return false;
    }
    }
    return false;
}

// Checks the operators before any object is looked at, so that a bad one is reported as an error
// and not taken for a filter that matches nothing.
bool checkOps(const Filter& f)
{
    if (f.kind == Filter::kTest) {
        if (odGroupValueKind(f.test->restype) == kGvPoint) { // RTDXF0 is a string test
            std::string cur;
            // The added comma flushes the last operator through the same branch as the others. An
            // empty piece is refused, so ">,,<" is malformed and a coordinate to be ignored has to
            // be written as "*".
            for (char c : f.rel + ",") {
                if (c == ',') {
                    if (!validOp(cur)) return false;
                    cur.clear();
                } else {
                    cur += c;
                }
            }
            return true;
        }
        return validOp(f.rel);
    }
    for (const Filter& k : f.kids)
        if (!checkOps(k)) return false;
    return true;
}

// Parses and then checks. A null filter gives a root without children, which passes everything; on
// false, root may be half filled and must not be used.
bool buildFilter(const resbuf* filter, Filter& root)
{
    root = Filter();
    const resbuf* p = filter;
    return parseFilter(p, root, std::string()) && checkOps(root);
}

// Tests one object against a filter that buildFilter accepted. An empty filter answers true
// without opening the object, so it does not show that the id is readable or even an entity.
bool passes(const Filter& root, const OdDbObjectId& id)
{
    if (root.kids.empty()) return true;
    OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
    // Kinds kept as their groups answer from the list alone.
    if (e.object() && !OdDbProxyEntity::cast(e.object()).get()) {
        // The source borrows the entity from e, so e has to stay open until evaluate returns.
        FieldSource src(id, e.object());
        return evaluate(root, src);
    }
    // Reached by proxies and by ids that did not open as an entity for read. For these the list
    // decides, and an object without one does not pass.
    e.close();
    ListSource src(id);
    return src.valid() && evaluate(root, src);
}

// The same test on the entity list alone, as filters were once evaluated.
bool passesByList(const Filter& root, const OdDbObjectId& id)
{
    if (root.kids.empty()) return true;
    ListSource src(id);
    return src.valid() && evaluate(root, src);
}

// What a filter asks of one group's text, as a necessary condition: null when it asks nothing.
using TextPred = std::function<bool(const std::string&)>;
// Used to narrow the index lookup before the full filter runs, so it may let too much through but
// must not reject an object the filter would accept. The returned function holds its own copy of
// the pattern and does not depend on the resbuf list.
TextPred textCondition(const Filter& f, int code)
{
    switch (f.kind) {
    case Filter::kTest: {
        int c = f.test->restype == RTDXF0 ? 0 : f.test->restype;
        if (c != code || odGroupValueKind(code) != kGvString) return nullptr;
        std::string pat = f.test->resval.rstring ? f.test->resval.rstring : "";
        if (f.rel == "=") return [pat](const std::string& v) { return gcutWcMatch(v.c_str(), pat.c_str()) == RTNORM; };
        if (f.rel == "!=" || f.rel == "/=" || f.rel == "<>")
            return [pat](const std::string& v) { return gcutWcMatch(v.c_str(), pat.c_str()) != RTNORM; };
        return nullptr;
    }
    case Filter::kAnd: {
        std::vector<TextPred> all;
        // Children that say nothing about this group are left out: dropping a condition from an
        // AND only widens the result. For type LINE and colour 1, the condition on code 0 is just
        // LINE.
        for (const Filter& k : f.kids)
            if (TextPred p = textCondition(k, code)) all.push_back(std::move(p));
        if (all.empty()) return nullptr;
        return [all](const std::string& v) {
            return std::all_of(all.begin(), all.end(), [&v](const TextPred& p) { return p(v); });
        };
    }
    case Filter::kOr: {
        std::vector<TextPred> any;
        for (const Filter& k : f.kids) {
            TextPred p = textCondition(k, code);
            if (!p) return nullptr; // a branch that does not ask: anything may pass
            any.push_back(std::move(p));
        }
        return [any](const std::string& v) {
            return std::any_of(any.begin(), any.end(), [&v](const TextPred& p) { return p(v); });
        };
    }
    default:
        // XOR, NOT and application nodes give no condition. The opposite of a merely necessary
        // condition is not itself necessary, so negating a child's answer could lose valid
        // objects.
        return nullptr;
    }
}

// An application that every entity the filter passes must have xdata of: empty when none.
std::string requiredApp(const Filter& root)
{
    // Looks at direct children of the root alone, because those are ANDed; an application inside
    // an OR or NOT is not required of every match. One name is enough to narrow the search, since
    // the full filter still tests the rest.
    for (const Filter& k : root.kids)
        if (k.kind == Filter::kApps && !k.apps.empty()) return k.apps.front();
    return std::string();
}

// True when the filter asks only for types and layers by name, which the index answers exactly:
// the type and layer conditions taken apart say the same as the whole (an OR stays on one group).
// codes gathers the groups asked for.
bool onlyTypeAndLayer(const Filter& f, int& codes)
{
    // Decides whether gcedSSGet may skip the evaluation of the filter for each object. In codes,
    // bit 1 means that the type was asked for and bit 2 the layer; the bits are meaningful only
    // when the answer is true.
    switch (f.kind) {
    case Filter::kTest: {
        int c = f.test->restype == RTDXF0 ? 0 : f.test->restype;
        codes |= c == 0 ? 1 : 2;
        return (c == 0 || c == 8) && textCondition(f, c) != nullptr;
    }
    case Filter::kAnd:
        return std::all_of(f.kids.begin(), f.kids.end(), [&codes](const Filter& k) { return onlyTypeAndLayer(k, codes); });
    case Filter::kOr: {
        int own = 0;
        bool ok = std::all_of(f.kids.begin(), f.kids.end(), [&own](const Filter& k) { return onlyTypeAndLayer(k, own); });
        codes |= own;
        // Mixing both groups under an OR cannot be split. Take LINE on layer A or ARC on layer B:
        // the separate conditions are LINE or ARC, and A or B, which would also admit a LINE on B.
        // Hence own == 3 is refused.
        return ok && own != 3;
    }
    default:
        return false;
    }
}

// Entities of both spaces; the database's index answers the filter's xdata application, or
// its type and layer.
std::vector<OdDbObjectId> allEntities(const Filter& root)
{
    OdDbDatabase* db = gchWorkingDatabase();
    if (!db) return {};
    // An application condition takes priority over type and layer. The result is then a superset,
    // and gcedSSGet evaluates the whole filter on it, because an application node makes
    // onlyTypeAndLayer answer false.
    if (std::string app = requiredApp(root); !app.empty())
        return db->entityIndex().withXData(OdDbEntityIndex::kBoth, [&app](const std::string& name) {
            return gcutWcMatch(name.c_str(), app.c_str()) == RTNORM;
        });
    // Either condition may be null, meaning that the filter does not restrict that group. They are
    // necessary conditions, so the result can hold entities that the filter still turns down.
    TextPred type = textCondition(root, 0), layerName = textCondition(root, 8);
    std::function<bool(const OdDbObjectId&)> layer;
    if (layerName)
        layer = [layerName](const OdDbObjectId& id) {
            OdDbObject* o = id.rawObject();
            auto* r = o ? odrxCastPtr<OdDbSymbolTableRecord>(o) : nullptr;
            return layerName(r ? r->m_name : std::string());
        };
    return db->entityIndex().byTypeAndLayer(OdDbEntityIndex::kBoth, type, layer);
}

// The windows of the running object selection, for STRETCH.
std::vector<std::pair<OdGePoint3d, OdGePoint3d>>& windowsOfSelection()
{
    static std::vector<std::pair<OdGePoint3d, OdGePoint3d>> w;
    return w;
}

std::vector<OdDbObjectId> windowSelect(const OdGePoint3d& a, const OdGePoint3d& b, WindowMode mode)
{
    // Recorded before the search, so a window that catches nothing is still in the list.
    windowsOfSelection().emplace_back(a, b);
    std::vector<OdDbObjectId> out;
    // The first call narrows the candidates by their position, and inWindow then makes the exact
    // decision for the mode.
    for (const OdDbObjectId& id : gch::detail::selectableEntitiesNear(a, b))
        if (gch::detail::inWindow(id, a, b, mode)) out.push_back(id);
    return out;
}

std::vector<OdDbObjectId> polygonSelect(const std::vector<OdGePoint3d>& poly, WindowMode mode)
{
    std::vector<OdDbObjectId> out;
    OdGeExtents3d box;
    // The bounding box of the polygon serves to gather candidates; inPolygon decides. Unlike
    // windowSelect, this does not record anything in windowsOfSelection.
    for (const OdGePoint3d& p : poly) box.addPoint(p);
    for (const OdDbObjectId& id : gch::detail::selectableEntitiesNear(box.minPoint(), box.maxPoint()))
        if (gch::detail::inPolygon(id, poly, mode)) out.push_back(id);
    return out;
}

OdDbObjectId lastEntity()
{
    ads_name n;
    if (gcdbEntLast(n) != RTNORM) return OdDbObjectId();
    return gchNameToId(n);
}

// Accepts a point given as such or typed as text that parses as one. On false, out is not to be
// relied on.
bool isPoint(const HostInput& in, double out[3])
{
    if (in.kind == HostInput::kPoint) {
        std::copy(in.pt, in.pt + 3, out);
        return true;
    }
    return in.kind == HostInput::kText && gch::parsePoint(in.text, out);
}

// The second corner of a window or crossing; RTNORM, RTCAN.
int corner(const char* prompt, double out[3])
{
    for (;;) {
        HostInput in = gch::nextInput(prompt);
        // Enter counts as a cancel here, because a window cannot be finished without its corner;
        // at the object prompt itself Enter ends the selection normally.
        if (in.kind == HostInput::kCancel || in.kind == HostInput::kEnd || in.kind == HostInput::kEnter) return RTCAN;
        if (isPoint(in, out) || gch::inputToPoint(in, out)) {
            gch::setLastPoint(out);
            return RTNORM;
        }
        gch::hostWrite("\nInvalid point.");
        // Bad input normally leads to another prompt, but rejectListAnswer can end the loop as a
        // cancel.
        if (gch::rejectListAnswer(in)) return RTCAN;
    }
}

std::string stripUnderscore(const std::string& s) { return !s.empty() && s[0] == '_' ? s.substr(1) : s; }

// What one answer at the object-selection prompt did.
enum class Answer { kObjects, kMode, kInvalid, kCancel };

// Only a drawn entity can be selected by its handle, not a table or a dictionary.
void entityByHandle(const char* handle, std::vector<OdDbObjectId>& got)
{
    ads_name n;
    OdDbObjectId id;
    if (gcdbHandEnt(handle, n) == RTNORM) id = gchNameToId(n);
    bool entity = false;
    if (!id.isNull() && !id.isErased()) {
        OdDbObjectPointer<OdDbEntity> e(id, OdDb::kForRead);
        // The open succeeds for entities alone, which is what keeps tables and dictionaries out. A
        // handle that fails is reported but still counts as an answer with no objects, so the
        // selection goes on.
        entity = e.openStatus() == eOk;
    }
    if (entity)
        got.push_back(id);
    else
        gcutPrintf("\nNo entity with handle %s.", handle);
}

// The entity under a point, or a window from it: to the right inside, to the left crossing.
Answer pickOrWindow(const double p[3], std::vector<OdDbObjectId>& got)
{
    gch::setLastPoint(p);
    OdDbObjectId id = gchPickEntity(p);
    if (!id.isNull()) {
        got.push_back(id);
        return Answer::kObjects;
    }
    double q[3];
    // Nothing lies under the point, so it becomes the first corner. Giving up the second corner
    // cancels the selection as a whole.
    if (corner("\nSpecify opposite corner: ", q) != RTNORM) return Answer::kCancel;
    got = windowSelect(OdGePoint3d(p[0], p[1], p[2]), OdGePoint3d(q[0], q[1], q[2]),
                       q[0] >= p[0] ? WindowMode::kInside : WindowMode::kCrossing);
    return Answer::kObjects;
}

// A selection mode typed: Window, Crossing, ALL, Last, Previous; Remove and Add switch between
// taking objects out and putting them in.
Answer selectionMode(const std::string& text, std::vector<OdDbObjectId>& got, bool& removing)
{
    std::string kw = upper(stripUnderscore(text).c_str());
    if (kw == "W" || kw == "WINDOW" || kw == "C" || kw == "CROSSING") {
        double a[3], b[3];
        // The short circuit matters: a cancel at the first corner keeps the second prompt from
        // appearing.
        if (corner("\nSpecify first corner: ", a) != RTNORM || corner("\nSpecify opposite corner: ", b) != RTNORM)
            return Answer::kCancel;
        got = windowSelect(OdGePoint3d(a[0], a[1], a[2]), OdGePoint3d(b[0], b[1], b[2]),
                           kw[0] == 'W' ? WindowMode::kInside : WindowMode::kCrossing);
    } else if (kw == "ALL") {
        got = gch::detail::selectableEntities(true);
    } else if (kw == "L" || kw == "LAST") {
        OdDbObjectId id = lastEntity();
        if (!id.isNull()) got.push_back(id);
    } else if (kw == "P" || kw == "PREVIOUS") {
        // The stored list is not updated when objects are erased, so they are left out here.
        for (const OdDbObjectId& id : store().previous)
            if (id.isValid() && !id.isErased()) got.push_back(id);
    } else if (kw == "R" || kw == "REMOVE" || kw == "A" || kw == "ADD") {
        // The state belongs to the caller's loop and lasts until the opposite keyword is typed.
        removing = kw[0] == 'R';
        return Answer::kMode;
    } else {
        return Answer::kInvalid;
    }
    return Answer::kObjects;
}

// The objects one answer names: entity names and picks of a list, a #handle, a point, a mode.
Answer objectsOfAnswer(const HostInput& in, std::vector<OdDbObjectId>& got, bool& removing)
{
    double p[3];
    // The order of the tests matters: text starting with '#' is taken as a handle before anything
    // else, and text that parses as a point is taken as a pick before it is tried as a keyword. An
    // unknown set name yields no objects.
    if (in.kind == HostInput::kPicks)
        got = gchSelectionSetIds(in.name);
    else if (in.kind == HostInput::kName)
        got.push_back(gchNameToId(in.name));
    else if (in.kind == HostInput::kList && !in.items.empty() && in.items[0].kind == HostInput::kName)
        got.push_back(gchNameToId(in.items[0].name));
    else if (in.kind == HostInput::kText && !in.text.empty() && in.text[0] == '#')
        entityByHandle(in.text.c_str() + 1, got);
    else if (isPoint(in, p))
        return pickOrWindow(p, got);
    else if (in.kind == HostInput::kText)
        return selectionMode(in.text, got, removing);
    else
        return Answer::kInvalid;
    return Answer::kObjects;
}

// Adds the objects to the selection or removes them, and says how many.
void applyObjects(SelSet& found, const std::vector<OdDbObjectId>& got, bool removing)
{
    int n = 0;
    for (const OdDbObjectId& id : got) {
        if (id.isNull()) continue;
        if (removing)
            n += found.remove(id) ? 1 : 0;
        else
            found.add(id), ++n;
    }
    char msg[64];
    std::snprintf(msg, sizeof msg, removing ? "\n%d removed, %d total" : "\n%d found, %d total", n,
                  static_cast<int>(found.ids.size()));
    gch::hostWrite(got.empty() ? "\n0 found" : msg);
}

} // namespace

// ---- interactive selection -------------------------------------------------------------------

int gchSelectObjects(std::vector<OdDbObjectId>& result, const char* prompt, bool single, const char* removePrompt)
{
    SelSet found;
    for (const OdDbObjectId& id : result) found.add(id);
    windowsOfSelection().clear();
    bool removing = false;
    const char* addPrompt = prompt && *prompt ? prompt : "\nSelect objects: ";
    const char* remPrompt = removePrompt && *removePrompt ? removePrompt : "\nRemove objects: ";
    for (;;) {
        HostInput in = gch::nextInput(removing ? remPrompt : addPrompt);
        if (in.kind == HostInput::kCancel || in.kind == HostInput::kEnd) return RTCAN;
        if (in.kind == HostInput::kEnter) break;
        std::vector<OdDbObjectId> got;
        // A break inside the switch leaves just the switch and goes on to applyObjects, whereas
        // continue returns to the prompt without touching the selection.
        switch (objectsOfAnswer(in, got, removing)) {
        case Answer::kCancel:
            return RTCAN;
        case Answer::kMode:
            continue;
        case Answer::kInvalid:
            gch::hostWrite("\n*Invalid selection*");
            if (gch::rejectListAnswer(in)) return RTCAN;
            continue;
        case Answer::kObjects:
            break;
        }
        applyObjects(found, got, removing);
        // Single selection ends with the first answer that names an object, which may still be
        // several objects from one window. An answer that found nothing prompts again.
        if (single && !got.empty()) break;
    }
    result = found.ids;
    return RTNORM;
}

// Replaces the list that the Previous option and mode "P" read. The ids are stored as given;
// erased ones are filtered out when read.
void gchSetPreviousSelection(const std::vector<OdDbObjectId>& ids) { store().previous = ids; }

// ---- gcedSSGet -----------------------------------------------------------------------------------

int gcedSSGet(const char* modeIn, const void* pt1, const void* pt2, const resbuf* filter, ads_name ss)
{
    // The filter is parsed before any object is gathered, so a malformed one fails at once instead
    // of after the user has finished picking.
    if (!ss) return RTERROR;
    Filter root;
    if (!buildFilter(filter, root)) return RTERROR;
    std::string mode = upper(modeIn ? modeIn : "");
    if (!mode.empty() && mode[0] == '_') mode = mode.substr(1);
    std::vector<OdDbObjectId> ids;
    int st = RTNORM;
    // What pt1 points to depends on the mode: three doubles for W and C, a resbuf list of points
    // for WP and CP, and an array of two prompt strings for ":$".
    auto point = [](const void* p) {
        const double* d = static_cast<const double*>(p);
        return OdGePoint3d(d[0], d[1], d[2]);
    };
    if (mode.empty() || mode[0] == ':') {
        // The options are searched for anywhere in the mode text, so ":S" and ":$" can be combined
        // in either order.
        bool single = mode.find(":S") != std::string::npos;
        const char* prompts[2] = {nullptr, nullptr};
        if (mode.find(":$") != std::string::npos && pt1) {
            const char* const* p = static_cast<const char* const*>(pt1);
            prompts[0] = p[0];
            prompts[1] = p[1];
        }
        // The user picks without regard to the filter; objects that do not pass are dropped after
        // the selection ends.
        st = gchSelectObjects(ids, prompts[0], single, prompts[1]);
    } else if (mode == "X") {
        ids = allEntities(root);
    } else if (mode == "W" || mode == "C") {
        if (!pt1 || !pt2) return RTERROR;
        ids = windowSelect(point(pt1), point(pt2), mode == "W" ? WindowMode::kInside : WindowMode::kCrossing);
    } else if (mode == "WP" || mode == "CP") {
        std::vector<OdGePoint3d> poly;
        // Nodes of other types in the list are skipped, and three points at least must remain to
        // enclose an area.
        for (const resbuf* p = static_cast<const resbuf*>(pt1); p; p = p->rbnext)
            if (p->restype == RTPOINT || p->restype == RT3DPOINT)
                poly.emplace_back(p->resval.rpoint[0], p->resval.rpoint[1], p->resval.rpoint[2]);
        if (poly.size() < 3) return RTERROR;
        ids = polygonSelect(poly, mode == "WP" ? WindowMode::kInside : WindowMode::kCrossing);
    } else if (mode == "L") {
        OdDbObjectId id = lastEntity();
        if (!id.isNull()) ids.push_back(id);
    } else if (mode == "P") {
        for (const OdDbObjectId& id : store().previous)
            if (id.isValid() && !id.isErased()) ids.push_back(id);
    } else if (mode == "I") {
        for (const OdDbObjectId& id : store().pickfirst)
            if (id.isValid() && !id.isErased()) ids.push_back(id);
    } else if (mode == "A" || mode == "ALL") {
        ids = gch::detail::selectableEntities(true);
    } else {
        return RTERROR;
    }
    if (st != RTNORM) return st;
    std::vector<OdDbObjectId> kept;
    int codes = 0;
    // An empty filter takes the other branch, where passes lets everything through at once. So
    // does a filter that asks for anything beyond type and layer, since the ids are then just
    // candidates.
    if (mode == "X" && !root.kids.empty() && onlyTypeAndLayer(root, codes)) {
        // The index's answer is the filter's; only an entity open for write now stays out, as
        // one that cannot be read does.
        for (const OdDbObjectId& id : ids)
            if (!id.rawObject()->isWriteEnabled()) kept.push_back(id);
    } else {
        for (const OdDbObjectId& id : ids)
            if (passes(root, id)) kept.push_back(id);
    }
    // An empty result is an error: no set is made, ss is not written and the previous selection
    // stays.
    if (kept.empty()) return RTERROR;
    // Mode "P" leaves the previous selection alone, so filtering it with one call does not shrink
    // what the next call can draw on.
    if (mode != "P") store().previous = kept;
    newSet(kept, ss);
    return RTNORM;
}

// RTNONE means that the object does not match, while RTERROR means that the filter itself is
// malformed, so the two must be told apart by the caller.
int gchFilterMatches(const OdDbObjectId& id, const resbuf* filter)
{
    Filter root;
    if (!buildFilter(filter, root)) return RTERROR;
    return passes(root, id) ? RTNORM : RTNONE;
}

// Answers with the same codes as gchFilterMatches but does not use the entity's fields, so the two
// results can be compared for one object.
int gchFilterMatchesByList(const OdDbObjectId& id, const resbuf* filter)
{
    Filter root;
    if (!buildFilter(filter, root)) return RTERROR;
    return passesByList(root, id) ? RTNORM : RTNONE;
}

int gcedSSLength(const ads_name ss, int32_t* len)
{
    SelSet* s = findSet(ss);
    if (!s || !len) return RTERROR;
    *len = static_cast<int32_t>(s->ids.size());
    return RTNORM;
}

// The index counts from 0 in the order of adding. gcedSSDel closes the gap it leaves, so after
// deleting index 2 the former index 3 answers to 2; a loop that deletes must allow for that.
int gcedSSName(const ads_name ss, int32_t i, ads_name ent)
{
    SelSet* s = findSet(ss);
    if (!s || !ent || i < 0 || i >= static_cast<int32_t>(s->ids.size())) return RTERROR;
    gchIdToName(s->ids[static_cast<size_t>(i)], ent);
    return RTNORM;
}

// A null or zero set name asks for a new set, which then needs result; with an existing set,
// result is optional and receives the same name. A null or zero entity name is allowed and gives
// an empty new set, or leaves an existing one unchanged.
int gcedSSAdd(const ads_name ent, const ads_name ss, ads_name result)
{
    OdDbObjectId id;
    if (ent && (ent[0] || ent[1])) {
        id = gchNameToId(ent);
        if (!id.isValid()) return RTERROR;
    }
    if (!ss || (!ss[0] && !ss[1])) {
        if (!result) return RTERROR;
        std::vector<OdDbObjectId> ids;
        if (!id.isNull()) ids.push_back(id);
        newSet(ids, result);
        return RTNORM;
    }
    SelSet* s = findSet(ss);
    if (!s) return RTERROR;
    s->add(id);
    if (result) {
        result[0] = ss[0];
        result[1] = ss[1];
    }
    return RTNORM;
}

// RTERROR covers both an unknown set and an entity that is not in it.
int gcedSSDel(const ads_name ent, const ads_name ss)
{
    SelSet* s = findSet(ss);
    if (!s || !ent) return RTERROR;
    return s->remove(gchNameToId(ent)) ? RTNORM : RTERROR;
}

// Sets stay in the store until they are freed here. Afterwards the name is refused by the other
// functions, and a second free returns RTERROR.
int gcedSSFree(const ads_name ss)
{
    if (!ss || ss[1] != kSetTag) return RTERROR;
    return store().sets.erase(ss[0]) ? RTNORM : RTERROR;
}

int gcedSSMemb(const ads_name ent, const ads_name ss)
{
    SelSet* s = findSet(ss);
    if (!s || !ent) return RTERROR;
    return s->members.count(gchNameToId(ent).stub()) ? RTNORM : RTERROR;
}

namespace gch::detail {
// Ids of a drawing that goes away leave every set, the previous selection and pick-first.
void forgetSelections(OdDbDatabase* db)
{
    // Null ids are dropped along with those of the database, and the order of the rest is kept.
    auto keep = [db](std::vector<OdDbObjectId>& v) {
        std::erase_if(v, [db](const OdDbObjectId& id) { return id.isNull() || id.database() == db; });
    };
    SetStore& s = store();
    for (auto& [n, set] : s.sets) {
        keep(set.ids);
        // members holds raw stub addresses, so entries of the closing drawing must go as well: a
        // later object at the same address would otherwise seem to be in the set. Sets that end up
        // empty remain, and their names stay valid with length 0.
        set.members.clear();
        for (const OdDbObjectId& id : set.ids) set.members.insert(id.stub());
    }
    keep(s.previous);
    keep(s.pickfirst);
}
} // namespace gch::detail

int gchOpenSelectionSetCount() { return static_cast<int>(store().sets.size()); }

// Returns a copy, so the set may change or be freed while the caller walks it. An unknown name
// gives the same empty result as an empty set.
std::vector<OdDbObjectId> gchSelectionSetIds(const ads_name ss)
{
    SelSet* s = findSet(ss);
    return s ? s->ids : std::vector<OdDbObjectId>();
}

void gchMakeSelectionSet(const std::vector<OdDbObjectId>& ids, ads_name ss)
{
    if (ss) newSet(ids, ss);
}

// ---- pick-first --------------------------------------------------------------------------------

namespace {
// Listeners are notified after the store has changed, so they see the new set, and not at all when
// nothing changed. The comparison includes the order, so the same objects in another order count
// as a change.
void setPickfirst(std::vector<OdDbObjectId> ids)
{
    SetStore& s = store();
    if (ids == s.pickfirst) return;
    s.pickfirst = std::move(ids);
    odedEditor()->firePickfirstModified();
}

// What a user's picks at the command prompt do: the objects become the pick-first set (added
// to it unless PICKADD is 0). Enter at once clears it, as Escape clears the grips; a cancel
// leaves it as it was.
int cmdPickset()
{
    std::vector<OdDbObjectId> ids;
    // Starts from an empty list, so a cancel returns before the pick-first set is touched.
    const int st = gchSelectObjects(ids);
    if (st != RTNORM) return st;
    if (ids.empty()) {
        setPickfirst({});
        return RTNORM;
    }
    std::vector<OdDbObjectId> next;
    // With A and B in the set, picking B and C gives A, B, C; with PICKADD at 0 it gives B, C.
    // Erased objects fall out of the old set on the way.
    if (gch::sysVarInt("PICKADD") != 0)
        for (const OdDbObjectId& id : store().pickfirst)
            if (id.isValid() && !id.isErased()) next.push_back(id);
    for (const OdDbObjectId& id : ids)
        if (std::find(next.begin(), next.end(), id) == next.end()) next.push_back(id);
    setPickfirst(std::move(next));
    return RTNORM;
}

// Its constructor runs during static initialisation, which registers the command and the hooks
// without a call from elsewhere.
struct PickfirstInstaller {
    PickfirstInstaller()
    {
        // The redraw flag keeps the starting hook below from clearing the set that this command is
        // about to add to. As the command lacks kCmdUsePickSet, the ending hook leaves its result
        // in place too.
        gch::registerHostCommand("PICKSET", cmdPickset, kCmdRedraw);
        gch::PickfirstHooks h;
        // A command that neither uses the pick-first set nor merely redraws drops it before it
        // runs. One that uses it finds it intact and loses it when it ends, so the same objects
        // are not taken again by the next command.
        h.commandStarting = [](int flags) {
            if (!(flags & (kCmdUsePickSet | kCmdRedraw))) setPickfirst({});
        };
        h.commandEnded = [](int flags) {
            if (flags & kCmdUsePickSet) setPickfirst({});
        };
        gch::setPickfirstHooks(h);
    }
};
const PickfirstInstaller gPickfirstInstaller;
} // namespace

// A null or zero name clears the pick-first set, while an unknown one is an error and changes
// nothing. The ids are copied, so later changes to the selection set, or freeing it, do not affect
// pick-first.
int gcedSSSetFirst(const ads_name pickset, const ads_name gripset)
{
    (void)gripset;
    if (!pickset || (!pickset[0] && !pickset[1])) {
        setPickfirst({});
        return RTNORM;
    }
    SelSet* s = findSet(pickset);
    if (!s) return RTERROR;
    setPickfirst(s->ids);
    return RTNORM;
}

// No pick-first objects is still RTNORM, with *pickset left null, so callers must check the
// pointer. The grip set is reported as null in all cases.
int gcedSSGetFirst(resbuf** gripset, resbuf** pickset)
{
    if (gripset) *gripset = nullptr;
    if (!pickset) return RTERROR;
    *pickset = nullptr;
    std::vector<OdDbObjectId> ids;
    for (const OdDbObjectId& id : store().pickfirst)
        if (id.isValid() && !id.isErased()) ids.push_back(id);
    if (ids.empty()) return RTNORM;
    resbuf* rb = odutNewRb(RTPICKS);
    // Every successful call that finds objects makes a new set holding a copy of the ids. The
    // caller takes over both the buffer and the set, which stays in the store until gcedSSFree.
    newSet(ids, rb->resval.rlname);
    *pickset = rb;
    return RTNORM;
}

namespace gch::detail {
// Hands out a copy, so the caller can keep the windows while a new selection clears the list.
std::vector<std::pair<OdGePoint3d, OdGePoint3d>> selectionWindows() { return windowsOfSelection(); }
} // namespace gch::detail
