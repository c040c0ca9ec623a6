/*
 * Turns an entity into a chain of result buffers and prints that chain in LISP notation.
 * entityListText gets the chain, holds it in an OdRbList and hands it to resbufListText, which
 * formats each item through itemText and nests the extended data by application. Whether the chain
 * comes from gcdbEntGetX or from a filer run over the object is settled at compile time.
 */
#include "cadhost/entity_text.h"

#include <cstdio>

#include "db/OdDbEntities.h"
#include "db/OdDbFiler.h"
#if __has_include("host/gcdb.h")
#include "host/gcdb.h"
#endif

namespace cadhost {

#if __has_include("host/gcdb.h")
// The host's own entity lists when its database half is built in.
resbuf* entityListWithXData(const OdDbObjectId& id)
{
    ads_name name;
    gchIdToName(id, name);
    OdRbList apps(odutBuildList(RTSTR, "*", 0));
    return gcdbEntGetX(name, apps.get());
}
#else
resbuf* entityListWithXData(const OdDbObjectId& id)
{
    OdDbObjectPointer<OdDbObject> obj(id, OdDb::kForRead);
    if (!obj.object()) return nullptr;
    OdDbResbufDxfFiler f(obj->database(), OdDb::kBagFiler);
    f.wrObjectId(-1, id);
    f.wrString(0, obj->dxfTypeName());
    obj->dxfOutFields(&f);
    // Goes last because resbufListText reads everything after a -3 item as extended data.
    obj->dxfOutXData(&f);
    return f.takeList();
}
#endif

namespace {
std::string num(double v)
{
    char b[64];
    std::snprintf(b, sizeof b, "%.10g", v);
    std::string s = b;
    // %.10g prints 5.0 as "5", which LISP would read as an integer, so ".0" is added; "2.5",
    // "1e+20", "inf" and "nan" stay as they are.
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return s;
}
std::string quoted(const char* s)
{
    std::string out = "\"";
    // A null string prints as "".
    for (const char* p = s ? s : ""; *p; ++p) {
        if (*p == '"' || *p == '\\') out += '\\';
        out += *p;
    }
    return out + "\"";
}
} // namespace

namespace {
std::string itemText(const resbuf* p)
{
    int code = p->restype;
    std::string c = std::to_string(code);
    switch (odGroupValueKind(code)) {
    case kGvReal:
        return "(" + c + " . " + num(p->resval.rreal) + ")";
    case kGvPoint:
        return "(" + c + " " + num(p->resval.rpoint[0]) + " " + num(p->resval.rpoint[1]) + " " +
               num(p->resval.rpoint[2]) + ")";
    case kGvShort:
        return "(" + c + " . " + std::to_string(p->resval.rint) + ")";
    case kGvLong:
        return "(" + c + " . " + std::to_string(p->resval.rlong) + ")";
    case kGvName: {
#if __has_include("host/gcdb.h")
        OdDbObjectId id = gchNameToId(p->resval.rlname);
#else
        OdDbObjectId id = odNameToId(p->resval.rlname);
#endif
        return "(" + c + " . <Entity name: " + (id.isNull() ? std::string("0") : id.handle().ascii()) + ">)";
    }
    case kGvBinary:
        return "(" + c + " . <" + std::to_string(p->resval.rbinary.clen) + " bytes>)";
    default:
        return "(" + c + " . " + quoted(p->resval.rstring) + ")";
    }
}
} // namespace

std::string resbufListText(const resbuf* list)
{
    std::string out = "(";
    for (const resbuf* p = list; p; p = p->rbnext) {
        if (p != list) out += ' ';
        if (p->restype != -3) {
            out += itemText(p);
            continue;
        }
        // Extended data: (-3 ("APP" (1000 . "text") ...) ...)
        out += "(-3";
        // True while an application's group lacks its closing parenthesis: the next 1001 closes it
        // before opening its own, and the last is closed after the loop.
        bool open = false;
        for (const resbuf* q = p->rbnext; q; q = q->rbnext) {
            if (q->restype == 1001) {
                if (open) out += ")";
                out += " (" + quoted(q->resval.rstring);
                open = true;
            } else {
                out += " " + itemText(q);
            }
        }
        if (open) out += ")";
        out += ")";
        // The inner loop has already used up the rest of the chain.
        break;
    }
    return out + ")";
}

std::string entityListText(const OdDbObjectId& id)
{
    OdRbList rb(entityListWithXData(id));
    return rb ? resbufListText(rb.get()) : "(nil)";
}

} // namespace cadhost
