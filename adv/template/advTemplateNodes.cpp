// The front of the template compiler: the vocabulary (node kinds, attribute
// keys, data formats), the dispatch of every element to its compiler, the
// value forms, and the compilers of window elements and of "wnd", "call",
// "option", "lua" and the main node. Compilers only append Lua lines; the
// generated code builds the windows when it runs.
#include <wx/filefn.h>
#include <wx/xml/xml.h>

#include "advMessage.h"
#include "advString.h"
#include "advTemplateConsole.h"
#include "advTemplateWindows.h"
#include "advTools.h"
#include "luaAppConsole.h"
#include "luaTools.h"
#include "vpeContext.h"

namespace
{
// The words Lua reserves: "ctx.end" would not compile.
bool IsLuaReservedWord(const wxString& name)
{
    // The comparison is case-sensitive, as Lua's own is: "end" is reserved while "End" remains a
    // usable field name. A keyword missing from this list would let NodeWnd write it after a dot,
    // and the generated chunk would then fail to compile.
    static const char* const kWords[] = {"and",   "break", "do",  "else", "elseif", "end",    "false",
                                         "for",   "function", "goto", "if", "in",   "local",  "nil",
                                         "not",   "or",    "repeat", "return", "then", "true", "until",
                                         "while"};
    for (const char* word : kWords)
        if (name == word)
            return true;
    return false;
}

// Node kinds: 1 plain windows, 2 text view, 3 image view, 4 containers,
// 5 to 9 page objects, then the style, matrix and code elements.
constexpr int kKindWindow = 1;
constexpr int kKindWndText = 2;
constexpr int kKindWndImage = 3;
constexpr int kKindContainer = 4;
// Kinds 5 to 9 must stay one unbroken range: NodeChildren sends everything from kKindChart to
// kKindText to NodeObject, and InitTables gives the values in between to "image" (6), "qrcode" (7)
// and "line" (8) without a constant. 0 must stay unused too, because it is the lookup's answer for
// an unknown element.
constexpr int kKindChart = 5;
constexpr int kKindText = 9;
constexpr int kKindAlignment = 10;
constexpr int kKindBackground = 11;
constexpr int kKindCall = 12;
constexpr int kKindCol = 13;
constexpr int kKindFont = 14;
constexpr int kKindLua = 15;
constexpr int kKindMatrix = 16;
constexpr int kKindNeed = 17;
constexpr int kKindOption = 18;
constexpr int kKindPadding = 19;
constexpr int kKindPageBreak = 20;
constexpr int kKindPen = 21;
constexpr int kKindRow = 22;
constexpr int kKindSpacing = 23;
constexpr int kKindWnd = 24;

vpeContext::CodeTable& NodeKindTable()
{
    // A function-local static is built at the first call, so the table can be used whatever the
    // initialisation order of other globals. It starts empty, and InitTables takes that emptiness
    // to mean that nothing has been filled yet.
    static vpeContext::CodeTable kinds;
    return kinds;
}

vpeContext::CodeTable& FormatTable()
{
    static vpeContext::CodeTable formats;
    return formats;
}

using AttributeEmitter = void (*)(advTemplateConsole& tpl, const wxString& key, const wxString& value, int kind);

std::map<wxString, AttributeEmitter>& AttributeTable()
{
    // The map compares keys with case, so an attribute "Name" is not found under "name" and ends
    // in NodeAttr's warning, whereas FindOption ignores case for elements and identifiers.
    static std::map<wxString, AttributeEmitter> emitters;
    return emitters;
}

bool IsWindowKind(int kind)
{
    return kind == kKindWindow || kind == kKindContainer;
}

void Warn(advTemplateConsole& tpl, const wxString& text)
{
    advMessage::SafeAddLineWarning(tpl.GetMessage(), text);
}

// ---------------------------------------------------------------- attribute emitters
// Each writes the statement of one key; the value form (quoted, number,
// expression or, for "lua", code) is the key's.
void EmitObjQuoted(advTemplateConsole& tpl, const wxString& key, const wxString& value, int)
{
    // The key is pasted unquoted as a Lua field name, so an attribute may be registered with this
    // emitter only if its name is a valid Lua identifier. The value goes through QuoteValue, which
    // makes it a Lua expression.
    tpl.AddLine("ctx.obj." + key + " = " + advTemplateConsole::QuoteValue(value) + ";");
}

// The code of a number key's value; empty, with the warning, when the value
// is neither a number nor a boolean nor "(expr)": it is left out.
wxString NumberCode(advTemplateConsole& tpl, const wxString& key, const wxString& value)
{
    wxString code;
    if (!advTemplateConsole::NumberValue(value, code))
        Warn(tpl, "advTemplateConsole::NodeAttr() : not a number " + key + ", value " + value);
    return code;
}

void EmitObjNumber(advTemplateConsole& tpl, const wxString& key, const wxString& value, int)
{
    // An empty code must suppress the whole statement: "ctx.obj.font_size = ;" would be a syntax
    // error and stop the entire chunk, not just this attribute.
    if (const wxString code = NumberCode(tpl, key, value); !code.empty())
        tpl.AddLine("ctx.obj." + key + " = " + code + ";");
}

void EmitWndQuoted(advTemplateConsole& tpl, const wxString& key, const wxString& value, int)
{
    // "styleex" is read by the construction record as "styleEx".
    const wxString field = key == "styleex" ? wxString("styleEx") : key;
    tpl.AddLine("ctx.wnd." + field + " = " + advTemplateConsole::QuoteValue(value) + ";");
}

void EmitWndNumber(advTemplateConsole& tpl, const wxString& key, const wxString& value, int)
{
    if (const wxString code = NumberCode(tpl, key, value); !code.empty())
        tpl.AddLine("ctx.wnd." + key + " = " + code + ";");
}

void EmitMatrix(advTemplateConsole& tpl, const wxString& key, const wxString& value, int)
{
    tpl.AddLine("ctx.matrix." + key + " = " + advTemplateConsole::QuoteValue(value) + ";");
}

// Keeps "cond" a known key. NodeWindow has already turned it into the enclosing "if" through
// NodeCond before NodeAttr walks the attributes, so nothing is left to write, but without this
// entry NodeAttr would warn about it.
void EmitNothing(advTemplateConsole&, const wxString&, const wxString&, int)
{
}

void EmitAdjust(advTemplateConsole& tpl, const wxString&, const wxString& value, int kind)
{
    // The same attribute feeds two fields. Kind 3 ("wndimage") and kind 6 ("image") set
    // image_adjust; every other kind, a "button" for instance, sets font_adjust.
    const bool image = kind == kKindWndImage || kind == 6;
    tpl.AddLine(wxString(image ? "ctx.obj.image_adjust = " : "ctx.obj.font_adjust = ") +
                advTemplateConsole::QuoteValue(value) + ";");
}

void EmitBackground(advTemplateConsole& tpl, const wxString&, const wxString& value, int)
{
    // The value is written once and the end colour copies the field, so an expression is evaluated
    // a single time and both ends agree. Attributes are emitted in document order:
    // bk_color_end="red" followed by bk_color="blue" leaves both ends blue, while the reverse
    // order keeps red as the end.
    tpl.AddLine("ctx.obj.background_color_start = " + advTemplateConsole::QuoteValue(value) + ";");
    tpl.AddLine("ctx.obj.background_color_end = ctx.obj.background_color_start;");
}

void EmitBackgroundPart(advTemplateConsole& tpl, const wxString& key, const wxString& value, int)
{
    // The last branch takes whatever is neither bk_mode nor bk_color_start, so another key
    // registered with this emitter needs its own case here or it would set the end colour.
    const wxString field = key == "bk_mode"          ? "background_mode"
                           : key == "bk_color_start" ? "background_color_start"
                                                     : "background_color_end";
    tpl.AddLine("ctx.obj." + field + " = " + advTemplateConsole::QuoteValue(value) + ";");
}

// "border" and "label" reach the window record on window kinds, the page
// style elsewhere (the text and image views included).
void EmitWindowOrObject(advTemplateConsole& tpl, const wxString& key, const wxString& value, int kind)
{
    tpl.AddLine(wxString(IsWindowKind(kind) ? "ctx.wnd." : "ctx.obj.") + key + " = " +
                advTemplateConsole::QuoteValue(value) + ";");
}

void EmitUnderlined(advTemplateConsole& tpl, const wxString&, const wxString& value, int)
{
    // Serves both "underlined" and "font_underlined" and therefore ignores the key. When an
    // element carries both, the later attribute decides.
    tpl.AddLine("ctx.obj.font_underlined = " + advTemplateConsole::QuoteValue(value) + ";");
}

void EmitLua(advTemplateConsole& tpl, const wxString&, const wxString& value, int)
{
    // The value is pasted as a statement, not as a string, at the attribute's own position: it
    // sees the fields set by attributes written before it, and those after it can still override
    // what it does.
    tpl.AddLine(advTemplateConsole::ExpandValue(value));
}

void EmitName(advTemplateConsole& tpl, const wxString&, const wxString& value, int)
{
    // Relies on the Lua local `obj`, which NodeWindow declares before it calls NodeAttr; emitted
    // earlier, the line would name an undeclared variable or an outer element's object.
    tpl.AddLine("template.SetObjectName(tpl, obj, " + advTemplateConsole::QuoteValue(value) + ");");
}

// The side flags of the padding and spacing keys.
wxString SideFlags(const wxString& key)
{
    // Returns a ready second argument, comma included, so that callers can append it directly. The
    // sides are bits: left 1, right 2, top 4, bottom 8, hence "_horz" is 1 + 2 = 0x03 and "_vert"
    // is 4 + 8 = 0x0c. A key without suffix, "padding", falls through to the empty result and the
    // Lua call gets no flags argument.
    if (key.EndsWith("_left"))
        return ", 0x01";
    if (key.EndsWith("_right"))
        return ", 0x02";
    if (key.EndsWith("_top"))
        return ", 0x04";
    if (key.EndsWith("_bottom"))
        return ", 0x08";
    if (key.EndsWith("_horz"))
        return ", 0x03";
    if (key.EndsWith("_vert"))
        return ", 0x0c";
    return wxString();
}

void EmitPadding(advTemplateConsole& tpl, const wxString& key, const wxString& value, int)
{
    tpl.AddLine("template.PaddingContext(ctx.padding, " + advTemplateConsole::QuoteValue(value) + SideFlags(key) +
                ");");
}

void EmitSpacing(advTemplateConsole& tpl, const wxString& key, const wxString& value, int)
{
    // Unlike padding, which has its own table ctx.padding, spacing is recorded in the object's
    // style table ctx.obj.
    tpl.AddLine("template.SpacingContext(ctx.obj, " + advTemplateConsole::QuoteValue(value) + SideFlags(key) + ");");
}

// A table is code: only the "(expr)" form, "({a = 1})", gives one.
void EmitProps(advTemplateConsole& tpl, const wxString& key, const wxString& value, int)
{
    if (!advTemplateConsole::IsExpression(value))
    {
        Warn(tpl, "advTemplateConsole::NodeAttr() : not an expression " + key + ", value " + value);
        return;
    }
    // An existing ctx.props is kept and the new table is copied into it instead of replacing it,
    // so properties already set in this context are not dropped with the old table.
    tpl.AddLine("ctx.props = ctx.props or {};");
    tpl.AddLine("table.CopyTo(" + advTemplateConsole::QuoteValue(value) + ", ctx.props);");
}

void FillAttributeTable()
{
    auto& table = AttributeTable();
    // This assignment replaces the whole map, so the two loops that add the matrix and side keys
    // have to come after it.
    table = {
        {"adjust", &EmitAdjust},
        {"align", &EmitObjQuoted},
        {"bk_color", &EmitBackground},
        {"bk_color_end", &EmitBackgroundPart},
        {"bk_color_start", &EmitBackgroundPart},
        {"bk_mode", &EmitBackgroundPart},
        {"border", &EmitWindowOrObject},
        {"cond", &EmitNothing},
        {"digit", &EmitWndNumber},
        {"font_color", &EmitObjQuoted},
        {"font_name", &EmitObjQuoted},
        {"font_orientation", &EmitObjNumber},
        {"font_size", &EmitObjNumber},
        {"font_size_step", &EmitObjNumber},
        {"font_style", &EmitObjQuoted},
        {"font_weight", &EmitObjQuoted},
        {"font_underlined", &EmitUnderlined},
        {"underlined", &EmitUnderlined},
        {"label", &EmitWindowOrObject},
        {"label_align", &EmitObjQuoted},
        {"lowercase", &EmitWndNumber},
        {"lua", &EmitLua},
        {"maxlen", &EmitWndNumber},
        {"name", &EmitName},
        {"padding", &EmitPadding},
        {"pen_color", &EmitObjQuoted},
        {"pen_size", &EmitObjNumber},
        {"pen_style", &EmitObjQuoted},
        {"props", &EmitProps},
        {"spacing", &EmitSpacing},
        {"style", &EmitWndQuoted},
        {"styleex", &EmitWndQuoted},
        {"uppercase", &EmitWndNumber},
        {"validator", &EmitWndQuoted},
    };
    for (const char* key : {"cell", "col", "col_end", "col_start", "matrix", "row", "row_end", "row_start"})
        table[key] = &EmitMatrix;
    // These suffixes must match the ones SideFlags tests. One added here alone would be accepted
    // as an attribute but produce no flags, and so act like plain "padding" or "spacing".
    for (const char* side : {"_left", "_right", "_top", "_bottom", "_horz", "_vert"})
    {
        table[wxString("padding") + side] = &EmitPadding;
        table[wxString("spacing") + side] = &EmitSpacing;
    }
}

bool HasAnyChild(const wxXmlNode* element)
{
    // Text and comment nodes count as well as elements. Callers use the answer only to decide
    // whether to open a context, which they close under the same condition.
    return element->GetChildren() != nullptr;
}

// The "option" element below `parent` whose "id" is `id`, names and
// identifier compared without case.
wxXmlNode* FindOption(wxXmlNode* parent, const wxString& id)
{
    // Looks at direct children only, so an option nested in another element is not found, and the
    // first match wins when identifiers repeat. A null parent skips the loop and yields null.
    for (wxXmlNode* child = parent ? parent->GetChildren() : nullptr; child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName().IsSameAs("option", false) &&
            child->GetAttribute("id").IsSameAs(id, false))
            return child;
    return nullptr;
}

// "edition/option" with that identifier in a document: the root must be
// "edition".
wxXmlNode* FindEditionOption(const advXmlDocument* document, const wxString& id)
{
    // IsOk is tested before the root is touched, so a document that failed to load, or none at
    // all, simply contains no options.
    wxXmlNode* root = document && document->IsOk() ? document->GetRoot() : nullptr;
    if (!root || !root->GetName().IsSameAs("edition", false))
        return nullptr;
    return FindOption(root, id);
}

} // namespace

