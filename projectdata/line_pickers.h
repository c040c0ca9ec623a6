// The lineweight and linetype pickers of the layer definitions. Callers make the project-data
// resources current (projectDataResourceModule()).
#pragma once

#include <cstdint>
#include <string>

#include "ui/afxwin.h"

// Lineweights in hundredths of a millimetre; -3 is the default lineweight.
inline constexpr int16_t kLineweightDefault = -3;

class CDlgSpessLinea : public CDialog {
public:
    explicit CDlgSpessLinea(CWnd* parent = nullptr);
    void setLineweight(int16_t lineweight);
    // The lineweight after IDOK; false (lineweight left as preset) when OK was pressed with
    // no row selected, so that the caller stores nothing.
    bool getLineweight(int16_t& lineweight) const;

    // The row text of a lineweight ("Default", "0.35 mm"), and back; false for a text that is
    // no lineweight row.
    static std::string lineweightText(int16_t lineweight);
    static bool parseLineweightText(const std::string& text, int16_t& lineweight);

    int16_t lineweight = kLineweightDefault;
    std::string selectedText;
    CListBox listBox;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    bool chosen_ = false;
};

class CDlgTipoLinea : public CDialog {
public:
    explicit CDlgTipoLinea(CWnd* parent = nullptr);
    void setLinetype(const std::string& name);
    // After IDOK: the chosen row up to its first ',' (empty when no row was selected).
    void getLinetype(std::string& name) const;

    std::string linetypeText;
    CListBox listBox;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;
};
