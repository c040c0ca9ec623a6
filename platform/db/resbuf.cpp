/*
 * Builds, copies and frees chains of resbuf, with the value kind of each item worked out from its
 * restype. odGroupValueKind is the one place that decides what the union holds, and building,
 * copying and releasing all ask it, so a change to a code's kind also changes whether its memory
 * is freed. Text and binary buffers come from malloc and belong to their item; points, numbers and
 * names lie inside the union. Lists grow at a tail pointer, so they keep the order given, and
 * odutRelRb ends the life of a whole chain.
 */
#include "db/resbuf.h"

#include <array>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {
// The first match wins, so narrow tests stand before wide ones: 1004 must be seen as binary before
// the 1000 to 1009 range would call it a string. A code no test knows has no value (kGvNone), so
// RTLB or RTNIL takes no argument in odutBuildList.
OdGroupValueKind kindOfCode(int code)
{
    switch (code) {
    case RTREAL:
    case RTANG:
        return kGvReal;
    case RTPOINT:
    case RT3DPOINT:
        return kGvPoint;
    case RTSHORT:
        return kGvShort;
    case RTLONG:
        return kGvLong;
    case RTSTR:
        return kGvString;
    case RTENAME:
    case RTPICKS:
        return kGvName;
    case RTORINT:
        return kGvPoint;
    case RTRESBUF:
        return kGvNone;
    default:
        break;
    }
    if (code == -1 || code == -2 || code == -3 || code == -5) return code == -3 ? kGvNone : kGvName;
    if (code == -4 || code == 0 || code == 100 || code == 102) return kGvString;
    if (code == 5 || code == 105) return kGvString;
    if (code >= 1 && code <= 9) return kGvString;
    if (code >= 10 && code <= 17) return kGvPoint;
    if (code >= 18 && code <= 59) return kGvReal;
    if (code >= 60 && code <= 79) return kGvShort;
    if (code >= 90 && code <= 99) return kGvLong;
    if (code == 101 || (code >= 300 && code <= 309) || code == 999) return kGvString;
    if (code >= 110 && code <= 112) return kGvPoint;
    if (code >= 113 && code <= 149) return kGvReal;
    if (code >= 160 && code <= 169) return kGvLong; // 64-bit in files; kept as long here
    if (code >= 170 && code <= 179) return kGvShort;
    if (code >= 210 && code <= 219) return kGvPoint;
    if (code >= 270 && code <= 299) return kGvShort;
    if (code >= 310 && code <= 319) return kGvBinary;
    if (code >= 320 && code <= 329) return kGvString;
    if (code >= 330 && code <= 369) return kGvName; // object ids: entity names in entity lists
    if (code >= 370 && code <= 389) return kGvShort;
    if (code >= 390 && code <= 399) return kGvName;
    if (code >= 400 && code <= 409) return kGvShort;
    if (code >= 410 && code <= 419) return kGvString;
    if (code >= 420 && code <= 429) return kGvLong;
    if (code >= 430 && code <= 439) return kGvString;
    if (code >= 440 && code <= 449) return kGvLong;
    if (code >= 450 && code <= 459) return kGvLong;
    if (code >= 460 && code <= 469) return kGvReal;
    if (code >= 470 && code <= 479) return kGvString;
    if (code == 480 || code == 481) return kGvName;
    if (code == 1004) return kGvBinary;
    if (code == 1005) return kGvString;
    if (code >= 1000 && code <= 1009) return kGvString;
    if (code >= 1010 && code <= 1019) return kGvPoint;
    if (code >= 1020 && code <= 1059) return kGvReal;
    if (code >= 1060 && code <= 1070) return kGvShort;
    if (code == 1071) return kGvLong;
    return kGvNone;
}
} // namespace

// Asked for every group of every list and file: the codes a file can carry from a table.
OdGroupValueKind odGroupValueKind(int code)
{
    constexpr int kFirst = -5, kLast = 1071;
    // Built once, on the first call. The index is the code plus 5, so -5 lands in slot 0 and 1071
    // in slot 1076; result types such as RTREAL (5001) lie outside and go through the tests.
    static const auto kinds = [] {
        std::array<OdGroupValueKind, kLast - kFirst + 1> t{};
        for (int c = kFirst; c <= kLast; ++c) t[static_cast<size_t>(c - kFirst)] = kindOfCode(c);
        return t;
    }();
    if (code >= kFirst && code <= kLast) return kinds[static_cast<size_t>(code - kFirst)];
    return kindOfCode(code);
}

