/*
 * Reads and rewrites one application's items in an entity's xdata. The three writers share one
 * path: entityWithAllXdata fetches the entity, Nodes splits the list into single nodes, spanOf
 * finds the application's range, nodes are erased and inserted by position, and Nodes::modify
 * links the list again and hands it to the host. An entity without the application gets its 1001
 * appended first, with a head ahead of the groups. The reader walks the linked list directly and
 * leaves the groups' values to readIfcPropertySetXdata.
 */
#include "interchange/ifc/ifc_object_data.h"

#include "common/entutil.h"
#include "common/textline.h"
#include "host/gcdb.h"

namespace {

const char* textOf(const resbuf* rb) { return rb && rb->resval.rstring ? rb->resval.rstring : ""; }

// An entity list as its nodes, so that items can be put in and taken out by position; the nodes
// left are released with it.
struct Nodes {
    std::vector<resbuf*> v;
    explicit Nodes(resbuf* list)
    {
        for (resbuf* rb = list; rb;) {
            resbuf* next = rb->rbnext;
            // Each node must stand alone, because odutRelRb releases a whole chain and the
            // destructor calls it once per node.
            rb->rbnext = nullptr;
            v.push_back(rb);
            rb = next;
        }
    }
    ~Nodes()
    {
        for (resbuf* rb : v) odutRelRb(rb);
    }
    Nodes(const Nodes&) = delete;
    Nodes& operator=(const Nodes&) = delete;
    void erase(std::size_t from, std::size_t to)
    {
        for (std::size_t i = from; i < to; ++i) odutRelRb(v[i]);
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(from), v.begin() + static_cast<std::ptrdiff_t>(to));
    }
    void insert(std::size_t at, resbuf* list)
    {
        Nodes more(list);
        v.insert(v.begin() + static_cast<std::ptrdiff_t>(at), more.v.begin(), more.v.end());
        // The nodes now belong to `v`; left in `more` they would be released at the end of this
        // call.
        more.v.clear();
    }
    // The list written back whole.
    void modify()
    {
        for (std::size_t i = 0; i + 1 < v.size(); ++i) v[i]->rbnext = v[i + 1];
        if (!v.empty()) {
            v.back()->rbnext = nullptr;
            gcdbEntMod(v[0]);
            v[0]->rbnext = nullptr; // unlinked again for the release
            for (std::size_t i = 0; i + 1 < v.size(); ++i) v[i]->rbnext = nullptr;
        }
    }
};

// Where this application's items lie: its 1001, the end of its head, the end of its items; npos
// for the 1001 when the entity has none of it. `marker` tells whether the list has xdata.
struct Span {
    std::size_t app = std::string::npos, headEnd = 0, end = 0;
    bool marker = false;
};

// Positions count nodes from the start of the list and go stale once nodes before them are erased
// or inserted. With the 1001 at 10, a 1070 at 11, strings at 12 to 14 and the next 1001 at 29, app
// is 10, headEnd 15 and end 29.
Span spanOf(const Nodes& n)
{
    Span s;
    std::size_t i = 0;
    for (; i < n.v.size() && n.v[i]->restype != -3; ++i) {}
    s.marker = i < n.v.size();
    for (; i < n.v.size(); ++i)
        if (n.v[i]->restype == 1001 && equalsNoCase(textOf(n.v[i]), kAppIfcPropertySet)) break;
    if (i >= n.v.size()) {
        s.end = n.v.size();
        return s;
    }
    s.app = i;
    s.end = i + 1;
    while (s.end < n.v.size() && n.v[s.end]->restype != 1001) ++s.end;
    s.headEnd = i + 1;
    // A head starts with the 1070 and takes at most three strings; without the 1070 it counts as
    // empty and headEnd stays just after the 1001.
    if (s.headEnd < s.end && n.v[s.headEnd]->restype == 1070) {
        ++s.headEnd;
        for (int k = 0; k < 3 && s.headEnd < s.end && n.v[s.headEnd]->restype == 1000; ++k) ++s.headEnd;
    }
    return s;
}

resbuf* headItems(int classCode, const std::string& a, const std::string& b, const std::string& c)
{
    return odutBuildList(1070, static_cast<short>(classCode), 1000, a.c_str(), 1000, b.c_str(), 1000, c.c_str(),
                         RTNONE);
}

// Properties go in reverse order, each as its GlobalId and one value item: 1040 for a real, 1000
// for text, 1070 for the other types. A set with two properties gives 2 + 2 * 2 + 1 = 7 nodes.
resbuf* groupOf(const IfcPropertySetNode& set)
{
    OdRbList g(odutBuildList(1002, "{", 1000, set.globalId.c_str(), RTNONE));
    for (auto p = set.properties.rbegin(); p != set.properties.rend(); ++p) {
        g.append(odutBuildList(1000, p->globalId.c_str(), RTNONE));
        if (p->type == kIfcReal) g.append(odutBuildList(1040, p->realValue, RTNONE));
        else if (p->type == kIfcText) g.append(odutBuildList(1000, p->textValue.c_str(), RTNONE));
        else g.append(odutBuildList(1070, static_cast<short>(p->intValue), RTNONE));
    }
    g.append(odutBuildList(1002, "}", RTNONE));
    return g.release();
}

