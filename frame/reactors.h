// The reactors the module attaches: the document reactor of the frame, and the editor and
// database reactors of the parametric objects.
#pragma once

#include "db/OdDbDatabase.h"
#include "host/docman.h"

// Follows the drawing that becomes current: tolerance, modeless dialogs, status-bar panes.
class EDFXDocReactor : public GcApDocManagerReactor {
public:
    ~EDFXDocReactor() override;
    void documentBecameCurrent(GcApDocument* doc) override;
};

// The parametric objects' reactors: they pass their notifications on to the object repairs
// (parobj/parobj_reactors.h), the view modes and the modeless dialogs.
class edfxPrmtReactorED : public OdEditorReactor {
public:
    ~edfxPrmtReactorED() override;
    // An erase, stretch or rotate starts with an empty repair queue.
    void commandWillStart(const char* cmdName) override;
    // After the view-point commands the view mode follows the view direction (project data);
    // after the others the objects erased meanwhile get their walls and roofs mended.
    void commandEnded(const char* cmdName) override;
    void commandCancelled(const char* cmdName) override;
    void commandFailed(const char* cmdName) override;
    // TILEMODE changes switch the storey and view-mode display (project data).
    void sysVarWillChange(const char* varName) override;
    void sysVarChanged(const char* varName, bool success) override;
    // The open 3-D wall options dialog follows the pick-first selection.
    void pickfirstModified() override;
};

// Notes the erased, moved and copied objects and the stretched dimensions for the repairs.
class edfxPrmtReactorDB : public OdDbDatabaseReactor {
public:
    ~edfxPrmtReactorDB() override;
    void objectModified(const OdDbDatabase* db, const OdDbObject* object) override;
    void objectOpenedForModify(const OdDbDatabase* db, const OdDbObject* object) override;
    void objectAppended(const OdDbDatabase* db, const OdDbObject* object) override;
    void objectErased(const OdDbDatabase* db, const OdDbObject* object, bool erased) override;
};

extern edfxPrmtReactorED gPrmtReactorED;
extern edfxPrmtReactorDB gPrmtReactorDB;
