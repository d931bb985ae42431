// The compilers of the page layout elements: nested matrices and their
// tracks, the page breaks of report bands, the style elements and the page
// objects. Like every compiler they only append Lua lines; the matrices and
// objects come into being when the generated code runs (library "template").
//
// Values keep the compiler's one rule: a text becomes a Lua string literal,
// a number key takes a number, true, false or "(expr)" and nothing else
// (anything else is warned and left out).
#include <wx/xml/xml.h>

#include "advMessage.h"
#include "advTemplateConsole.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "luaText.h"

namespace
{
void PageWarn(advTemplateConsole& tpl, const wxString& text)
{
    advMessage::SafeAddLineWarning(tpl.GetMessage(), text);
}

// The code of a raw (number) value; empty, with the warning, when the value
// is neither a number, a boolean nor "(expr)".
wxString RawCode(advTemplateConsole& tpl, const wxString& where, const wxString& key, const wxString& value)
{
    wxString code;
    if (!advTemplateConsole::NumberValue(value, code))
        PageWarn(tpl, "advTemplateConsole::" + where + "() : not a number " + key + ", value " + value);
    return code;
}

// One key of a style element: the line is prefix + value + suffix.
struct StyleKey
{
    // The attribute name as the XML writes it; the comparison minds upper and lower case.
    const char* key;
    // The Lua text up to and including the "= " of the assignment.
    const char* prefix;
    // True sends the value through RawCode, which may refuse it; false quotes it as a text.
    bool raw;
    // Lua text behind the value; it may hold a whole second statement, as "color" of the
    // background shows.
    const char* suffix;
};

const StyleKey kAlignmentKeys[] = {{"value", "ctx.obj.align = ", false, ";"}};

// The lines come out in the order of the attributes, so a later one wins: color="red"
// color_end="blue" runs from red to blue, while color_end="blue" color="red" is red at both ends.
const StyleKey kBackgroundKeys[] = {
    {"mode", "ctx.obj.background_mode = ", false, ""},
    {"color", "ctx.obj.background_color_start = ", false,
     "; ctx.obj.background_color_end = ctx.obj.background_color_start"},
    {"color_start", "ctx.obj.background_color_start = ", false, ""},
    {"color_end", "ctx.obj.background_color_end = ", false, ""},
};

// "align" writes the same field as the alignment element, so the line that runs last in a context
// decides.
const StyleKey kFontKeys[] = {
    {"name", "ctx.obj.font_name = ", false, ""},
    {"size", "ctx.obj.font_size = ", true, ""},
    {"size_step", "ctx.obj.font_size_step = ", true, ""},
    {"orientation", "ctx.obj.font_orientation = ", true, ""},
    {"adjust", "ctx.obj.font_adjust = ", false, ""},
    {"weight", "ctx.obj.font_weight = ", false, ""},
    {"style", "ctx.obj.font_style = ", false, ""},
    {"color", "ctx.obj.font_color = ", false, ""},
    {"underlined", "ctx.obj.font_underlined = ", false, ""},
    {"align", "ctx.obj.align = ", false, ";"},
};

const StyleKey kPenKeys[] = {
    {"size", "ctx.obj.pen_size = ", true, ""},
    {"style", "ctx.obj.pen_style = ", false, ""},
    {"color", "ctx.obj.pen_color = ", false, ""},
    {"border", "ctx.obj.border = ", false, ""},
};

// Shared by the four style elements; N is deduced from the key table. With children, the
// assignments stand between PushContext and PopContext and belong to those children. Without
// children, they are written to the context of the enclosing element and so also count for what
// follows there.
template <size_t N>
void StyleElement(advTemplateConsole& tpl, wxXmlNode* element, const wxString& group, const wxString& where,
                  const StyleKey (&keys)[N])
{
    // True when NodeCond has opened an "if" in the generated code, which the "end" at the bottom
    // has to close.
    const bool cond = tpl.NodeCond(element);
    const bool hasChildren = element->GetChildren() != nullptr;
    if (hasChildren)
        tpl.PushContext(group);
    for (const wxXmlAttribute* attribute = element->GetAttributes(); attribute; attribute = attribute->GetNext())
    {
        const wxString& name = attribute->GetName();
        if (name == "cond")
            continue;
        // The search needs no break: a key stands once in its table, so the last match is the only
        // one.
        const StyleKey* found = nullptr;
        for (const StyleKey& key : keys)
            if (name == key.key)
                found = &key;
        if (!found)
        {
            PageWarn(tpl, "advTemplateConsole::" + where + "() : unknown key " + name);
            continue;
        }
        // A pen's size="2" gives "ctx.obj.pen_size = 2", while color="red" puts red behind the
        // prefix as a Lua string.
        const wxString value = found->raw ? RawCode(tpl, where, name, attribute->GetValue())
                                          : advTemplateConsole::QuoteValue(attribute->GetValue());
        // RawCode gives an empty text for a refused value; without this test the line would stop
        // after the "=" and the generated code would not load.
        if (!value.empty())
            tpl.AddLine(found->prefix + value + found->suffix);
    }
    if (hasChildren)
    {
        // Comes after the assignments, so that the code of the children runs with the style
        // already set.
        tpl.NodeChildren(element, group);
        tpl.PopContext(group);
    }
    // The "end" follows PopContext, so a false condition skips the push and the pop together.
    if (cond)
        tpl.AddLine("end");
}

// The side flags of a padding or spacing element's key; false for another key.
bool SideFlags(const wxString& key, wxString& flags)
{
    // The flags are bits: left 1, right 2, top 4, bottom 8, so horz is 1 + 2 = 3 and vert is 4 + 8
    // = 0x0c. Each text starts with a comma because it is put straight behind the value argument;
    // "all" adds no argument and leaves the sides to the library function.
    static const std::pair<const char*, const char*> kSides[] = {
        {"left", ", 0x01"}, {"right", ", 0x02"}, {"top", ", 0x04"}, {"bottom", ", 0x08"},
        {"horz", ", 0x03"}, {"vert", ", 0x0c"},  {"all", ""}};
    for (const auto& [side, code] : kSides)
        if (key == side)
        {
            flags = code;
            return true;
        }
    return false;
}

// "col" and "row": the size text of the tracks, then the call.
void MatrixTracks(advTemplateConsole& tpl, wxXmlNode* element, bool rows)
{
    const wxString where = rows ? "NodeMatrixRow" : "NodeMatrixCol";
    const bool cond = tpl.NodeCond(element);
    wxString count = "1";
    // Holds a Lua expression, not a value; empty means that no size has been given yet.
    wxString sizes;
    // Lua joins the terms when the code runs: c="50" p="1" becomes
    // string.format('%d',50)..'c'..'+'..string.format('%d',1)..'p', which gives the size text
    // 50c+1p.
    const auto join = [&sizes](const wxString& term) { sizes = sizes.empty() ? term : sizes + "..'+'.." + term; };
    for (const wxXmlAttribute* attribute = element->GetAttributes(); attribute; attribute = attribute->GetNext())
    {
        const wxString& key = attribute->GetName();
        const wxString& value = attribute->GetValue();
        // A whole size text replaces the terms gathered before it, while a c or p after it is
        // added with '+', so the order of the attributes counts.
        if (key == "value" || (!rows && (key == "w" || key == "width")) || (rows && (key == "h" || key == "height")))
            sizes = advTemplateConsole::QuoteValue(value);
        else if (key == "c" || key == "constant" || key == "p" || key == "proportion")
        {
            // The value needs an integer form when the code runs, since Lua's %d raises an error
            // for 2.5.
            const wxString code = RawCode(tpl, where, key, value);
            // Left(1) brings the long and the short key to the same letter.
            if (!code.empty())
                join("string.format('%d'," + code + ")..'" + key.Left(1) + "'");
        }
        else if (key == "count")
        {
            // A refused count leaves the 1 from above in place.
            const wxString code = RawCode(tpl, where, key, value);
            if (!code.empty())
                count = code;
        }
        else if (key != "cond")
            PageWarn(tpl, "advTemplateConsole::" + where + "() : unknown key " + key);
    }
    if (sizes.empty())
    {
        // Without a size the call would not even load: one track of
        // proportion 1, with a warning.
        PageWarn(tpl, "advTemplateConsole::" + where + "() : no size, 1 taken");
        sizes = "'1'";
    }
    // "matrix" and "group" are names in the generated code. NodeMatrix declares the first as a
    // local before its children, so the tracks go to the innermost open matrix.
    tpl.AddLine(wxString(rows ? "template.AddRow" : "template.AddColumn") + "(matrix, tpl, group, " + sizes + "," +
                count + ");");
    if (cond)
        tpl.AddLine("end");
}

// Emits the layout of what the band holds up to this point, because its height can only be
// measured after FitInside. The names in the call are set by the lines that NodeReportBandCode
// puts before the children.
void LayOutBandSoFar(advTemplateConsole& tpl)
{
    tpl.AddLine("template.FitInside(tpl, marginLeft, cursorY, marginWidth, heightBandMax, group)");
}

} // namespace