// ---------------------------------------------------------------- window templates

advTemplateConsole* advTemplateConsole::NewForWindow(wxObject* window)
{
    // Without a registered maker the template is a bare console with no engine, and `window` is
    // not used.
    if (const WindowTemplateMaker maker = WindowMakerHook::Get())
        return maker(window);
    return new advTemplateConsole(nullptr);
}

advTemplateConsole* advTemplateConsole::NewForEditor(wxObject* window, vpeEditorEngine* engine)
{
    if (const EditorTemplateMaker maker = EditorMakerHook::Get())
        return maker(window, engine);
    return new advTemplateConsole(engine);
}

// ---------------------------------------------------------------- vocabulary

int advTemplateConsole::GetNodeKind(const wxString& name, int def)
{
    return vpeContext::GetCodeByName(NodeKindTable(), name, def);
}

int advTemplateConsole::GetFormatCode(const wxString& word)
{
    // 0 is the marker for "not found", so no format may be given the code 0. An unknown word is
    // reported by the assertion, and 0 is still returned to the caller.
    const int code = vpeContext::GetCodeByName(FormatTable(), word, 0);
    advTools::Assert(code != 0);
    return code;
}

size_t advTemplateConsole::GetAttributeCount()
{
    return AttributeTable().size();
}

void advTemplateConsole::InitTables()
{
    // The kind table doubles as the run-once flag: later calls return here and repeat neither the
    // fills nor the maker registration. A kind added before the first call would therefore
    // suppress the whole setup.
    if (!NodeKindTable().empty())
        return;
    auto& kinds = NodeKindTable();
    // A plain window needs no compiler of its own: NodeChildren dispatches on the kind, and
    // NodeWindow passes the element's name itself to wnd.New and Create. A name added here must
    // also be known to the window library, or a checked run leaves the element out.
    for (const char* name : {"bannerwindow", "button", "checkbox", "collapsiblepane", "colourpickerctrl", "combobox",
                             "combotable", "datepickerctrl", "grid", "gridadministration", "gridmessage",
                             "hyperlinkctrl", "ledwnd", "panel", "propertygridmanager", "radiobutton", "searchctrl",
                             "searchctrlbutton", "spinctrl", "statictext", "timepickerctrl", "textctrl",
                             "textctrlbutton", "toolbar"})
        kinds[name] = kKindWindow;
    kinds["wndtext"] = kKindWndText;
    kinds["wndimage"] = kKindWndImage;
    for (const char* name : {"banner", "editor", "scrolledwindow", "staticbox"})
        kinds[name] = kKindContainer;
    kinds["chart"] = kKindChart;
    kinds["image"] = 6;
    kinds["qrcode"] = 7;
    kinds["line"] = 8;
    kinds["text"] = kKindText;
    kinds["alignment"] = kKindAlignment;
    kinds["background"] = kKindBackground;
    kinds["col"] = kKindCol;
    kinds["font"] = kKindFont;
    kinds["matrix"] = kKindMatrix;
    kinds["need"] = kKindNeed;
    kinds["padding"] = kKindPadding;
    kinds["pagebreak"] = kKindPageBreak;
    kinds["pen"] = kKindPen;
    kinds["row"] = kKindRow;
    kinds["spacing"] = kKindSpacing;
    kinds["call"] = kKindCall;
    kinds["lua"] = kKindLua;
    kinds["option"] = kKindOption;
    kinds["wnd"] = kKindWnd;
    FormatTable() = {{"text", 3}, {"short", 4}, {"int", 5}, {"chrono", 7}, {"ranking", 9}, {"date", 10}, {"datetime", 12}};
    FillAttributeTable();
    vpeContext::InitTables();
    // Engines asked for a template of their own get a bare console.
    vpeTemplateLink::SetMaker([](vpeEditorEngine* engine) -> vpeTemplateLink* { return new advTemplateConsole(engine); });
}