// Null is copied as an empty string, so a string item filled through here holds a text that can be
// read and freed.
static char* dupText(const char* s)
{
    if (!s) s = "";
    size_t n = std::strlen(s);
    char* p = static_cast<char*>(std::malloc(n + 1));
    std::memcpy(p, s, n + 1);
    return p;
}

char* odutStrDup(const char* s) { return dupText(s); }

static bool ownsText(const resbuf* rb) { return odGroupValueKind(rb->restype) == kGvString; }

// calloc leaves rbnext null and the value zero, so a fresh item ends its own chain and can be
// released before a value is set: free of a null pointer does nothing.
resbuf* odutNewRb(int type)
{
    resbuf* rb = static_cast<resbuf*>(std::calloc(1, sizeof(resbuf)));
    rb->restype = static_cast<short>(type);
    return rb;
}

void odutRelRb(resbuf* rb)
{
    while (rb) {
        // The link is read before the item that holds it is freed.
        resbuf* next = rb->rbnext;
        if (ownsText(rb))
            std::free(rb->resval.rstring);
        else if (odGroupValueKind(rb->restype) == kGvBinary)
            std::free(rb->resval.rbinary.buf);
        std::free(rb);
        rb = next;
    }
}

void odutSetRbString(resbuf* rb, const char* text)
{
    if (!rb) return;
    // Copied before the old text is freed, since text may point into that same string.
    char* copy = dupText(text);
    if (ownsText(rb)) std::free(rb->resval.rstring);
    rb->resval.rstring = copy;
}

resbuf* odutBuildList(int type, ...)
{
    va_list ap;
    va_start(ap, type);
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    while (type != 0 && type != RTNONE) {
        // RTDXF0 stands for group 0, which cannot be written as 0 here since 0 ends the list.
        if (type == RTDXF0) type = 0;
        resbuf* rb = odutNewRb(type);
        switch (odGroupValueKind(type)) {
        case kGvReal:
            rb->resval.rreal = va_arg(ap, double);
            break;
        case kGvPoint: {
            // The caller passes the address of three doubles; null leaves the point at 0,0,0 from
            // calloc.
            const double* p = va_arg(ap, const double*);
            if (p) std::memcpy(rb->resval.rpoint, p, sizeof rb->resval.rpoint);
            break;
        }
        case kGvShort:
            // A short passed through varargs arrives as an int.
            rb->resval.rint = static_cast<short>(va_arg(ap, int));
            break;
        case kGvLong:
            rb->resval.rlong = va_arg(ap, int32_t);
            break;
        case kGvString:
            rb->resval.rstring = dupText(va_arg(ap, const char*));
            break;
        case kGvName: {
            const int64_t* n = va_arg(ap, const int64_t*);
            if (n) {
                rb->resval.rlname[0] = n[0];
                rb->resval.rlname[1] = n[1];
            }
            break;
        }
        case kGvBinary: {
            int len = va_arg(ap, int);
            const char* data = va_arg(ap, const char*);
            rb->resval.rbinary.clen = static_cast<short>(len);
            // At least one byte is asked for, so an empty chunk does not depend on what malloc(0)
            // returns.
            rb->resval.rbinary.buf = static_cast<char*>(std::malloc(len > 0 ? len : 1));
            if (len > 0 && data) std::memcpy(rb->resval.rbinary.buf, data, len);
            break;
        }
        case kGvNone:
            break;
        }
        if (tail)
            tail->rbnext = rb;
        else
            head = rb;
        tail = rb;
        type = va_arg(ap, int);
    }
    va_end(ap);
    return head;
}

static resbuf* copyOne(const resbuf* src)
{
    if (!src) return nullptr;
    resbuf* rb = odutNewRb(src->restype);
    // The union is copied whole, then the owned pointers are replaced by copies; shared ones would
    // be freed twice when both lists are released.
    rb->resval = src->resval;
    if (ownsText(src))
        rb->resval.rstring = dupText(src->resval.rstring);
    else if (odGroupValueKind(src->restype) == kGvBinary) {
        int len = src->resval.rbinary.clen;
        rb->resval.rbinary.buf = static_cast<char*>(std::malloc(len > 0 ? len : 1));
        if (len > 0) std::memcpy(rb->resval.rbinary.buf, src->resval.rbinary.buf, len);
    }
    return rb;
}

resbuf* odutCopyList(const resbuf* src)
{
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    for (; src; src = src->rbnext) {
        resbuf* rb = copyOne(src);
        if (tail)
            tail->rbnext = rb;
        else
            head = rb;
        tail = rb;
    }
    return head;
}

resbuf* odutCopyRb(const resbuf* rb, bool whole) { return whole ? odutCopyList(rb) : copyOne(rb); }
