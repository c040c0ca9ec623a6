#include "drafting/symbols.h"

#include <cctype>
#include <vector>

#include "common/entutil.h"
#include "common/hostutil.h"
#include "common/rbutil.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "db/OdDb.h"
#include "db/OdDbBlocks.h"
#include "db/OdDbTexts.h"
#include "db/resbuf.h"
#include "host/gcdb.h"
#include "host/gced.h"
#include "parobj/deffile.h"
#include "projectdata/layer_defs.h"
#include "projectdata/layers.h"
#include "projectdata/program_vars.h"
#include "projectdata/setup_access.h"
#include "projectdata/setup_items.h"

void resetSymbolInsertState(SymbolInsertState& state) { state = SymbolInsertState(); }

bool findSymbolListEntry(const std::string& listBytes, const std::string& symbol, SymbolInsertState& state)
{
    TextLineReader reader(listBytes);
    for (std::string line; reader.readTextLine(line);) {
        if (line.size() > 123) line.resize(123);
        std::size_t i = 0;
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        const std::size_t keyStart = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (keyStart == i || !equalsNoCase(std::string_view(line).substr(keyStart, i - keyStart), symbol)) continue;
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        std::string* fields[3] = {&state.attribute1, &state.attribute2, &state.attribute3};
        for (int f = 0; f < 3 && i < line.size(); ++f) {
            const std::size_t bar = f < 2 ? line.find('|', i) : std::string::npos;
            const std::string value = line.substr(i, bar == std::string::npos ? std::string::npos : bar - i);
            if (!value.empty()) *fields[f] = value;
            if (bar == std::string::npos) break;
            i = bar + 1;
        }
        return true;
    }
    return false;
}

