// The report compiler and its run time: a report node and the data table in
// the global "body" become pages of the page engine. The node's attributes
// become globals, its acting keys (column, filter, order, margin, paper,
// rupture, lua, call) prepare the table and the page, then the bands
// (header, first header, footer, labels, body, group breaks, end, layers)
// are compiled to Lua and run row by row.
//
// Each row band's code is compiled once per console into the global function
// "stackChunk_<band>" and called for every row (the row enters through the
// global "row"); the band is laid out at the cursor in the band area and
// measured, and when it passes the top of the footer the page breaks: a new
// page with its layers, header, footer and labels, the band moved under
// them. Positions are in tenths of a millimetre.
//
// Sound rules where the plain reading would go wrong: "label_auto" is reset
// by every run; report attributes that would overwrite the run's own
// globals are refused; a band whose condition is false moves the cursor by
// nothing and breaks no page; with "noPagebreak" an overflow draws no header,
// footer or layer again (the cursor only moves on); a band's matrices go on
// the error paths too; band, break and layer names must be Lua name texts;
// layer files are read from the edition folder only.
#include <set>

#include <lua.hpp>
#include <wx/xml/xml.h>

#include "advAppServices.h"
#include "advMessage.h"
#include "advTemplateConsole.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "luaAppConsole.h"
#include "luaArgs.h"
#include "luaStackGuard.h"
#include "luaText.h"
#include "luaTools.h"
#include "sqlField.h"
#include "sqlTable.h"
#include "vpeEditorEngine.h"
#include "vpeReportConfig.h"

namespace
{
void ReportWarn(advTemplateConsole& tpl, const wxString& text)
{
    advMessage::SafeAddLineWarning(tpl.GetMessage(), text);
}

// The keys that act at once; the band names are taken later.
const char* const kBandKeys[] = {"body", "label", "layers", "header", "first_header", "footer", "end"};

// Globals of the run that a report attribute must not replace.
const char* const kReservedGlobals[] = {"body", "row", "tpl", "editor", "container", "group"};

bool IsBandKey(const wxString& name)
{
    for (const char* key : kBandKeys)
        if (name == key)
            return true;
    return false;
}

bool IsReservedGlobal(const wxString& name)
{
    for (const char* key : kReservedGlobals)
        if (name == key)
            return true;
    return false;
}

// The child element of that name, without regard to case.
wxXmlNode* Child(wxXmlNode* node, const wxString& name)
{
    return advXmlDocument::FindNodeFrom(node, name);
}

// The node at the path from the root of the node's own document.
wxXmlNode* FromRoot(wxXmlNode* node, const wxString& path)
{
    return node ? advXmlDocument::FindNodeFrom(advXmlDocument::GetTopNode(node), path) : nullptr;
}

// Null when "body" is missing or is a Lua array; the callers then take the array way or give up.
// The table is looked up again after scripts have run, because a script may have set another body.
sqlTable* BodyTable(lua_State* state)
{
    luaStackGuard guard(state);
    if (luaTools::PushGlobal(state, "body") != LUA_TUSERDATA)
        return nullptr;
    return luaTools::CheckSqlTable(state, -1);
}

wxString Attribute(const wxXmlNode* node, const wxString& name, const wxString& def = wxString())
{
    return node->GetAttribute(name, def);
}

// The body columns that the cell references of a band's texts and
// attributes name ($(Name), not $(Table.Name)), found by expanding them as
// a band is compiled, against a table variable no template uses.
void CollectCellColumns(const wxXmlNode* node, std::set<wxString>& names)
{
    // This name marks the calls that come from plain references, so they can be told from calls on
    // a named table.
    static const wxString kProbe = "__cellColumns";
    auto collect = [&names](const wxString& text) {
        if (!text.Contains("$("))
            return;
        wxString expanded = text;
        luaTools::ExpandCellReferences(expanded, kProbe, wxString());
        // $(Name) expands to a call that starts with __cellColumns:GetCell('Name', so the column
        // name is what stands between this opening and the next quote.
        const wxString opening = kProbe + ":GetCell('";
        for (size_t at = expanded.find(opening); at != wxString::npos; at = expanded.find(opening, at))
        {
            // Moves behind the opening, so the next find cannot meet the same place again.
            at += opening.length();
            const size_t close = expanded.find('\'', at);
            if (close == wxString::npos)
                break;
            names.insert(expanded.substr(at, close - at));
        }
    };
    // "node" is the first of a row of siblings and may be null; the recursion at the end goes one
    // level down.
    for (const wxXmlNode* child = node; child; child = child->GetNext())
    {
        if (child->GetType() == wxXML_TEXT_NODE || child->GetType() == wxXML_CDATA_SECTION_NODE)
            collect(child->GetContent());
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        for (const wxXmlAttribute* attribute = child->GetAttributes(); attribute; attribute = attribute->GetNext())
            collect(attribute->GetValue());
        CollectCellColumns(child->GetChildren(), names);
    }
}

} // namespace

// One group break as the row loop reads it from "stackRupture".
struct advTemplateConsole::ReportBreak
{
    // Ends the band names "rupture_before_" and "rupture_after_", and through them the names of
    // the compiled chunks.
    wxString name;
    // "0" keeps this break from bringing the label band again.
    wxString label;
    // Null when the rupture element has no such child; the break then prints nothing on that side.
    // The same holds for "after".
    wxXmlNode* before = nullptr;
    wxXmlNode* after = nullptr;
    // Column indexes. NodeReportRupture stores numbers for a sqlTable and texts for an array, so
    // one of the two lists stays empty.
    std::vector<int> columns;    // sqlTable body
    std::vector<wxString> names; // Lua array body
};

namespace
{
using Break = advTemplateConsole::ReportBreak;

// Copies the Lua list into C++ once, so that the row loop need not keep it on the stack while
// bands run Lua. A missing list gives no breaks and an entry that is no table is left out. The
// breaks keep the order of the list, and their bands are run in it.
std::vector<Break> ReadBreaks(lua_State* state)
{
    std::vector<Break> breaks;
    luaStackGuard guard(state);
    if (luaTools::PushGlobal(state, "stackRupture") != LUA_TTABLE)
        return breaks;
    const int list = lua_gettop(state);
    const lua_Integer count = static_cast<lua_Integer>(lua_rawlen(state, list));
    for (lua_Integer i = 1; i <= count; ++i)
    {
        // Drops what the last round left on the stack, also after a "continue", so the stack does
        // not grow with the number of breaks.
        lua_settop(state, list);
        if (lua_rawgeti(state, list, i) != LUA_TTABLE)
            continue;
        const int entry = lua_gettop(state);
        Break b;
        lua_getfield(state, entry, "name");
        b.name = luaTools::GetArgString(state, -1, wxString());
        lua_getfield(state, entry, "label");
        b.label = luaTools::GetArgString(state, -1, wxString());
        if (lua_getfield(state, entry, "nodeBefore") == LUA_TUSERDATA)
            b.before = luaTools::CheckXmlNode(state, -1);
        if (lua_getfield(state, entry, "nodeAfter") == LUA_TUSERDATA)
            b.after = luaTools::CheckXmlNode(state, -1);
        if (lua_getfield(state, entry, "columns") == LUA_TTABLE)
        {
            const int columns = lua_gettop(state);
            const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(state, columns));
            for (lua_Integer c = 1; c <= n; ++c)
            {
                // A number is a column index, anything else is taken as a field name.
                const int type = lua_rawgeti(state, columns, c);
                if (type == LUA_TNUMBER)
                    b.columns.push_back(static_cast<int>(lua_tointeger(state, -1)));
                else
                    b.names.push_back(luaTools::GetArgString(state, -1, wxString()));
                lua_pop(state, 1);
            }
        }
        breaks.push_back(std::move(b));
    }
    return breaks;
}

