// LISP functions defined by the module, their arguments and results, and a small evaluator for
// one call typed on the command line.
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/gced.h"
#include "host/hostinput.h"
#include "host/textutil.h"

namespace {

// Built on first use, so it is ready even if code in another file defines a function during static
// initialization. Keys are trimmed and case-folded by gcedDefun, so a lookup has to fold the name
// too or it misses.
std::map<std::string, int>& functions()
{
    static std::map<std::string, int> m;
    return m;
}

// Null until gchSetLispDispatcher is called; gchEvalLisp refuses to run a function while it is
// null.
GcLispDispatcher gDispatcher = nullptr;
void* gAppId = nullptr;

// State of one running call. It is a local of gchEvalLisp: args is borrowed from the argument list
// there, while result is owned here until it is released to the caller.
struct Call {
    int code = -1;
    const resbuf* args = nullptr;
    OdRbList result;
    bool voidResult = false;
    // Tells "answered" from "did not answer": a function that returns without calling any gcedRet
    // function yields nil.
    bool returned = false;
};
// A stack, because a function may evaluate another expression while it runs. The innermost call is
// at the back, and the gced functions below work on that one. The pointers refer to locals, so
// each must be popped before its gchEvalLisp returns.
std::vector<Call*> gCalls;

// A blank, tab, parenthesis or double quote ends the name in gchEvalLisp, so a function registered
// with one of them could not be called from the command line.
bool validName(const std::string& n)
{
    if (n.empty()) return false;
    for (char c : n)
        if (c == ' ' || c == '\t' || c == '(' || c == ')' || c == '"' || c == '\'' || c == ';') return false;
    return true;
}

// Takes ownership of rb in both cases. With no call running, the node goes to a local list that is
// dropped at once, and the gcedRet functions still report RTNORM.
void setResult(resbuf* rb, bool isVoid = false)
{
    if (gCalls.empty()) {
        OdRbList unused(rb);
        return;
    }
    Call* c = gCalls.back();
    // A later answer replaces an earlier one. The void flag is rewritten with it, so a real value
    // given after gcedRetVoid is printed again.
    c->result.reset(rb);
    c->voidResult = isVoid;
    c->returned = true;
}

// ---- reading a call ------------------------------------------------------------------------------

struct Reader {
    // Only a view: the text it refers to must outlive the reader. In gchEvalLisp that is the local
    // copy of the expression.
    std::string_view s;
    std::size_t i = 0;
    std::string error;
    // Counts open lists to bound the recursion between value and list. Error paths leave it
    // raised, which does no harm because gchEvalLisp drops the reader at the first error.
    int depth = 0;

    void skip()
    {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
    }

    // One value appended to out; false with error set.
    bool value(OdRbList& out)
    {
        skip();
        if (i >= s.size()) {
            error = "malformed list on input";
            return false;
        }
        // The quote mark is accepted only before a list and then dropped. Lists are data with or
        // without it: (f '(1 2)) and (f (1 2)) give the same argument, and no inner call is
        // evaluated.
        if (s[i] == '\'') {
            ++i;
            skip();
            if (i >= s.size() || s[i] != '(') {
                error = "bad quoted value";
                return false;
            }
        }
        if (s[i] == '(') return list(out);
        if (s[i] == '"') {
            std::string text;
            ++i;
            while (i < s.size() && s[i] != '"') {
                char c = s[i++];
                if (c == '\\' && i < s.size()) {
                    char e = s[i++];
                    // Besides n, t and r, an escaped character stands for itself, which covers the
                    // quote and the backslash. These are the two that show escapes on output.
                    c = e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
                }
                text.push_back(c);
            }
            if (i >= s.size()) {
                error = "malformed string on input";
                return false;
            }
            ++i;
            resbuf* rb = odutNewRb(RTSTR);
            odutSetRbString(rb, text.c_str());
            out.append(rb);
            return true;
        }
        // Callers test for a closing parenthesis before calling value, so the scan does not start
        // on one.
        std::size_t b = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '(' && s[i] != ')' && s[i] != '"') ++i;
        std::string atom(s.substr(b, i - b));
        long n;
        double d;
        if (gch::parseInt(atom, n)) {
            resbuf* rb;
            // An integer takes the narrowest type that holds it: 12 becomes RTSHORT and 40000
            // RTLONG. Where long is wide enough to read 3000000000, that becomes RTREAL rather
            // than being cut off.
            if (n >= -32768 && n <= 32767) {
                rb = odutNewRb(RTSHORT);
                rb->resval.rint = static_cast<short>(n);
            } else if (n >= INT32_MIN && n <= INT32_MAX) {
                rb = odutNewRb(RTLONG);
                rb->resval.rlong = static_cast<int32_t>(n);
            } else {
                rb = odutNewRb(RTREAL);
                rb->resval.rreal = static_cast<double>(n);
            }
            out.append(rb);
            return true;
        }
        if (gch::parseReal(atom, d)) {
            resbuf* rb = odutNewRb(RTREAL);
            rb->resval.rreal = d;
            out.append(rb);
            return true;
        }
        if (gch::equalsNoCase(atom, "nil")) {
            out.append(odutNewRb(RTNIL));
            return true;
        }
        if (gch::equalsNoCase(atom, "T")) {
            out.append(odutNewRb(RTT));
            return true;
        }
        // There are no variables here, so any symbol other than nil and T is an error.
        error = "bad argument type: " + atom;
        return false;
    }