wxString advTemplateConsole::ExpandValue(const wxString& text)
{
    // The expansion edits its argument in place, so it works on a copy and the text read from the
    // XML stays as it was.
    wxString expanded = text;
    luaTools::ExpandCellReferences(expanded, "body", wxString());
    return expanded;
}

// ---------------------------------------------------------------- main node and dispatch

bool advTemplateConsole::NodeMain(wxXmlNode* element, wxString* out)
{
    if (!advTools::Assert(element != nullptr))
        return false;
    // Must happen before the children are compiled: NodeCall looks up "nodeMain" to find the
    // option of a call that names no file.
    GetLuaConsole(true)->SetGlobalXmlNode("nodeMain", element);
    // The run and the text output both take the whole line list, so lines left from an earlier
    // compilation would be executed or printed again.
    ClearLines();
    // Code that is run checks that the window library can build each kind;
    // code kept as text shows every element.
    m_checkKinds = out == nullptr;
    // The generated AddCell calls read this Lua variable. The C++ argument `group` is something
    // else: it is pasted into the names of Lua variables, giving stackContext_main and
    // stackMatrix_main.
    AddLine("local group = 'main';");
    PushContext("main");
    NodeChildren(element, "main");
    PopContext("main");
    // Reset before the lines run, so the check covers just this pass over the children.
    m_checkKinds = false;
    if (!out)
        return RunLines();
    // Appends to *out without clearing it, one newline after each line. The code is not executed
    // here, and the result is true whatever the text contains.
    for (const wxString& line : m_lines)
        *out << line << '\n';
    return true;
}