// The text of a field of the row table at index `row` of the array on the
// stack at `array`: integers in decimal, empty when absent.
wxString ArrayCell(lua_State* state, int array, lua_Integer row, const wxString& column)
{
    // An absent row gives an empty text as well, so comparing with it is like comparing with a row
    // of empty fields.
    luaStackGuard guard(state);
    if (lua_rawgeti(state, array, row) != LUA_TTABLE)
        return wxString();
    luaText::Push(state, column);
    lua_gettable(state, -2);
    if (lua_isinteger(state, -1))
        return wxString::Format("%lld", static_cast<long long>(lua_tointeger(state, -1)));
    return luaTools::GetArgString(state, -1, wxString());
}

} // namespace

// ---------------------------------------------------------------- the report

bool advTemplateConsole::LoadTemplateReportXML(const wxString& file, const wxString& path, const wxString& key,
                                               const wxString& value)
{
    // Finds the report node and hands it to NodeReport, with a name that serves the progress bar
    // and the global "nameReport".
    wxXmlNode* node = LoadXmlNode(file, path, key, value);
    if (!node)
    {
        // A file that does not load was reported by LoadXmlNode.
        if (m_document.IsOk())
            advTools::Assert(false);
        return false;
    }
    // With path "a/b", key "id" and value "3" the name ends in "[a/b:id=3]"; without a key only
    // the path stands in the brackets.
    wxString name = file + " [" + path;
    if (!key.empty())
        name += ":" + key + "=" + value;
    return NodeReport(node, name + "]");
}

// Runs a whole report in a fixed order: attributes to globals, acting keys, band nodes to globals,
// then layers, header, first header, footer, body rows and end. Later steps read globals that
// earlier ones set, so the steps cannot be swapped freely.
bool advTemplateConsole::NodeReport(wxXmlNode* node, const wxString& name)
{
    if (!advTools::Assert(node != nullptr))
        return false;
    luaAppConsole* console = GetLuaConsole(true);
    lua_State* state = console->GetState();
    if (!advTools::Assert(state != nullptr))
        return false;
    luaStackGuard guard(state);
    sqlTable* body = BodyTable(state);
    if (m_editor && body)
        m_editor->OpenProgressBar(name, body->GetNbRows());

    // A report with its own label band after one that used the automatic
    // label must print values, not labels.
    console->SetGlobalBool("label_auto", false);
    // Comes before the acting keys, so that their expressions can use these globals. header="0",
    // for example, becomes the global "header" that FindBandNode reads to switch the band off.
    for (wxXmlAttribute* attribute = node->GetAttributes(); attribute; attribute = attribute->GetNext())
    {
        const wxString& key = attribute->GetName();
        if (IsReservedGlobal(key) || !IsNameText(key) || key.empty())
        {
            ReportWarn(*this, "advTemplateConsole::NodeReport() : reserved attribute " + key);
            continue;
        }
        wxString value = attribute->GetValue();
        // A value in parentheses is evaluated and its result stored; the global is a text either
        // way.
        EvaluateParenthesized(value, false);
        console->SetGlobalString(key, value);
    }
    // Releases the layer copies of the report before this one. It must run before the new table
    // replaces "stackLayer", after which they could no longer be reached from there.
    ReleaseReportLayers();
    // NodeReportRupture appends to this list, so without a new one the breaks of an earlier report
    // would fire again.
    lua_newtable(state);
    luaTools::SetGlobalFromTop(state, "stackRupture");
    lua_newtable(state);
    luaTools::SetGlobalFromTop(state, "stackLayer");

    // The acting keys run in the order of the XML: a filter can use an added column only when the
    // column element stands before it.
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        const wxString& key = child->GetName();
        if (key == "column")
            NodeReportColumn(child);
        else if (key == "filter")
            NodeReportFilter(child);
        else if (key == "order")
            NodeReportOrder(child);
        else if (key == "margin")
            NodeReportMargin(child);
        else if (key == "paper")
            NodeReportPaper(child);
        else if (key == "rupture")
            NodeReportRupture(child);
        else if (key == "lua" || key == "call")
        {
            // The line buffer is shared with the bands, so it is emptied, filled with this one
            // script and run at once. The elements after it already see its effect.
            ClearLines();
            if (key == "lua")
                NodeLua(child);
            else
                NodeCall(child, wxString());
            RunLines();
        }
        else if (!IsBandKey(key))
            ReportWarn(*this, "advTemplateConsole::NodeReport() : unknown key " + key);
    }
    ClearLines();

    wxXmlNode* nodeBody = Child(node, "body");
    // A band naming a column the body lacks prints an empty cell; the
    // template's author is told once per column.
    if (sqlTable* table = BodyTable(state))
    {
        std::set<wxString> names;
        // Only body, end and rupture are searched. An unknown column is just warned about, and the
        // report goes on.
        for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
            if (child->GetType() == wxXML_ELEMENT_NODE &&
                (child->GetName() == "body" || child->GetName() == "end" || child->GetName() == "rupture"))
                CollectCellColumns(child->GetChildren(), names);
        for (const wxString& column : names)
            if (table->GetIndexColumn(column) < 0)
                ReportWarn(*this, "advTemplateConsole::NodeReport() : unknown column " + column);
    }
    wxXmlNode* nodeLabel = nullptr;
    bool labelAuto = false;
    // label="0" prints no label band. Otherwise the label element is used; without one the body
    // node itself runs as label band, and label_auto makes its objects print their labels.
    if (Attribute(node, "label", "1") != "0")
    {
        nodeLabel = Child(node, "label");
        if (!nodeLabel && nodeBody)
        {
            nodeLabel = nodeBody;
            labelAuto = true;
        }
    }
    // The band nodes are kept as globals because NodeReportPageBreak and NodeReportBody fetch them
    // from there for each new page or label band.
    console->SetGlobalString("nameReport", name);
    console->SetGlobalXmlNode("nodeReport", node);
    // The bands are looked up after the acting keys, so a script among those can still set
    // "header" or "footer" to "0".
    console->SetGlobalXmlNode("nodeHeader", FindHeaderNode(node));
    console->SetGlobalXmlNode("nodeFirstHeader", FindFirstHeaderNode(node));
    console->SetGlobalXmlNode("nodeFooter", FindFooterNode(node));
    console->SetGlobalXmlNode("nodeBody", nodeBody);
    console->SetGlobalXmlNode("nodeLabel", nodeLabel);
    console->SetGlobalXmlNode("nodeEnd", Child(node, "end"));
    if (labelAuto)
        console->SetGlobalBool("label_auto", true);

    // The header sets marginHeader, the first header adds to it and the footer sets marginFooter.
    // The body comes after them, because its rows are fitted between these two positions.
    LoadReportLayers(node);
    NodeReportLayers();
    NodeReportHeader(console->GetGlobalXmlNode("nodeHeader"));
    NodeReportFirstHeader(console->GetGlobalXmlNode("nodeFirstHeader"));
    NodeReportFooter(console->GetGlobalXmlNode("nodeFooter"));
    if (nodeBody)
        NodeReportBody(nodeBody);
    // Runs once after the last row, at the cursor the body has left.
    if (wxXmlNode* nodeEnd = console->GetGlobalXmlNode("nodeEnd"))
        NodeReportBand(nodeEnd, "end");
    if (m_editor)
    {
        m_editor->SetPageCountLabel();
        // The literal is read as UTF-8 whatever the locale, so the accent comes out right.
        m_editor->CloseProgressBar(wxString::FromUTF8("Prêt"));
    }
    return true;
}

