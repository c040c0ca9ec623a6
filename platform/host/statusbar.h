// The application status bar: panes with a text, a tooltip and click handlers, and the progress
// meter. The console host shows texts through an observer.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct GcPoint {
    int x = 0, y = 0;
};

class GcStatusBarItem {
public:
    virtual ~GcStatusBarItem();
    void SetText(const std::string& text);
    const std::string& GetText() const { return text_; }
    void SetToolTipText(const std::string& text) { tooltip_ = text; }
    const std::string& GetToolTipText() const { return tooltip_; }
    void SetStyle(int style) { style_ = style; }
    int GetStyle() const { return style_; }
    void Enable(bool on) { enabled_ = on; }
    bool IsEnabled() const { return enabled_; }
    void SetVisible(bool on) { visible_ = on; }
    bool IsVisible() const { return visible_; }

    // Mouse on the pane (the console host's pane click commands call these).
    virtual void OnLButtonDown(unsigned int flags, GcPoint point)
    {
        (void)flags;
        (void)point;
    }
    virtual void OnRButtonDown(unsigned int flags, GcPoint point)
    {
        (void)flags;
        (void)point;
    }
    virtual void OnLButtonDblClk(unsigned int flags, GcPoint point)
    {
        (void)flags;
        (void)point;
    }

private:
    std::string text_, tooltip_;
    int style_ = 0;
    bool enabled_ = true, visible_ = true;
};

class GcPane : public GcStatusBarItem {
public:
    virtual void SetMinWidth(int width) { minWidth_ = width; }
    virtual int GetMinWidth() { return minWidth_; }
    virtual void SetMaxWidth(int width) { maxWidth_ = width; }
    virtual int GetMaxWidth() { return maxWidth_; }

private:
    int minWidth_ = 0, maxWidth_ = 0;
};

class GcApStatusBar {
public:
    // Observer of changes: a pane added, removed or given a new text (pane null: the progress
    // meter or a redraw of the whole bar).
    using Observer = std::function<void(const GcApStatusBar& bar, const GcPane* pane)>;

    // The bar owns the panes it is given (made with new): Remove and RemoveAt delete them. A pane
    // deleted by its maker leaves the bar by itself.
    int Add(GcPane* pane);
    // Inserts at an index (clamped to the panes there are); false for null or a pane present.
    bool Insert(int index, GcPane* pane, bool update = true);
    bool Remove(GcPane* pane, bool update = true);
    bool RemoveAt(int index, bool update = true);
    int GetPaneCount() const { return static_cast<int>(panes_.size()); }
    GcPane* GetPane(int index) const;
    int GetIndex(const GcStatusBarItem* pane) const;
    // Takes an item off without deleting it (its destructor runs).
    bool removeItem(const GcStatusBarItem* item, bool update);
    void Update();

    void setObserver(Observer observer) { observer_ = std::move(observer); }
    void notify(const GcPane* pane) const;

    // Progress meter state.
    struct Progress {
        bool active = false;
        std::string label;
        int minPos = 0, maxPos = 0, pos = 0;
    };
    const Progress& progress() const { return progress_; }
    Progress& progressState() { return progress_; }

private:
    GcPane* detach(int index, bool update);
    std::vector<GcPane*> panes_;
    Observer observer_;
    Progress progress_;
};

// The status bar, or null when the host runs without one (gchSetStatusBarEnabled(false)).
GcApStatusBar* gcedGetApplicationStatusBar();
void gchSetStatusBarEnabled(bool enabled);