void advTemplateConsole::NodeChildren(wxXmlNode* element, const wxString& group)
{
    // Siblings are compiled in document order, which becomes the order of execution, so a setting
    // affects what follows it. Unknown elements give a warning and are skipped with their content,
    // while their siblings are still compiled.
    for (wxXmlNode* child = element ? element->GetChildren() : nullptr; child; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        const int kind = GetNodeKind(child->GetName(), 0);
        switch (kind)
        {
        case kKindWindow:
        case kKindWndText:
        case kKindWndImage:
        case kKindContainer:
            NodeWindow(child, group, kind);
            break;
        case kKindCall:
            NodeCall(child, group);
            break;
        case kKindAlignment: NodeAlignment(child, group); break;
        case kKindBackground: NodeBackground(child, group); break;
        case kKindFont: NodeFont(child, group); break;
        case kKindPen: NodePen(child, group); break;
        case kKindSpacing: NodeSpacing(child); break;
        case kKindPadding: NodePadding(child); break;
        case kKindMatrix: NodeMatrix(child, group); break;
        case kKindCol: NodeMatrixCol(child); break;
        case kKindRow: NodeMatrixRow(child); break;
        case kKindNeed: NodeNeed(child); break;
        case kKindPageBreak: NodePageBreak(child); break;
        case kKindLua:
            NodeLua(child);
            break;
        // An option produces nothing where it stands. Its children are compiled at each "call"
        // that names it, by NodeCall.
        case kKindOption:
            break;
        case kKindWnd:
            NodeWnd(child, group);
            break;
        default:
            if (kind >= kKindChart && kind <= kKindText)
                NodeObject(child, group, kind);
            else
                Warn(*this, "advTemplateConsole::NodeChildren() : unknown key " + child->GetName());
        }
    }
}