// ---------------------------------------------------------------- acting keys

bool advTemplateConsole::ReportCondition(wxXmlNode* node, bool& holds)
{
    // The answer is in "holds". No condition or an empty one counts as true; one that cannot be
    // evaluated counts as false, so its element is left out.
    holds = true;
    wxString cond;
    if (!node->GetAttribute("cond", &cond) || cond.empty())
        return true;
    luaTools::ExpandCellReferences(cond, "body", wxString());
    luaAppConsole* console = GetLuaConsole(true);
    bool ok = false;
    holds = console->EvalBool(cond, ok) && ok;
    return true;
}

bool advTemplateConsole::NodeReportColumn(wxXmlNode* node)
{
    // Adds the column when the table lacks it, then fills it row by row from the expression in the
    // element's content.
    luaAppConsole* console = GetLuaConsole(true);
    lua_State* state = console->GetState();
    sqlTable* body = BodyTable(state);
    if (!advTools::Assert(body != nullptr && node != nullptr))
        return false;
    bool holds = true;
    if (!ReportCondition(node, holds) || !holds)
        return false;
    wxString name = Attribute(node, "name");
    EvaluateParenthesized(name, false);
    advTools::Assert(!name.empty());
    int column = body->GetIndexColumn(name);
    // For a column that exists already, the label, type, width and format of the element are not
    // read; only its cells are filled.
    if (column < 0)
    {
        wxString label = Attribute(node, "label", name);
        wxString type = Attribute(node, "type", "text");
        wxString width = Attribute(node, "width", "15");
        wxString format = Attribute(node, "format");
        for (wxString* text : {&label, &type, &width, &format})
            EvaluateParenthesized(*text, false);
        // A width that is no number becomes 0, whereas a missing one is 15.
        long widthValue = 0;
        if (!width.ToLong(&widthValue))
            widthValue = 0;
        auto* field = new sqlField;
        field->SetName(name);
        field->SetLabel(label);
        field->SetWidth(static_cast<int>(widthValue));
        field->SetFormat(format);
        field->SetType(GetFormatCode(type));
        column = body->AddColumn(field);
    }
    const wxString content = advXmlDocument::GetContent(node, true);
    // Without an expression or without rows there is nothing to fill, and the column alone is the
    // result.
    if (content.empty() || column < 0 || body->GetNbRows() == 0)
        return true;
    // The type of the column itself, not the "type" of the element, gives the suffix. It goes into
    // the expanded cell references and picks the setter in the loop below.
    const wxString suffix = GetCellSuffix(body->GetColumn(column)->GetType());
    wxString expression = content;
    luaTools::ExpandCellReferences(expression, "body", suffix);
    luaStackGuard guard(state);
    // The expression is loaded once and called for each row; what changes between the calls is the
    // global "row".
    if (!console->LoadExpression(expression, false))
        return true;
    for (int row = 0; row < body->GetNbRows(); ++row)
    {
        // Rows in state 1 are passed over and keep their cell as it is.
        if (body->GetRowState(row) == 1)
            continue;
        luaTools::SetGlobalInt(state, "row", row);
        bool ok = false;
        if (suffix == "Int")
        {
            // When a call fails, the cell keeps its value and the loop goes on with the next row.
            const double value = console->CallNumber(ok);
            // An Int column takes whole numbers only: 3.0 is stored as 3, while 2.5 is cut to 2,
            // differs from it and leaves the cell unchanged.
            if (ok && advTools::Assert(value == static_cast<double>(static_cast<int32_t>(value))))
                body->SetCellInt(column, row, static_cast<int32_t>(value));
        }
        else if (suffix == "Double")
        {
            const double value = console->CallNumber(ok);
            if (ok)
                body->SetCellDouble(column, row, value);
        }
        else
        {
            const wxString value = console->CallString(ok);
            if (ok)
                body->SetCell(column, row, value);
        }
    }
    return true;
}

bool advTemplateConsole::NodeReportFilter(wxXmlNode* node)
{
    luaAppConsole* console = GetLuaConsole(true);
    sqlTable* body = BodyTable(console->GetState());
    if (!advTools::Assert(body != nullptr && node != nullptr))
        return false;
    // The content is a condition on the cells of the table. Filter evaluates it in this Lua state
    // and reports failure by a negative result.
    wxString condition = advXmlDocument::GetContent(node, true);
    luaTools::ExpandCellReferences(condition, "body", wxString());
    const wxString remove = Attribute(node, "remove");
    return advTools::Assert(body->Filter(condition, remove == "true" || remove == "1", console->GetState()) >= 0);
}

bool advTemplateConsole::NodeReportOrder(wxXmlNode* node)
{
    luaAppConsole* console = GetLuaConsole(true);
    sqlTable* body = BodyTable(console->GetState());
    if (!advTools::Assert(body != nullptr && node != nullptr))
        return false;
    bool holds = true;
    if (!ReportCondition(node, holds) || !holds)
        return false;
    // The key attribute is evaluated only when it is written in parentheses. The content of the
    // element is meant as an expression, so it gets the parentheses here, which makes
    // EvaluateParenthesized run it.
    wxString spec = Attribute(node, "key");
    if (spec.empty())
        spec = "(" + advXmlDocument::GetContent(node, true) + ")";
    EvaluateParenthesized(spec, Attribute(node, "return", "0") == "1");
    body->OrderBy(spec);
    return true;
}

