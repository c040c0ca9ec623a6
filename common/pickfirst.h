// What the modeless dialogs share: the pick-first set taken from the host, and the write lock
// of the current document that every button reading or changing entities holds.
#pragma once

#include "db/resbuf.h"

// The pick-first set (the caller frees it); a zero name when there is none. The grip set the
// host hands back with it is freed.
int takePickfirstSet(ads_name set);
inline bool hasSet(const ads_name ss) { return ss && (ss[0] || ss[1]); }

class GcApDocument;
class DocumentWriteLock {
public:
    explicit DocumentWriteLock(const char* commandName);
    ~DocumentWriteLock();
    DocumentWriteLock(const DocumentWriteLock&) = delete;
    DocumentWriteLock& operator=(const DocumentWriteLock&) = delete;

private:
    GcApDocument* doc_;
};
