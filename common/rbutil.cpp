#include "common/rbutil.h"

#include <string>

#include "common/textline.h"

namespace {

// The item of that code, or a new one (of that code) put before the xdata or at the end. An
// entity list's own negative groups (its name at the head) stay in front of it: a group put
// before the entity's type would be read at no subclass of the entity, and lost.
resbuf* findOrInsert(resbuf* list, int code)
{
    if (!list) return nullptr;
    if (resbuf* rb = findResbufByCode(list, code)) return rb;
    resbuf* rb = odutNewRb(code);
    if (!rb) return nullptr;
    resbuf* prev = nullptr;
    resbuf* cur = list;
    while (cur && cur->restype != -3) {
        prev = cur;
        cur = cur->rbnext;
    }
    if (!prev) {
        // The head itself is the xdata: the new item goes right after it, the caller's head
        // staying the head.
        rb->rbnext = list->rbnext;
        list->rbnext = rb;
        return rb;
    }
    rb->rbnext = cur;
    prev->rbnext = rb;
    return rb;
}

} // namespace

resbuf* findResbufByCode(resbuf* list, int code)
{
    for (resbuf* rb = list; rb; rb = rb->rbnext)
        if (rb->restype == code) return rb;
    return nullptr;
}

resbuf* findXdataApp(resbuf* list, std::string_view appName)
{
    for (resbuf* rb = list; rb; rb = rb->rbnext)
        if (rb->restype == 1001 && rb->resval.rstring && equalsNoCase(rb->resval.rstring, appName)) return rb;
    return nullptr;
}

resbuf* setResbufInt(resbuf* list, int code, int value)
{
    resbuf* rb = findOrInsert(list, code);
    if (!rb) return nullptr;
    switch (odGroupValueKind(code)) {
    case kGvLong:
        rb->resval.rlong = value;
        break;
    case kGvReal:
        rb->resval.rreal = value;
        break;
    default:
        rb->resval.rint = static_cast<short>(value);
        break;
    }
    return rb;
}

resbuf* setResbufPoint(resbuf* list, int code, const double* point)
{
    resbuf* rb = findOrInsert(list, code);
    if (!rb || !point) return rb;
    for (int i = 0; i < 3; ++i) rb->resval.rpoint[i] = point[i];
    return rb;
}

resbuf* setResbufReal(resbuf* list, int code, double value)
{
    resbuf* rb = findOrInsert(list, code);
    if (rb) rb->resval.rreal = value;
    return rb;
}

resbuf* replaceResbufItem(resbuf* list, int code, std::string_view text)
{
    resbuf* item = odutNewRb(code);
    if (!item) return list;
    const std::string t(text);
    odutSetRbString(item, t.c_str());
    if (!list) return item;
    resbuf* prev = list;
    resbuf* cur = list->rbnext;
    while (cur && cur->restype != code && cur->restype >= 0) {
        prev = cur;
        cur = cur->rbnext;
    }
    prev->rbnext = item;
    if (cur && cur->restype == code) {
        item->rbnext = cur->rbnext;
        cur->rbnext = nullptr;
        odutRelRb(cur);
    } else {
        item->rbnext = cur;
    }
    return list;
}

OdRbList copyListWithoutIdentity(const resbuf* list)
{
    OdRbList copy;
    for (const resbuf* p = list; p; p = p->rbnext) {
        const int code = p->restype;
        if (code == -1 || code == -2 || code == 5 || code == 330 || code == 102) continue;
        copy.append(odutCopyRb(const_cast<resbuf*>(p), false));
    }
    return copy;
}
