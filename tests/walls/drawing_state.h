// Every live entity of the drawing in this process as text, to compare before and after an
// edit that must change it or leave it as it was.
#pragma once

#include <string>
#include <vector>

#include "host/gcdb.h"

namespace walledit_test {

// Every live entity: handle, type, layer, points, xdata texts, points and reals.
inline std::vector<std::string> drawingState()
{
    std::vector<std::string> out;
    ads_name e;
    for (int st = gcdbEntNext(nullptr, e); st == RTNORM; st = gcdbEntNext(e, e)) {
        resbuf apps{nullptr, RTSTR, {}};
        apps.resval.rstring = const_cast<char*>("*");
        OdRbList l(gcdbEntGetX(e, &apps));
        if (!l) continue;
        std::string s;
        for (const resbuf* p = l.get(); p; p = p->rbnext) {
            if (p->restype == 5 || p->restype == 0 || p->restype == 8 || p->restype == 1000 || p->restype == 1001)
                s += std::string(p->resval.rstring) + " ";
            if (p->restype == 10 || p->restype == 11 || p->restype == 1011)
                s += std::to_string(p->resval.rpoint[0]) + "," + std::to_string(p->resval.rpoint[1]) + " ";
            if (p->restype == 1040) s += std::to_string(p->resval.rreal) + " ";
        }
        out.push_back(s);
    }
    return out;
}

} // namespace walledit_test
