/*
 * Keeps a registry of named resource modules and answers lookups of dialog templates, strings and
 * bitmaps in them. A module handle is the address of a list entry, so it stays valid until that
 * module is unregistered. Registration comes first and sets up two shared handles: the current
 * one, which the string helpers without a module argument read, and the first one, which stands
 * for the program instance. Lookups given a null handle or an unknown id return an empty result.
 */
#include <list>

#include "ui/uiresource.h"
#include "win/winshell.h"

namespace {
std::list<ResourceModule> gModules; // stable addresses
HINSTANCE gCurrent = nullptr;
HINSTANCE gFirst = nullptr;
AFX_MODULE_STATE gStaticState;
} // namespace

const char* ctlKindName(CtlKind k)
{
    switch (k) {
    case CtlKind::Dialog:
        return "dialog";
    case CtlKind::Static:
        return "static";
    case CtlKind::Picture:
        return "picture";
    case CtlKind::Button:
        return "button";
    case CtlKind::CheckBox:
        return "check";
    case CtlKind::RadioButton:
        return "radio";
    case CtlKind::GroupBox:
        return "group";
    case CtlKind::Edit:
        return "edit";
    case CtlKind::ComboBox:
        return "combo";
    case CtlKind::ListBox:
        return "listbox";
    case CtlKind::ListCtrl:
        return "listview";
    case CtlKind::TreeCtrl:
        return "tree";
    case CtlKind::Slider:
        return "slider";
    case CtlKind::ScrollBar:
        return "scrollbar";
    case CtlKind::Header:
        return "header";
    }
    return "?";
}

HINSTANCE registerResourceModule(const std::string& name, const DlgTemplate* dialogs, std::size_t dialogCount,
                                 const StringResource* strings, std::size_t stringCount, const BitmapResource* bitmaps,
                                 std::size_t bitmapCount)
{
    // Registering a known name adds to the existing module, and an id already there takes the
    // newer entry.
    HINSTANCE m = findResourceModule(name);
    if (!m) {
        gModules.push_back(ResourceModule{});
        m = &gModules.back();
        m->name = name;
    }
    // Only the address of each template is stored, so the caller's array must outlive the module.
    for (std::size_t i = 0; dialogs && i < dialogCount; ++i) m->dialogs[dialogs[i].id] = &dialogs[i];
    for (std::size_t i = 0; strings && i < stringCount; ++i)
        m->strings[strings[i].id] = strings[i].text ? strings[i].text : "";
    for (std::size_t i = 0; bitmaps && i < bitmapCount; ++i)
        m->bitmaps[bitmaps[i].id] = bitmaps[i].file ? bitmaps[i].file : "";
    // The first module also becomes the one that AFX_MAINTAIN_STATE2 switches to through the
    // static state.
    if (!gFirst) {
        gFirst = m;
        gStaticState.m_hCurrentResourceHandle = m;
    }
    if (!gCurrent) gCurrent = m;
    return m;
}

HINSTANCE findResourceModule(const std::string& name)
{
    for (ResourceModule& m : gModules)
        if (m.name == name) return &m;
    return nullptr;
}

void unregisterResourceModule(HINSTANCE module)
{
    if (!module) return;
    // No other module takes over as current: string lookups come back empty until a handle is set
    // or a module is registered.
    if (gCurrent == module) gCurrent = nullptr;
    if (gFirst == module) {
        gFirst = nullptr;
        gStaticState.m_hCurrentResourceHandle = nullptr;
    }
    gModules.remove_if([&](const ResourceModule& m) { return &m == module; });
    // The oldest remaining module moves up, so the instance handle is null only when the list is
    // empty.
    if (!gFirst && !gModules.empty()) {
        gFirst = &gModules.front();
        gStaticState.m_hCurrentResourceHandle = gFirst;
    }
}

HINSTANCE AfxGetResourceHandle() { return gCurrent; }
void AfxSetResourceHandle(HINSTANCE module) { gCurrent = module; }
HINSTANCE AfxGetInstanceHandle() { return gFirst; }
AFX_MODULE_STATE* AfxGetStaticModuleState() { return &gStaticState; }

// Switches the current module for the lifetime of the object. A null state, or one without a
// handle, leaves the current module as it is. Nested objects must end in reverse order, since each
// restores what it saw.
AFX_MAINTAIN_STATE2::AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state) : previous_(gCurrent)
{
    if (state && state->m_hCurrentResourceHandle) gCurrent = state->m_hCurrentResourceHandle;
}
AFX_MAINTAIN_STATE2::~AFX_MAINTAIN_STATE2() { gCurrent = previous_; }

const DlgTemplate* findDialogTemplate(HINSTANCE module, int id)
{
    if (!module) return nullptr;
    auto it = module->dialogs.find(id);
    return it == module->dialogs.end() ? nullptr : it->second;
}

// Returns the length, so a missing string and an empty one both give 0.
int LoadString(HINSTANCE module, UINT id, std::string& out)
{
    out.clear();
    if (!module) return 0;
    auto it = module->strings.find(id);
    if (it == module->strings.end()) return 0;
    out = it->second;
    return static_cast<int>(out.size());
}

BOOL AfxLoadString(UINT id, std::string& out) { return LoadString(gCurrent, id, out) > 0; }

std::string loadResourceString(UINT id)
{
    std::string s;
    LoadString(gCurrent, id, s);
    return s;
}

HBITMAP loadResourceBitmap(HINSTANCE module, int id)
{
    if (!module) return nullptr;
    auto it = module->bitmaps.find(id);
    if (it == module->bitmaps.end() || it->second.empty()) return nullptr;
    std::optional<std::string> path;
    // The module's own folder wins; the support path is searched only when the folder is unset or
    // lacks the file.
    if (!module->bitmapFolder.empty()) path = findInFolderNoCase(module->bitmapFolder, it->second);
    if (!path) path = findOnSupportPath(it->second);
    if (!path) return nullptr;
    return loadPictureFile(*path);
}