void advTemplateConsole::NodeLua(wxXmlNode* element)
{
    // Line breaks are kept: joining the lines would merge statements and let
    // a "--" comment swallow the rest of the block.
    wxString code = advXmlDocument::GetContent(element);
    // The pair has to be replaced before the lone "\r". The other way round, "a\r\nb" would become
    // "a\n\nb", and the extra lines would shift the line numbers of Lua errors.
    code.Replace("\r\n", "\n");
    code.Replace("\r", "\n");
    wxArrayString lines;
    advString::Split(lines, ExpandValue(code), '\n');
    for (const wxString& line : lines)
        AddLine(line);
}

// True means that an "if" is open: the caller must write the matching "end" after closing whatever
// it opened inside. For example cond="n > 1" gives "if (n > 1) then ". Without the attribute
// nothing is written and no "end" may follow.
bool advTemplateConsole::NodeCond(wxXmlNode* element)
{
    wxString cond;
    if (!element || !element->GetAttribute("cond", &cond))
        return false;
    AddLine("if (" + ExpandValue(cond) + ") then ");
    return true;
}

void advTemplateConsole::NodeAttr(wxXmlNode* element, int kind)
{
    const auto& table = AttributeTable();
    // Document order decides between attributes that set the same field: the last one stands. An
    // unknown key costs a warning, and the remaining attributes are still compiled.
    for (const wxXmlAttribute* attribute = element->GetAttributes(); attribute; attribute = attribute->GetNext())
    {
        auto it = table.find(attribute->GetName());
        if (it == table.end())
            Warn(*this, "advTemplateConsole::NodeAttr() : unknown key " + attribute->GetName() + ", value " +
                            attribute->GetValue());
        else
            it->second(*this, attribute->GetName(), attribute->GetValue(), kind);
    }
}