bool advTemplateConsole::NodeReportMargin(wxXmlNode* node)
{
    if (!advTools::Assert(m_editor != nullptr && node != nullptr && node->GetName() == "margin"))
        return false;
    // This element knows no condition: a "cond" key ends up as an unknown key.
    for (wxXmlAttribute* attribute = node->GetAttributes(); attribute; attribute = attribute->GetNext())
    {
        wxString value = attribute->GetValue();
        EvaluateParenthesized(value, false);
        long number = 0;
        // A text that is no number sets the margin to 0.
        if (!value.ToLong(&number))
            number = 0;
        const wxString& key = attribute->GetName();
        const int margin = static_cast<int>(number);
        if (key == "top")
            m_editor->SetMarginTop(margin, -1);
        else if (key == "bottom")
            m_editor->SetMarginBottom(margin, -1);
        else if (key == "left")
            m_editor->SetMarginLeft(margin, -1);
        else if (key == "right")
            m_editor->SetMarginRight(margin, -1);
        else
            ReportWarn(*this, "advTemplateConsole::NodeReportMargin() : unknown key " + key);
    }
    return true;
}

bool advTemplateConsole::NodeReportPaper(wxXmlNode* node)
{
    if (!advTools::Assert(m_editor != nullptr && node != nullptr && node->GetName() == "paper"))
        return false;
    bool holds = true;
    if (!ReportCondition(node, holds) || !holds)
        return false;
    luaAppConsole* console = GetLuaConsole(true);
    for (wxXmlAttribute* attribute = node->GetAttributes(); attribute; attribute = attribute->GetNext())
    {
        const wxString& key = attribute->GetName();
        if (key == "orientation")
        {
            // Only "landscape", in whatever letter case, gives 2; any other value gives 1.
            m_editor->SetPaperOrientation(attribute->GetValue().IsSameAs("landscape", false) ? 2 : 1);
            // The page height can differ after the change, so the globals that depend on it are
            // set again. With a page height of 2100, a bottom margin of 100 and marginHeader 150,
            // marginFooter becomes 2000 and heightBandMax 1850.
            const int footer = m_editor->GetPageHeight() - m_editor->GetMarginBottom();
            // The top margin stands in as long as no header has set marginHeader.
            const int header = console->GetGlobalInt("marginHeader", m_editor->GetMarginTop());
            console->SetGlobalInt("marginFooter", footer);
            console->SetGlobalInt("heightBandMax", footer - header);
        }
        else if (key != "cond")
            ReportWarn(*this, "advTemplateConsole::NodeReportPaper() : unknown key " + key);
    }
    return true;
}

// Appends one entry to "stackRupture", which ReadBreaks later turns into a ReportBreak. The
// columns are resolved here, so the columns they name must exist by now.
bool advTemplateConsole::NodeReportRupture(wxXmlNode* node)
{
    if (!advTools::Assert(node != nullptr))
        return false;
    luaAppConsole* console = GetLuaConsole(true);
    lua_State* state = console->GetState();
    luaStackGuard guard(state);
    // If the global is no longer a table, a new list takes its place. lua_pushvalue keeps a second
    // reference on the stack, since setting the global uses up the one on top.
    if (luaTools::PushGlobal(state, "stackRupture") != LUA_TTABLE)
    {
        lua_pop(state, 1);
        lua_newtable(state);
        lua_pushvalue(state, -1);
        luaTools::SetGlobalFromTop(state, "stackRupture");
    }
    const int list = lua_gettop(state);
    // The number of breaks so far. The first break without a name is called "0", although its
    // entry goes in at index + 1, as Lua arrays start at 1.
    const lua_Integer index = static_cast<lua_Integer>(lua_rawlen(state, list));
    wxString name;
    // The name ends Lua names ("rupture_before_<name>"): anything else than
    // letters, digits and '_' is refused and the break numbered.
    if (!node->GetAttribute("name", &name) || !IsNameText(name))
    {
        // A missing name is normal and gives no warning.
        if (node->HasAttribute("name"))
            ReportWarn(*this, "advTemplateConsole::NodeReportRupture() : bad name " + name);
        name = wxString::Format("%lld", static_cast<long long>(index));
    }
    lua_newtable(state);
    const int entry = lua_gettop(state);
    luaText::Push(state, name);
    lua_setfield(state, entry, "name");
    luaText::Push(state, Attribute(node, "label"));
    lua_setfield(state, entry, "label");
    // An absent child leaves the field unset, and ReadBreaks then gives a null node.
    if (wxXmlNode* before = Child(node, "before"))
    {
        luaTools::PushXmlNode(state, before);
        lua_setfield(state, entry, "nodeBefore");
    }
    if (wxXmlNode* after = Child(node, "after"))
    {
        luaTools::PushXmlNode(state, after);
        lua_setfield(state, entry, "nodeAfter");
    }
    wxString key = Attribute(node, "key");
    // The entry keeps the key as written; the evaluated text is used only for the columns below.
    luaText::Push(state, key);
    lua_setfield(state, entry, "key");
    EvaluateParenthesized(key, Attribute(node, "return", "0") == "1");
    sqlTable* body = BodyTable(state);
    const bool arrayBody = !body && luaTools::PushGlobal(state, "body") == LUA_TTABLE;
    if (!body && !arrayBody)
        advTools::Assert(false);
    // Takes away the body that the test above may have pushed, so that the entry is on top again.
    lua_settop(state, entry);
    lua_newtable(state);
    lua_Integer count = 0;
    // "City, Year" gives City and Year after trimming; the 0 switches off the escape character of
    // wxSplit.
    for (wxString column : wxSplit(key, ',', 0))
    {
        column.Trim(true).Trim(false);
        if (body)
        {
            const int at = body->GetIndexColumn(column);
            // A skipped column leaves no gap in the list, since "count" grows only when one is
            // stored.
            if (at < 0)
            {
                ReportWarn(*this, "advTemplateConsole::NodeReportRupture() : unknown column " + column);
                continue;
            }
            lua_pushinteger(state, at);
        }
        else
            luaText::Push(state, column);
        lua_rawseti(state, -2, ++count);
    }
    lua_setfield(state, entry, "columns");
    // Stores the entry in the list only when all its fields are set.
    lua_rawseti(state, list, index + 1);
    return true;
}

// ---------------------------------------------------------------- band nodes

wxXmlNode* advTemplateConsole::FindBandNode(wxXmlNode* report, const wxString& global, const wxString& band)
{
    // The band is off when its global is "0"; a missing global counts as "1". The report's own
    // child goes first, otherwise the band of that name under "edition" in the report's document
    // serves.
    if (!report)
        return nullptr;
    luaAppConsole* console = GetLuaConsole(true);
    if (console->GetGlobalString(global, "1") == "0")
        return nullptr;
    if (wxXmlNode* own = Child(report, band))
        return own;
    return FromRoot(report, "edition/" + band);
}

