// What the DXF writers of every version write alike: the frame of the sections, the start of the
// header, the symbol tables' records, the blocks and their entities walked in order, each object
// as its own groups, objects opened for read while they are written, and a fault turned into the
// status and message the caller gets. Each writer adds what its version writes otherwise.
#pragma once
#include <functional>
#include <string>

#include "db/OdDbSymbolTable.h"
#include "dxf/OdDxf.h"
#include "dxf/OdDxfTextFiler.h"

// Opens an object for read unless it is readable already; closes what it opened.
class OdDxfReadOpen {
public:
    explicit OdDxfReadOpen(const OdDbObjectId& id);
    ~OdDxfReadOpen()
    {
        if (m_opened) m_opened->close();
    }
    OdDxfReadOpen(const OdDxfReadOpen&) = delete;
    OdDxfReadOpen& operator=(const OdDxfReadOpen&) = delete;
    OdDbObject* get() const { return m_o; }

private:
    OdDbObject* m_o = nullptr;
    OdDbObject* m_opened = nullptr; // m_o when opened here
};

class OdDxfWriterBase {
public:
    // The errno of a failed write to the file, 0 when none.
    int writeError() const { return m_errno; }

protected:
    // With a file, the text goes to it in pieces as it grows; without, it is kept whole.
    explicit OdDxfWriterBase(OdDbDatabase* db, int fd = -1) : m_db(db), m_fd(fd) {}
    virtual ~OdDxfWriterBase() = default;
    OdDxfWriterBase(const OdDxfWriterBase&) = delete;
    OdDxfWriterBase& operator=(const OdDxfWriterBase&) = delete;

    void beginSection(const char* name);
    void endSection();
    void endOfFile();
    // SECTION HEADER with the groups every version begins it with: $ACADVER and $DWGCODEPAGE.
    void beginHeader(const char* acadver);
    // $HANDSEED: above every handle in the file.
    void handseed(const OdDbHandle& seed);
    // An object as its own groups: its type, its fields, its extended data.
    void object(const char* type, const OdDbObject* o);
    // The fields and extended data alone, for a writer that puts groups of its own after the type.
    void fields(const OdDbObject* o);
    // A record of the symbol table named table (DIMSTYLE records carry their handle in group 105).
    void record(const char* table, const OdDbObject* rec);
    // TABLE, what body writes, ENDTAB: nothing when the database has no table of that name.
    void table(const char* name, const std::function<void(const OdDbSymbolTable*)>& body);
    // The table's records in order, each open for read while fn writes it; erased ones left out.
    void forEachRecord(const OdDbSymbolTable* t, const std::function<void(const OdDbObjectId&, OdDbObject*)>& fn);
    // Each block table record in order, open for read while fn writes it; erased ones left out.
    void forEachBlock(const std::function<void(OdDbBlockTableRecord*)>& fn);
    // The entities of a block in order, each through entity().
    void entitiesOf(const OdDbObjectId& btrId);
    void entitiesOf(const OdDbBlockTableRecord* btr);
    // One entity open for read, written by writeEntity, then the sub-entities it owns.
    void entity(const OdDbObjectId& id);
    // Writes a live entity; false when no sub-entities are to follow it (nothing written, or
    // written as other kinds).
    virtual bool writeEntity(OdDbObject* o) = 0;
    // The writer's filer, a member of its own kind: the writer's many calls to it are bound
    // where it makes them, not looked up each time.
    virtual OdDxfTextFiler& filer() = 0;
    // Room for the text: a piece of the file at a time, or the whole text of wholeSize bytes.
    void reserveOutput(size_t wholeSize);
    // Hands the text written so far to the file once it is large, or always.
    void flush(bool always);

    OdDbDatabase* m_db;

private:
    int m_fd;
    int m_errno = 0;
};

// Runs a writer: a fault the database library throws, or memory running out, gives its status
// and the message a user sees in why; eOk when body ran through.
OdResult odDxfWriteGuarded(const std::function<void()>& body, std::string& why);
// Sets err for a failed write and gives r back.
OdResult odDxfWriteFailed(OdDxfError* err, OdResult r, const std::string& message);
