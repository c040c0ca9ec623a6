// QA: level marks on an elevation drawing, the block "EDFX--AQ" inserted at picked points with
// the height of each measured along y from a reference point whose height the user gave.
#include <cstdio>
#include <string>

#include "common/hostutil.h"
#include "host/gced.h"
#include "projectdata/layer_defs.h"
#include "projectdata/layers.h"
#include "projectdata/program_vars.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"

namespace {

constexpr const char* kLevelMarkBlock = "EDFX--AQ";
constexpr const char* kLevelMarkLayer = "2DQUOTE_ALZATO";
constexpr int kItemReferencePoint = 96, kItemReferenceHeight = 97;

// The host variables QA changes, given back however it ends.
struct LevelMarkVars {
    int attdia = getSetIntSysVar("ATTDIA", 0);
    int attreq = getSetIntSysVar("ATTREQ", 1);
    int osmode = getSetIntSysVar("OSMODE", 32);
    int cmdecho = getSetIntSysVar("CMDECHO", 0);
    std::string clayer;
    bool layerSet = false;
    ~LevelMarkVars()
    {
        std::string ignored;
        if (layerSet) getSetStringSysVar("CLAYER", clayer, ignored);
        getSetIntSysVar("CMDECHO", cmdecho);
        getSetIntSysVar("ATTDIA", attdia);
        getSetIntSysVar("ATTREQ", attreq);
        getSetIntSysVar("OSMODE", osmode);
    }
};

} // namespace

void cmdQA()
{
    SetupPoint reference;
    getSetupPoint(kItemReferencePoint, reference);
    double height = 0.0;
    getSetupReal(kItemReferenceHeight, height);
    // A print scale without that factor would make marks of no size.
    const double factor = getPrintScaleFactor(5);
    const double scale = factor > 0.0 ? factor : 1.0;

    double p[3];
    const int st = gcedGetPoint(nullptr, "\nPunto di riferimento o Invio per confermare il precedente:", p);
    if (st == RTNORM) {
        gcedInitGet(RSG_NONULL, nullptr);
        double h = 0.0;
        if (gcedGetReal("\nInserire la quota relativa a tale punto:", &h) != RTNORM) return;
        reference = {p[0], p[1], p[2]};
        height = h;
        setSetupPoint(kItemReferencePoint, reference);
        setSetupReal(kItemReferenceHeight, height);
    } else if (st != RTNONE) {
        return;
    }
    const double offset = reference.y - height;

    LevelMarkVars vars;
    AAR_LAYERC defs;
    readSupportLayerDefs(defs);
    std::string layer = kLevelMarkLayer;
    if (!ensureLayerExists(layer, defs, false, 0.0, false, nullptr)) return;
    getSetStringSysVar("CLAYER", layer, vars.clayer);
    vars.layerSet = true;
    for (;;) {
        double at[3];
        if (gcedGetPoint(nullptr, "\nSelezionare il punto di inserimento:", at) != RTNORM) break;
        char text[64] = {};
        gcdbRToS(at[1] - offset, 2, -1, text, sizeof text);
        if (gcedCommand(RTSTR, "_-INSERT", RTSTR, kLevelMarkBlock, RT3DPOINT, at, RTREAL, scale, RTREAL, scale,
                        RTREAL, 0.0, RTSTR, text, RTNONE) != RTNORM)
            break;
    }
}