wxXmlNode* advTemplateConsole::FindHeaderNode(wxXmlNode* report)
{
    return FindBandNode(report, "header", "header");
}

wxXmlNode* advTemplateConsole::FindFirstHeaderNode(wxXmlNode* report)
{
    return FindBandNode(report, "first_header", "first_header");
}

wxXmlNode* advTemplateConsole::FindFooterNode(wxXmlNode* report)
{
    return FindBandNode(report, "footer", "footer");
}

// ---------------------------------------------------------------- layers

void advTemplateConsole::ReadLayerReferences(wxXmlNode* report, std::vector<LayerReference>& references)
{
    // There are three sources by rank: the global "layers", the report's own layers element and
    // the settings. The first one found is used alone; they are not merged.
    luaAppConsole* console = GetLuaConsole(true);
    lua_State* state = console->GetState();
    {
        // The global "layers" names one layer by file and id.
        luaStackGuard guard(state);
        if (luaTools::PushGlobal(state, "layers") == LUA_TTABLE)
        {
            LayerReference reference;
            // The value of "file" stays on the stack, so the table is one place lower when "id" is
            // read, hence the -2.
            lua_getfield(state, -1, "file");
            reference.file = luaTools::GetArgString(state, -1, wxString());
            lua_getfield(state, -2, "id");
            reference.id = luaTools::GetArgString(state, -1, wxString());
            references.push_back(reference);
            return;
        }
    }
    wxXmlNode* layers = report ? Child(report, "layers") : nullptr;
    if (!layers)
        if (advXmlDocument* settings = advAppServices::Settings())
            layers = settings->FindNode("main/edition/layers");
    for (wxXmlNode* child = layers ? layers->GetChildren() : nullptr; child; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "layer")
            continue;
        LayerReference reference;
        // A layer without these attributes comes from the common layer file and is drawn on each
        // page.
        reference.file = Attribute(child, "file", "./edition/layer.xml");
        reference.id = Attribute(child, "id");
        reference.page = Attribute(child, "page", "*");
        references.push_back(reference);
    }
}

wxXmlNode* advTemplateConsole::FindLayerNode(const LayerReference& reference)
{
    // Gives the layer's node inside its file's document, or null after a warning; LoadReportLayers
    // then leaves out that layer and goes on with the next.
    wxString path;
    if (!advTools::ResolveEditionFile(reference.file, path))
    {
        ReportWarn(*this, "advTemplateConsole::LoadReportLayers() : file outside ./edition/ " + reference.file);
        return nullptr;
    }
    advXmlDocument* document = FindDocument(path);
    // The document is added even when the file is missing, so another reference to the same path
    // does not load it again. The search below then simply finds no layer.
    if (!document)
    {
        document = new advXmlDocument;
        if (wxFileExists(path))
            document->Load(path, "UTF-8");
        AddDocument(path, document);
    }
    if (!vpeReportConfig::IsLayerReference(reference.id))
    {
        ReportWarn(*this, "advTemplateConsole::LoadReportLayers() : bad id " + reference.id);
        return nullptr;
    }
    // References match in their normal form, as the layer editor saves them.
    wxXmlNode* node = nullptr;
    const wxString wanted = vpeReportConfig::NormaliseLayerReference(reference.id);
    const std::unique_ptr<advXmlArrayNode> layers =
        document->IsOk() && document->GetRoot() ? document->GetNodes("layers/layer") : nullptr;
    // The first layer that matches is taken; a later one with the same reference is not reached.
    if (layers)
        for (wxXmlNode* layer : *layers)
            if (vpeReportConfig::NormaliseLayerReference(Attribute(layer, "id")) == wanted)
            {
                node = layer;
                break;
            }
    if (!node)
        ReportWarn(*this,
                   "advTemplateConsole::LoadReportLayers() : no layer " + reference.id + " in " + reference.file);
    return node;
}

bool advTemplateConsole::LoadReportLayers(wxXmlNode* report)
{
    std::vector<LayerReference> references;
    ReadLayerReferences(report, references);
    luaAppConsole* console = GetLuaConsole(true);
    lua_State* state = console->GetState();
    luaStackGuard guard(state);
    if (luaTools::PushGlobal(state, "stackLayer") != LUA_TTABLE)
    {
        lua_pop(state, 1);
        lua_newtable(state);
        lua_pushvalue(state, -1);
        luaTools::SetGlobalFromTop(state, "stackLayer");
    }
    const int list = lua_gettop(state);
    for (const LayerReference& reference : references)
    {
        wxXmlNode* node = FindLayerNode(reference);
        if (!node)
            continue;
        lua_newtable(state);
        // The page of the reference goes before the layer's own "page"; when neither is given, "*"
        // means each page.
        luaText::Push(state, reference.page.empty() ? Attribute(node, "page", "*") : reference.page);
        lua_setfield(state, -2, "page");
        // The entry owns a copy: the layer file's document may be loaded
        // again while the copy is drawn on later pages.
        luaTools::PushXmlNode(state, new wxXmlNode(*node));
        lua_setfield(state, -2, "node");
        lua_rawseti(state, list, static_cast<lua_Integer>(lua_rawlen(state, list)) + 1);
    }
    return true;
}

void advTemplateConsole::ReleaseReportLayers()
{
    // Goes by the member, because asking GetLuaConsole(true) could create a console only to find
    // nothing in it.
    lua_State* state = m_luaConsole ? m_luaConsole->GetState() : nullptr;
    if (!state)
        return;
    luaStackGuard guard(state);
    if (luaTools::PushGlobal(state, "stackLayer") != LUA_TTABLE)
        return;
    const lua_Integer count = static_cast<lua_Integer>(lua_rawlen(state, -1));
    for (lua_Integer i = 1; i <= count; ++i)
    {
        // Index -1 is the list again in each round, since whatever a round pushes it also pops.
        if (lua_rawgeti(state, -1, i) == LUA_TTABLE)
        {
            lua_getfield(state, -1, "node");
            luaTools::ReleaseXmlNode(state, -1);
            lua_pop(state, 1);
        }
        lua_pop(state, 1);
    }
}