    // A list: two or three numbers make a point; others are RTLB ... RTLE.
    bool list(OdRbList& out)
    {
        if (++depth > 64) {
            error = "lists nested too deeply";
            return false;
        }
        ++i; // '('
        // Elements are gathered apart from out, because the choice between a point and a bracketed
        // list can be made only once all of them are known.
        OdRbList items;
        int count = 0;
        for (;;) {
            skip();
            if (i >= s.size()) {
                error = "malformed list on input";
                return false;
            }
            if (s[i] == ')') {
                ++i;
                break;
            }
            if (!value(items)) return false;
            ++count;
        }
        // count is the number of elements, not of nodes. For ((1 2) (3 4)) it is 2, but the nodes
        // are two RTPOINTs, so the type check below fails and the result is RTLB, two points,
        // RTLE. When the check passes, each element is one plain number, which keeps the index
        // into rpoint below 3.
        bool numeric = count == 2 || count == 3;
        for (const resbuf* p = items.get(); p && numeric; p = p->rbnext)
            numeric = p->restype == RTREAL || p->restype == RTSHORT || p->restype == RTLONG;
        if (numeric) {
            // For example, (1 2.5) becomes an RTPOINT holding 1.0, 2.5 and 0, whatever mix of
            // number types was typed.
            resbuf* rb = odutNewRb(count == 2 ? RTPOINT : RT3DPOINT);
            int k = 0;
            for (const resbuf* p = items.get(); p; p = p->rbnext, ++k)
                rb->resval.rpoint[k] = p->restype == RTREAL    ? p->resval.rreal
                                       : p->restype == RTSHORT ? p->resval.rint
                                                               : p->resval.rlong;
            if (count == 2) rb->resval.rpoint[2] = 0;
            out.append(rb);
            --depth;
            return true;
        }
        out.append(odutNewRb(RTLB));
        out.append(items.release());
        out.append(odutNewRb(RTLE));
        --depth;
        return true;
    }
};

std::string realText(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    std::string s = buf;
    // "%.6g" writes 2.0 as "2", which would read as an integer, so ".0" is added. Text with a
    // point or an exponent, such as 1e+10, is left alone, as are infinity and NaN.
    if (s.find_first_of(".eE") == std::string::npos && std::isfinite(v)) s += ".0";
    return s;
}

// Turns a flat result chain into LISP text. The flag first means that no blank is due before the
// next item: RTLB, 1, 2.0, RTLE prints as (1 2.0). A null chain gives an empty string.
std::string show(const resbuf* rb)
{
    std::string out;
    bool first = true;
    for (; rb; rb = rb->rbnext) {
        std::string item;
        switch (rb->restype) {
        case RTREAL:
        case RTANG:
        case RTORINT:
            item = realText(rb->resval.rreal);
            break;
        case RTSHORT:
            item = std::to_string(rb->resval.rint);
            break;
        case RTLONG:
            item = std::to_string(rb->resval.rlong);
            break;
        case RTSTR: {
            item = "\"";
            for (const char* p = rb->resval.rstring ? rb->resval.rstring : ""; *p; ++p) {
                if (*p == '"' || *p == '\\') item += '\\';
                item += *p;
            }
            item += "\"";
            break;
        }
        case RTPOINT:
            item = "(" + realText(rb->resval.rpoint[0]) + " " + realText(rb->resval.rpoint[1]) + ")";
            break;
        case RT3DPOINT:
            item = "(" + realText(rb->resval.rpoint[0]) + " " + realText(rb->resval.rpoint[1]) + " " +
                   realText(rb->resval.rpoint[2]) + ")";
            break;
        case RTT:
            item = "T";
            break;
        case RTNIL:
            item = "nil";
            break;
        case RTLB:
            out += first ? "(" : " (";
            first = true;
            // Brackets write to out themselves and skip the shared append below, which would put a
            // blank before the closing one.
            continue;
        case RTLE:
            out += ")";
            first = false;
            continue;
        case RTENAME:
            item = "<Entity name: " + std::to_string(rb->resval.rlname[0]) + ">";
            break;
        case RTPICKS:
            item = "<Selection set: " + std::to_string(rb->resval.rlname[0]) + ">";
            break;
        default:
            item = "?";
            break;
        }
        out += (first ? "" : " ") + item;
        first = false;
    }
    return out;
}

} // namespace

