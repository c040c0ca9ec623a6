// Custom edit controls of the module's dialogs, bound to template controls with DDX_Control:
// a numeric edit with range and sign rules that keeps the focus while its text is invalid,
// its base with two buddy controls, an edit in which Enter moves on, a list box in which
// Delete removes the selected rows, and a colour swatch.
#pragma once

#include <cfloat>
#include <cstdint>
#include <string>

#include "ui/afxwin.h"

// An edit that enables and disables its two buddy controls (ids, 0 = none) with itself.
class CadvEdit : public CEdit {
public:
    CadvEdit() = default;
    void setBuddies(int first, int second)
    {
        m_buddy1 = first;
        m_buddy2 = second;
    }
    void OnEnable(BOOL enable) override;

protected:
    int32_t m_buddy1 = 0;
    int32_t m_buddy2 = 0;
};

class CadvNumEdit : public CadvEdit {
public:
    CadvNumEdit() = default;
    BOOL PreTranslateMessage(MSG* msg) override;
    // Sign mode 0 refuses negative values, 1 positive ones, 2 accepts both; a non-zero
    // zeroRefused refuses exactly 0.
    virtual void setSignRules(int16_t signMode, int32_t zeroRefused);
    // The text read as a number against range, sign and zero rules; on refusal the message
    // "Valore non valido" when asked. True when accepted.
    virtual bool validate(bool showMessage);
    virtual void setRange(double minimum, double maximum); // inclusive
    // The range of the form the value is stored in (a 16-bit item): a value outside it is
    // refused with the range told (rangeRefusal), not with the bare "Valore non valido".
    void setStoredRange(double minimum, double maximum);
    // "Valore non valido: ammessi i valori da MIN a MAX".
    std::string rangeRefusal() const;
    virtual void getRange(float& minimum, float& maximum) const;
    virtual void getRange(double& minimum, double& maximum) const;
    virtual void setValue(long value);   // "%ld"
    virtual void setValue(double value); // "%g"
    virtual double getValue() const;
    // A value above 0 lets the decimal point be typed.
    void setDecimals(int32_t decimals) { m_decimals = decimals; }
    void setSignAndZeroRules(int16_t signMode, int32_t zeroRefused) { setSignRules(signMode, zeroRefused); }

    void setValue(int value) { setValue(static_cast<long>(value)); }

    void OnChar(UINT ch, UINT repeat, UINT flags) override;
    void OnKillFocus(CWnd* newWnd) override;

private:
    void refuseAndKeepFocus();

    int32_t m_zeroRefused = 0;
    int16_t m_signMode = 2;
    double m_max = DBL_MAX;
    double m_min = -DBL_MAX;
    int32_t m_decimals = 0;
    bool m_explainRange = false;
};

// Enter moves the focus to the next control instead of pressing the default button.
class CAdvInvioEdit : public CEdit {
public:
    BOOL PreTranslateMessage(MSG* msg) override;
};

// The Delete key removes every selected row (the list box needs LBS_WANTKEYBOARDINPUT).
class CAdvListBox : public CListBox {
public:
    int VKeyToItem(UINT key, UINT index) override;
};

// A static painted in a colour; a click (when clickable) opens the colour chooser.
class CadvColorStatic : public CStatic {
public:
    CadvColorStatic();
    ~CadvColorStatic() override;
    virtual void setClickable(int32_t clickable) { m_clickable = clickable; }
    virtual void chooseColour();
    virtual void setColor(COLORREF color);
    virtual void setTextColor(COLORREF color);
    COLORREF color() const { return m_color; }
    COLORREF textColor() const { return m_textColor; }

    HBRUSH CtlColor(CDC* dc, UINT ctlColor) override;
    void OnLButtonDown(UINT flags, CPoint point) override;

private:
    CBrush m_brush;
    COLORREF m_color;
    COLORREF m_textColor = 0;
    int32_t m_clickable = 1;
};
