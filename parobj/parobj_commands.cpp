/*
 * Runs the object commands: each turns a typed, browsed or picked source into a definition name
 * and hands contexts to the engine. Names come from askObjectName, chooseObjectFile or
 * pickParObjName, and a "." is what sends resolveObjectName to a pick in the drawing. A context
 * serves a single driver call and is freed right after it, so whatever is needed later is copied
 * out first. The mode number must fit the driver: 0 inserts, 1 modifies, 2 replaces, 3 edits
 * typologies. The commands share the last object name through the setup.
 */
#include "parobj/parobj_commands.h"

#include <cstdlib>
#include <memory>

#include "common/entutil.h"
#include "common/supportutil.h"
#include "common/sysvars.h"
#include "common/textline.h"
#include "host/gced.h"
#include "parobj/context.h"
#include "parobj/dlg_typology.h"
#include "parobj/parobj_generate.h"
#include "parobj/parobj_modify.h"
#include "parobj/parobj_replace.h"
#include "projectdata/setup_access.h"

namespace {

constexpr int kSetupLastObjectName = 98;       // ULTIMO_FMASTER
constexpr int kSetupAskParametersFirst = 258;  // SET_PARINIZIALEOBJ
constexpr int kObjectFileDialogFlags = 16 | 8; // default is a folder; library files come back bare

// A pair of zeros stands for no entity in these commands, and a null pointer counts as none too.
bool hasEntity(const ads_name e) { return e && (e[0] != 0 || e[1] != 0); }
void clearEntity(ads_name e) { e[0] = e[1] = 0; }

// The only entity of a selection ("_I" pick-first, "P" previous), when it holds exactly one.
bool singleEntityOfSelection(const char* mode, ads_name e)
{
    ads_name ss;
    if (gcedSSGet(mode, nullptr, nullptr, nullptr, ss) != RTNORM) return false;
    int32_t n = 0;
    // The tests run left to right, so e is left alone unless the selection holds exactly one
    // entity.
    const bool one = gcedSSLength(ss, &n) == RTNORM && n == 1 && gcedSSName(ss, 0, e) == RTNORM;
    // Released on both outcomes, because the host keeps a selection set until it is freed.
    gcedSSFree(ss);
    return one;
}
bool singlePickfirstEntity(ads_name e) { return singleEntityOfSelection("_I", e); }

// The file's folder, extension and everything from the first "." after the first character
// are left out.
std::string cutAtFirstDot(const std::string& name)
{
    // The search starts at index 1, so a leading dot survives: "door.v2.txt" gives "door" and
    // ".door.txt" gives ".door".
    const auto dot = name.find('.', 1);
    return dot == std::string::npos ? name : name.substr(0, dot);
}
std::string fileNamePart(const std::string& path)
{
    // A colon separates too, so "C:door" gives "door". A path ending in a separator gives an empty
    // name, which resolveObjectName tests for.
    const auto slash = path.find_last_of("/\\:");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool askAtPlacementFromSettings()
{
    // The stored number reads inverted: 0 asks for the parameters at placement, another value does
    // not.
    int ask = 0;
    getSetupShort(kSetupAskParametersFirst, ask);
    return ask == 0;
}

// A context handed to a driver: its mode and switches set, the reserved variables filled.
std::unique_ptr<ParObjContext> contextFor(const std::string& name, int mode, bool askAtPlacement)
{
    auto c = createParObjContext(name);
    c->askParametersAtPlacement = askAtPlacement;
    c->mode = mode;
    fillSystemVariables(*c);
    return c;
}

// Insertion of a definition; "Sostituisci" during placement switches to replacing objects by
// the same definition.
void insertThenReplaceOnRequest(const std::string& name)
{
    auto c = contextFor(name, 0, askAtPlacementFromSettings());
    const int result = insertParObj(*c, nullptr, nullptr, true);
    // The first context is gone before the second is created, so the replacement shares nothing
    // with the insertion but the name.
    freeParObjContext(c);
    if (result != kParObjReplaceChosen) return;
    c = contextFor(name, 2, false);
    replaceParObjs(*c);
    freeParObjContext(c);
}

void replaceByDefinition(const std::string& name)
{
    auto c = contextFor(name, 2, false);
    replaceParObjs(*c);
    freeParObjContext(c);
}

// The name prompt of OGGETTO and OGGETTOSOST: Enter takes the last name, a typed one is kept
// as the last name at once.
bool askObjectName(std::string& name)
{
    std::string last;
    getSetupString(kSetupLastObjectName, last);
    char buf[kMaxDefinitionNameChars + 1] = {};
    const std::string prompt = "\nNome del file oggetto<" + last + ">:";
    if (gcedGetString(0, prompt.c_str(), buf, sizeof buf) != RTNORM) return false;
    name = buf;
    // With nothing typed and no last name stored, name stays empty and the command ends.
    if (name.empty())
        name = last;
    else
        setSetupString(kSetupLastObjectName, name);
    return !name.empty();
}

// The object file dialog (or a typed name), then the name resolved; false ends the command.
bool chooseObjectFile(const char* title, const char* typedPrompt, const char* pickPrompt, std::string& name)
{
    std::string folder;
    getDconfigFolder(folder);
    resbuf rb{};
    if (gcedGetFileD(title, folder.c_str(), "txt", kObjectFileDialogFlags, &rb) != RTNORM) return false;
    // A string result is the chosen file, which is copied before its buffer is freed. With another
    // result type no file name came back, so it is asked on the command line.
    if (rb.restype == RTSTR) {
        name = rb.resval.rstring ? rb.resval.rstring : "";
        std::free(rb.resval.rstring);
    } else {
        char buf[kMaxDefinitionNameChars + 1] = {};
        if (gcedGetString(0, typedPrompt, buf, sizeof buf) != RTNORM || !*buf) return false;
        name = buf;
    }
    if (name.empty()) return false;
    // No entity is passed, so a typed "." leads to a pick with pickPrompt, and giving up that pick
    // makes the result false.
    ads_name none{0, 0};
    return resolveObjectName(pickPrompt, name, none) != 0;
}

} // namespace

// ---- names -------------------------------------------------------------------------------------

int pickParObjName(const char* prompt, std::string& name, ads_name entity)
{
    // An entity that fails is cleared, so the next round prompts. A preset one that is not
    // parametric is dropped silently, a picked one is reported first.
    for (;;) {
        const bool given = hasEntity(entity);
        if (!given) {
            double at[3]{};
            const int rc = gcedEntSel(prompt, entity, at);
            if (rc == RTCAN) return 0;
            if (rc != RTNORM) {
                clearEntity(entity);
                // ERRNO 7 means the pick hit nothing, so the prompt comes back; another failure,
                // such as Enter, gives 0.
                if (sysVarInt("ERRNO") == 7) continue;
                return 0;
            }
        }
        int objectClass = 0;
        // A class of 0 or less is raised to 1, since 0 tells the caller that there is no object.
        if (readParObjIdentity(entity, name, objectClass)) return objectClass > 0 ? objectClass : 1;
        if (!given) gcutPrintf("\nL'oggetto selezionato non è un oggetto parametrico");
        clearEntity(entity);
    }
}

int resolveObjectName(const char* prompt, std::string& name, ads_name entity)
{
    if (equalsNoCase(name, ".")) return pickParObjName(prompt, name, entity);
    // Example: "lib/door.txt" is cut to "lib/door"; with door.txt on the search path the name
    // becomes "door", otherwise it stays "lib/door".
    name = cutAtFirstDot(name);
    const std::string file = fileNamePart(name);
    std::string found;
    if (!file.empty() && gcedFindFile((file + ".txt").c_str(), found) == RTNORM) name = file;
    return 1;
}

// ---- commands ----------------------------------------------------------------------------------

void cmdOGGETTO()
{
    std::string name;
    if (askObjectName(name)) insertThenReplaceOnRequest(name);
}

void cmdOGGETTOSOST()
{
    std::string name;
    if (askObjectName(name)) replaceByDefinition(name);
}

void cmdOGGETTOF()
{
    std::string name;
    if (!chooseObjectFile("Scegliere il nuovo oggetto", "\nNome del nuovo file oggetto",
                          "\nSelezionare l'oggetto da inserire:", name))
        return;
    // Stored after resolving, so the cut or picked name is what OGGETTO and OGGETTOSOST offer
    // next.
    setSetupString(kSetupLastObjectName, name);
    insertThenReplaceOnRequest(name);
}

void cmdSOSTF()
{
    // The preset "." makes resolveObjectName start with a pick; the file dialog opens just when
    // that pick gives 0.
    std::string name = ".";
    ads_name none{0, 0};
    if (resolveObjectName("\nSelezionare il nuovo oggetto, Invio per sfogliare nelle cartelle:", name, none) == 0 &&
        !chooseObjectFile("Scegliere il nuovo oggetto", "\n./Nome del nuovo file oggetto",
                          "\nSelezionare il nuovo oggetto:", name))
        return;
    replaceByDefinition(name);
}

void cmdMODIFICA()
{
    ads_name e{0, 0};
    std::string name;
    int objectClass = 0;
    // A single pick-first entity skips the prompt in the first round; when it is not parametric,
    // the loop goes on by prompting.
    bool fromPickfirst = singlePickfirstEntity(e);
    bool previousTried = false;
    for (;;) {
        if (!fromPickfirst) {
            double at[3]{};
            const int rc = gcedEntSel("\nSelezionare oggetto da modificare:", e, at);
            if (rc == RTCAN) return;
            if (rc != RTNORM) {
                if (sysVarInt("ERRNO") == 7) continue;
                // The first Enter takes the previous selection when it holds one entity.
                if (previousTried) continue;
                // Set even when the previous selection proves unusable, so later Enters just
                // repeat the prompt.
                previousTried = true;
                if (!singleEntityOfSelection("P", e)) continue;
            }
        }
        fromPickfirst = false;
        if (readParObjIdentity(e, name, objectClass)) break;
        gcutPrintf("\n%s", "Entità non è un oggetto parametrico");
    }
    // The temporary definition name is refused even though the object's identity could be read.
    if (equalsNoCase(name, kTempDefinitionName)) {
        gcutPrintf("\nL'oggetto selezionato non è un oggetto parametrico");
        return;
    }
    auto c = contextFor(name, 1, false);
    modifyParObjs(*c, e);
    freeParObjContext(c);
}

void cmdCOPIAOGG()
{
    ads_name source{0, 0};
    // The result can be ignored: without exactly one entity, source stays zero and pickParObjName
    // prompts.
    singlePickfirstEntity(source);
    std::string name = ".";
    if (resolveObjectName("\nSelezionare l'oggetto da copiare:", name, source) == 0) return;
    if (equalsNoCase(name, kTempDefinitionName)) {
        gcutPrintf("\nL'oggetto selezionato non è un oggetto parametrico");
        return;
    }
    // Parameters are asked at placement whatever the setting says.
    auto c = contextFor(name, 0, true);
    insertParObj(*c, nullptr, source, true);
    freeParObjContext(c);
}

void cmdTIPOF()
{
    std::string name;
    if (!chooseObjectFile("Scegliere l'oggetto al quale modificare le tipologie",
                          "\n./Nome del file oggetto al quale modificare le tipologie",
                          "\nSelezionare l'oggetto al quale modificare le tipologie", name))
        return;
    // This context gets just its mode; the reserved variables are filled for the insertion context
    // below, by contextFor.
    auto c = createParObjContext(name);
    c->mode = 3;
    const int insert = editTypologies(*c);
    // Copied out before the context is freed, because the insertion context has to start with the
    // same typology.
    const std::string typology = c->typologyName;
    freeParObjContext(c);
    if (!insert) return;
    c = contextFor(name, 0, true);
    c->typologyName = typology;
    setSetupString(kSetupLastObjectName, c->definitionName);
    insertParObj(*c, nullptr, nullptr, true);
    freeParObjContext(c);
}
