// The wall-type editor of DEFMXT: "Stratificazione muro" shows the library as a tree of wall
// types, scale variants and strata; "Muro" edits one wall type, "Strato" one stratum. The
// library is edited in memory and written back (old files kept as backups) only on OK.
#pragma once

#include <string>
#include <vector>

#include "common/advctrl.h"
#include "ui/afxwin.h"
#include "walls/types/walltype_library.h"

inline constexpr const char* kMsgBadMxtFileName = "Nome di file non valido: %s";
inline constexpr const char* kMsgEmptyWallTypeName = "Indicare la descrizione del muro";

// Tree item data: the low 16 bits tell the kind (a stratum's data is its item key).
enum : int { kItemWallType = 1, kItemScale = 2, kItemStratum = 4 };

class CDlgStrato : public CDialog {
public:
    explicit CDlgStrato(CStrato& stratum, CWnd* parent = nullptr);

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    CStrato& stratum_;
};

class CDlgMuro : public CDialog {
public:
    CDlgMuro(CListMuri& library, CMuro& type, CWnd* parent = nullptr);
    void setLayerChoices(const std::vector<std::string>& layers) { layers_ = layers; }
    virtual void chooseColour();

    int colour = 2;
    int priority = 0;
    std::string chosenLayer;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    CListMuri& library_;
    const CMuro* own_ = nullptr; // the library entry of the edited type; null for a new one
    CMuro& type_;
    CadvColorStatic swatch_;
    CListBox layerList_;
    std::vector<std::string> layers_;
};

class CDlgStrati : public CDialog {
public:
    // The library is read from and saved to `folder`.
    explicit CDlgStrati(std::string folder, CWnd* parent = nullptr);
    ~CDlgStrati() override;

    CListMuri library;
    std::string labelBeforeEdit;
    CTreeCtrl tree;
    int insertAfter = 0;
    bool newScalePending = false;
    std::vector<std::string> wallLayers;

    virtual void addStrata(const CListStrati& strata, HTREEITEM parent);
    virtual void addScales(const CMuro& type, HTREEITEM parent);
    virtual void fillTree();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void onNew();
    void onCopy();
    void onDelete();
    void onModify();
    void onBeginLabelEdit(NMHDR* hdr, LRESULT* result);
    void onEndLabelEdit(NMHDR* hdr, LRESULT* result);

    int kindOf(HTREEITEM item) const;
    CListMuri::iterator typeOf(HTREEITEM item);
    CListScale::iterator scaleOf(HTREEITEM scaleItem, CMuro& type);
    // A stratum item's scale variant and stratum; false when the library has none.
    bool stratumOf(HTREEITEM item, CMuro& type, CListScale::iterator& scale, CListStrati::iterator& stratum);
    // The selected item, its kind and its wall type; false without one.
    bool selected(HTREEITEM& item, int& kind, CListMuri::iterator& type);
    HTREEITEM insertType(const CMuro& type);
    HTREEITEM insertScale(const CScala& scale, HTREEITEM typeItem, HTREEITEM after);

    std::string folder_;
    CImageList images_;
};

void cmdDEFMXT();
