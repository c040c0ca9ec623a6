/*
 * Resolves named variables against one table of definitions and moves their values between callers
 * and the place that holds them. A read finds the definition, then tries the values computed from
 * host state, the header hooks and finally the stored maps, where a missing entry is created from
 * its default. A write checks type and range, asks the accept hook, and stores between the two
 * editor events. The typed shortcuts and the C functions at the end convert their arguments and go
 * through the same getSysVar and setSysVar.
 */
#include "host/sysvars.h"

#include <cstdlib>
#include <cstring>
#include <map>

#include "host/commands.h"
#include "host/docman.h"
#include "host/textutil.h"

namespace gch {

namespace {

using S = SysVarStorage;

// The limits are inclusive. Passing lo above hi, as ERRNO does with 1 and 0, leaves just the
// 16-bit check in setSysVar.
SysVarDef i16(const char* n, int def, S s, int lo, int hi, bool ro = false)
{
    return SysVarDef{n, RTSHORT, "", {double(def), 0, 0}, ro, s, lo, hi};
}
SysVarDef real(const char* n, double def, S s, bool ro = false)
{
    // The 1, 0 pair is an empty range; setSysVar reads the limits for RTSHORT alone.
    return SysVarDef{n, RTREAL, "", {def, 0, 0}, ro, s, 1, 0};
}
SysVarDef pt3(const char* n, double x, double y, double z, S s, bool ro = false)
{
    return SysVarDef{n, RT3DPOINT, "", {x, y, z}, ro, s, 1, 0};
}
SysVarDef pt2(const char* n, double x, double y, S s, bool ro = false)
{
    return SysVarDef{n, RTPOINT, "", {x, y, 0}, ro, s, 1, 0};
}
SysVarDef str(const char* n, const char* def, S s, bool ro = false)
{
    return SysVarDef{n, RTSTR, def, {0, 0, 0}, ro, s, 1, 0};
}

std::vector<SysVarDef> makeTable()
{
    // EXTMIN starts at +big and EXTMAX at -big, so the default extents are inverted (minimum above
    // maximum) and cannot be mistaken for a real box.
    const double big = 1e20;
    return {
        // session
        i16("OSMODE", 4133, S::kProcess, 0, 32767),
        i16("ATTDIA", 0, S::kProcess, 0, 1),
        i16("ATTREQ", 1, S::kProcess, 0, 1),
        i16("FILEDIA", 1, S::kProcess, 0, 1),
        i16("PICKADD", 2, S::kProcess, 0, 2),
        i16("PICKBOX", 3, S::kProcess, 0, 50),
        i16("PICKFIRST", 1, S::kProcess, 0, 1),
        i16("EXPERT", 0, S::kProcess, 0, 5),
        str("CMDNAMES", "", S::kProcess, true),
        str("ACADVER", "24.0s (edfx20)", S::kProcess, true),
        str("VERSION", "2021 (edfx20)", S::kProcess, true),
        // each document, not saved
        i16("CMDECHO", 1, S::kDocument, 0, 1),
        i16("CMDACTIVE", 0, S::kDocument, 0, 255, true),
        i16("ERRNO", 0, S::kDocument, 1, 0),
        pt3("LASTPOINT", 0, 0, 0, S::kDocument),
        str("DWGNAME", "", S::kDocument, true),
        str("DWGPREFIX", "", S::kDocument, true),
        i16("DWGTITLED", 0, S::kDocument, 0, 1, true),
        i16("DBMOD", 0, S::kDocument, 0, 255, true),
        // the drawing's header
        real("ELEVATION", 0, S::kHeader),
        real("THICKNESS", 0, S::kHeader),
        i16("TILEMODE", 1, S::kHeader, 0, 1),
        i16("CVPORT", 2, S::kHeader, 1, 32767),
        str("CLAYER", "0", S::kHeader),
        str("CECOLOR", "BYLAYER", S::kHeader),
        str("CELTYPE", "BYLAYER", S::kHeader),
        i16("CELWEIGHT", -1, S::kHeader, -3, 211),
        str("TEXTSTYLE", "Standard", S::kHeader),
        real("TEXTSIZE", 2.5, S::kHeader),
        real("LTSCALE", 1, S::kHeader),
        i16("ANGDIR", 0, S::kHeader, 0, 1),
        real("ANGBASE", 0, S::kHeader),
        i16("AUNITS", 0, S::kHeader, 0, 4),
        i16("AUPREC", 0, S::kHeader, 0, 8),
        i16("LUNITS", 2, S::kHeader, 1, 5),
        i16("LUPREC", 4, S::kHeader, 0, 8),
        i16("INSUNITS", 0, S::kHeader, 0, 24),
        i16("MEASUREMENT", 1, S::kHeader, 0, 1),
        i16("REGENMODE", 1, S::kHeader, 0, 1),
        i16("ORTHOMODE", 0, S::kHeader, 0, 1),
        i16("SNAPMODE", 0, S::kHeader, 0, 1),
        real("SNAPANG", 0, S::kHeader),
        pt2("SNAPBASE", 0, 0, S::kHeader),
        i16("ATTMODE", 1, S::kHeader, 0, 2),
        i16("PDMODE", 0, S::kHeader, -32768, 32767),
        str("DIMSTYLE", "ISO-25", S::kHeader, true),
        real("DIMSCALE", 1, S::kHeader),
        real("DIMTXT", 2.5, S::kHeader),
        real("DIMLFAC", 1, S::kHeader),
        i16("DIMDEC", 2, S::kHeader, 0, 8),
        i16("DIMZIN", 8, S::kHeader, 0, 15),
        pt3("EXTMIN", big, big, big, S::kHeader, true),
        pt3("EXTMAX", -big, -big, -big, S::kHeader, true),
        pt3("INSBASE", 0, 0, 0, S::kHeader),
        pt2("LIMMIN", 0, 0, S::kHeader),
        pt2("LIMMAX", 420, 297, S::kHeader),
        pt3("VIEWDIR", 0, 0, 1, S::kHeader, true),
        pt3("VIEWCTR", 0, 0, 0, S::kHeader, true),
        real("VIEWSIZE", 297, S::kHeader, true),
        pt3("TARGET", 0, 0, 0, S::kHeader, true),
        real("LENSLENGTH", 50, S::kHeader, true),
        i16("VIEWMODE", 0, S::kHeader, 0, 127, true),
        real("VIEWTWIST", 0, S::kHeader, true),
        pt3("UCSORG", 0, 0, 0, S::kHeader, true),
        pt3("UCSXDIR", 1, 0, 0, S::kHeader, true),
        pt3("UCSYDIR", 0, 1, 0, S::kHeader, true),
        i16("WORLDUCS", 1, S::kHeader, 0, 1, true),
    };
}

std::vector<SysVarDef>& table()
{
    // Built on first call, so it is ready whenever it is first asked for. registerSysVar appends
    // to this same vector.
    static std::vector<SysVarDef> t = makeTable();
    return t;
}

std::map<std::string, std::size_t>& index()
{
    static std::map<std::string, std::size_t> idx;
    // A size difference is the sign that the table has grown. This works because entries are only
    // appended and names are unique; a duplicate name would keep the sizes apart and force a
    // rebuild on each call.
    if (idx.size() != table().size()) {
        idx.clear();
        // Positions are stored, not pointers, since push_back may move the definitions.
        for (std::size_t i = 0; i < table().size(); ++i) idx[table()[i].name] = i;
    }
    return idx;
}

std::map<std::string, SysVarValue>& processValues()
{
    static std::map<std::string, SysVarValue> v;
    return v;
}

// With all hooks null, header variables live in the per-document maps.
HeaderVarHooks gHooks;

// Serves as the first stored value and as the starting point for computed values, hook reads and
// writes, so fields that a caller leaves alone hold the default.
SysVarValue defaultValue(const SysVarDef& d)
{
    SysVarValue v;
    v.type = d.type;
    v.num[0] = d.defReal[0];
    v.num[1] = d.defReal[1];
    v.num[2] = d.defReal[2];
    v.text = d.defText;
    return v;
}

std::string joinRunning()
{
    std::string s;
    for (const std::string& n : runningCommands()) {
        // The apostrophe goes between names only: LINE and ZOOM running together give LINE'ZOOM.
        if (!s.empty()) s += "'";
        s += n;
    }
    return s;
}

// The stored value of a variable (not the computed ones).
SysVarValue& storedValue(const SysVarDef& d, GcApDocument* doc)
{
    // Without a document, document and header variables fall back to the session map, so there is
    // a place to store them.
    auto& m = d.storage == SysVarStorage::kProcess || !doc ? processValues() : doc->sysVarValues();
    auto it = m.find(d.name);
    // Even a read creates the entry. References into a std::map survive later insertions, so the
    // result holds until resetSysVars clears the map.
    if (it == m.end()) it = m.emplace(d.name, defaultValue(d)).first;
    return it->second;
}

} // namespace

// Replaces all the hooks at once. Values already kept in a document's map are not passed on to the
// new hooks.
void setHeaderVarHooks(const HeaderVarHooks& hooks) { gHooks = hooks; }

const SysVarDef* findSysVar(std::string_view name)
{
    auto& idx = index();
    // Names match regardless of case and surrounding blanks: " osmode " finds OSMODE. The returned
    // pointer goes into the table's vector, so do not keep it across registerSysVar, which may
    // move the entries.
    auto it = idx.find(upperCase(trim(name)));
    return it == idx.end() ? nullptr : &table()[it->second];
}

const std::vector<SysVarDef>& sysVarTable() { return table(); }

bool registerSysVar(const SysVarDef& def)
{
    SysVarDef d = def;
    // The key must be upper case before the duplicate test and the insertion, because lookups
    // convert the name they are given.
    d.name = upperCase(d.name);
    if (d.name.empty() || findSysVar(d.name)) return false;
    table().push_back(d);
    index();
    return true;
}

bool getSysVar(std::string_view name, SysVarValue& value)
{
    const SysVarDef* d = findSysVar(name);
    if (!d) return false;
    GcApDocument* doc = gcDocManager->curDocument();
    if (d->name == "CMDNAMES") {
        value = defaultValue(*d);
        value.text = joinRunning();
        return true;
    }
    if (d->name == "CMDACTIVE") {
        value = defaultValue(*d);
        value.num[0] = isCommandActive() ? 1 : 0;
        return true;
    }
    if (d->name == "DWGNAME" || d->name == "DWGPREFIX" || d->name == "DWGTITLED") {
        // These come from the current document at each read, and the stored maps are not
        // consulted. DWGTITLED is 1 when the file name contains a slash.
        value = defaultValue(*d);
        if (d->name == "DWGNAME")
            value.text = doc->docTitle();
        else if (d->name == "DWGPREFIX")
            value.text = doc->folder();
        else
            value.num[0] = doc->fileName().find('/') != std::string::npos ? 1 : 0;
        return true;
    }
    if (d->storage == SysVarStorage::kHeader && gHooks.get) {
        // The hook fills a separate copy, so whatever it wrote before returning false is dropped
        // and the stored value is used instead.
        SysVarValue v = defaultValue(*d);
        if (gHooks.get(doc, *d, v)) {
            value = v;
            // The table decides the type, whatever the hook left in the value; gcedGetVar picks
            // the result field by it.
            value.type = d->type;
            return true;
        }
    }
    value = storedValue(*d, doc);
    return true;
}

int setSysVar(std::string_view name, const SysVarValue& in, bool internal)
{
    const SysVarDef* d = findSysVar(name);
    if (!d) return RTERROR;
    // internal lifts the read-only rule but not the refusal of computed variables below it.
    if (d->readOnly && !internal) return RTERROR;
    if (d->name == "CMDNAMES" || d->name == "DWGNAME" || d->name == "DWGPREFIX" || d->name == "DWGTITLED" ||
        d->name == "CMDACTIVE")
        return RTERROR; // computed from the host's state
    SysVarValue v = defaultValue(*d);
    switch (d->type) {
    case RTSHORT: {
        // RTLONG is accepted as input too, as long as the number fits in 16 bits.
        if (in.type != RTSHORT && in.type != RTLONG) return RTERROR;
        double n = in.num[0];
        // Fractions and numbers beyond 16 bits are refused, not rounded or clamped: 2.5 and 40000
        // both give RTERROR.
        if (n != static_cast<double>(static_cast<long>(n)) || n < -32768 || n > 32767) return RTERROR;
        // The table's own limits come second. For OSMODE (0..32767), -1 passes the 16-bit test and
        // is refused here; for ERRNO the limits are inverted and the test is skipped.
        if (d->minValue <= d->maxValue && (n < d->minValue || n > d->maxValue)) return RTERROR;
        v.num[0] = n;
        break;
    }
    case RTREAL:
        // Integers are welcome for a real variable, but the RTSHORT case above does not take an
        // RTREAL, even a whole one.
        if (in.type != RTREAL && in.type != RTSHORT && in.type != RTLONG && in.type != RTANG) return RTERROR;
        v.num[0] = in.num[0];
        break;
    case RTPOINT:
    case RT3DPOINT:
        if (in.type != RTPOINT && in.type != RT3DPOINT) return RTERROR;
        v.num[0] = in.num[0];
        v.num[1] = in.num[1];
        // Z survives only when both sides are 3-D. Writing (1, 2, 5) to SNAPBASE stores (1, 2, 0),
        // while LASTPOINT keeps the 5.
        v.num[2] = d->type == RT3DPOINT && in.type == RT3DPOINT ? in.num[2] : 0.0;
        break;
    case RTSTR:
        if (in.type != RTSTR) return RTERROR;
        // The current layer, style, linetype and colour always name something.
        if (trim(in.text).empty() && (d->name == "CLAYER" || d->name == "TEXTSTYLE" || d->name == "CELTYPE" ||
                                      d->name == "CECOLOR" || d->name == "DIMSTYLE"))
            return RTERROR;
        // Trimming served the emptiness test alone; the text is stored with its blanks.
        v.text = in.text;
        break;
    default:
        return RTERROR;
    }
    // Asked before the first event, so a refused value fires no notification and changes nothing.
    if (d->storage == SysVarStorage::kHeader && gHooks.accept && !gHooks.accept(gcDocManager->curDocument(), *d, v))
        return RTERROR;
    // From here on nothing returns early, so each will-change event is followed by its changed
    // event.
    odedEditor()->fireSysVarWillChange(d->name.c_str());
    // Fetched after the event has fired, so the write goes to the document that is current once
    // the handlers have run.
    GcApDocument* doc = gcDocManager->curDocument();
    bool stored = false;
    if (d->storage == SysVarStorage::kHeader && gHooks.set) stored = gHooks.set(doc, *d, v);
    // Reached for session and document variables, and for header ones when the hook is absent or
    // declines. getSysVar falls back in the same order.
    if (!stored) storedValue(*d, doc) = v;
    odedEditor()->fireSysVarChanged(d->name.c_str(), true);
    return RTNORM;
}

int sysVarInt(std::string_view name)
{
    SysVarValue v;
    // An unknown name reads as 0, and a real is cut towards zero: TEXTSIZE at its default 2.5
    // gives 2.
    return getSysVar(name, v) ? static_cast<int>(v.num[0]) : 0;
}

double sysVarReal(std::string_view name)
{
    SysVarValue v;
    return getSysVar(name, v) ? v.num[0] : 0.0;
}

void sysVarPoint(std::string_view name, double out[3])
{
    SysVarValue v;
    if (!getSysVar(name, v)) v = SysVarValue();
    out[0] = v.num[0];
    out[1] = v.num[1];
    out[2] = v.num[2];
}

std::string sysVarString(std::string_view name)
{
    SysVarValue v;
    return getSysVar(name, v) ? v.text : std::string();
}

// The result of setSysVar is dropped here and in the setters below, so a refused value leaves the
// variable unchanged without any signal. Real variables accept this call as well.
void setSysVarInt(std::string_view name, int value)
{
    SysVarValue v;
    v.type = RTSHORT;
    v.num[0] = value;
    setSysVar(name, v, true);
}

// Suits real variables only: the value goes in as RTREAL, which an integer variable refuses.
void setSysVarReal(std::string_view name, double value)
{
    SysVarValue v;
    v.type = RTREAL;
    v.num[0] = value;
    setSysVar(name, v, true);
}

void setSysVarPoint(std::string_view name, const double pt[3])
{
    SysVarValue v;
    v.type = RT3DPOINT;
    v.num[0] = pt[0];
    v.num[1] = pt[1];
    v.num[2] = pt[2];
    setSysVar(name, v, true);
}

void setSysVarString(std::string_view name, std::string_view value)
{
    SysVarValue v;
    v.type = RTSTR;
    v.text = std::string(value);
    setSysVar(name, v, true);
}

// Clearing is enough, since storedValue recreates each default on the next access. Registered
// definitions stay, values held behind the hooks are not touched, and no change events fire.
void resetSysVars()
{
    processValues().clear();
    for (int i = 0; i < gcDocManager->documentCount(); ++i) gcDocManager->document(i)->sysVarValues().clear();
}

} // namespace gch

