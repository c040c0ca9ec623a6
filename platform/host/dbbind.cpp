// Documents bound to drawing databases: one database per document, the working database,
// header variables stored in the drawing, database reactors attached to every database.
#include <algorithm>
#include <map>
#include <string>

#include "db/OdDbDatabase.h"
#include "db/OdDbModelExtents.h"
#include "db/OdDbEntities.h"
#include "db/OdDbFiler.h"
#include "db/OdDbSymbolTable.h"
#include "host/docman.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "host/hostinput.h"
#include "host/sysvars.h"

namespace gch::detail {
void forgetPendingMakes(OdDbDatabase* db);
void forgetSelections(OdDbDatabase* db);
void forgetErased(OdDbDatabase* db);
// A drawing bound to a document brings the view it was saved in (its "*Active" record) as the
// document's current view; one without a usable record brings the default view.
void takeSavedView(GcApDocument* doc, OdDbDatabase* db);
} // namespace gch::detail

namespace {

struct Binding {
    std::map<GcApDocument*, OdDbDatabasePtr> dbs;
    std::vector<OdDbDatabaseReactor*> reactors;
    OdDbDatabase* working = nullptr;
    GchDrawingReader reader;
    GchDrawingWriter writer;
};
Binding& binding()
{
    static Binding b;
    return b;
}

void unbind(GcApDocument* doc)
{
    Binding& b = binding();
    auto it = b.dbs.find(doc);
    if (it == b.dbs.end()) return;
    for (OdDbDatabaseReactor* r : b.reactors) it->second->removeReactor(r);
    if (b.working == it->second.get()) b.working = nullptr;
    // Nothing may keep ids of a drawing that goes away.
    gch::detail::forgetPendingMakes(it->second.get());
    gch::detail::forgetSelections(it->second.get());
    gch::detail::forgetErased(it->second.get());
    doc->setDatabase(nullptr);
    b.dbs.erase(it);
}

class DocBinder : public GcApDocManagerReactor {
public:
    void documentCreated(GcApDocument* doc) override { gchDocumentDatabase(doc); }
    void documentToBeDestroyed(GcApDocument* doc) override { unbind(doc); }
};

// Header variables whose value lives in the drawing, with their group codes.
struct HeaderCode {
    const char* name;
    int16_t code;
};
const HeaderCode kStrings[] = {{"CLAYER", 8}, {"CELTYPE", 6}, {"TEXTSTYLE", 7}, {"DIMSTYLE", 2}};
// Variables of the view (kept per document: they belong to the viewport, not to the header).
bool isViewVariable(const std::string& n)
{
    static const char* const kView[] = {"VIEWDIR",  "VIEWCTR",   "VIEWSIZE", "TARGET",  "LENSLENGTH",
                                        "VIEWMODE", "VIEWTWIST", "CVPORT",   "WORLDUCS"};
    for (const char* v : kView)
        if (n == v) return true;
    return false;
}

bool headerGet(GcApDocument* doc, const gch::SysVarDef& def, gch::SysVarValue& value)
{
    // Bound first: a drawing bound now brings its saved view with it.
    OdDbDatabase* db = gchDocumentDatabase(doc);
    if (isViewVariable(def.name) || !db) return false;
    if (def.name == "CLAYER") {
        OdDbObjectPointer<OdDbSymbolTableRecord> rec(db->getCLAYER(), OdDb::kForRead);
        if (!rec.object()) return false;
        value.text = rec->getName();
        return true;
    }
    if (def.name == "EXTMIN" || def.name == "EXTMAX") {
        // The extents of what model space holds; the header's own values for an empty drawing.
        OdGeExtents3d ext;
        if (odDbModelSpaceExtents(db, ext)) {
            const OdGePoint3d& p = def.name == "EXTMIN" ? ext.minPoint() : ext.maxPoint();
            value.num[0] = p.x, value.num[1] = p.y, value.num[2] = p.z;
            return true;
        }
    }
    const OdDbHeaderValue* hv = db->headerVar(def.name);
    if (!hv || hv->empty()) return false;
    const OdDbHeaderGroup& g = hv->front();
    switch (def.type) {
    case RTSHORT:
        value.num[0] = static_cast<double>(g.i);
        return true;
    case RTREAL:
        value.num[0] = g.v[0];
        return true;
    case RTPOINT:
    case RT3DPOINT:
        value.num[0] = g.v[0];
        value.num[1] = g.v[1];
        value.num[2] = def.type == RT3DPOINT ? g.v[2] : 0.0;
        return true;
    case RTSTR:
        if (def.name == "CECOLOR") {
            if (g.i == 256)
                value.text = "BYLAYER";
            else if (g.i == 0)
                value.text = "BYBLOCK";
            else
                value.text = std::to_string(g.i);
            return true;
        }
        value.text = g.s;
        return true;
    default:
        return false;
    }
}

bool headerSet(GcApDocument* doc, const gch::SysVarDef& def, const gch::SysVarValue& value)
{
    OdDbDatabase* db = gchDocumentDatabase(doc);
    if (isViewVariable(def.name) || !db) return false;
    db->fireHeaderWillChange(def.name);
    switch (def.type) {
    case RTSHORT:
        db->setHeaderInt(def.name, static_cast<int64_t>(value.num[0]), 70);
        break;
    case RTREAL:
        db->setHeaderDouble(def.name, value.num[0], 40);
        break;
    case RTPOINT:
    case RT3DPOINT:
        db->setHeaderPoint(def.name, OdGePoint3d(value.num[0], value.num[1], value.num[2]), 10);
        break;
    case RTSTR:
        if (def.name == "CECOLOR") {
            std::string t = odFoldCase(value.text);
            long n = 256;
            if (t == "BYBLOCK")
                n = 0;
            else if (t != "BYLAYER" && !gch::parseInt(value.text, n))
                n = 256;
            db->setHeaderInt(def.name, n, 62);
            break;
        }
        {
            int16_t code = 1;
            for (const HeaderCode& h : kStrings)
                if (def.name == h.name) code = h.code;
            std::string text = value.text;
            // The current layer keeps the layer's own spelling.
            if (def.name == "CLAYER") {
                OdDbObjectPointer<OdDbSymbolTableRecord> rec(db->getLayerId(text), OdDb::kForRead);
                if (rec.object()) text = rec->getName();
            }
            db->setHeaderString(def.name, text, code);
        }
        break;
    default:
        return false;
    }
    db->fireHeaderChanged(def.name);
    return true;
}

// Names of the current layer, linetype and style must name records of the drawing.
bool headerAccept(GcApDocument* doc, const gch::SysVarDef& def, const gch::SysVarValue& value)
{
    OdDbDatabase* db = gchDocumentDatabase(doc);
    if (!db || def.type != RTSTR) return true;
    if (def.name == "CLAYER") return !db->getLayerId(value.text).isNull();
    if (def.name == "CELTYPE") return !db->getLinetypeId(value.text).isNull();
    if (def.name == "TEXTSTYLE") return !db->getSymbolTableRecordId(db->getTextStyleTableId(), value.text).isNull();
    return true;
}

struct Installer {
    Installer()
    {
        static DocBinder binder;
        gcDocManager->addReactor(&binder);
        gch::HeaderVarHooks hooks;
        hooks.get = headerGet;
        hooks.set = headerSet;
        hooks.accept = headerAccept;
        gch::setHeaderVarHooks(hooks);
    }
};
const Installer gInstaller;

} // namespace