// Draws the layers that belong to the page just begun; NodeReport calls it for the first page and
// NodeReportPageBreak for the following ones.
bool advTemplateConsole::NodeReportLayers()
{
    if (!advTools::Assert(m_editor != nullptr))
        return false;
    lua_State* state = GetLuaConsole(true)->GetState();
    const int pages = m_editor->GetPageCount();
    // The nodes are collected first and drawn after the guard has restored the stack, because
    // drawing a layer runs Lua code itself.
    std::vector<wxXmlNode*> drawn;
    {
        luaStackGuard guard(state);
        if (luaTools::PushGlobal(state, "stackLayer") != LUA_TTABLE)
            return true;
        const lua_Integer count = static_cast<lua_Integer>(lua_rawlen(state, -1));
        for (lua_Integer i = 1; i <= count; ++i)
        {
            // This inner guard clears the values of one entry, also when "continue" leaves the
            // round early.
            luaStackGuard entry(state);
            if (lua_rawgeti(state, -1, i) != LUA_TTABLE)
                continue;
            lua_getfield(state, -1, "page");
            const wxString page = luaTools::GetArgString(state, -1, "*");
            // "1" holds only while there is a single page and "2" from the second page on: on page
            // 3 the layers with "*" and "2" are drawn, those with "1" are not. Any other value
            // draws nothing.
            if (!(page == "*" || (page == "1" && pages == 1) || (page == "2" && pages >= 2)))
                continue;
            if (lua_getfield(state, -2, "node") == LUA_TUSERDATA)
                if (wxXmlNode* node = luaTools::CheckXmlNode(state, -1))
                    drawn.push_back(node);
        }
    }
    for (wxXmlNode* node : drawn)
        NodeReportLayer(node);
    return true;
}

bool advTemplateConsole::NodeReportLayer(wxXmlNode* node)
{
    if (!node)
        return true;
    const wxString id = Attribute(node, "id");
    const wxString group = vpeReportConfig::LayerGroup(id);
    if (!vpeReportConfig::IsLayerReference(id) || !IsNameText(group))
    {
        ReportWarn(*this, "advTemplateConsole::NodeReportLayer() : bad id " + id);
        return false;
    }
    // A layer's code is generated and run anew for each page; unlike the header and the footer it
    // is not kept as a chunk.
    ClearLines();
    AddLine("local group = " + QuoteString(group) + ";");
    PushContext(group);
    // NodeObject reads this flag and prints the content as text. It is reset right after the
    // children, so that the report's own bands are evaluated again.
    m_literalContent = true;
    NodeChildren(node, group);
    m_literalContent = false;
    // The area is the whole page from 0, 0; the margins do not apply to a layer.
    AddLine("template.FitInside(tpl, 0, 0, editor:GetPageWidth(), editor:GetPageHeight(), " + QuoteString(group) +
            ");");
    AddLine("template.RemoveMatrix(tpl, group);");
    PopContext(group);
    const bool ran = RunLines();
    // When the code stops on an error, its own RemoveMatrix line may not have been reached, so the
    // matrices are removed from here.
    if (!ran)
        RemoveMatrices(group);
    return ran;
}

// ---------------------------------------------------------------- bands

bool advTemplateConsole::RunBandChunk(const wxString& chunk, const std::function<bool()>& generate)
{
    // Runs a band's chunk and makes it first when needed. "generate" fills m_lines; it is called
    // when the chunk does not exist yet, and after an error.
    luaAppConsole* console = GetLuaConsole(true);
    lua_State* state = console->GetState();
    // After the first successful compilation the global function exists, and later rows or pages
    // go straight to the call below.
    if (!console->IsGlobalFunction(chunk))
    {
        if (!generate())
            return false;
        // A chunk that does not load is shown with its lines and not called.
        if (!luaTools::SetGlobalChunkLines(state, chunk, m_lines, console->GetMessage()))
        {
            OnInstructionError(m_lines);
            return false;
        }
    }
    if (luaTools::CallGlobalFunction(state, chunk, console->GetMessage()))
        return true;
    // The code is only generated again to show it.
    generate();
    // On a later row m_lines may hold the code of another band, so it has to be filled again
    // before it is shown.
    OnInstructionError(m_lines);
    return false;
}

// Generates the code shared by the row bands: take the margins, build the children, fit them at
// the cursor, measure them and raise the flag for a page break. It moves no cursor; NodeReportBand
// does that after the run.
bool advTemplateConsole::NodeReportBandCode(wxXmlNode* node, const wxString& name)
{
    if (!node)
        return false;
    ClearLines();
    wxString cond;
    const bool hasCond = node->GetAttribute("cond", &cond);
    if (hasCond)
    {
        // A skipped band takes no room and breaks no page.
        AddLine("heightBand = 0;");
        NodeCond(node);
    }
    if (name == "body")
        AddLine("editor:SetProgressBar(row);");
    // The code of the children names "group" in its calls, so this local must stand before them.
    AddLine("local group = '" + name + "';");
    PushContext(name);
    // Read from the editor at each run, since the side margins can differ from page to page.
    AddLine("marginLeft = editor:GetMarginLeft();");
    AddLine("marginWidth = editor:GetMarginPageWidth();");
    // "or" keeps the values that a header or footer has set and falls back on the plain margins
    // otherwise.
    AddLine("marginHeader = marginHeader or editor:GetMarginTop();");
    AddLine("marginFooter = marginFooter or editor:GetPageHeight() - editor:GetMarginBottom();");
    AddLine("heightBandMax = marginFooter-marginHeader;");
    AddLine("cursorY = cursorY or marginHeader;");
    NodeChildren(node, name);
    // The children only describe cells; their sizes are computed here, so the measuring must
    // follow this line.
    AddLine("template.FitInside(tpl, marginLeft, cursorY, marginWidth, heightBandMax, group);");
    AddLine("sizeBand = template.GetSizeComputeMax(tpl, group);");
    AddLine("heightBand = sizeBand.height;");
    if (name == "body")
    {
        AddLine("heightBody = heightBand;");
        AddLine("widthBody = sizeBand.width;");
    }
    // With cursorY 2500, a height of 300 and marginFooter 2700, the end at 2800 passes the footer
    // and sets the flag. A height of 200 ends exactly at 2700 and stays on the page.
    AddLine("if cursorY + heightBand > marginFooter then flagPagebreak = true end");
    PopContext(name);
    if (hasCond)
        AddLine("end");
    return true;
}

// Runs one row band and then moves the cursor under it, either directly or through a page break.
// Returns false when the report has been stopped, when there is no node or when the code failed.
bool advTemplateConsole::NodeReportBand(wxXmlNode* node, const wxString& name)
{
    if (m_stopped || !node)
        return false;
    // The name becomes part of a Lua global name and stands between quotes in the generated code,
    // so nothing but a name text may pass.
    if (!IsNameText(name))
        return advTools::Assert(false);
    luaAppConsole* console = GetLuaConsole(true);
    const bool ran =
        RunBandChunk("stackChunk_" + name, [this, node, &name]() { return NodeReportBandCode(node, name); });
    if (ran)
    {
        // The flag comes from the chunk just run. The page break sets the cursor itself, so the
        // height must not be added here a second time.
        if (console->GetGlobalBool("flagPagebreak", false))
            NodeReportPageBreak(name);
        else
        {
            const int top = m_editor ? m_editor->GetMarginTop() : 0;
            // A cursor at 500 and a band of 120 put the next band at 620; a band skipped by its
            // condition adds 0.
            console->SetGlobalInt("cursorY",
                                  console->GetGlobalInt("cursorY", top) + console->GetGlobalInt("heightBand", 0));
        }
    }
    // Stands after the page break, which still measures and fits these matrices, and also runs
    // when the band failed. The next row builds its own.
    RemoveMatrices(name);
    return ran;
}

