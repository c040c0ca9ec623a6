// The label entry dialog laid out from its label type: the rows in definition order, edits and
// lists filled with the fields' values, the switches of variables 71 and 73 on the first row,
// the height row only for a flat ceiling, the size following the last row, the imposed
// surfaces behind their button; and what OK gives back.
#include <gtest/gtest.h>

#include <functional>

#include "host/hostinput.h"
#include "resources/rooms_dialogs.h"
#include "rooms/label_dialog.h"
#include "ui/uidriver.h"

namespace {

CDefEti field(int variable, LabelFieldKind kind, const std::string& prompt, const std::string& value,
              std::vector<std::string> choices = {})
{
    CDefEti f;
    f.code = "$" + std::to_string(variable);
    f.variable = variable;
    f.kind = kind;
    f.prompt = prompt;
    f.value = value;
    f.choices = std::move(choices);
    return f;
}

CArrayDefEti roomType()
{
    CArrayDefEti t;
    t.name = "PROVA";
    t.header = "Vano di prova";
    t.fields = {field(75, LabelFieldKind::List, "Destinazione:", "Cantina", {"Cucina", "Bagno"}),
                field(71, LabelFieldKind::Edit, "Non residenziale", "1"),
                field(70, LabelFieldKind::Edit, "Altezza:", "270"),
                field(73, LabelFieldKind::Edit, "Riscaldato", "0"),
                field(78, LabelFieldKind::Edit, "Numero:", "4")};
    return t;
}

CRect rectOf(CWnd* dlg, int id)
{
    CRect r;
    dlg->GetDlgItem(id)->GetWindowRect(&r);
    dlg->ScreenToClient(&r);
    return r;
}

class LabelDialog : public ::testing::Test {
protected:
    void SetUp() override { session = std::make_unique<gch::ScriptedSession>(); }
    void TearDown() override
    {
        uiSetDialogHook(nullptr);
        session.reset();
    }
    // Runs the dialog with `drive` acting in it; the dialog's answer.
    bool run(CDlgEtichetta& d, std::function<void(CWnd*, UiDialogDriver&)> drive)
    {
        uiSetDialogHook([&](CWnd* w) {
            UiDialogDriver driver(w);
            drive(w, driver);
        });
        return runLabelDialog(d);
    }
    std::unique_ptr<gch::ScriptedSession> session;
};

TEST_F(LabelDialog, RowsInDefinitionOrderWithTheSwitchesOnTheFirstRow)
{
    CDlgEtichetta d;
    d.fields = roomType();
    int lastRowHeight = 0;
    const bool ok = run(d, [&](CWnd* w, UiDialogDriver& u) {
        lastRowHeight = rectOf(w, kLabelEditIds[1]).Height();
        std::string title;
        w->GetWindowText(title);
        EXPECT_EQ(title, "Vano di prova");
        // Both switches share the first row; the rows follow from y = 35, 25 apart.
        EXPECT_EQ(rectOf(w, kIdcLabelNonResidential).TopLeft(), CPoint(10, 10));
        EXPECT_EQ(rectOf(w, kIdcLabelHeated).top, 10);
        EXPECT_GT(rectOf(w, kIdcLabelHeated).left, rectOf(w, kIdcLabelNonResidential).right);
        EXPECT_EQ(w->IsDlgButtonChecked(kIdcLabelNonResidential), 1);
        EXPECT_EQ(w->IsDlgButtonChecked(kIdcLabelHeated), 0);
        // 75 takes the first list, 70 and 78 the first two edits; each beside its caption.
        EXPECT_EQ(rectOf(w, kLabelListIds[0]).top, 35);
        EXPECT_EQ(rectOf(w, kLabelEditIds[0]).top, 60);
        EXPECT_EQ(rectOf(w, kLabelEditIds[1]).top, 85);
        EXPECT_EQ(rectOf(w, kLabelCaptionIds[2]).top, 88);
        EXPECT_EQ(rectOf(w, kLabelEditIds[0]).left, rectOf(w, kLabelListIds[0]).left);
        std::string text;
        w->GetDlgItemText(kLabelCaptionIds[0], text);
        EXPECT_EQ(text, "Destinazione:");
        // A value that is no choice is the box's text.
        w->GetDlgItemText(kLabelListIds[0], text);
        EXPECT_EQ(text, "Cantina");
        for (int id : {kLabelListIds[1], kLabelEditIds[2], kLabelCaptionIds[3]})
            EXPECT_FALSE(w->GetDlgItem(id)->IsWindowVisible()) << id;
        EXPECT_TRUE(u.set(kLabelEditIds[1], "7"));
        EXPECT_TRUE(u.select(kLabelListIds[0], "Bagno"));
        EXPECT_TRUE(u.check(kIdcLabelHeated, 1));
        EXPECT_TRUE(u.check(kIdcLabelLeader, 1));
        EXPECT_TRUE(u.ok());
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(d.fields.findField(75)->value, "Bagno");
    EXPECT_EQ(d.fields.findField(78)->value, "7");
    EXPECT_EQ(d.fields.findField(73)->value, "1");
    EXPECT_EQ(d.fields.findField(71)->value, "1");
    EXPECT_EQ(d.leaderLine, 1);
    // The window holds the last row and the buttons under it.
    EXPECT_EQ(d.baseHeight, 85 + lastRowHeight + 130);
}

TEST_F(LabelDialog, WithoutAFlatCeilingTheHeightKeepsItsValue)
{
    CDlgEtichetta d;
    d.fields = roomType();
    d.flatCeiling = 0;
    ASSERT_TRUE(run(d, [](CWnd* w, UiDialogDriver& u) {
        // 78 takes the first edit: no row for 70.
        EXPECT_EQ(rectOf(w, kLabelEditIds[0]).top, 60);
        EXPECT_FALSE(w->GetDlgItem(kLabelEditIds[1])->IsWindowVisible());
        EXPECT_TRUE(u.set(kLabelEditIds[0], "9"));
        EXPECT_TRUE(u.ok());
    }));
    EXPECT_EQ(d.fields.findField(70)->value, "270");
    EXPECT_EQ(d.fields.findField(78)->value, "9");
}

TEST_F(LabelDialog, TwentyRowsAndTheImposedSurfaces)
{
    CDlgEtichetta d;
    d.fields.header = "Venti";
    for (int i = 0; i < 20; ++i) d.fields.fields.push_back(field(80, LabelFieldKind::Edit, "Campo", std::to_string(i)));
    d.imposedLighting = 2.5;
    const bool ok = run(d, [](CWnd* w, UiDialogDriver& u) {
        EXPECT_TRUE(w->GetDlgItem(kLabelEditIds[19])->IsWindowVisible());
        EXPECT_EQ(rectOf(w, kLabelEditIds[19]).top, 10 + 19 * 25);
        EXPECT_FALSE(w->GetDlgItem(kIdcLabelFixLighting)->IsWindowVisible());
        EXPECT_TRUE(u.click(kIdcLabelDetails));
        std::string text;
        w->GetDlgItemText(kIdcLabelDetails, text);
        EXPECT_EQ(text, "Nascondi dettagli");
        EXPECT_TRUE(w->GetDlgItem(kIdcLabelLighting)->IsWindowVisible());
        EXPECT_FALSE(w->GetDlgItem(kIdcLabelLighting)->IsWindowEnabled());
        w->GetDlgItemText(kIdcLabelLighting, text);
        EXPECT_EQ(text, "2.5");
        EXPECT_TRUE(u.check(kIdcLabelFixLighting, 1));
        EXPECT_TRUE(w->GetDlgItem(kIdcLabelLighting)->IsWindowEnabled());
        EXPECT_TRUE(u.set(kIdcLabelLighting, "3.25"));
        EXPECT_TRUE(u.check(kIdcLabelFixLighting, 0));
        // Unticked: disabled, and still read back.
        EXPECT_FALSE(w->GetDlgItem(kIdcLabelLighting)->IsWindowEnabled());
        EXPECT_TRUE(u.check(kIdcLabelFixArea, 1));
        EXPECT_TRUE(u.set(kIdcLabelArea, "12"));
        EXPECT_TRUE(u.click(kIdcLabelDetails));
        EXPECT_FALSE(w->GetDlgItem(kIdcLabelArea)->IsWindowVisible());
        EXPECT_TRUE(u.ok());
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(d.areaImposed, 1);
    EXPECT_DOUBLE_EQ(d.imposedArea, 12.0);
    EXPECT_EQ(d.lightingImposed, 0);
    EXPECT_DOUBLE_EQ(d.imposedLighting, 3.25);
}

TEST_F(LabelDialog, ANegativeSurfaceIsRefusedAndCancelChangesNothing)
{
    CDlgEtichetta d;
    d.fields = roomType();
    d.imposedArea = 5;
    uiClearMessageBoxLog();
    const bool ok = run(d, [](CWnd* w, UiDialogDriver& u) {
        EXPECT_TRUE(u.set(kLabelEditIds[1], "99"));
        EXPECT_TRUE(u.click(kIdcLabelDetails));
        EXPECT_TRUE(u.check(kIdcLabelFixArea, 1));
        EXPECT_TRUE(u.set(kIdcLabelArea, "-3"));
        // Leaving the edit is refused, and so is OK.
        EXPECT_FALSE(u.focus(kLabelEditIds[0]));
        u.ok();
        EXPECT_TRUE(w->IsWindowVisible());
        EXPECT_TRUE(u.cancel());
    });
    EXPECT_FALSE(ok);
    EXPECT_DOUBLE_EQ(d.imposedArea, 5.0);
    EXPECT_EQ(d.areaImposed, 0);
    EXPECT_EQ(d.fields.findField(78)->value, "4");
    ASSERT_FALSE(uiMessageBoxLog().empty());
    EXPECT_EQ(uiMessageBoxLog().front().text, "Valore non valido");
}

} // namespace