OdDbDatabase* gchDocumentDatabase(GcApDocument* doc)
{
    if (!doc) return nullptr;
    Binding& b = binding();
    OdDbDatabase* set = doc->database();
    auto it = b.dbs.find(doc);
    if (it != b.dbs.end()) {
        if (set == it->second.get()) return set;
        // The program that owns the document bound another drawing to it (or none): that one
        // counts from now on.
        for (OdDbDatabaseReactor* r : b.reactors) it->second->removeReactor(r);
        if (b.working == it->second.get()) b.working = nullptr;
        gch::detail::forgetPendingMakes(it->second.get());
        b.dbs.erase(it);
    }
    if (!gcDocManager->isDocument(doc)) return nullptr;
    if (set) {
        for (OdDbDatabaseReactor* r : b.reactors) set->addReactor(r);
        b.dbs[doc] = OdDbDatabasePtr(set);
        gch::detail::takeSavedView(doc, set);
        return set;
    }
    odDbRegisterClasses();
    OdDbDatabasePtr db = OdDbDatabase::createObject(true);
    const std::string& file = doc->fileName();
    // A drawing named by its file is read when a reader is installed; "Drawing1.dwg" is new.
    if (b.reader && file.find('/') != std::string::npos) {
        std::string path = file;
        std::string dxf = path;
        auto dot = dxf.find_last_of('.');
        if (dot != std::string::npos && odFoldCase(dxf.substr(dot)) == ".DWG") dxf = dxf.substr(0, dot) + ".dxf";
        OdDbDatabasePtr read;
        if (b.reader(dxf, read) && read) db = read;
    }
    for (OdDbDatabaseReactor* r : b.reactors) db->addReactor(r);
    doc->setDatabase(db.get());
    b.dbs[doc] = db;
    gch::detail::takeSavedView(doc, db.get());
    return db.get();
}

OdDbDatabase* gchWorkingDatabase()
{
    Binding& b = binding();
    if (b.working) return b.working;
    return gchDocumentDatabase(gcDocManager->curDocument());
}

void gchSetWorkingDatabase(OdDbDatabase* db) { binding().working = db; }

void gchAddDatabaseReactor(OdDbDatabaseReactor* reactor)
{
    Binding& b = binding();
    if (!reactor || std::find(b.reactors.begin(), b.reactors.end(), reactor) != b.reactors.end()) return;
    b.reactors.push_back(reactor);
    for (auto& [doc, db] : b.dbs) db->addReactor(reactor);
}

void gchRemoveDatabaseReactor(OdDbDatabaseReactor* reactor)
{
    Binding& b = binding();
    b.reactors.erase(std::remove(b.reactors.begin(), b.reactors.end(), reactor), b.reactors.end());
    for (auto& [doc, db] : b.dbs) db->removeReactor(reactor);
}

void gchSetDrawingReader(GchDrawingReader reader) { binding().reader = std::move(reader); }
void gchSetDrawingWriter(GchDrawingWriter writer) { binding().writer = std::move(writer); }

namespace gch::detail {
const GchDrawingReader& drawingReader() { return binding().reader; }
const GchDrawingWriter& drawingWriter() { return binding().writer; }
} // namespace gch::detail

void gchIdToName(const OdDbObjectId& id, ads_name name)
{
    if (!name) return;
    odIdToName(id, name);
}

OdDbObjectId gchNameToId(const ads_name name)
{
    if (!name) return OdDbObjectId();
    return odNameToId(name);
}

OdResult gcdbGetObjectId(OdDbObjectId& id, const ads_name name)
{
    id = gchNameToId(name);
    return id.isNull() ? eInvalidInput : eOk;
}

OdResult gcdbGetAdsName(ads_name name, const OdDbObjectId& id)
{
    if (!name) return eInvalidInput;
    gchIdToName(id, name);
    return id.isNull() ? eInvalidInput : eOk;
}