void advTemplateConsole::NodeCall(wxXmlNode* element, const wxString& group)
{
    wxString option = element->GetAttribute("option");
    wxXmlNode* optionElement = nullptr;
    if (!option.empty())
    {
        // The name is settled now, at compile time, because the option's elements have to be found
        // and compiled into these lines before any of them runs.
        EvaluateParenthesized(option, true);
        wxString file;
        if (!element->GetAttribute("file", &file))
        {
            luaAppConsole* console = GetLuaConsole(true);
            // The two places are alternatives, not successive attempts: once a main node is
            // registered, only its own options are searched, and m_document's "edition" is
            // consulted only when there is none.
            if (wxXmlNode* main = console->GetGlobalXmlNode("nodeMain"))
                optionElement = FindOption(main, option);
            else
                optionElement = FindEditionOption(&m_document, option);
            if (!optionElement)
                Warn(*this, "advTemplateConsole::NodeCall() : unknown option " + option);
        }
        else
        {
            // Loaded once, kept whether it loaded or not: a missing file is
            // neither read again nor reported. Only the edition folder's
            // files are read: a template does not reach the others.
            advXmlDocument* document = FindDocument(file);
            if (!document)
            {
                document = new advXmlDocument;
                wxString path;
                if (!advTools::ResolveEditionFile(file, path))
                    Warn(*this, "advTemplateConsole::NodeCall() : file outside ./edition/ " + file);
                // A missing file is not even opened: the window library
                // would report it.
                else if (wxFileExists(path))
                    document->Load(path, "UTF-8");
                AddDocument(file, document);
            }
            if (document->IsOk() && document->GetRoot())
            {
                optionElement = FindEditionOption(document, option);
                if (!optionElement)
                    Warn(*this, "advTemplateConsole::NodeCall() : unknown option " + option);
            }
        }
    }
    // With children, the option and then the children are compiled inside one context, so the
    // children can override what the option set and nothing outlasts the call. Without children no
    // context is opened, and the option's settings apply to the surrounding one, hence to the
    // siblings that follow.
    const bool hasChildren = HasAnyChild(element);
    if (hasChildren)
        PushContext(group);
    if (optionElement)
        NodeChildren(optionElement, group);
    if (hasChildren)
    {
        NodeChildren(element, group);
        PopContext(group);
    }
}

