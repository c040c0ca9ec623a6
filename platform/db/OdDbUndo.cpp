// The undo history of a drawing database: steps recorded, undone and redone.
#include "db/OdDbUndo.h"

#include <algorithm>
#include <limits>

#include "db/OdDbDatabase.h"
#include "db/OdDbFiler.h"

struct OdDbUndoHistory::Rec {
    enum Kind : uint8_t { kObject, kAppended, kHeader };
    Kind kind = kObject;
    bool erased = false;    // kObject: the erased flag of the state kept
    bool hadHeader = false; // kHeader: whether the variable existed
    OdDbStub* stub = nullptr;
    std::vector<uint8_t> state; // kObject: the filed fields
    std::string header;
    OdDbHeaderValue value;
};

struct OdDbUndoHistory::Step {
    std::string name;
    bool mark = false;
    bool counts = false; // a step even without changes
    std::vector<Rec> recs;
};

OdDbUndoHistory::OdDbUndoHistory(OdDbDatabase* db) : m_db(db) {}
OdDbUndoHistory::~OdDbUndoHistory() = default;

bool OdDbUndoHistory::isRecording() const { return m_open && m_control != kControlNone; }

void OdDbUndoHistory::beginCommand(const std::string& name, bool counts)
{
    ++m_cmdDepth;
    if (!m_open) {
        m_open = std::make_unique<Step>();
        m_open->name = name;
    }
    if (counts) m_open->counts = true;
}

void OdDbUndoHistory::endCommand()
{
    if (m_cmdDepth > 0) --m_cmdDepth;
    closeStepIfDone();
}

void OdDbUndoHistory::beginGroup()
{
    ++m_groupDepth;
    if (!m_open) {
        m_open = std::make_unique<Step>();
        m_open->name = "GROUP";
    }
}

bool OdDbUndoHistory::endGroup()
{
    if (m_groupDepth == 0) return false;
    --m_groupDepth;
    closeStepIfDone();
    return true;
}

void OdDbUndoHistory::abandonOpenSteps()
{
    m_cmdDepth = m_groupDepth = 0;
    closeStepIfDone();
}

void OdDbUndoHistory::mark()
{
    if (m_control != kControlAll) return;
    flushOpen();
    Step s;
    s.mark = true;
    m_undo.push_back(std::move(s));
}

void OdDbUndoHistory::closeStepIfDone()
{
    if (stepOpen() || !m_open) return;
    Step s = std::move(*m_open);
    m_open.reset();
    m_touched.clear();
    m_headersTouched.clear();
    if (!s.recs.empty() || s.counts) pushStep(std::move(s));
}

// What the running command changed so far becomes a step of its own, so that an undo issued
// inside it starts from the present state; the command goes on recording into a new step,
// which has its count already.
void OdDbUndoHistory::flushOpen()
{
    if (!m_open || m_open->recs.empty()) return;
    Step s = std::move(*m_open);
    m_open = std::make_unique<Step>();
    m_open->name = s.name;
    m_touched.clear();
    m_headersTouched.clear();
    pushStep(std::move(s));
}

void OdDbUndoHistory::pushStep(Step&& s)
{
    if (m_control == kControlNone) return;
    m_redo.clear();
    m_undo.push_back(std::move(s));
    trimToControl();
}

void OdDbUndoHistory::trimToControl()
{
    if (m_control == kControlOne && m_undo.size() > 1) m_undo.erase(m_undo.begin(), m_undo.end() - 1);
}

void OdDbUndoHistory::setControl(Control c)
{
    m_control = c;
    if (c == kControlNone) clear();
    // One keeps no marks: only the last step.
    if (c == kControlOne) {
        std::erase_if(m_undo, [](const Step& s) { return s.mark; });
        trimToControl();
    }
}

void OdDbUndoHistory::clear()
{
    m_undo.clear();
    m_redo.clear();
    if (m_open) m_open->recs.clear();
    m_touched.clear();
    m_headersTouched.clear();
}

bool OdDbUndoHistory::canUndo() const
{
    return std::any_of(m_undo.begin(), m_undo.end(), [](const Step& s) { return !s.mark; }) ||
           (m_open && !m_open->recs.empty());
}

size_t OdDbUndoHistory::undoStepCount() const
{
    return std::count_if(m_undo.begin(), m_undo.end(), [](const Step& s) { return !s.mark; });
}

int OdDbUndoHistory::markCount() const
{
    return static_cast<int>(std::count_if(m_undo.begin(), m_undo.end(), [](const Step& s) { return s.mark; }));
}

// Recording: the first change of an object in the step makes its record.
OdDbUndoHistory::Rec* OdDbUndoHistory::firstTouch(OdDbObject* obj, int kind)
{
    if (!isRecording()) return nullptr;
    OdDbStub* s = obj->dbStub();
    if (!s || !m_touched.insert(s).second) return nullptr;
    Rec& r = m_open->recs.emplace_back();
    r.kind = static_cast<Rec::Kind>(kind);
    r.stub = s;
    return &r;
}

