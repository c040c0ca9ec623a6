// The database half of the host interface: entity lists, tables, selection sets, picks,
// object snaps, and the binding of documents to their drawing databases.
// Entity names (ads_name) name an object while its drawing is open. Every function returns
// the host's status codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "db/OdDbObjectId.h"
#include "rx/OdResult.h"
#include "rx/OdSmartPtr.h"
#include "db/resbuf.h"

class OdDbDatabase;
class OdDbDatabaseReactor;
class GcApDocument;

// ---- documents and their databases ---------------------------------------------------------

// The database of a document (made on first use for a document without one).
OdDbDatabase* gchDocumentDatabase(GcApDocument* doc);
// The database commands work on: the one set with gchSetWorkingDatabase, else the current
// document's.
OdDbDatabase* gchWorkingDatabase();
// Another database for a while (null: back to the current document's). Not owned.
void gchSetWorkingDatabase(OdDbDatabase* db);
// The host application services: the working database as the module asks for it.
class GcDbHostApplicationServices {
public:
    OdDbDatabase* workingDatabase() const;
    void setWorkingDatabase(OdDbDatabase* db);
};
GcDbHostApplicationServices* gcdbHostApplicationServices();

// The current view and the viewport table's "*Active" record: the view copied into the record,
// and the record (changed by the caller) copied back into the view. RTERROR without a drawing or
// for a record no view can be made of.
int gcedVports2VportTableRecords();
int gcedVportTableRecords2Vports();
// The viewport entity of paper space that CVPORT names in a layout; null in model space or when
// the layout has no such viewport.
OdDbObjectId gcedGetCurViewportObjectId();

// Reactors attached to the database of every document, present and future.
void gchAddDatabaseReactor(OdDbDatabaseReactor* reactor);
void gchRemoveDatabaseReactor(OdDbDatabaseReactor* reactor);
// Reads a drawing file into a new database, for a document with a file name or for -INSERT of
// a file (the DXF reader is installed here; without one, files cannot be read). True on success.
using GchDrawingReader = std::function<bool(const std::string& path, OdSmartPtr<OdDbDatabase>& db)>;
void gchSetDrawingReader(GchDrawingReader reader);
// Writes a drawing (SAVEAS, WBLOCK): path, database, format text as typed ("DXF", "R12" ...).
using GchDrawingWriter = std::function<bool(const std::string& path, OdDbDatabase* db, const std::string& format)>;
void gchSetDrawingWriter(GchDrawingWriter writer);
// The platform's DXF reader and writer, installed at start.
GchDrawingReader gchDxfDrawingReader();
GchDrawingWriter gchDxfDrawingWriter();
// Names and databases.
void gchIdToName(const OdDbObjectId& id, ads_name name);
OdDbObjectId gchNameToId(const ads_name name);
// The same as a real host offers them: eOk, or eInvalidInput (id or name left null) for a null
// argument or for a name or id that names no object.
OdResult gcdbGetObjectId(OdDbObjectId& id, const ads_name name);
OdResult gcdbGetAdsName(ads_name name, const OdDbObjectId& id);

// ---- entity lists ----------------------------------------------------------------------------

// The list of an entity (or any object): (-1 name) (0 type) (330 owner) (5 handle) and its
// groups; null when erased or unknown.
resbuf* gcdbEntGet(const ads_name ent);
// The same with the xdata of the applications named (wildcards; "*" for all) after -3.
resbuf* gcdbEntGetX(const ads_name ent, const resbuf* apps);
// Applies the groups of a list to the entity named by its -1 group; RTERROR, changing
// nothing, when a group cannot be applied.
int gcdbEntMod(const resbuf* ent);
// Makes an entity from a list: into model space (paper space with 67 1), or into the block
// being defined after a BLOCK list until ENDBLK; INSERT with 66 1 and POLYLINE wait for their
// sub-entities and SEQEND. After ENDBLK the block's name is available to gcedGetInput. A null
// list abandons what was pending.
int gcdbEntMake(const resbuf* ent);
// Same; the name of the new object in result. Non-graphical objects are made without owner.
int gcdbEntMakeX(const resbuf* ent, ads_name result);
// Erases an entity, or unerases an erased one.
int gcdbEntDel(const ads_name ent);
// The next entity of the drawing after ent (the first with a null ent), sub-entities of
// inserts included.
int gcdbEntNext(const ads_name ent, ads_name result);
int gcdbEntLast(ads_name result);
int gcdbHandEnt(const char* handle, ads_name result);
int gcdbEntUpd(const ads_name ent);
// Registers an application name; RTERROR when it was already registered or is invalid.
int gcdbRegApp(const char* appName);
// A table record as a list (0 type) (2 name) (70 flags) ...; null when absent. setNext makes
// gcdbTblNext continue after it.
resbuf* gcdbTblSearch(const char* table, const char* name, int setNext);
resbuf* gcdbTblNext(const char* table, int rewind);
// RTNORM when the text is a valid symbol name; pipeAllowed lets "|" in.
int gcdbSNValid(const char* name, int pipeAllowed);
// Coordinate systems: RTSHORT 0 world, 1 user, 2 display, 3 paper display; RTENAME an
// entity's object system; RT3DPOINT an extrusion direction. disp: a displacement.
int gcedTrans(const double* pt, const resbuf* from, const resbuf* to, int disp, double* result);
int gcdbWcs2Ecs(const double* p, const double* normal, bool vec, double* result);
int gcdbEcs2Wcs(const double* p, const double* normal, bool vec, double* result);
// Intersection of two lines (segments when teston); RTNONE when there is none.
int gcdbInters(const double* from1, const double* to1, const double* from2, const double* to2, int teston,
               double* result);