// ---- the host's C interface ------------------------------------------------------------------

int gcedGetVar(const char* name, resbuf* result)
{
    if (!name || !result) return RTERROR;
    gch::SysVarValue v;
    if (!gch::getSysVar(name, v)) return RTERROR;
    result->restype = v.type;
    switch (v.type) {
    case RTSHORT:
        result->resval.rint = static_cast<short>(v.num[0]);
        break;
    case RTREAL:
        result->resval.rreal = v.num[0];
        break;
    case RTPOINT:
    case RT3DPOINT:
        result->resval.rpoint[0] = v.num[0];
        result->resval.rpoint[1] = v.num[1];
        result->resval.rpoint[2] = v.num[2];
        break;
    case RTSTR: {
        // The caller owns this copy and releases it with free. A string already in result is
        // overwritten without being freed.
        char* s = static_cast<char*>(std::malloc(v.text.size() + 1));
        if (!s) return RTERROR;
        std::memcpy(s, v.text.c_str(), v.text.size() + 1);
        result->resval.rstring = s;
        break;
    }
    default:
        return RTERROR;
    }
    return RTNORM;
}

int gcedSetVar(const char* name, const resbuf* value)
{
    if (!name || !value) return RTERROR;
    // Reads this one resbuf and does not follow a chain. The variable's own type is checked later,
    // in setSysVar.
    gch::SysVarValue v;
    v.type = value->restype;
    switch (value->restype) {
    case RTSHORT:
        v.num[0] = value->resval.rint;
        break;
    case RTLONG:
        v.num[0] = value->resval.rlong;
        break;
    case RTREAL:
    case RTANG:
        v.num[0] = value->resval.rreal;
        break;
    case RTPOINT:
    case RT3DPOINT:
        v.num[0] = value->resval.rpoint[0];
        v.num[1] = value->resval.rpoint[1];
        v.num[2] = value->resval.rpoint[2];
        break;
    case RTSTR:
        // A std::string cannot be built from a null pointer, so this test must precede the
        // assignment.
        if (!value->resval.rstring) return RTERROR;
        v.text = value->resval.rstring;
        break;
    default:
        return RTERROR;
    }
    return gch::setSysVar(name, v, false);
}