// There is room for one dispatcher; a second call replaces the first together with its appId.
void gchSetLispDispatcher(GcLispDispatcher dispatcher, void* appId)
{
    gDispatcher = dispatcher;
    gAppId = appId;
}

int gcedDefun(const char* name, int funcCode)
{
    // Negative codes are refused because gcedGetFunCode uses -1 to say that no call is running.
    if (!name || funcCode < 0) return RTERROR;
    std::string n = gch::foldCase(gch::trim(name));
    if (!validName(n)) return RTERROR;
    // Defining a known name again overwrites its code and is not an error.
    functions()[n] = funcCode;
    return RTNORM;
}

int gcedUndef(const char* name, int funcCode)
{
    if (!name) return RTERROR;
    auto it = functions().find(gch::foldCase(gch::trim(name)));
    // The code must match too, so a name that has since been redefined under another code is not
    // removed by its earlier owner.
    if (it == functions().end() || it->second != funcCode) return RTERROR;
    functions().erase(it);
    return RTNORM;
}

int gcedGetFunCode() { return gCalls.empty() ? -1 : gCalls.back()->code; }

// Hands out a copy, so the caller can change or release it without disturbing the list that
// gchEvalLisp still owns.
resbuf* gcedGetArgs() { return gCalls.empty() ? nullptr : odutCopyList(gCalls.back()->args); }

int gcedRetReal(double value)
{
    resbuf* rb = odutNewRb(RTREAL);
    rb->resval.rreal = value;
    setResult(rb);
    return RTNORM;
}

int gcedRetInt(int value)
{
    resbuf* rb;
    // Same split as in the reader, so a value gets the same type whether it was typed or returned:
    // 32767 is RTSHORT, 32768 is RTLONG.
    if (value >= -32768 && value <= 32767) {
        rb = odutNewRb(RTSHORT);
        rb->resval.rint = static_cast<short>(value);
    } else {
        rb = odutNewRb(RTLONG);
        rb->resval.rlong = value;
    }
    setResult(rb);
    return RTNORM;
}

int gcedRetStr(const char* value)
{
    resbuf* rb = odutNewRb(RTSTR);
    odutSetRbString(rb, value ? value : "");
    setResult(rb);
    return RTNORM;
}

int gcedRetPoint(const double* point)
{
    if (!point) return RTERROR;
    resbuf* rb = odutNewRb(RT3DPOINT);
    for (int i = 0; i < 3; ++i) rb->resval.rpoint[i] = point[i];
    setResult(rb);
    return RTNORM;
}

int gcedRetName(const int64_t* name, int type)
{
    // Checked before a node is made, so a refused call leaves any earlier answer in place.
    if (!name || (type != RTENAME && type != RTPICKS)) return RTERROR;
    resbuf* rb = odutNewRb(type);
    rb->resval.rlname[0] = name[0];
    rb->resval.rlname[1] = name[1];
    setResult(rb);
    return RTNORM;
}

int gcedRetNil()
{
    setResult(odutNewRb(RTNIL));
    return RTNORM;
}

int gcedRetT()
{
    setResult(odutNewRb(RTT));
    return RTNORM;
}

int gcedRetVoid()
{
    setResult(odutNewRb(RTVOID), true);
    return RTNORM;
}

// The caller keeps its list; only a copy is stored. An empty list becomes nil, a single value
// stays bare, and a chain that already starts with RTLB is taken as it is.
int gcedRetList(const resbuf* list)
{
    resbuf* copy = odutCopyList(list);
    if (!copy)
        copy = odutNewRb(RTNIL);
    else if (copy->rbnext && copy->restype != RTLB) {
        // A list of several values is one LISP list.
        resbuf* lb = odutNewRb(RTLB);
        // The values 1, 2 become RTLB, 1, 2, RTLE. The closing node has to go after the last node
        // of the copy, hence the walk to its end.
        lb->rbnext = copy;
        resbuf* p = copy;
        while (p->rbnext) p = p->rbnext;
        p->rbnext = odutNewRb(RTLE);
        copy = lb;
    }
    setResult(copy);
    return RTNORM;
}

