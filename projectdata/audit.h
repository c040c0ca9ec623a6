// EDFAUDIT: repairs of the drawing damage that breaks the recognition of walls and rooms -
// wall faces and functional lines off their storey's floor level, duplicated or overlapping
// wall lines, arcs and functional lines, and parametric objects inserted off their level.
#pragma once

#include <string>
#include <vector>

#include "common/geom.h"
#include "db/resbuf.h"
#include "resources/audit_dialog.h"
#include "ui/afxwin.h"

// Bits of the correction mask.
enum AuditMask : int {
    kAuditFunctionalLevel = 1,
    kAuditFunctionalOverlap = 2,
    kAuditWallLevel = 4,
    kAuditWallOverlap = 8,
    kAuditObjectLevel = 16,
    kAuditAll = 31,
};

// "Correzione errori": the corrections to make.
class CDlgAudit : public CDialog {
public:
    enum {
        IDD = kIddAudit,
        IDC_WALL_LEVEL = kIdcAuditWallLevel,
        IDC_WALL_OVERLAP = kIdcAuditWallOverlap,
        IDC_OBJECT_LEVEL = kIdcAuditObjectLevel,
        IDC_FUNCTIONAL_LEVEL = kIdcAuditFunctionalLevel,
        IDC_FUNCTIONAL_OVERLAP = kIdcAuditFunctionalOverlap
    };
    explicit CDlgAudit(CWnd* parent = nullptr);
    int m_mask = kAuditAll;
    BOOL OnInitDialog() override;
    void OnOK() override;
};

struct AuditLine {
    double start[3], end[3];
    double level;
    ads_name ent;
    bool removed = false;
};
struct AuditArc {
    ArcRecord arc;
    double level;
    ads_name ent;
    bool removed = false;
};

bool fixFunctionalLineLevel(const ads_name ent);
bool fixWallEntityLevel(const std::vector<std::string>& wallLayers, const ads_name ent, bool isArc);
// b merged into a: b's entity erased and b marked removed, a's entity and record take the
// union. The records hold the entities' current end points.
bool mergeOverlappingLines(AuditLine& a, AuditLine& b);
bool mergeOverlappingArcs(AuditArc& a, AuditArc& b);

// The overlap checks over records of any storeys; merges counted. False on a user break.
bool mergeLineRecords(std::vector<AuditLine>& lines, const char* label, int& merged);
bool mergeArcRecords(std::vector<AuditArc>& arcs, const char* label, int& merged);

void cmdEDFAUDIT();