// ---------------------------------------------------------------- matrices

void advTemplateConsole::NodeMatrix(wxXmlNode* element, const wxString& group)
{
    // The generated code keeps a stack of open matrices for each group, so that matrices can nest:
    // a matrix pushes itself, its children run with it as "matrix", then it is removed and the
    // outer one takes over again.
    const bool cond = NodeCond(element);
    PushContext(group);
    for (const wxXmlAttribute* attribute = element->GetAttributes(); attribute; attribute = attribute->GetNext())
    {
        const wxString& key = attribute->GetName();
        // These become fields of ctx.matrix under their own names. They must be set before
        // AddMatrix takes the name and AddCellMatrix gets the context stack.
        if (key == "name" || key == "cell" || key == "col" || key == "row" || key == "matrix" || key == "row_start" ||
            key == "row_end" || key == "col_start" || key == "col_end")
            AddLine("ctx.matrix." + key + " = " + QuoteValue(attribute->GetValue()));
        else if (key == "fit_inside")
        {
            const wxString code = RawCode(*this, "NodeMatrix", key, attribute->GetValue());
            if (!code.empty())
                AddLine("ctx.matrix.fit_inside = " + code);
        }
        else if (key != "cond")
            PageWarn(*this, "advTemplateConsole::NodeMatrix() : unknown key " + key);
    }
    AddLine("local newMatrix = template.AddMatrix(tpl, ctx.matrix.name, group)");
    // "matrix" still means the enclosing matrix here, so this call makes the new matrix a cell of
    // the outer one; it would refer to itself if the local below came first.
    AddLine("template.AddCellMatrix(tpl, newMatrix, stackContext_" + group + ", group, matrix)");
    AddLine("stackMatrix_" + group + " =  stackMatrix_" + group + " or {} ");
    AddLine("local stackMatrix = stackMatrix_" + group + " ");
    AddLine("table.insert(stackMatrix, newMatrix)");
    // Declared before the children are compiled, since their tracks and objects name "matrix" in
    // their calls.
    AddLine("local matrix = newMatrix");
    NodeChildren(element, group);
    AddLine("table.remove(stackMatrix)");
    // With A around B the stack is {A, B}; the remove leaves {A} and "matrix" is A again. Once A
    // is gone too, it is nil.
    AddLine("if #stackMatrix > 0 then matrix = stackMatrix[#stackMatrix] else matrix = nil end");
    PopContext(group);
    if (cond)
        AddLine("end");
}

