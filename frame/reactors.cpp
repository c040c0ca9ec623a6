#include "frame/reactors.h"

#include "frame/lifecycle.h"
#include "frame/links.h"

edfxPrmtReactorED gPrmtReactorED;
edfxPrmtReactorDB gPrmtReactorDB;

EDFXDocReactor::~EDFXDocReactor() = default;

void EDFXDocReactor::documentBecameCurrent(GcApDocument* doc)
{
    if (!doc) return;
    recomputeTolerance();
    edfxLinks().closeWallOptions3dDialog();
    edfxLinks().closeIfcObjectsDialog();
    edfxLinks().refreshStatusBarPanes();
}

edfxPrmtReactorED::~edfxPrmtReactorED() = default;
edfxPrmtReactorDB::~edfxPrmtReactorDB() = default;