// The entity with the xdata of every application.
resbuf* entityWithAllXdata(const ads_name ent)
{
    OdRbList apps(odutBuildList(RTSTR, "*", RTNONE));
    return gcdbEntGetX(ent, apps.get());
}

// Where a new head and groups go when the entity lacks this application: after all its xdata,
// the marker first when it has none.
std::size_t appendApplication(Nodes& n, const Span& s)
{
    if (!s.marker) n.insert(n.v.size(), odutBuildList(-3, RTNONE));
    n.insert(n.v.size(), odutBuildList(1001, kAppIfcPropertySet, RTNONE));
    return n.v.size();
}

} // namespace

bool readIfcObjectSets(const ads_name ent, const IfcPropertySetList& templates, IfcObjectData& out)
{
    // Cleared first, so a false return leaves nothing from an earlier entity.
    out = IfcObjectData{};
    OdRbList list(getEntityXdata(ent, kAppIfcPropertySet));
    resbuf* rb = list.get();
    while (rb && !(rb->restype == 1001 && equalsNoCase(textOf(rb), kAppIfcPropertySet))) rb = rb->rbnext;
    while (rb && rb->restype != 1070) rb = rb->rbnext;
    if (!rb) return false;
    out.classCode = rb->resval.rint;
    std::string* texts[] = {&out.name, &out.description, &out.objectType};
    int k = 0;
    // Stops at the first item that is not a string, so a shorter head leaves the remaining texts
    // empty.
    for (rb = rb->rbnext; rb && k < 3 && rb->restype == 1000; rb = rb->rbnext) *texts[k++] = textOf(rb);
    for (; rb; rb = rb->rbnext)
        if (rb->restype == 1002 && std::string_view(textOf(rb)) == "{" && rb->rbnext && rb->rbnext->restype == 1000 &&
            *textOf(rb->rbnext))
            out.setIds.push_back(textOf(rb->rbnext));
    std::string a, b, c;
    readIfcPropertySetXdata(ent, templates, a, b, c, out.sets);
    return true;
}

void writeIfcObjectHead(const ads_name ent, int classCode, const std::string& name, const std::string& description,
                        const std::string& objectType)
{
    Nodes n(entityWithAllXdata(ent));
    if (n.v.empty()) return;
    const Span s = spanOf(n);
    if (s.app != std::string::npos) {
        n.erase(s.app + 1, s.headEnd);
        n.insert(s.app + 1, headItems(classCode, name, description, objectType));
    } else {
        n.insert(appendApplication(n, s), headItems(classCode, name, description, objectType));
    }
    n.modify();
}

void replaceIfcObjectSets(const ads_name ent, const IfcPropertySetList& sets)
{
    Nodes n(entityWithAllXdata(ent));
    if (n.v.empty()) return;
    Span s = spanOf(n);
    std::size_t at;
    if (s.app != std::string::npos) {
        n.erase(s.headEnd, s.end);
        at = s.headEnd;
    } else {
        at = appendApplication(n, s);
        // Class 0 and empty texts make up the head, since readIfcObjectSets needs a class code to
        // report any data.
        n.insert(at, headItems(0, "", "", ""));
        at = n.v.size();
    }
    // `at` moves on by the nodes just inserted, so each group lands behind the one before: from
    // 15, a group of 7 nodes puts the next at 22. An empty list leaves the head alone.
    for (auto set = sets.rbegin(); set != sets.rend(); ++set) {
        const std::size_t before = n.v.size();
        n.insert(at, groupOf(*set));
        at += n.v.size() - before;
    }
    n.modify();
}

void updateIfcObjectSet(const ads_name ent, const IfcPropertySetNode& set)
{
    Nodes n(entityWithAllXdata(ent));
    if (n.v.empty()) return;
    Span s = spanOf(n);
    std::size_t at;
    if (s.app != std::string::npos) {
        for (std::size_t i = s.headEnd; i + 1 < s.end; ++i)
            if (n.v[i]->restype == 1002 && std::string_view(textOf(n.v[i])) == "{" && n.v[i + 1]->restype == 1000 &&
                equalsNoCase(textOf(n.v[i + 1]), set.globalId)) {
                std::size_t j = i + 1;
                while (j < s.end && n.v[j]->restype != 1002) ++j;
                // The group ends with the next 1002, which goes too; if there is none, it reaches
                // to the end of the application's items.
                const std::size_t to = j < s.end ? j + 1 : s.end;
                n.erase(i, to);
                // The end was measured before the erase. With end 29 and a group at 15 to 21, `to`
                // is 22 and the end becomes 22, again just before the next application's items.
                s.end -= to - i;
                break;
            }
        at = s.end;
    } else {
        at = appendApplication(n, s);
        n.insert(at, headItems(0, "", "", ""));
        at = n.v.size();
    }
    n.insert(at, groupOf(set));
    n.modify();
}