void advTemplateConsole::NodeMatrixCol(wxXmlNode* element)
{
    MatrixTracks(*this, element, false);
}

void advTemplateConsole::NodeMatrixRow(wxXmlNode* element)
{
    MatrixTracks(*this, element, true);
}

// Breaks the page unless the band so far and the asked height both fit above the footer. With
// cursorY 2000, a band of 300 and a need of 500 against marginFooter 2700, the sum 2800 breaks the
// page; a need of 400 just fits.
void advTemplateConsole::NodeNeed(wxXmlNode* element)
{
    const bool cond = NodeCond(element);
    // Without a height the band alone must fit.
    wxString need = "'0'";
    for (const wxXmlAttribute* attribute = element->GetAttributes(); attribute; attribute = attribute->GetNext())
    {
        const wxString& key = attribute->GetName();
        if (key == "h" || key == "height")
            need = QuoteValue(attribute->GetValue());
        else if (key != "cond")
            PageWarn(*this, "advTemplateConsole::NodeNeed() : unknown key " + key);
    }
    // Must stand before the next line, which asks for the height that this layout computes.
    LayOutBandSoFar(*this);
    AddLine("local heightBandNeed = template.GetSizeComputeMax(tpl, group).height");
    AddLine("if cursorY + heightBandNeed + template.GetSize(" + need + ") > marginFooter then ");
    AddLine("template.ClearRows(tpl, group)");
    AddLine("template.PageBreak(tpl, group)");
    AddLine("end");
    if (cond)
        AddLine("end");
}