bool advTemplateConsole::NodeReportHeaderCode(wxXmlNode* node)
{
    if (!advTools::Assert(node != nullptr))
        return false;
    ClearLines();
    AddLine("local group = 'header';");
    PushContext("header");
    NodeChildren(node, "header");
    AddLine("marginLeft = editor:GetMarginLeft();");
    AddLine("marginTop = editor:GetMarginTop();");
    AddLine("marginWidth = editor:GetMarginPageWidth();");
    AddLine("marginHeight = editor:GetMarginPageHeight();");
    // The header is laid out from the top margin, whatever the cursor says.
    AddLine("template.FitInside(tpl, marginLeft, marginTop, marginWidth, marginHeight, 'header');");
    AddLine("sizeHeader = template.GetSizeComputeMax(tpl, 'header');");
    AddLine("widthHeader = sizeHeader.width;");
    AddLine("heightHeader = sizeHeader.height;");
    // A top margin of 100 and a header of 250 start the row area at 350. As this runs again on
    // each new page, it also replaces the value that a first header has raised on page 1.
    AddLine("marginHeader = marginTop + heightHeader;");
    AddLine("cursorY = marginHeader;");
    AddLine("template.RemoveMatrix(tpl, 'header');");
    PopContext("header");
    return true;
}

bool advTemplateConsole::NodeReportHeader(wxXmlNode* node)
{
    luaAppConsole* console = GetLuaConsole(true);
    if (!node)
    {
        // Without a header the rows start at the top margin. Both globals must still be set on
        // each new page, or the cursor would stay at the bottom of the last one.
        const int top = m_editor ? m_editor->GetMarginTop() : 0;
        console->SetGlobalInt("marginHeader", top);
        console->SetGlobalInt("cursorY", top);
        return true;
    }
    const bool ran = RunBandChunk("stackChunk_header", [this, node]() { return NodeReportHeaderCode(node); });
    if (!ran)
        RemoveMatrices("header");
    return ran;
}

bool advTemplateConsole::NodeReportFirstHeader(wxXmlNode* node)
{
    if (!node)
        return true;
    // Run directly and not kept as a chunk, since NodeReport draws this band only once.
    ClearLines();
    AddLine("local group = 'first_header';");
    PushContext("first_header");
    NodeChildren(node, "first_header");
    AddLine("marginLeft = editor:GetMarginLeft();");
    AddLine("marginWidth = editor:GetMarginPageWidth();");
    AddLine("marginHeight = editor:GetMarginPageHeight();");
    // Placed at marginHeader, that is under the normal header, so NodeReportHeader must have run
    // before.
    AddLine("template.FitInside(tpl, marginLeft, marginHeader, marginWidth, marginHeight, 'first_header');");
    AddLine("heightFirstHeader = template.GetSizeComputeMax(tpl, 'first_header').height;");
    // The rows of this page start lower by the height of the first header; the next page break
    // sets marginHeader anew.
    AddLine("marginHeader = marginHeader + heightFirstHeader;");
    AddLine("cursorY = marginHeader;");
    AddLine("template.RemoveMatrix(tpl, 'first_header');");
    PopContext("first_header");
    const bool ran = RunLines();
    if (!ran)
        RemoveMatrices("first_header");
    return ran;
}

bool advTemplateConsole::NodeReportFooterCode(wxXmlNode* node)
{
    if (!advTools::Assert(node != nullptr))
        return false;
    ClearLines();
    AddLine("local group = 'footer';");
    PushContext("footer");
    NodeChildren(node, "footer");
    AddLine("local left = editor:GetMarginLeft();");
    AddLine("local top = editor:GetMarginTop();");
    AddLine("local width = editor:GetMarginPageWidth();");
    AddLine("local height = editor:GetMarginPageHeight();");
    // The footer's height is known only after the layout, so it is laid out at the top margin and
    // then moved down. With a page height of 2970, margins of 100 at top and bottom and a footer
    // of 200, "bottom" is 2870 and the shift 2570: the footer starts at 2670, which becomes
    // marginFooter.
    AddLine("template.FitInside(tpl, left, top, width, height, 'footer');");
    // A local, so that the global heightBand of the row bands keeps its value.
    AddLine("local heightBand = template.GetSizeComputeMax(tpl, 'footer').height;");
    AddLine("local bottom = editor:GetPageHeight() - editor:GetMarginBottom();");
    AddLine("editor:TranslateObj('footer', 0, bottom - heightBand - top);");
    AddLine("heightFooter = heightBand;");
    AddLine("marginFooter = bottom - heightBand;");
    AddLine("template.RemoveMatrix(tpl, 'footer');");
    PopContext("footer");
    return true;
}

bool advTemplateConsole::NodeReportFooter(wxXmlNode* node)
{
    luaAppConsole* console = GetLuaConsole(true);
    if (!node)
    {
        // Without a footer the rows may reach down to the bottom margin.
        if (m_editor)
            console->SetGlobalInt("marginFooter", m_editor->GetPageHeight() - m_editor->GetMarginBottom());
        return true;
    }
    const bool ran = RunBandChunk("stackChunk_footer", [this, node]() { return NodeReportFooterCode(node); });
    if (!ran)
        RemoveMatrices("footer");
    return ran;
}