void advTemplateConsole::NodeWindow(wxXmlNode* element, const wxString& group, int kind)
{
    const wxString name = element->GetName();
    // The test is skipped for code kept as text and when no window library is registered. Leaving
    // here, before any line is written, keeps "if" and context balanced; the element's children
    // are dropped with it.
    if (m_checkKinds && advTemplateWindows::Get() && !advTemplateWindows::Get()->HasKind(name))
    {
        // Without a maker the generated code would stop the whole template
        // at this element's Create: the element is left out instead.
        advMessage::SafeAddLineError(GetMessage(), kind == kKindWndText || kind == kKindWndImage
                                                       ? "advTemplateConsole::NodeWindow() : " + name +
                                                             " needs the page engine"
                                                       : "advTemplateConsole::NodeWindow() : unknown kind " + name);
        return;
    }
    // The condition goes outside the context, and the end of the method closes them in reverse,
    // PopContext before "end". A false condition thus skips the push, the creation and the pop
    // together.
    const bool cond = NodeCond(element);
    PushContext(group);
    AddLine("ctx.wnd.parent = parent;");
    AddLine("local obj = wnd.New('" + name + "');");
    NodeAttr(element, kind);
    // Content that is only white space, such as the indentation between child elements, sets no
    // text. Otherwise the content is passed on unstripped. It comes after the attributes, so it
    // replaces a text that a "lua" attribute stored in ctx.obj.text.
    const wxString content = advXmlDocument::GetContent(element);
    if (!content.Strip(wxString::both).empty())
        AddLine("ctx.obj.text = " + ContentValue(content) + ";");
    const bool ownMatrix = name == "staticbox" || name == "scrolledwindow";
    if (kind == kKindContainer)
    {
        if (!ownMatrix)
            AddLine("local container = obj:GetContainer();");
        AddLine("local matrix = obj:GetTemplateMatrix(true, tpl);");
        // The stack is a Lua global named after the group, created by the first container and
        // reused by nested ones and later siblings. Its top is the matrix of the innermost
        // container still open.
        AddLine("stackMatrix_" + group + " =  stackMatrix_" + group + " or {};");
        AddLine("local stackMatrix = stackMatrix_" + group + ";");
        AddLine("table.insert(stackMatrix, matrix);");
    }
    // The children's code precedes this element's own Create, so settings from elements such as
    // "font" are in the context by the time Create receives it. It also means that child windows
    // are created before the container around them.
    NodeChildren(element, group);
    AddLine("obj:Create(stackContext_" + group + ", '" + name + "', driver);");
    if (kind == kKindContainer)
    {
        // The windows in the matrix of a "staticbox" or "scrolledwindow" were created before obj,
        // so they can be moved into it only now, after Create.
        if (ownMatrix)
            AddLine("template.ReparentMatrix(matrix, obj);");
        // Must come before AddCell, so that the container is placed in the enclosing matrix and
        // not in its own. For a staticbox inside a banner the stack goes from {banner, box} to
        // {banner}, and the box becomes a cell of the banner's matrix; for an outermost container
        // matrix becomes nil.
        AddLine("table.remove(stackMatrix);");
        AddLine("if #stackMatrix > 0 then matrix = stackMatrix[#stackMatrix] else matrix = nil end");
    }
    AddLine("template.AddCell(tpl, obj, stackContext_" + group + ", group, matrix);");
    PopContext(group);
    if (cond)
        AddLine("end");
}