// Takes the same steps as NodeNeed, without the test of the height.
void advTemplateConsole::NodePageBreak(wxXmlNode* element)
{
    const bool cond = NodeCond(element);
    LayOutBandSoFar(*this);
    AddLine("template.ClearRows(tpl, group)");
    AddLine("template.PageBreak(tpl, group)");
    if (cond)
        AddLine("end");
}

// ---------------------------------------------------------------- styles

void advTemplateConsole::NodeAlignment(wxXmlNode* element, const wxString& group)
{
    StyleElement(*this, element, group, "NodeAlignment", kAlignmentKeys);
}

void advTemplateConsole::NodeBackground(wxXmlNode* element, const wxString& group)
{
    StyleElement(*this, element, group, "NodeBackground", kBackgroundKeys);
}

void advTemplateConsole::NodeFont(wxXmlNode* element, const wxString& group)
{
    StyleElement(*this, element, group, "NodeFont", kFontKeys);
}

void advTemplateConsole::NodePen(wxXmlNode* element, const wxString& group)
{
    StyleElement(*this, element, group, "NodePen", kPenKeys);
}

void advTemplateConsole::NodeSpacing(wxXmlNode* element)
{
    const bool cond = NodeCond(element);
    for (const wxXmlAttribute* attribute = element->GetAttributes(); attribute; attribute = attribute->GetNext())
    {
        const wxString& key = attribute->GetName();
        wxString flags;
        if (key == "cond")
            continue;
        if (!SideFlags(key, flags))
        {
            PageWarn(*this, "advTemplateConsole::NodeSpacing() : unknown key " + key);
            continue;
        }
        // left="20" gives "template.SpacingContext(ctx.obj, 20, 0x01);" and all="20" the same call
        // without the flags.
        const wxString code = RawCode(*this, "NodeSpacing", key, attribute->GetValue());
        if (!code.empty())
            AddLine("template.SpacingContext(ctx.obj, " + code + flags + ");");
    }
    if (cond)
        AddLine("end");
}

// Works like NodeSpacing, but on ctx.padding and with quoted texts, so the values do not pass
// through RawCode.
void advTemplateConsole::NodePadding(wxXmlNode* element)
{
    const bool cond = NodeCond(element);
    for (const wxXmlAttribute* attribute = element->GetAttributes(); attribute; attribute = attribute->GetNext())
    {
        const wxString& key = attribute->GetName();
        wxString flags;
        if (key == "cond")
            continue;
        if (!advTools::Assert(SideFlags(key, flags)))
            continue;
        AddLine("template.PaddingContext(ctx.padding, " + QuoteValue(attribute->GetValue()) + flags + ");");
    }
    if (cond)
        AddLine("end");
}

// ---------------------------------------------------------------- page objects

void advTemplateConsole::NodeObject(wxXmlNode* element, const wxString& group, int kind)
{
    // Emits the context, the object, its attributes, its children and its text, and the cell last:
    // AddCell gets the object together with the context stack that the lines before it have
    // filled.
    const wxString name = element->GetName();
    const bool cond = NodeCond(element);
    PushContext(group);
    AddLine(wxString::Format("ctx.obj.group_id = %d;", GetGroupId(group)));
    // An XML name holds no quote, so it goes between the Lua quotes unchanged.
    AddLine("local obj = template.NewObject(container, '" + name + "');");
    NodeAttr(element, kind);
    NodeChildren(element, group);
    if (name != "line")
    {
        // NodeReport sets label_auto when the body node also serves as the label band: the same
        // objects then print their label, centred unless label_align says otherwise.
        AddLine("if group == 'label' and label_auto == true then");
        AddLine("ctx.obj.align = ctx.obj.label_align or 'center'");
        AddLine("ctx.obj.text = ctx.obj.label or ''");
        AddLine("else");
        const wxString content = advXmlDocument::GetContent(element);
        // m_literalContent is set while a layer is compiled: its content is then printed as text
        // and not evaluated. A content that is itself a Lua literal loses its quotes first;
        // another one is only trimmed.
        wxString literal;
        if (wxString(content).Strip(wxString::both).empty())
            AddLine("ctx.obj.text = ''");
        else if (m_literalContent)
            AddLine("ctx.obj.text = " +
                    QuoteString(luaText::Unquote(content, literal) ? literal : content.Strip(wxString::both)));
        else
            AddLine("ctx.obj.text = " + ContentValue(content));
        AddLine("end");
    }
    AddLine("template.AddCell(tpl, obj, stackContext_" + group + ", group, matrix);");
    PopContext(group);
    if (cond)
        AddLine("end");
}
