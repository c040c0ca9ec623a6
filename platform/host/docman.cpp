/*
 * Keeps the open documents in one list with one of them current, and tells the registered reactors
 * about each step of creating, switching, locking and closing them. Documents are allocated in
 * appendDocument and deleted in closeDocument, so a pointer to one is good only until it is
 * closed. Each document carries its own stack of locks and its queue of strings to run; a document
 * that still holds a lock refuses to close. The editor half holds no command state and merely
 * relays command, LISP, pick-first and system variable events to its own reactors.
 */
#include "host/docman.h"

#include <algorithm>

#include "host/commands.h"
#include "host/textutil.h"

// ---- documents -------------------------------------------------------------------------------

std::string GcApDocument::docTitle() const
{
    auto slash = fileName_.find_last_of("/\\");
    return slash == std::string::npos ? fileName_ : fileName_.substr(slash + 1);
}

std::string GcApDocument::folder() const
{
    // The separator stays in the result: "/a/b.dwg" gives "/a/", while "Drawing1.dwg" gives an
    // empty string.
    auto slash = fileName_.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : fileName_.substr(0, slash + 1);
}

GcApLockMode GcApDocument::lockMode() const
{
    if (locks_.empty()) return GcAp::kNotLocked;
    // The strongest lock held.
    GcApLockMode m = locks_.front();
    // The enum values do not rank the modes (kRead is 0x20, kWrite 0x04), so the order is spelled
    // out: kXWrite, kWrite, kProtectedAutoWrite, then the rest, among which the oldest lock wins.
    // Locks of kRead, kProtectedAutoWrite and kWrite give kWrite; kAutoWrite followed by kRead
    // gives kAutoWrite.
    for (GcApLockMode l : locks_)
        if (l == GcAp::kXWrite || (l == GcAp::kWrite && m != GcAp::kXWrite) ||
            (l == GcAp::kProtectedAutoWrite && m != GcAp::kXWrite && m != GcAp::kWrite))
            m = l;
    return m;
}

bool GcApDocument::isQuiescent() const { return locks_.empty(); }

GcApDocManagerReactor::~GcApDocManagerReactor() = default;

// ---- the manager ---------------------------------------------------------------------------------

template <class F>
void GcApDocManager::notify(F f)
{
    // A reactor may remove itself (or others) while it is called.
    std::vector<GcApDocManagerReactor*> copy = reactors_;
    // The live list is checked before each call, so a reactor removed by an earlier one is
    // skipped; one added meanwhile first hears the next event.
    for (GcApDocManagerReactor* r : copy)
        if (std::find(reactors_.begin(), reactors_.end(), r) != reactors_.end()) f(r);
}

GcApDocument* GcApDocManager::curDocument()
{
    if (!cur_) appendDocument();
    return cur_;
}

GcApDocument* GcApDocManager::mdiActiveDocument() { return curDocument(); }

GcApDocument* GcApDocManager::document(int index) const
{
    return index >= 0 && index < documentCount() ? docs_[static_cast<std::size_t>(index)] : nullptr;
}

bool GcApDocManager::isDocument(const GcApDocument* doc) const
{
    return doc && std::find(docs_.begin(), docs_.end(), doc) != docs_.end();
}

GcApDocument* GcApDocManager::appendDocument(const std::string& fileName)
{
    auto* doc = new GcApDocument;
    // Only unnamed drawings advance the counter, and closing one does not give its number back.
    doc->fileName_ = fileName.empty() ? "Drawing" + std::to_string(++unnamed_) + ".dwg" : fileName;
    notify([&](GcApDocManagerReactor* r) { r->documentCreateStarted(doc); });
    // The document must be listed before documentCreated goes out: the database binder reacts by
    // calling gchDocumentDatabase, which makes no database for a document isDocument does not
    // know.
    docs_.push_back(doc);
    notify([&](GcApDocManagerReactor* r) { r->documentCreated(doc); });
    setCurDocument(doc, true);
    return doc;
}

bool GcApDocManager::closeDocument(GcApDocument* doc)
{
    if (!isDocument(doc) || !doc->locks_.empty()) return false;
    // Sent while the document is still listed and alive, since reactors such as the database
    // binder still use it to let go of its drawing.
    notify([&](GcApDocManagerReactor* r) { r->documentToBeDestroyed(doc); });
    std::string name = doc->fileName_;
    std::erase(docs_, doc);
    bool wasCur = cur_ == doc;
    // Cleared before the delete so that the later setCurDocument does not announce the
    // deactivation of a document that is gone. The last document in the list then takes over; with
    // none left, curDocument makes a new one when next asked.
    if (wasCur) cur_ = nullptr;
    delete doc;
    notify([&](GcApDocManagerReactor* r) { r->documentDestroyed(name.c_str()); });
    if (wasCur && !docs_.empty()) setCurDocument(docs_.back(), true);
    return true;
}

bool GcApDocManager::setCurDocument(GcApDocument* doc, bool activate)
{
    if (!isDocument(doc)) return false;
    // Choosing the document that is already current succeeds without any notification.
    if (doc == cur_) return true;
    if (activate) {
        if (cur_) notify([&](GcApDocManagerReactor* r) { r->documentToBeDeactivated(cur_); });
        notify([&](GcApDocManagerReactor* r) { r->documentToBeActivated(doc); });
    }
    // Reactors hear of the coming switch while the old document is still current, and of its
    // completion afterwards. Without activate only documentBecameCurrent is sent.
    cur_ = doc;
    notify([&](GcApDocManagerReactor* r) { r->documentBecameCurrent(doc); });
    if (activate) notify([&](GcApDocManagerReactor* r) { r->documentActivated(doc); });
    return true;
}

