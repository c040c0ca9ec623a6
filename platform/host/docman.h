// Documents, the document manager and its reactors; the editor and its reactors.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "host/sysvars.h"

class OdDbDatabase; // bound by the database half of the host

// Lock modes of a document.
namespace GcAp {
enum DocLockMode {
    kNone = 0x00,
    kAutoWrite = 0x01,
    kNotLocked = 0x02,
    kWrite = 0x04,
    kProtectedAutoWrite = 0x14,
    kRead = 0x20,
    kXWrite = 0x40,
};
}
using GcApLockMode = GcAp::DocLockMode;

class GcApDocument {
public:
    // The drawing of this document (null until the database half binds one).
    OdDbDatabase* database() const { return database_; }
    void setDatabase(OdDbDatabase* db) { database_ = db; }
    // Full path of the drawing file ("Drawing1.dwg" for a new, unnamed one).
    const std::string& fileName() const { return fileName_; }
    void setFileName(std::string path) { fileName_ = std::move(path); }
    // The drawing's name without folder, and its folder with a trailing separator.
    std::string docTitle() const;
    std::string folder() const;

    GcApLockMode lockMode() const;
    int lockCount() const { return static_cast<int>(locks_.size()); }
    bool isQuiescent() const;

    // Values of the per-document and (until bound) header system variables.
    std::map<std::string, gch::SysVarValue>& sysVarValues() { return vars_; }
    // Strings sent for execution after the current command (one command line per "\n").
    std::deque<std::string>& pendingInput() { return pending_; }
    // Whether each pending string is echoed on the command line.
    std::deque<bool>& pendingEcho() { return pendingEcho_; }

private:
    friend class GcApDocManager;
    OdDbDatabase* database_ = nullptr;
    std::string fileName_;
    std::vector<GcApLockMode> locks_;
    bool lockedChanges_ = false; // the outermost write lock, outside a command, opened an undo step
    std::map<std::string, gch::SysVarValue> vars_;
    std::deque<std::string> pending_;
    std::deque<bool> pendingEcho_;
};

class GcApDocManagerReactor {
public:
    virtual ~GcApDocManagerReactor();
    virtual void documentCreateStarted(GcApDocument*) {}
    virtual void documentCreated(GcApDocument*) {}
    virtual void documentToBeDestroyed(GcApDocument*) {}
    virtual void documentDestroyed(const char* fileName) { (void)fileName; }
    virtual void documentLockModeWillChange(GcApDocument*, GcApLockMode current, GcApLockMode next)
    {
        (void)current;
        (void)next;
    }
    virtual void documentLockModeChanged(GcApDocument*, GcApLockMode previous, GcApLockMode current)
    {
        (void)previous;
        (void)current;
    }
    virtual void documentBecameCurrent(GcApDocument*) {}
    virtual void documentToBeActivated(GcApDocument*) {}
    virtual void documentToBeDeactivated(GcApDocument*) {}
    virtual void documentActivated(GcApDocument*) {}
};

class GcApDocManager {
public:
    // The current document: the one commands work on. A manager without documents makes
    // "Drawing1.dwg" on first use, so that there is always one.
    GcApDocument* curDocument();
    GcApDocument* mdiActiveDocument();
    int documentCount() const { return static_cast<int>(docs_.size()); }
    GcApDocument* document(int index) const;
    bool isDocument(const GcApDocument* doc) const;

    // Opens a new document for a drawing file (empty: a new unnamed drawing) and makes it
    // current and active.
    GcApDocument* appendDocument(const std::string& fileName = std::string());
    // Closes a document; the next one becomes current. Returns false for an unknown document or
    // one that is locked.
    bool closeDocument(GcApDocument* doc);
    // Makes a document current (and active). Returns false for an unknown document.
    bool setCurDocument(GcApDocument* doc, bool activate = true);
    bool activateDocument(GcApDocument* doc) { return setCurDocument(doc, true); }

    // Locks nest: each lockDocument needs its unlockDocument. Returns 0 (success) or a
    // non-zero error for an unknown document or a conflicting lock.
    int lockDocument(GcApDocument* doc, GcApLockMode mode = GcAp::kWrite, const char* globalCmdName = nullptr,
                     const char* localCmdName = nullptr, bool prompt = true);
    int unlockDocument(GcApDocument* doc);

    // Queues a command line for the document, run after the current command ends. A "\n" ends
    // each command line. Returns 0, or non-zero for an unknown document.
    int sendStringToExecute(GcApDocument* doc, const std::string& text, bool activate = true,
                            bool wrapUpInactiveDoc = false, bool echoString = true);

    void addReactor(GcApDocManagerReactor* reactor);
    void removeReactor(GcApDocManagerReactor* reactor);

    // Closes every document (tests and the console host at exit).
    void closeAll();

private:
    std::vector<GcApDocument*> docs_;
    GcApDocument* cur_ = nullptr;
    std::vector<GcApDocManagerReactor*> reactors_;
    int unnamed_ = 0;
    template <class F>
    void notify(F f);
};

GcApDocManager* gcDocManagerPtr();
#define gcDocManager gcDocManagerPtr()

// The editor: commands, picks and system variables report to its reactors.
class OdEditorReactor {
public:
    virtual ~OdEditorReactor();
    virtual void commandWillStart(const char* cmdName) { (void)cmdName; }
    virtual void commandEnded(const char* cmdName) { (void)cmdName; }
    virtual void commandCancelled(const char* cmdName) { (void)cmdName; }
    virtual void commandFailed(const char* cmdName) { (void)cmdName; }
    virtual void lispWillStart(const char* firstLine) { (void)firstLine; }
    virtual void lispEnded() {}
    virtual void lispCancelled() {}
    virtual void pickfirstModified() {}
    virtual void sysVarWillChange(const char* varName) { (void)varName; }
    virtual void sysVarChanged(const char* varName, bool success)
    {
        (void)varName;
        (void)success;
    }
};

class OdEditor {
public:
    void addReactor(OdEditorReactor* reactor);
    void removeReactor(OdEditorReactor* reactor);
    int reactorCount() const { return static_cast<int>(reactors_.size()); }

    // Notification entry points; the host calls them, the database half calls pickfirstModified when the
    // pick-first set changes.
    void fireCommandWillStart(const char* name);
    void fireCommandEnded(const char* name);
    void fireCommandCancelled(const char* name);
    void fireCommandFailed(const char* name);
    void fireLispWillStart(const char* firstLine);
    void fireLispEnded();
    void fireLispCancelled();
    void firePickfirstModified();
    void fireSysVarWillChange(const char* name);
    void fireSysVarChanged(const char* name, bool success);

private:
    std::vector<OdEditorReactor*> reactors_;
    template <class F>
    void notify(F f);
};

OdEditor* odedEditor();