namespace {

// CMDECHO, ATTDIA and ATTREQ as they were before the command, written back on every path.
class InsertVars {
public:
    explicit InsertVars(SymbolInsertState& s) : s_(s)
    {
        s_.savedAttdia = getSetIntSysVar("ATTDIA", 0);
        s_.savedCmdecho = getSetIntSysVar("CMDECHO", 0);
        attreq_ = getSetIntSysVar("ATTREQ", 0);
    }
    void restore()
    {
        if (done_) return;
        getSetIntSysVar("ATTDIA", s_.savedAttdia);
        getSetIntSysVar("CMDECHO", s_.savedCmdecho);
        getSetIntSysVar("ATTREQ", attreq_);
        done_ = true;
    }
    ~InsertVars() { restore(); }

private:
    SymbolInsertState& s_;
    int attreq_ = 1;
    bool done_ = false;
};

bool askDrawing(bool block, SymbolInsertState& s, std::string& name, std::string& path)
{
    const std::string last = getSetupStringOr(99, "IP1");
    const char* what = block ? "blocco" : "simbolo";
    const std::string prompt = "\nNome del " + std::string(what) + " da inserire" +
                               (last.empty() ? std::string(":") : "<" + last + ">:");
    if (gcedGetString(0, prompt.c_str(), name) != RTNORM) return false;
    if (name.size() > 259) name.resize(259);
    if (name.empty())
        name = last;
    else
        setSetupString(99, name);
    if (name.empty()) return false;
    const std::string file = name + ".dwg";
    if (findDefinitionFile(file, path) != RTNORM) {
        gcutPrintf("\n%s: %s", file.c_str(), kMsgFileNotFound);
        return false;
    }
    if (block) {
        const int yes = askYesNo("Il blocco comprende anche attributi?<N>:", 0);
        if (yes < 0) return false;
        s.hasAttributes = yes;
    }
    return true;
}

bool askLayer(bool block, SymbolInsertState& s)
{
    const std::string last = getSetupStringOr(100, "0");
    const std::string prompt = "\nNome layer di inserimento " + std::string(block ? "blocco" : "simbolo") +
                               (last.empty() ? std::string(":") : "<" + last + ">:");
    std::string typed;
    if (gcedGetString(0, prompt.c_str(), typed) != RTNORM) return false;
    if (!typed.empty()) {
        const std::string bare = typed[0] == '=' ? typed.substr(1) : typed;
        if (bare.empty() || gcdbSNValid(bare.c_str(), 0) != RTNORM) {
            gcutPrintf("\nIl nome del layer non è valido per AutoCAD");
            return false;
        }
        setSetupString(100, typed);
        s.layer = typed;
    } else {
        s.layer = last.empty() ? "0" : last;
    }
    getSetupReal(kSetupSQPAV, s.level);
    if (equalsNoCase(s.layer, "0")) return true;
    AAR_LAYERC defs;
    readSupportLayerDefs(defs);
    if (s.layer[0] == '=') {
        s.layer.erase(0, 1);
        int onStorey = 1;
        getSetupShort(216, onStorey);
        s.storeyLevel = onStorey != 0;
    }
    return ensureLayerExists(s.layer, defs, s.storeyLevel, s.level, true, nullptr);
}

void readSymbolList(const std::string& symbol, SymbolInsertState& s)
{
    s.attribute1 = symbol;
    s.attribute2 = "-";
    s.attribute3 = "1";
    const std::string file = getSetupStringOr(10, "BART") + ".STF";
    std::string path, bytes;
    if (gcedFindFile(file.c_str(), path) != RTNORM || !readFileBytes(path, bytes)) {
        gcutPrintf("\n%s %s\n", file.c_str(), kMsgFileNotFound);
        return;
    }
    findSymbolListEntry(bytes, symbol, s);
}

bool lastEntity(ads_name e) { return gcdbEntLast(e) == RTNORM; }

bool sameEntity(const ads_name a, const ads_name b) { return a[0] == b[0] && a[1] == b[1]; }

// The texts of the first three variable attributes of the INSERT, in order.
void writeAttributeTexts(const ads_name insert, const std::vector<std::string>& texts)
{
    OdDbObjectPointer<OdDbBlockReference> ref(objectIdOf(insert), OdDb::kForRead);
    if (!ref.object()) return;
    const OdDbObjectIdArray atts = ref->attributeIds();
    ref.close();
    std::size_t k = 0;
    for (const OdDbObjectId& id : atts) {
        if (k >= texts.size()) break;
        OdDbObjectPointer<OdDbAttribute> a(id, OdDb::kForWrite);
        if (!a.object() || a->isConstant()) continue;
        a->setTextString(texts[k++]);
    }
}

// The insertion of the drawing at `path`; the new INSERT in `insert`. The point and the
// rotation come from the user; attribute prompts are left to the defaults (the texts are
// written after), so that no answer meant for an attribute reaches a block without one.
bool insertDrawing(const std::string& path, double scale, ads_name insert)
{
    ads_name before{0, 0};
    lastEntity(before);
    gcutPrintf("\nPunto e angolo di inserimento:");
    const int st = gcedCommand(RTSTR, "_-INSERT", RTSTR, path.c_str(), RTSTR, "\\", RTREAL, scale, RTSTR, "", RTSTR,
                               "\\", RTNONE);
    if (st != RTNORM || !lastEntity(insert) || sameEntity(insert, before)) return false;
    std::string type;
    getEntityTypeAndColor(insert, type, nullptr);
    return type == "INSERT";
}

// Editor, layer, level and (for a symbol) the scale mark of the new INSERT.
void finishInsert(SymbolInsertState& s, InsertVars& vars, const ads_name insert, bool openEditor, const double* scale)
{
    if (openEditor) gcedCommand(RTSTR, "_DDATTE", RTENAME, insert, RTNONE);
    gcutPrintf("\n");
    vars.restore();
    resbuf* list = gcdbEntGet(insert);
    if (!list) return;
    if (s.storeyLevel)
        if (resbuf* at = findResbufByCode(list, 10)) at->resval.rpoint[2] = s.level;
    replaceResbufItem(list, 8, s.layer);
    if (scale) {
        registerAppIfMissing(kAppSimboli);
        resbuf* tail = list;
        while (tail->rbnext) tail = tail->rbnext;
        tail->rbnext = odutBuildList(-3, 1001, kAppSimboli, 1040, *scale, RTNONE);
    }
    gcdbEntMod(list);
    gcutRelRb(list);
}

void insertSymbolOrBlock(bool block)
{
    SymbolInsertState s;
    resetSymbolInsertState(s);
    std::string name, path;
    if (!askDrawing(block, s, name, path) || !askLayer(block, s)) return;
    const bool texts = !block || s.hasAttributes;
    if (texts) readSymbolList(name, s);
    InsertVars vars(s);
    s.reserved = 0;
    const double scale = block ? getSetupRealOr(kSetupSFTMTCM, 1.0) : getPrintScaleFactor(5);
    ads_name insert;
    if (!insertDrawing(path, scale, insert)) return;
    int compute = 0;
    getSetupShort(12, compute);
    if (texts && compute == 0) writeAttributeTexts(insert, {s.attribute1, s.attribute2, s.attribute3});
    finishInsert(s, vars, insert, texts && compute != 0, block ? nullptr : &scale);
}

} // namespace