void advTemplateConsole::NodeWnd(wxXmlNode* element, const wxString& group)
{
    const bool cond = NodeCond(element);
    // A "wnd" with children limits its settings to them, since they live in a context that is
    // popped afterwards. A childless one writes into the surrounding context and so affects the
    // elements after it.
    const bool hasChildren = HasAnyChild(element);
    if (hasChildren)
        PushContext(group);
    const wxString name = element->GetAttribute("name");
    if (name.empty())
        AddLine("local ctxWnd = ctx.wnd;");
    else
    {
        // A name that is no Lua identifier (a reserved word included) is
        // written as an indexed key.
        const wxString field = !wxIsdigit(name[0]) && IsNameText(name) && !IsLuaReservedWord(name)
                                   ? "." + name
                                   : "[" + QuoteString(name) + "]";
        // The table is reused if it exists, so several "wnd" elements with the same name add to
        // one record: one may set the style and a later one the validator. For name="title" the
        // lines use ctx.title, for name="end" the indexed form.
        AddLine("ctx" + field + " = ctx" + field + " or {};");
        AddLine("local ctxWnd = ctx" + field + ";");
    }
    // These attributes bypass NodeAttr, whose emitters write to ctx.wnd and would miss a named
    // record. "name" and "cond" have been handled above and are passed over silently; other keys
    // get a warning.
    for (const wxXmlAttribute* attribute = element->GetAttributes(); attribute; attribute = attribute->GetNext())
    {
        const wxString& key = attribute->GetName();
        if (key == "style")
            AddLine("ctxWnd.style = " + QuoteValue(attribute->GetValue()));
        else if (key == "styleex")
            AddLine("ctxWnd.styleEx = " + QuoteValue(attribute->GetValue()));
        else if (key == "validator")
            AddLine("ctxWnd.validator = " + QuoteValue(attribute->GetValue()));
        else if (key != "name" && key != "cond")
            Warn(*this, "advTemplateConsole::NodeWnd() : unknown key " + key);
    }
    if (hasChildren)
    {
        NodeChildren(element, group);
        PopContext(group);
    }
    if (cond)
        AddLine("end");
}
