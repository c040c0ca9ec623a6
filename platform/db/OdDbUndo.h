// The undo history of one drawing database.
//
// A step gathers what a command (or an UNDO group) changed: each object's filed state at its
// first write open, the objects appended, the header variables set. Undoing a step puts those
// states back through the ordinary write opens, erase and header paths, so object and database
// reactors see the undo as any other change; what the replay itself changes is recorded the same
// way and becomes the step that redoes it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class OdDbDatabase;
class OdDbObject;
struct OdDbStub;
struct OdDbHeaderGroup;

class OdDbUndoHistory {
public:
    enum Control { kControlNone = 0, kControlOne = 1, kControlAll = 2 };

    explicit OdDbUndoHistory(OdDbDatabase* db);
    ~OdDbUndoHistory();
    OdDbUndoHistory(const OdDbUndoHistory&) = delete;
    OdDbUndoHistory& operator=(const OdDbUndoHistory&) = delete;

    // A command starts and ends: nested commands and open groups add to the same step. A
    // command is one step even when it changes nothing, as hosts count them; changes made
    // under a document lock outside any command (counts false) are a step only when there are
    // some.
    void beginCommand(const std::string& name, bool counts = true);
    void endCommand();
    // UNDO BEgin / End: the commands between them are one step. endGroup is false without a
    // group open.
    void beginGroup();
    bool endGroup();
    int groupDepth() const { return m_groupDepth; }
    // Commands abandoned without their end (a host reset): the open step is closed.
    void abandonOpenSteps();
    // UNDO Mark: a point UNDO Back goes back to.
    void mark();

    // Undoes up to n steps (marks are passed over); the names of the steps undone go to
    // undone. Returns how many steps were undone.
    int undo(int n, std::vector<std::string>* undone = nullptr);
    // Undoes back to the last mark (which is removed); false when no mark was found and
    // everything was undone.
    bool undoBack(std::vector<std::string>* undone = nullptr);
    // Redoes what the last U/UNDO undid; false when there is nothing to redo.
    bool redo(std::vector<std::string>* redone = nullptr);
    bool canUndo() const;
    bool canRedo() const { return !m_redo.empty(); }
    size_t undoStepCount() const;
    int markCount() const;

    Control control() const { return m_control; }
    // None forgets the history and records nothing; One keeps only the last step.
    void setControl(Control c);
    // Forgets everything (a drawing opened or created).
    void clear();

    // Internal: the database and its objects report their changes here.
    bool isRecording() const;
    void recordOpenForWrite(OdDbObject* obj);
    void recordAppend(OdDbObject* obj);
    void recordHeader(const std::string& name);

private:
    struct Rec;
    struct Step;
    Rec* firstTouch(OdDbObject* obj, int kind);
    void closeStepIfDone();
    void flushOpen();
    void pushStep(Step&& s);
    void trimToControl();
    void replay(Step& s, Step& inverse);
    int undoSteps(int n, bool back, bool* markFound, std::vector<std::string>* undone);
    bool stepOpen() const { return m_cmdDepth > 0 || m_groupDepth > 0; }

    OdDbDatabase* m_db;
    Control m_control = kControlAll;
    int m_cmdDepth = 0, m_groupDepth = 0;
    bool m_replaying = false;
    std::unique_ptr<Step> m_open;
    std::unordered_set<OdDbStub*> m_touched;
    std::unordered_set<std::string> m_headersTouched;
    std::vector<Step> m_undo;
    // Each entry is what one U/UNDO undid, as the steps that redo it, last undone first.
    std::vector<std::vector<Step>> m_redo;
};