void cmdEDFINS() { insertSymbolOrBlock(false); }

void cmdEDFINB() { insertSymbolOrBlock(true); }

void cmdEDFRIQ()
{
    SymbolInsertState s;
    resetSymbolInsertState(s);
    const bool model = sysVarInt("TILEMODE", 1) == 1;
    const double unit = getSetupRealOr(kSetupSFTMTCM, 1.0);
    int n = 0;
    // A scale of zero or less would make a title block of no size.
    gcedInitGet(RSG_NONULL | RSG_NOZERO | RSG_NONEG, nullptr);
    if (gcedGetInt("\nFattore di scala stampa:", &n) != RTNORM) return;
    s.scaleText = " 1:" + std::to_string(n);
    const double scale = model ? unit * 0.01 * n : 0.1;
    std::string path;
    if (gcedFindFile(kTitleBlockFile, path) != RTNORM) {
        gcutPrintf("\nEDFRIQ.DWG:%s", kMsgFileNotFound);
        return;
    }
    InsertVars vars(s);
    const std::string drawing = sysVarString("DWGNAME");
    ads_name before{0, 0}, block;
    lastEntity(before);
    const double origin[3] = {0, 0, 0};
    if (gcedCommand(RTSTR, "_-INSERT", RTSTR, path.c_str(), RT3DPOINT, origin, RTREAL, scale, RTREAL, scale, RTREAL,
                    0.0, RTNONE) != RTNORM ||
        !lastEntity(block) || sameEntity(block, before))
        return;
    for (int guard = 0; guard < 16; ++guard) {
        const std::string running = sysVarString("CMDNAMES");
        if (running.empty() || equalsNoCase(running, "EDFXRIQ") || equalsNoCase(running, "EDFRIQ")) break;
        gcedCommand(RTSTR, "", RTNONE);
    }
    getSetIntSysVar("CMDECHO", s.savedCmdecho);
    int count = 0;
    {
        OdDbObjectPointer<OdDbBlockReference> ref(objectIdOf(block), OdDb::kForRead);
        const OdDbObjectIdArray atts = ref.object() ? ref->attributeIds() : OdDbObjectIdArray();
        ref.close();
        for (const OdDbObjectId& id : atts) {
            OdDbObjectPointer<OdDbAttribute> a(id, OdDb::kForWrite);
            if (!a.object()) continue;
            ++count;
            if (equalsNoCase(a->tag(), "SCALA"))
                a->setTextString(s.scaleText);
            else if (equalsNoCase(a->tag(), "FILE"))
                a->setTextString(drawing);
            else if (equalsNoCase(a->tag(), "NR"))
                a->setTextString("1");
        }
    }
    getSetIntSysVar("CMDECHO", 0);
    if (count > 0 && gcedCommand(RTSTR, "_DDATTE", RTENAME, block, RTNONE) != RTNORM) return;
    gcutPrintf("\nPosizionare il riquadro cartiglio:");
    if (gcedCommand(RTSTR, "_MOVE", RTENAME, block, RTSTR, "", RT3DPOINT, origin, RTSTR, "\\", RTNONE) != RTNORM)
        gcdbEntDel(block);
}
