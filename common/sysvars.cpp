/*
 * Reads and writes host variables through a resbuf, converting between the numeric types the host
 * may answer with. Reads pass through readVar, which takes over any text and frees it, so no
 * caller has to release anything. SysVarScope uses the same two helpers to save a value, change it
 * and put it back on destruction.
 */
#include "common/sysvars.h"

#include <cstdlib>
#include <utility>

#include "host/gced.h"

namespace {

// The value as read; a text is handed over in `text` and the resbuf's copy released.
bool readVar(const char* name, resbuf& rb, std::string* text = nullptr)
{
    rb = resbuf{};
    if (gcedGetVar(name, &rb) != RTNORM) return false;
    if (rb.restype == RTSTR) {
        if (text && rb.resval.rstring) *text = rb.resval.rstring;
        // The text belongs to this side once read and is freed here even when no caller wants it.
        // Clearing the pointer keeps later copies of the resbuf from carrying a dangling one.
        std::free(rb.resval.rstring);
        rb.resval.rstring = nullptr;
    }
    return true;
}

// These three types all keep their value in rreal.
bool isReal(short type) { return type == RTREAL || type == RTANG || type == RTORINT; }

bool write(const char* name, resbuf& rb) { return gcedSetVar(name, &rb) == RTNORM; }

} // namespace

int sysVarInt(const char* name, int fallback)
{
    resbuf rb;
    if (!readVar(name, rb)) return fallback;
    if (rb.restype == RTSHORT) return rb.resval.rint;
    if (rb.restype == RTLONG) return static_cast<int>(rb.resval.rlong);
    // The cast cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (isReal(rb.restype)) return static_cast<int>(rb.resval.rreal);
    return fallback;
}

double sysVarReal(const char* name, double fallback)
{
    resbuf rb;
    if (!readVar(name, rb)) return fallback;
    if (isReal(rb.restype)) return rb.resval.rreal;
    if (rb.restype == RTSHORT) return rb.resval.rint;
    if (rb.restype == RTLONG) return static_cast<double>(rb.resval.rlong);
    return fallback;
}

bool sysVarPoint(const char* name, double out[3], short* type)
{
    resbuf rb;
    if (!readVar(name, rb) || (rb.restype != RTPOINT && rb.restype != RT3DPOINT)) return false;
    for (int i = 0; i < 3; ++i) out[i] = rb.resval.rpoint[i];
    if (type) *type = rb.restype;
    return true;
}

bool sysVarString(const char* name, std::string& out)
{
    resbuf rb;
    std::string text;
    if (!readVar(name, rb, &text)) return false;
    out = std::move(text);
    return true;
}

// A failed read and an empty text look alike here; use the other overload to tell them apart.
std::string sysVarString(const char* name)
{
    std::string text;
    sysVarString(name, text);
    return text;
}

bool setSysVarInt(const char* name, int value)
{
    resbuf rb{nullptr, RTSHORT, {}};
    // Written as a 16-bit value, so the argument must lie between -32768 and 32767.
    rb.resval.rint = static_cast<short>(value);
    return write(name, rb);
}

bool setSysVarReal(const char* name, double value)
{
    resbuf rb{nullptr, RTREAL, {}};
    rb.resval.rreal = value;
    return write(name, rb);
}

bool setSysVarString(const char* name, const std::string& value)
{
    // The resbuf needs a writable pointer, and the copy lives until the write has returned.
    std::string copy = value;
    resbuf rb{nullptr, RTSTR, {}};
    rb.resval.rstring = copy.data();
    return write(name, rb);
}

bool setSysVarPoint(const char* name, const double value[3], short pointType)
{
    resbuf rb{nullptr, pointType, {}};
    for (int i = 0; i < 3; ++i) rb.resval.rpoint[i] = value[i];
    return write(name, rb);
}

SysVarScope::SysVarScope(const char* name) : name_(name)
{
    resbuf rb;
    // Texts are left out because readVar has already freed their string, so there would be nothing
    // to write back.
    saved_ = readVar(name, rb) && rb.restype != RTSTR;
    if (saved_) old_ = rb;
}

// The delegated constructor runs first, so the old value is saved before the new one is set. The
// name is kept as a pointer and must outlive the object, as a literal does.
SysVarScope::SysVarScope(const char* name, int value) : SysVarScope(name) { setSysVarInt(name, value); }

SysVarScope::SysVarScope(const char* name, double value) : SysVarScope(name) { setSysVarReal(name, value); }

SysVarScope::~SysVarScope()
{
    if (saved_) write(name_, old_);
}
