/*
 * Keeps an ordered list of panes and a progress meter, and reports changes to one observer
 * callback. Pane edits go through Insert and detach, which change the list first and notify
 * afterwards. The free functions share one bar built on first use; the meter calls need a
 * successful start before a position is taken.
 */
#include "host/statusbar.h"

#include <algorithm>

#include "db/resbuf.h"
#include "host/gced.h"

GcStatusBarItem::~GcStatusBarItem()
{
    // A pane deleted while still shown leaves the bar.
    if (GcApStatusBar* bar = gcedGetApplicationStatusBar()) bar->removeItem(this, false);
}

void GcStatusBarItem::SetText(const std::string& text)
{
    // An unchanged text causes no redraw, and a pane that is not on the bar just stores its text.
    if (text == text_) return;
    text_ = text;
    if (GcApStatusBar* bar = gcedGetApplicationStatusBar()) {
        int i = bar->GetIndex(this);
        if (i >= 0) bar->notify(bar->GetPane(i));
    }
}

int GcApStatusBar::Add(GcPane* pane)
{
    if (!Insert(GetPaneCount(), pane, true)) return -1;
    return GetPaneCount() - 1;
}

bool GcApStatusBar::Insert(int index, GcPane* pane, bool update)
{
    if (!pane || GetIndex(pane) >= 0) return false;
    // With three panes, index 9 becomes 3 (append) and -1 becomes 0.
    index = std::clamp(index, 0, GetPaneCount());
    panes_.insert(panes_.begin() + index, pane);
    if (update) notify(pane);
    return true;
}

bool GcApStatusBar::Remove(GcPane* pane, bool update)
{
    int i = GetIndex(pane);
    return i >= 0 && RemoveAt(i, update);
}

bool GcApStatusBar::removeItem(const GcStatusBarItem* item, bool update)
{
    int i = GetIndex(item);
    return i >= 0 && detach(i, update) != nullptr;
}

// The bar owns what it was given: a pane taken off is deleted.
bool GcApStatusBar::RemoveAt(int index, bool update)
{
    // Detaching comes first: the pane's destructor calls removeItem, which must no longer find it
    // in the list.
    GcPane* pane = detach(index, update);
    delete pane;
    return pane != nullptr;
}

GcPane* GcApStatusBar::detach(int index, bool update)
{
    if (index < 0 || index >= GetPaneCount()) return nullptr;
    GcPane* pane = panes_[static_cast<std::size_t>(index)];
    panes_.erase(panes_.begin() + index);
    if (update) notify(nullptr);
    return pane;
}

GcPane* GcApStatusBar::GetPane(int index) const
{
    return index >= 0 && index < GetPaneCount() ? panes_[static_cast<std::size_t>(index)] : nullptr;
}

int GcApStatusBar::GetIndex(const GcStatusBarItem* pane) const
{
    // Compares addresses and reads nothing from the item, so the lookup also serves a base
    // destructor.
    for (std::size_t i = 0; i < panes_.size(); ++i)
        if (static_cast<const GcStatusBarItem*>(panes_[i]) == pane) return static_cast<int>(i);
    return -1;
}

void GcApStatusBar::Update() { notify(nullptr); }

void GcApStatusBar::notify(const GcPane* pane) const
{
    if (observer_) observer_(*this, pane);
}

namespace {
bool gEnabled = true;
GcApStatusBar& bar()
{
    static GcApStatusBar b;
    return b;
}
} // namespace

GcApStatusBar* gcedGetApplicationStatusBar() { return gEnabled ? &bar() : nullptr; }

void gchSetStatusBarEnabled(bool enabled) { gEnabled = enabled; }

int gcedSetStatusBarProgressMeter(const char* label, int minPos, int maxPos)
{
    if (minPos > maxPos) return -1;
    auto& p = bar().progressState();
    p.active = true;
    p.label = label ? label : "";
    p.minPos = minPos;
    p.maxPos = maxPos;
    p.pos = minPos;
    if (gEnabled) bar().notify(nullptr);
    return 0;
}

int gcedSetStatusBarProgressMeterPos(int pos)
{
    auto& p = bar().progressState();
    if (!p.active) return -1;
    const int before = p.pos;
    // A negative pos means one step forward, stopping at maxPos. In a 0..10 meter at 4, -1 gives 5
    // and 25 gives 10.
    p.pos = pos < 0 ? std::min(p.pos + 1, p.maxPos) : std::clamp(pos, p.minPos, p.maxPos);
    if (gEnabled && p.pos != before) bar().notify(nullptr);
    return 0;
}

void gcedRestoreStatusBar()
{
    auto& p = bar().progressState();
    if (!p.active) return;
    // Resetting also clears active, so position calls return -1 until the meter is started again.
    p = GcApStatusBar::Progress();
    if (gEnabled) bar().notify(nullptr);
}