// ---- selection sets ---------------------------------------------------------------------------

// Modes: null interactive; "X" everything; "_W" "_C" (pt1, pt2 corners); "_WP" "_CP" (pt1 a
// resbuf list of points); "L" last; "P" previous; "I" pick-first; ":S" one pick or window;
// ":$" with pt1 a const char* const[2] of prompts (select, remove). filter may be null.
int gcedSSGet(const char* mode, const void* pt1, const void* pt2, const resbuf* filter, ads_name ss);
int gcedSSLength(const ads_name ss, int32_t* len);
int gcedSSName(const ads_name ss, int32_t i, ads_name ent);
// Adds an entity to a set; with a null set a new set is made (with the entity when given).
int gcedSSAdd(const ads_name ent, const ads_name ss, ads_name result);
int gcedSSDel(const ads_name ent, const ads_name ss);
int gcedSSFree(const ads_name ss);
int gcedSSMemb(const ads_name ent, const ads_name ss);
// The pick-first set: gcedSSSetFirst(null) clears it; GetFirst makes a new set.
int gcedSSSetFirst(const ads_name pickset, const ads_name gripset);
int gcedSSGetFirst(resbuf** gripset, resbuf** pickset);
// Sets still open (for tests that prove a command freed its sets).
int gchOpenSelectionSetCount();
// The members of a set; empty for an unknown set.
std::vector<OdDbObjectId> gchSelectionSetIds(const ads_name ss);
// A new set of ids (for host commands).
void gchMakeSelectionSet(const std::vector<OdDbObjectId>& ids, ads_name ss);
// True when an entity's list passes a filter; RTERROR when the filter is malformed.
int gchFilterMatches(const OdDbObjectId& id, const resbuf* filter);
// Object selection as at "Select objects:" (interactive): ids in the order found.
int gchSelectObjects(std::vector<OdDbObjectId>& ids, const char* prompt = nullptr, bool single = false,
                     const char* removePrompt = nullptr);
// The previous selection (P), set by selections and commands.
void gchSetPreviousSelection(const std::vector<OdDbObjectId>& ids);

// ---- picks and object snaps ----------------------------------------------------------------------

// A point picks the nearest visible entity within the pick box; "#handle" names one. RTERROR
// with ERRNO 7 on a miss, ERRNO 52 on Enter; RTKWORD for a keyword of gcedInitGet.
int gcedEntSel(const char* prompt, ads_name ent, double* pt);
// A nested pick: the innermost entity inside blocks, the transform from its block to the world
// (rows of a 4x4 matrix) and the list of the inserts that contain it (innermost first, a new
// list the caller releases), or null when the entity is not nested. pickflag: take pt as given.
int gcedNEntSelP(const char* prompt, ads_name ent, double* pt, int pickflag, double xform[4][4], resbuf** refstkres);
// An object snap at a point: modes "_END", "_MID", "_CEN", "_NEA", "_INT", "_PER", "_INS",
// "_NOD", "_QUA", "_NON", comma-separated. RTERROR when nothing is found.
int gcedOsnap(const double* pt, const char* mode, double* result);
// Object snaps at point prompts ("_END" then the pick): installed at load; again after another
// point hook was set.
void gchInstallObjectSnaps();
// The pick box half size in drawing units.
double gchPickRadius();
// The entity nearest to a point within the pick box, in the current space; null when none.
OdDbObjectId gchPickEntity(const double* pt);

// Layers frozen in a floating viewport (CVPORT number) by VPLAYER, as folded names.
std::vector<std::string> gchViewportFrozenLayers(int viewport);