bool advTemplateConsole::NodeReportPageBreak(const wxString& band)
{
    luaAppConsole* console = GetLuaConsole(false);
    if (!advTools::Assert(console != nullptr && m_editor != nullptr))
        return false;
    // The place where the overflowing band was laid out; it is taken now because the header and
    // the label below change cursorY.
    const int y0 = console->GetGlobalInt("cursorY", m_editor->GetMarginTop());
    // Cleared before anything else is drawn: the label band below goes through NodeReportBand,
    // which tests the same flag.
    console->SetGlobalBool("flagPagebreak", false);
    if (console->GetGlobalBool("noPagebreak", false))
    {
        // Everything stays on this page: no header, footer or layer is drawn
        // a second time over it; the cursor moves on under the band.
        console->SetGlobalInt("cursorY", y0 + GetSizeComputeMax(band).GetHeight());
        return true;
    }
    // The new page gets its layers, then the header, which sets cursorY, and the footer, which
    // sets marginFooter. The label band needs both and so comes after them.
    m_editor->PageBreak();
    NodeReportLayers();
    NodeReportHeader(console->GetGlobalXmlNode("nodeHeader"));
    NodeReportFooter(console->GetGlobalXmlNode("nodeFooter"));
    // Only a body row brings the labels again; a break band or the end band moves to the new page
    // without them.
    if (band == "body")
        if (wxXmlNode* label = console->GetGlobalXmlNode("nodeLabel"))
            NodeReportBand(label, "label");
    // The cursor now stands under the header and, for a body row, under the label.
    const int y1 = console->GetGlobalInt("cursorY", y0);
    // With y0 at 2600 and y1 at 350 the band's objects move by -2250, and a band height of 300
    // puts the cursor at 650. When nothing was moved, the cursor stays at y1.
    if (m_editor->TranslateObj(band, 0, y1 - y0, m_editor->GetPageCount()) > 0)
        console->SetGlobalInt("cursorY", y1 + GetSizeComputeMax(band).GetHeight());
    const int page = m_editor->GetPageCurrent();
    // The band was laid out with the side margins of page 1. Where those of page 2 differ, it is
    // fitted again at y1 to the new width.
    if (page == 2 && (m_editor->GetMarginLeft(1) != m_editor->GetMarginLeft(2) ||
                      m_editor->GetMarginRight(1) != m_editor->GetMarginRight(2)))
        FitInside(wxRect(m_editor->GetMarginLeft(), y1, m_editor->GetMarginPageWidth(),
                         console->GetGlobalInt("heightBandMax", 0)),
                  band, false);
    return true;
}

// ---------------------------------------------------------------- rows

int advTemplateConsole::NodeReportBodyRuptureBefore(int row, sqlTable* body, const std::vector<ReportBreak>& breaks)
{
    // Counts the breaks that fired and whose label is not "0"; NodeReportBody prints the label
    // band when the count is above zero.
    int count = 0;
    for (const ReportBreak& b : breaks)
    {
        if (!b.before)
            continue;
        // The first row opens each break. This also keeps row - 1 in the comparison from falling
        // below 0. A break without columns fires here and nowhere else.
        bool fires = row == 0;
        for (size_t c = 0; !fires && c < b.columns.size(); ++c)
        {
            const int column = b.columns[c];
            if (column < 0)
            {
                ReportWarn(*this, wxString::Format(
                                      "advTemplateConsole::NodeReportBodyRuptureBefore() : unknown column %d", column));
                continue;
            }
            // Each break looks at its own columns only: with one break on Country and another on
            // City, a new Country with the same City fires the first one alone.
            fires = body->GetCell(column, row) != body->GetCell(column, row - 1);
        }
        if (!fires)
            continue;
        NodeReportBand(b.before, "rupture_before_" + b.name);
        if (b.label != "0")
            ++count;
    }
    return count;
}

bool advTemplateConsole::NodeReportBodyRuptureAfter(int row, sqlTable* body, const std::vector<ReportBreak>& breaks)
{
    const int last = body->GetNbRows() - 1;
    bool ok = true;
    for (const ReportBreak& b : breaks)
    {
        if (!b.after)
            continue;
        // The last row closes each break, and the comparison below is then skipped, so row + 1
        // stays inside the table.
        bool fires = row == last;
        for (size_t c = 0; !fires && c < b.columns.size(); ++c)
            if (b.columns[c] >= 0)
                fires = body->GetCell(b.columns[c], row + 1) != body->GetCell(b.columns[c], row);
        // The call stands before "&& ok", so the band is printed even when an earlier one has
        // failed.
        if (fires)
            ok = NodeReportBand(b.after, "rupture_after_" + b.name) && ok;
    }
    return ok;
}

bool advTemplateConsole::NodeReportBodyRuptureArray(int row, int count, bool before,
                                                    const std::vector<ReportBreak>& breaks)
{
    lua_State* state = GetLuaConsole(true)->GetState();
    luaStackGuard guard(state);
    // The array stays on the stack during the loop, because ArrayCell reaches it by its index; the
    // guard removes it at the end.
    luaTools::PushGlobal(state, "body");
    const int array = lua_gettop(state);
    bool ok = true;
    for (const ReportBreak& b : breaks)
    {
        wxXmlNode* band = before ? b.before : b.after;
        if (!band)
            continue;
        const int other = before ? row - 1 : row + 1;
        // Rows count from 1 here, so the first is 1 and the last is "count". Those fire without a
        // comparison, which keeps "other" inside the array.
        bool fires = before ? row == 1 : row == count;
        for (size_t c = 0; !fires && c < b.names.size(); ++c)
        {
            if (!advTools::Assert(!b.names[c].empty()))
                continue;
            // The fields are compared as texts, so the integer 1 and the text "1" count as equal.
            fires = ArrayCell(state, array, row, b.names[c]) != ArrayCell(state, array, other, b.names[c]);
        }
        if (fires)
            ok = NodeReportBand(band, (before ? "rupture_before_" : "rupture_after_") + b.name) && ok;
    }
    return ok;
}

// Runs the bands for each row of "body", which may be a sqlTable or a Lua array of row tables.
// Other kinds of body give false.
bool advTemplateConsole::NodeReportBody(wxXmlNode* node)
{
    luaAppConsole* console = GetLuaConsole(true);
    lua_State* state = console->GetState();
    if (!node)
        return false;
    luaStackGuard guard(state);
    const int base = lua_gettop(state);
    // Read once before the rows, so a band's script that changes "stackRupture" has no effect on
    // this run.
    const std::vector<ReportBreak> breaks = ReadBreaks(state);
    if (sqlTable* body = BodyTable(state))
    {
        for (int i = 0; i < body->GetNbRows(); ++i)
        {
            // Tested before each row, so a stop takes effect between two rows.
            if (m_stopped)
                return false;
            // The compiled chunks read their row from this global; it counts from 0 for a sqlTable
            // and from 1 for a Lua array.
            luaTools::SetGlobalInt(state, "row", i);
            const int n = NodeReportBodyRuptureBefore(i, body, breaks);
            // The labels stand between the opening break bands and the row. The first row gets
            // them even when the report has no breaks.
            if (n > 0 || i == 0)
                if (wxXmlNode* label = console->GetGlobalXmlNode("nodeLabel"))
                    NodeReportBand(label, "label");
            NodeReportBand(node, "body");
            // Comes after the row, because this band closes the group to which the row still
            // belongs.
            NodeReportBodyRuptureAfter(i, body, breaks);
            lua_settop(state, base);
        }
        return true;
    }
    if (luaTools::PushGlobal(state, "body") != LUA_TTABLE)
        return false;
    const int count = static_cast<int>(lua_rawlen(state, -1));
    // Only the length was needed; NodeReportBodyRuptureArray pushes the array again for itself.
    lua_settop(state, base);
    for (int i = 1; i <= count && !m_stopped; ++i)
    {
        luaTools::SetGlobalInt(state, "row", i);
        NodeReportBodyRuptureArray(i, count, true, breaks);
        NodeReportBand(node, "body");
        NodeReportBodyRuptureArray(i, count, false, breaks);
    }
    return true;
}
