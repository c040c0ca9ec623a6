// Drawings made for the tests of the view setup, the audit and the conversion of version-5
// drawings: entity lists built item by item and made with the host's entity-make call.
#pragma once

#include <string>
#include <vector>

#include "db/resbuf.h"
#include "host/gcdb.h"
#include "host/gced.h"

namespace pdtest {

// Builds a list of groups and xdata items in order.
class Groups {
public:
    ~Groups() { odutRelRb(head_); }
    Groups& text(int code, const std::string& t)
    {
        resbuf* rb = odutNewRb(code == 0 ? RTDXF0 : code);
        rb->restype = static_cast<short>(code);
        odutSetRbString(rb, t.c_str());
        return add(rb);
    }
    Groups& real(int code, double v)
    {
        resbuf* rb = odutNewRb(code);
        rb->resval.rreal = v;
        return add(rb);
    }
    Groups& shortValue(int code, int v)
    {
        resbuf* rb = odutNewRb(code);
        rb->resval.rint = static_cast<short>(v);
        return add(rb);
    }
    Groups& point(int code, double x, double y, double z)
    {
        resbuf* rb = odutNewRb(code);
        rb->resval.rpoint[0] = x;
        rb->resval.rpoint[1] = y;
        rb->resval.rpoint[2] = z;
        return add(rb);
    }
    Groups& xdata() { return add(odutNewRb(-3)); }
    // Makes the entity; its name in `name` when asked.
    int make(ads_name name = nullptr) const
    {
        if (!name) return gcdbEntMake(head_);
        return gcdbEntMakeX(head_, name);
    }

private:
    Groups& add(resbuf* rb)
    {
        *tail_ = rb;
        tail_ = &rb->rbnext;
        return *this;
    }
    resbuf* head_ = nullptr;
    resbuf** tail_ = &head_;
};

inline void registerApp(const char* app)
{
    if (resbuf* r = gcdbTblSearch("APPID", app, 0))
        odutRelRb(r);
    else
        gcdbRegApp(app);
}

inline void makeLayers(const std::string& names)
{
    gcedCommand(RTSTR, "_-LAYER", RTSTR, "_New", RTSTR, names.c_str(), RTSTR, "", RTNONE);
}

inline void makeEmptyBlock(const char* name)
{
    Groups b;
    b.text(0, "BLOCK").text(2, name).shortValue(70, 0).text(8, "0").point(10, 0, 0, 0);
    b.make();
    Groups e;
    e.text(0, "ENDBLK");
    e.make();
}

// A parametric object's INSERT with the EDFX5$_$PARAMETRI- items that readers count from the
// definition name on, and the given parameter pairs (number, real value).
inline void makeParametricInsert(const char* definition, const char* layer, double x, double y, double z,
                                 double rotation, const std::vector<std::pair<int, double>>& parameters)
{
    registerApp("EDFX5$_$PARAMETRI-");
    Groups g;
    g.text(0, "INSERT").text(2, "OGGETTO").text(8, layer).point(10, x, y, z).real(50, rotation);
    g.xdata().text(1001, "EDFX5$_$PARAMETRI-").text(1000, definition).text(1000, "Parametri dell'ultimo inserimento");
    g.shortValue(1070, 30).shortValue(1070, 1).point(1010, 0, 0, 0).shortValue(1070, 0).point(1010, 0, 0, 0);
    g.point(1010, 0, 0, 0);
    for (auto it = parameters.rbegin(); it != parameters.rend(); ++it) g.shortValue(1070, it->first).real(1040, it->second);
    g.make();
}

} // namespace pdtest
