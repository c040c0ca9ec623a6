// Property sheets and pages, the file, folder and colour choosers.
#pragma once
#include <string>
#include <vector>

#include "ui/afxwin.h"

class CPropertySheet;

class CPropertyPage : public CDialog {
public:
    explicit CPropertyPage(UINT templateId = 0, UINT captionId = 0);
    virtual BOOL OnSetActive();   // default: data to the controls again (not the first time)
    virtual BOOL OnKillActive();  // default: UpdateData(TRUE)
    virtual BOOL OnApply();       // default: OnOK(), TRUE
    virtual void OnReset();       // default: OnCancel()
    virtual BOOL OnQueryCancel(); // default: TRUE
    void OnOK() override {}
    void OnCancel() override {}
    void SetModified(BOOL changed = TRUE);
    bool isModified() const { return modified_; }
    LRESULT QuerySiblings(WPARAM w, LPARAM l);
    CPropertySheet* sheet() const { return sheet_; }
    std::string caption() const;
    bool created() const { return m_hWnd != nullptr; }
    void CancelToClose();

protected:
    BOOL OnCommand(WPARAM w, LPARAM l) override;

private:
    friend class CPropertySheet;
    CPropertySheet* sheet_ = nullptr;
    UINT captionId_ = 0;
    bool firstSetActive_ = true;
    bool modified_ = false;
};

constexpr DWORD PSH_NOAPPLYNOW = 0x80, PSH_HASHELP = 0x200, PSH_USEPAGELANG = 0x200000, PSH_NOCONTEXTHELP = 0x02000000;
struct PROPSHEETHEADER {
    DWORD dwFlags = 0;
    UINT nStartPage = 0;
};

class CPropertySheet : public CWnd {
public:
    explicit CPropertySheet(UINT captionId, CWnd* parent = nullptr, UINT startPage = 0);
    explicit CPropertySheet(const std::string& caption = {}, CWnd* parent = nullptr, UINT startPage = 0);
    void AddPage(CPropertyPage* page);
    void RemovePage(int index);
    int GetPageCount() const;
    CPropertyPage* GetPage(int index) const;
    int GetPageIndex(const CPropertyPage* page) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CPropertyPage* page);
    void SetTitle(const std::string& title, UINT style = 0);
    virtual INT_PTR DoModal();
    virtual BOOL OnInitDialog(); // default: creates and activates the start page
    void EndDialog(int result);
    bool hasEnded() const;
    BOOL PressButton(int button); // PSBTN_*
    LRESULT querySiblings(WPARAM w, LPARAM l);
    void pageModified();
    PROPSHEETHEADER m_psh;

protected:
    BOOL OnCommand(WPARAM w, LPARAM l) override;
    LRESULT DefWindowProc(UINT msg, WPARAM w, LPARAM l) override;

private:
    bool activate(int index);
    bool doApply();
    std::vector<CPropertyPage*> pages_;
    int active_ = -1;
    std::string caption_;
    CWnd* parent_ = nullptr;
    CRect pageArea_;
};
constexpr int PSBTN_BACK = 0, PSBTN_NEXT = 1, PSBTN_FINISH = 2, PSBTN_OK = 3, PSBTN_APPLYNOW = 4, PSBTN_CANCEL = 5,
              PSBTN_HELP = 6;

// ---------------------------------------------------------------------------------------
// Choosers. Headless: the answer comes from the input source ("@file PATH", "@folder PATH",
// "@color ...", "@cancel"); without one the chooser is accepted with its initial value, and at
// the end of the input it is cancelled. An answer it cannot take cancels it and is reported to
// the input provider (answerRefused).
struct FileChooserRequest {
    std::string title;
    std::string defaultName;      // may hold a folder part
    std::string defaultExtension; // without the dot; added to an answer without extension
    std::string filter;           // "Testo (*.txt)|*.txt|Tutti (*.*)|*.*||" or "txt;csv"
    std::string initialFolder;
    bool save = false;
    bool folder = false; // choose a folder
};
// IDOK with the chosen path, or IDCANCEL.
int uiChooseFile(const FileChooserRequest& request, std::string& chosen);
// ACI colour 0..256 (0 BYBLOCK, 256 BYLAYER when allowed); "@color N".
int uiChooseAciColor(int initial, bool allowByLayerBlock, int& chosen);
// RGB colour; "@color R,G,B" or "@color #RRGGBB".
int uiChooseTrueColor(COLORREF initial, COLORREF& chosen);

constexpr DWORD OFN_READONLY = 1, OFN_OVERWRITEPROMPT = 2, OFN_HIDEREADONLY = 4, OFN_NOCHANGEDIR = 8,
                OFN_PATHMUSTEXIST = 0x800, OFN_FILEMUSTEXIST = 0x1000, OFN_ALLOWMULTISELECT = 0x200;
class CFileDialog {
public:
    CFileDialog(BOOL openFileDialog, const std::string& defaultExt = {}, const std::string& fileName = {},
                DWORD flags = OFN_HIDEREADONLY, const std::string& filter = {}, CWnd* parent = nullptr);
    virtual ~CFileDialog() = default;
    virtual INT_PTR DoModal();
    std::string GetPathName() const { return path_; }
    std::string GetFileName() const;
    std::string GetFileExt() const;
    std::string GetFileTitle() const;
    std::string GetFolderPath() const;
    struct {
        std::string lpstrTitle;
        std::string lpstrInitialDir;
        DWORD Flags = 0;
    } m_ofn;

private:
    bool open_;
    std::string ext_, name_, filter_, path_;
};

constexpr DWORD CC_RGBINIT = 1, CC_FULLOPEN = 2, CC_ANYCOLOR = 0x100;
class CColorDialog {
public:
    explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
    virtual ~CColorDialog() = default;
    virtual INT_PTR DoModal();
    COLORREF GetColor() const { return m_cc.rgbResult; }
    struct {
        COLORREF rgbResult = 0;
        DWORD Flags = 0;
    } m_cc;
};