// Reads the whole expression before looking the name up, so a syntax error is reported first and
// no application code runs for a malformed line.
int gchEvalLisp(const char* expression, resbuf** result)
{
    // Cleared first, so the caller sees null on each error return.
    if (result) *result = nullptr;
    if (!expression) return RTERROR;
    std::string text = gch::trim(expression);
    Reader r;
    r.s = text;
    r.skip();
    if (r.i >= text.size() || text[r.i] != '(') {
        gch::hostWrite("\n; error: malformed list on input");
        return RTERROR;
    }
    ++r.i;
    r.skip();
    std::size_t b = r.i;
    while (r.i < text.size() && text[r.i] != ' ' && text[r.i] != '\t' && text[r.i] != ')' && text[r.i] != '(' &&
           text[r.i] != '"')
        ++r.i;
    std::string name = text.substr(b, r.i - b);
    OdRbList args;
    for (;;) {
        r.skip();
        if (r.i >= text.size()) {
            gch::hostWrite("\n; error: malformed list on input");
            return RTERROR;
        }
        if (text[r.i] == ')') {
            ++r.i;
            break;
        }
        if (!r.value(args)) {
            gch::hostWrite("\n; error: " + r.error);
            return RTERROR;
        }
    }
    r.skip();
    // One call per line: "(a) (b)" is rejected before either runs.
    if (r.i != text.size()) {
        gch::hostWrite("\n; error: extra text after the expression");
        return RTERROR;
    }
    auto it = functions().find(gch::foldCase(name));
    // The name is empty for input such as "()", which gets through the reading above.
    if (name.empty() || it == functions().end()) {
        gch::hostWrite("\n; error: no function definition: " + gch::upperCase(name));
        return RTERROR;
    }
    if (!gDispatcher) {
        gch::hostWrite("\n; error: no application answers " + gch::upperCase(name));
        return RTERROR;
    }
    Call call;
    call.code = it->second;
    call.args = args.get();
    // Must come before the dispatcher runs: the application fetches its code and arguments, and
    // stores its answer, through the top of this stack.
    gCalls.push_back(&call);
    odedEditor()->fireLispWillStart(text.c_str());
    gDispatcher(5, gAppId);
    // Popped before the end event, so handlers of that event see the enclosing call, if there is
    // one, and not the finished one.
    gCalls.pop_back();
    odedEditor()->fireLispEnded();
    if (!call.returned) call.result.reset(odutNewRb(RTNIL));
    // A void answer suppresses the printing only; a caller that asked for the result still
    // receives the RTVOID node.
    if (!call.voidResult) gch::hostWrite("\n" + show(call.result.get()));
    // Ownership passes to the caller. Without a result pointer the list stays with call and ends
    // with it.
    if (result) *result = call.result.release();
    return RTNORM;
}

namespace gch {
// A string_view need not end in a null character, so the line is copied before its c_str is passed
// on.
int gchEvalLispLine(std::string_view line) { return gchEvalLisp(std::string(line).c_str(), nullptr); }
} // namespace gch

// ---- the module's registration -------------------------------------------------------------------

namespace {
// Holds application ids as bare keys; they are compared but not dereferenced here.
std::set<void*>& unlocked()
{
    static std::set<void*> s;
    return s;
}
std::set<void*>& mdiAware()
{
    static std::set<void*> s;
    return s;
}
// Borrowed pointers: removing an entry drops the record and does not delete the context.
struct MenuEntry {
    const OdRxClass* cls;
    OdEdUIContext* context;
    const void* appId;
};
std::vector<MenuEntry>& contextMenus()
{
    static std::vector<MenuEntry> v;
    return v;
}
} // namespace

int unlockApplication(void* appId)
{
    unlocked().insert(appId);
    return 1;
}

int registerAppMDIAware(void* appId)
{
    mdiAware().insert(appId);
    return 1;
}

bool isApplicationUnlockable(void* appId) { return unlocked().count(appId) > 0; }
bool isApplicationMDIAware(void* appId) { return mdiAware().count(appId) > 0; }

OdEdUIContext::~OdEdUIContext() = default;

// The pair of class and context is unique. One context may serve several classes, and one class
// may have several contexts.
bool gcedAddObjectContextMenu(const OdRxClass* cls, OdEdUIContext* context, const void* appId)
{
    if (!cls || !context) return false;
    for (const MenuEntry& e : contextMenus())
        if (e.cls == cls && e.context == context) return false;
    contextMenus().push_back(MenuEntry{cls, context, appId});
    return true;
}

bool gcedRemoveObjectContextMenu(const OdRxClass* cls, OdEdUIContext* context)
{
    auto& v = contextMenus();
    auto n = v.size();
    std::erase_if(v, [&](const MenuEntry& e) { return e.cls == cls && e.context == context; });
    // The size comparison reports whether the pair had been registered at all.
    return n != v.size();
}

// Matches the class exactly, without trying its parents. With several contexts for a class, the
// one registered first wins.
OdEdUIContext* gchObjectContextMenu(const OdRxClass* cls)
{
    for (const MenuEntry& e : contextMenus())
        if (e.cls == cls) return e.context;
    return nullptr;
}