void OdDbUndoHistory::recordOpenForWrite(OdDbObject* obj)
{
    Rec* r = firstTouch(obj, Rec::kObject);
    if (!r) return;
    r->erased = obj->isErased();
    OdDbMemDwgFiler f(m_db, OdDb::kUndoFiler);
    obj->dwgOutFields(&f);
    r->state = std::move(f.buffer());
    r->state.shrink_to_fit();
}

void OdDbUndoHistory::recordAppend(OdDbObject* obj) { firstTouch(obj, Rec::kAppended); }

void OdDbUndoHistory::recordHeader(const std::string& name)
{
    if (!isRecording() || !m_headersTouched.insert(name).second) return;
    Rec r;
    r.kind = Rec::kHeader;
    r.header = name;
    if (const OdDbHeaderValue* v = m_db->headerVar(name)) {
        r.hadHeader = true;
        r.value = *v;
    }
    m_open->recs.push_back(std::move(r));
}

// Replay: the step's states put back, last change first, through the ordinary paths; what
// that changes is recorded into inverse.
void OdDbUndoHistory::replay(Step& s, Step& inverse)
{
    std::unique_ptr<Step> saved = std::move(m_open);
    auto savedTouched = std::move(m_touched);
    auto savedHeaders = std::move(m_headersTouched);
    m_touched.clear();
    m_headersTouched.clear();
    m_open = std::make_unique<Step>();
    Control savedControl = m_control;
    m_control = kControlAll;
    m_replaying = true;
    for (auto it = s.recs.rbegin(); it != s.recs.rend(); ++it) {
        Rec& r = *it;
        if (r.kind == Rec::kHeader) {
            if (r.hadHeader)
                m_db->setHeaderVar(r.header, r.value);
            else
                m_db->removeHeaderVar(r.header);
            continue;
        }
        OdDbObject* o = nullptr;
        if (odOpenObject(o, OdDbObjectId(r.stub), OdDb::kForWrite, true) != eOk) continue;
        try {
            if (r.kind == Rec::kAppended) {
                if (!o->isErased()) o->erase(true);
            } else {
                OdDbMemDwgFiler f(m_db, OdDb::kUndoFiler);
                f.buffer() = r.state;
                f.rewind();
                o->dwgInFields(&f);
                if (o->isErased() != r.erased) o->erase(r.erased);
            }
        } catch (...) {
            // An object that refuses its old state keeps its present one; the rest goes on.
        }
        o->close();
    }
    m_replaying = false;
    m_control = savedControl;
    inverse.recs = std::move(m_open->recs);
    m_open = std::move(saved);
    m_touched = std::move(savedTouched);
    m_headersTouched = std::move(savedHeaders);
}

// Undoes up to n steps, stopping at a mark when back is set (the mark is consumed; marks
// passed otherwise are dropped); what was undone becomes one redo entry.
int OdDbUndoHistory::undoSteps(int n, bool back, bool* markFound, std::vector<std::string>* undone)
{
    if (markFound) *markFound = false;
    if (m_control == kControlNone || m_replaying) return 0;
    flushOpen();
    std::vector<Step> redoEntry;
    int done = 0;
    while (done < n && !m_undo.empty()) {
        Step s = std::move(m_undo.back());
        m_undo.pop_back();
        if (s.mark) {
            if (!back) continue;
            if (markFound) *markFound = true;
            break;
        }
        Step inv;
        inv.name = s.name;
        replay(s, inv);
        if (undone) undone->push_back(s.name);
        redoEntry.push_back(std::move(inv));
        ++done;
    }
    if (!redoEntry.empty()) m_redo.push_back(std::move(redoEntry));
    return done;
}

int OdDbUndoHistory::undo(int n, std::vector<std::string>* undone) { return undoSteps(n, false, nullptr, undone); }

bool OdDbUndoHistory::undoBack(std::vector<std::string>* undone)
{
    bool found = false;
    undoSteps(std::numeric_limits<int>::max(), true, &found, undone);
    return found;
}

bool OdDbUndoHistory::redo(std::vector<std::string>* redone)
{
    if (m_redo.empty() || m_control == kControlNone || m_replaying) return false;
    std::vector<Step> entry = std::move(m_redo.back());
    m_redo.pop_back();
    // The step undone last is redone first.
    for (auto it = entry.rbegin(); it != entry.rend(); ++it) {
        Step inv;
        inv.name = it->name;
        replay(*it, inv);
        if (redone) redone->push_back(it->name);
        m_undo.push_back(std::move(inv));
    }
    trimToControl();
    return true;
}
