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

// The parametric objects' reactors, attached here and given their notifications by
// parobj/ when it lands; until then they react to nothing.
class edfxPrmtReactorED : public OdEditorReactor {
public:
    ~edfxPrmtReactorED() override;
    // After the view-point commands the view mode follows the view direction (project data).
    void commandEnded(const char* cmdName) override;
    // TILEMODE changes switch the storey and view-mode display (project data).
    void sysVarWillChange(const char* varName) override;
    void sysVarChanged(const char* varName, bool success) override;
    // The open 3-D wall options dialog follows the pick-first selection.
    void pickfirstModified() override;
};

class edfxPrmtReactorDB : public OdDbDatabaseReactor {
public:
    ~edfxPrmtReactorDB() override;
};

extern edfxPrmtReactorED gPrmtReactorED;
extern edfxPrmtReactorDB gPrmtReactorDB;