int GcApDocManager::lockDocument(GcApDocument* doc, GcApLockMode mode, const char* globalCmdName, const char*, bool)
{
    if (!isDocument(doc)) return 1;
    GcApLockMode before = doc->lockMode();
    // An exclusive lock excludes every other one; everything runs on one thread, so other
    // locks nest.
    if (before == GcAp::kXWrite || (mode == GcAp::kXWrite && !doc->locks_.empty())) return 2;
    notify([&](GcApDocManagerReactor* r) { r->documentLockModeWillChange(doc, before, mode); });
    // Tested before the lock is pushed, so only the first lock can open an undo step: a kWrite
    // nested in a kRead opens none, nor does a lock on a document that is not current.
    if (doc->locks_.empty() && (mode == GcAp::kWrite || mode == GcAp::kXWrite) && !gch::isCommandActive() &&
        doc == curDocument()) {
        doc->lockedChanges_ = true;
        gch::beginLockedChanges(globalCmdName);
    }
    doc->locks_.push_back(mode);
    GcApLockMode after = doc->lockMode();
    notify([&](GcApDocManagerReactor* r) { r->documentLockModeChanged(doc, before, after); });
    return 0;
}

int GcApDocManager::unlockDocument(GcApDocument* doc)
{
    if (!isDocument(doc) || doc->locks_.empty()) return 1;
    GcApLockMode before = doc->lockMode();
    // Locks come off in reverse order of taking, whatever their mode. The undo step closes with
    // the last one, and only if lockDocument opened it.
    doc->locks_.pop_back();
    if (doc->locks_.empty() && doc->lockedChanges_) {
        doc->lockedChanges_ = false;
        gch::endLockedChanges();
    }
    GcApLockMode after = doc->lockMode();
    notify([&](GcApDocManagerReactor* r) { r->documentLockModeChanged(doc, before, after); });
    return 0;
}

int GcApDocManager::sendStringToExecute(GcApDocument* doc, const std::string& text, bool activate,
                                        bool wrapUpInactiveDoc, bool echoString)
{
    (void)wrapUpInactiveDoc;
    if (!isDocument(doc)) return 1;
    // Nothing runs here. The text and its echo flag go into two parallel queues, which must grow
    // and shrink together.
    doc->pending_.push_back(text);
    doc->pendingEcho_.push_back(echoString);
    if (activate) setCurDocument(doc, true);
    return 0;
}

void GcApDocManager::addReactor(GcApDocManagerReactor* reactor)
{
    if (reactor && std::find(reactors_.begin(), reactors_.end(), reactor) == reactors_.end())
        reactors_.push_back(reactor);
}

void GcApDocManager::removeReactor(GcApDocManagerReactor* reactor) { std::erase(reactors_, reactor); }

void GcApDocManager::closeAll()
{
    // closeDocument refuses a locked document, so a lock left in place would keep the loop below
    // from ever ending.
    for (GcApDocument* d : docs_) d->locks_.clear();
    while (!docs_.empty()) closeDocument(docs_.back());
    cur_ = nullptr;
    unnamed_ = 0;
}

GcApDocManager* gcDocManagerPtr()
{
    // Built on the first call, so static objects in other source files, such as the database
    // binder's installer, can register reactors during start-up whatever the order of
    // initialization.
    static GcApDocManager manager;
    return &manager;
}

// ---- the editor ------------------------------------------------------------------------------

OdEditorReactor::~OdEditorReactor() = default;

template <class F>
void OdEditor::notify(F f)
{
    std::vector<OdEditorReactor*> copy = reactors_;
    for (OdEditorReactor* r : copy)
        if (std::find(reactors_.begin(), reactors_.end(), r) != reactors_.end()) f(r);
}

void OdEditor::addReactor(OdEditorReactor* reactor)
{
    if (reactor && std::find(reactors_.begin(), reactors_.end(), reactor) == reactors_.end())
        reactors_.push_back(reactor);
}

void OdEditor::removeReactor(OdEditorReactor* reactor) { std::erase(reactors_, reactor); }

// This and the functions below keep no record of what was fired, so matching each start with one
// end, cancel or failure is up to the caller.
void OdEditor::fireCommandWillStart(const char* n)
{
    notify([&](OdEditorReactor* r) { r->commandWillStart(n); });
}
void OdEditor::fireCommandEnded(const char* n)
{
    notify([&](OdEditorReactor* r) { r->commandEnded(n); });
}
void OdEditor::fireCommandCancelled(const char* n)
{
    notify([&](OdEditorReactor* r) { r->commandCancelled(n); });
}
void OdEditor::fireCommandFailed(const char* n)
{
    notify([&](OdEditorReactor* r) { r->commandFailed(n); });
}
void OdEditor::fireLispWillStart(const char* l)
{
    notify([&](OdEditorReactor* r) { r->lispWillStart(l); });
}
void OdEditor::fireLispEnded()
{
    notify([&](OdEditorReactor* r) { r->lispEnded(); });
}
void OdEditor::fireLispCancelled()
{
    notify([&](OdEditorReactor* r) { r->lispCancelled(); });
}
void OdEditor::firePickfirstModified()
{
    notify([&](OdEditorReactor* r) { r->pickfirstModified(); });
}
void OdEditor::fireSysVarWillChange(const char* n)
{
    notify([&](OdEditorReactor* r) { r->sysVarWillChange(n); });
}
void OdEditor::fireSysVarChanged(const char* n, bool ok)
{
    notify([&](OdEditorReactor* r) { r->sysVarChanged(n, ok); });
}

OdEditor* odedEditor()
{
    static OdEditor editor;
    return &editor;
}
