/*
 * Turns template elements into Lua instruction lines, runs them in a Lua console it creates on
 * first demand, and keeps what the template builds: matrices, XML documents, group numbers and a
 * registry of named windows and page objects. Lines are gathered with AddLine, joined and run by
 * RunLines, and a failing run sets a stop flag that makes later RunLines calls return at once. The
 * console must exist before code is run, since running does not create it. Layout passes through
 * the matrix list, where nested and top-level matrices sit side by side and a parent cell tells
 * them apart. Clear drops the built structures, while Reset also empties the pages, names and
 * group numbers.
 */
#include "advTemplateConsole.h"

#include <algorithm>

#include <lua.hpp>
#include <wx/xml/xml.h>

#include "advLiveSet.h"
#include "advMessage.h"
#include "advString.h"
#include "advTemplateWindows.h"
#include "advTools.h"
#include "luaAppConsole.h"
#include "luaArgs.h"
#include "luaStackGuard.h"
#include "luaText.h"
#include "luaTools.h"
#include "vpeContainer.h"
#include "vpeEditorEngine.h"
#include "vpeObject.h"

// Creation through the wxWidgets class information uses the default constructor, so the
// constructor taking the editor has to stay callable without arguments.
wxIMPLEMENT_DYNAMIC_CLASS(advTemplateConsole, wxObject);

namespace
{
// The page object, by the class information every kind answers (cheaper than
// a C++ dynamic cast, which compares type names across libraries).
vpeObject* AsPageObject(wxObject* object)
{
    // Null gives null, so callers can pass the result of a failed lookup directly. The static cast
    // is valid because IsKindOf has just confirmed the class.
    return object && object->IsKindOf(wxCLASSINFO(vpeObject)) ? static_cast<vpeObject*>(object) : nullptr;
}

} // namespace

// ---------------------------------------------------------------- lifetime

advTemplateConsole::advTemplateConsole(vpeEditorEngine* editor) : m_editor(editor)
{
    // Records the address so that FromPointer can later tell whether a raw pointer, such as one
    // handed back by a script, is a live console.
    advLiveSet<advTemplateConsole>::Add(this);
}

// The order matters: the address leaves the live set first, so FromPointer no longer finds a
// half-destroyed object. Clear needs the Lua state and so precedes the deletion of the console.
// The watches go before the name map that their callbacks modify.
advTemplateConsole::~advTemplateConsole()
{
    advLiveSet<advTemplateConsole>::Remove(this);
    Clear();
    delete m_luaConsole;
    m_luaConsole = nullptr;
    m_watches.clear();
    m_objectNames.clear();
}

// Looks the address up without dereferencing it here, and gives null when it is not a registered
// console.
advTemplateConsole* advTemplateConsole::FromPointer(const void* pointer)
{
    return advLiveSet<advTemplateConsole>::Find(pointer);
}

// With create false this is a plain query that may give null. With create true the console is made
// once, and later calls return the same one, so its globals persist between runs.
luaAppConsole* advTemplateConsole::GetLuaConsole(bool create)
{
    if (m_luaConsole || !create)
        return m_luaConsole;
    m_luaConsole = NewLuaConsole();
    // Lua receives the plain address of this object. The destructor deletes the Lua console, so
    // the scripts' state does not outlive the object behind "tpl".
    m_luaConsole->SetGlobalPointer("tpl", this);
    if (m_editor)
    {
        // Without an editor neither "editor" nor "container" is set, and scripts read both as nil.
        m_luaConsole->SetGlobalEditor("editor", m_editor);
        m_luaConsole->SetGlobalPointer("container", m_editor->GetContainer());
    }
    return m_luaConsole;
}

luaAppConsole* advTemplateConsole::NewLuaConsole()
{
    return new luaAppConsole(-1, 10, true, luaHostKind::Template);
}

// Asking for the messages does not create a console: null means that nothing has needed Lua yet.
advMessage* advTemplateConsole::GetMessage()
{
    luaAppConsole* console = GetLuaConsole(false);
    return console ? console->GetMessage() : nullptr;
}

// ---------------------------------------------------------------- code emission

void advTemplateConsole::AddLine(const wxString& line)
{
    // Wide literals: comparing with narrow ones would convert them every time.
    if (line == wxS("else") || line == wxS("end"))
        --m_indent;
    // Closing words have already lowered the level, so they line up with the line that opened
    // their block. The test also keeps a level of zero or less away from the unsigned cast, where
    // a negative number would become a huge count of tabs.
    if (m_indent <= 0)
        m_lines.Add(line);
    else
        m_lines.Add(wxString(wxS('\t'), static_cast<size_t>(m_indent)) + line);
    // The level rises after the line is stored, so it affects the next one. From level 0, "do" is
    // written flush left, the following line gets one tab, and "end" returns to 0. A one-line "if
    // a then b() end" contains " end" and leaves the level alone. "else" was lowered above and is
    // raised again here for its own branch.
    if (line == wxS("do"))
        ++m_indent;
    else if ((line.StartsWith(wxS("if")) || line.StartsWith(wxS("for ")) || line.StartsWith(wxS("while"))) &&
             line.find(wxS(" end")) == wxString::npos)
        ++m_indent;
    else if (line == wxS("else"))
        ++m_indent;
}

// Emits an opened block with a fresh local ctx and pushes that table on a global Lua stack named
// after the group: "body" uses stackContext_body. Contexts of the same name can therefore nest.
// PopContext must follow with the same name, or the block stays open and the generated code does
// not compile.
void advTemplateConsole::PushContext(const wxString& name)
{
    // Group names become parts of Lua names.
    advTools::Assert(IsNameText(name));
    AddLine("do");
    AddLine("local ctx = { wnd={}, obj={}, matrix={}, padding={} };");
    AddLine("stackContext_" + name + " = stackContext_" + name + " or {};");
    AddLine("table.insert(stackContext_" + name + ", ctx);");
}

// Removes the last context pushed under this name, then closes the "do" opened by PushContext. The
// removal is emitted before "end", so it belongs to the same block as the matching insert.
void advTemplateConsole::PopContext(const wxString& name)
{
    AddLine("table.remove(stackContext_" + name + ");");
    AddLine("end");
}

void advTemplateConsole::ClearLines()
{
    // Keeps the storage: a template is compiled again and again (report bands).
    m_lines.Empty();
    // A list left with unclosed blocks would otherwise shift the indentation of the next one.
    m_indent = 0;
}

// Accepts ASCII letters, digits and underscore. A leading digit passes, which suits names appended
// to a prefix such as "stackContext_". Empty text passes too, so callers that need a name test for
// emptiness themselves, as IsCellReference does.
bool advTemplateConsole::IsNameText(const wxString& name)
{
    for (wxUniChar c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// Parentheses mark text to be read as Lua code instead of literal text. The length test excludes
// "()", which would leave an empty expression.
bool advTemplateConsole::IsExpression(const wxString& text)
{
    return text.length() > 2 && text.StartsWith("(") && text.EndsWith(")");
}

// "(a + 1)" becomes the code a + 1 with its outer parentheses dropped; other text becomes a quoted
// Lua string. The result can be placed directly in an emitted line.
wxString advTemplateConsole::QuoteValue(const wxString& text)
{
    if (IsExpression(text))
        return text.Mid(1, text.length() - 2);
    return QuoteString(text);
}

namespace
{
// A decimal number as Lua reads it: an optional minus, digits with an
// optional fraction (or a fraction alone), an optional exponent.
bool IsDecimalNumber(const wxString& text)
{
    // The index i moves forward over the text and is shared with the digits lambda, which returns
    // how many digits it passed. For "-1.5e3" it passes the minus, counts 1 and then 1 more after
    // the point, passes "e" and one exponent digit, and ends at 6, the length.
    size_t i = 0;
    const size_t n = text.length();
    auto digits = [&text, &i, n]() {
        const size_t start = i;
        while (i < n && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i - start;
    };
    if (i < n && text[i] == '-')
        ++i;
    // Digits on both sides of the point are added together, so "5." and ".5" each count one and
    // are accepted, while ".", "-" and empty text count none and are refused.
    size_t count = digits();
    if (i < n && text[i] == '.')
    {
        ++i;
        count += digits();
    }
    if (count == 0)
        return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E'))
    {
        ++i;
        if (i < n && (text[i] == '-' || text[i] == '+'))
            ++i;
        // An exponent mark needs digits after it: "1e" and "1e+" are refused.
        if (digits() == 0)
            return false;
    }
    // Leftover characters make it fail, so "12px" or a trailing space is not a number.
    return i == n;
}

// "$(Nom)" or "$(Table.Nom)": one cell of the report's data, nothing else.
bool IsCellReference(const wxString& text)
{
    // Four characters is the shortest possible reference, as in "$(a)".
    if (text.length() < 4 || !text.StartsWith("$(") || !text.EndsWith(")"))
        return false;
    // Dropping "$(" and ")" removes three characters: "$(T.Nom)" has eight, and the five from
    // position 2 are "T.Nom".
    const wxString inside = text.Mid(2, text.length() - 3);
    // The split is at the first dot. "$(a.b.c)" leaves "b.c" as the column, whose dot fails the
    // name test, so at most one table level is accepted.
    const int dot = inside.Find('.');
    const wxString column = dot == wxNOT_FOUND ? inside : inside.Mid(static_cast<size_t>(dot) + 1);
    // Without a dot, "t" stands in for the table so that the shared tests below pass; it is not
    // returned to the caller.
    const wxString table = dot == wxNOT_FOUND ? wxString("t") : inside.Left(static_cast<size_t>(dot));
    return !column.empty() && !table.empty() && advTemplateConsole::IsNameText(column) &&
           advTemplateConsole::IsNameText(table);
}
} // namespace

// Gives code that can be emitted without quotes: the inside of a parenthesized expression, a
// decimal number, or true and false. For other text the result is false and code is emptied, so a
// value left from an earlier call cannot be emitted by mistake.
bool advTemplateConsole::NumberValue(const wxString& text, wxString& code)
{
    if (IsExpression(text))
    {
        code = QuoteValue(text);
        return true;
    }
    if (IsDecimalNumber(text) || text == "true" || text == "false")
    {
        code = text;
        return true;
    }
    code.clear();
    return false;
}

// Surrounding blanks are removed first, so " (x) " still counts as an expression. Expressions and
// lone cell references go through ExpandValue; text that merely contains a reference, such as
// "Total $(Nom)", is quoted as it stands.
wxString advTemplateConsole::ContentValue(const wxString& text)
{
    const wxString trimmed = wxString(text).Strip(wxString::both);
    if (IsExpression(trimmed))
        return ExpandValue(QuoteValue(trimmed));
    if (IsCellReference(trimmed))
        return ExpandValue(trimmed);
    return QuoteString(trimmed);
}

wxString advTemplateConsole::QuoteString(const wxString& text)
{
    return luaText::Quote(text);
}

// Plain text is left unchanged and counts as success. A parenthesized text is evaluated at once,
// creating the console if needed, and replaced by its result; on failure it becomes empty and
// false is returned, so the caller must look at the result to tell an empty value from an error.
bool advTemplateConsole::EvaluateParenthesized(wxString& text, bool forceReturn)
{
    if (!IsExpression(text))
        return true;
    luaAppConsole* console = GetLuaConsole(true);
    bool ok = false;
    const wxString result = console->EvalString(text.Mid(1, text.length() - 2), ok, forceReturn);
    text = ok ? result : wxString();
    return ok;
}

// Codes outside the two groups give an empty suffix, which adds nothing when it is appended to a
// name.
wxString advTemplateConsole::GetCellSuffix(int typeCode)
{
    switch (typeCode)
    {
    case 4:
    case 5:
    case 7:
    case 9:
        return "Int";
    case 6:
        return "Double";
    default:
        return wxString();
    }
}

// ---------------------------------------------------------------- running

bool advTemplateConsole::RunLines()
{
    // After an instruction error the remaining lines are not tried, so one fault is reported once
    // and not again for each later batch.
    if (m_stopped)
        return false;
    wxString code;
    // Each stored line keeps its own line break, so the line numbers Lua reports match the
    // numbered listing printed by OnInstructionError.
    for (const wxString& line : m_lines)
        code << line << '\n';
    // An empty list gives false without touching Lua.
    return !code.empty() && RunCode(code);
}

// The console must have been created beforehand through GetLuaConsole(true); here its absence is
// an assertion failure. When the code fails, the stored lines are listed and the stop flag is set.
bool advTemplateConsole::RunCode(const wxString& code)
{
    luaAppConsole* console = GetLuaConsole(false);
    if (!advTools::Assert(console != nullptr))
        return false;
    if (console->DoString(code, "instructions"))
        return true;
    OnInstructionError(m_lines);
    return false;
}

void advTemplateConsole::OnInstructionError(const wxArrayString& lines)
{
    // Set before the console is looked up, so the stop holds even when there is nowhere to print.
    m_stopped = true;
    luaAppConsole* console = GetLuaConsole(false);
    if (!console)
        return;
    wxArrayString numbered;
    numbered.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
    {
        wxString line = lines[i];
        line.Replace("\t", "    ");
        // Numbering starts at 1 as in Lua messages: index 0 is shown as "00001>". Tabs were
        // replaced by spaces beforehand to keep the indentation steady in the listing.
        numbered.Add(wxString::Format("%05d>", static_cast<int>(i + 1)) + line);
    }
    console->Warning("Start : Stack Instruction ");
    console->AddLines(numbered);
    console->Warning("End Instruction");
}

// ---------------------------------------------------------------- clearing

void advTemplateConsole::Clear()
{
    // Matrices and documents are released even without a Lua console; the rest of the method deals
    // with what scripts left in the global table.
    m_matrices.DeleteAll();
    m_documents.clear();
    lua_State* state = m_luaConsole ? m_luaConsole->GetState() : nullptr;
    // Lua does not grow its stack by itself for C callers, so room for the pushes below is
    // requested first.
    if (!state || !lua_checkstack(state, 4))
        return;
    luaStackGuard guard(state);
    luaTools::SetGlobalInt(state, "heightBand", 0);
    luaTools::SetGlobalNil(state, "cursorY");
    wxArrayString chunks;
    lua_pushglobaltable(state);
    // A nil key starts the walk. At each step the key is at -2 and the value at -1.
    lua_pushnil(state);
    while (lua_next(state, -2) != 0)
    {
        // The key's type is tested before it is read as text. Converting a numeric key to a string
        // in place would change the key that lua_next needs for its next step.
        if (lua_type(state, -2) == LUA_TSTRING && lua_type(state, -1) == LUA_TFUNCTION)
        {
            const wxString name = luaTools::GetArgString(state, -2, wxString());
            if (name.StartsWith("stackChunk_"))
                chunks.Add(name);
        }
        // Pops the value and keeps the key, which lua_next consumes to find the following entry.
        lua_pop(state, 1);
    }
    // The walk ended by removing its last key, so this pops the global table itself.
    lua_pop(state, 1);
    for (const wxString& name : chunks)
        luaTools::SetGlobalNil(state, name);
    if (luaTools::PushGlobal(state, "stackLayer") == LUA_TTABLE)
    {
        int deleted = 0;
        const lua_Integer count = static_cast<lua_Integer>(lua_rawlen(state, -1));
        // Lua arrays start at 1. Entries that are not tables are skipped, and each pass pops what
        // it pushed so that stackLayer stays at -1.
        for (lua_Integer i = 1; i <= count; ++i)
        {
            if (lua_rawgeti(state, -1, i) == LUA_TTABLE)
            {
                lua_pushstring(state, "node");
                lua_rawget(state, -2);
                // The handle is emptied too: nothing can reach the node again.
                if (luaTools::ReleaseXmlNode(state, -1))
                    ++deleted;
                lua_pop(state, 1);
            }
            lua_pop(state, 1);
        }
        // The table is replaced by an empty one once at least one node was released; otherwise
        // scripts keep the table they already have.
        if (deleted > 0)
        {
            lua_newtable(state);
            luaTools::SetGlobalFromTop(state, "stackLayer");
        }
    }
}

// Goes further than Clear, which leaves names and group numbers in place. With the counter back at
// 0, the next new group is number 1 again, so group ids kept from before a reset must not be
// reused.
void advTemplateConsole::Reset()
{
    if (m_editor)
        m_editor->RemoveAllPages();
    m_watches.clear();
    m_objectNames.clear();
    m_groupIds.clear();
    m_groupCounter = 0;
    Clear();
}

// ---------------------------------------------------------------- groups

int advTemplateConsole::GetGroupId(const wxString& name)
{
    auto it = m_groupIds.find(name);
    if (it != m_groupIds.end())
        return it->second;
    m_groupIds[name] = ++m_groupCounter;
    return m_groupCounter;
}

// Searches the name map by value and gives an empty string for an unknown number.
wxString advTemplateConsole::GetGroupName(int id) const
{
    for (const auto& [name, value] : m_groupIds)
        if (value == id)
            return name;
    return wxString();
}

// ---------------------------------------------------------------- names

bool advTemplateConsole::SetObjectName(wxObject* object, const wxString& name)
{
    if (!advTools::Assert(object != nullptr && !name.empty() && !advTemplateMatrix::FromPointer(object) &&
                          !object->IsKindOf(wxCLASSINFO(advTemplateMatrix)) && !HasObjectName(name)))
        return false;
    // The null test comes first in the condition above because the class test dereferences the
    // object. Matrices are refused, as are empty names and names already taken; the same object
    // may still be held under two names.
    m_objectNames[name] = object;
    auto watch = std::make_unique<advTemplateWatch>();
    // The callback captures the name by value, since it can run long after this call has returned.
    // It removes this one entry, leaving other names alone.
    watch->Start(object, [this, name]() { Unregister(name); });
    m_watches[name] = std::move(watch);
    return true;
}

// The watch is erased last. When the call comes from the watch's own callback, the name refers to
// the copy captured there, which is destroyed together with the watch, so nothing may use it
// afterwards.
void advTemplateConsole::Unregister(const wxString& name)
{
    m_objectNames.erase(name);
    m_watches.erase(name);
}

wxObject* advTemplateConsole::GetObjectByName(const wxString& name) const
{
    auto it = m_objectNames.find(name);
    return it == m_objectNames.end() ? nullptr : it->second;
}

bool advTemplateConsole::HasObjectName(const wxString& name) const
{
    return m_objectNames.count(name) != 0;
}

wxObject* advTemplateConsole::GetWindow(const wxString& name) const
{
    wxObject* object = GetObjectByName(name);
    return advTemplateWindows::IsWindowObject(object) ? object : nullptr;
}

vpeObject* advTemplateConsole::GetObjName(const wxString& name) const
{
    return AsPageObject(GetObjectByName(name));
}

// Walks the registry, so a window that was not named through SetObjectName is not found.
// GetNameById makes the same search and returns the name.
wxObject* advTemplateConsole::GetWindowById(int id) const
{
    for (const auto& [name, object] : m_objectNames)
        if (advTemplateWindows::IsWindowObject(object) && advTemplateWindows::Get()->GetId(object) == id)
            return object;
    return nullptr;
}

wxString advTemplateConsole::GetNameById(int id) const
{
    for (const auto& [name, object] : m_objectNames)
        if (advTemplateWindows::IsWindowObject(object) && advTemplateWindows::Get()->GetId(object) == id)
            return name;
    return wxString();
}

// Chooses the way out by owner: windows go through the window service, a page object still listed
// in its container is removed by that container, and anything else is deleted directly. Deleting a
// contained page object directly would leave its container with a dangling pointer.
void advTemplateConsole::DeleteObject(wxObject* object)
{
    if (!object)
        return;
    if (advTemplateWindows::IsWindowObject(object))
        advTemplateWindows::Get()->Destroy(object);
    else if (vpeObject* page = AsPageObject(object); page && page->GetContainer() &&
                                                                 page->GetContainer()->IndexOfObject(page) >= 0)
        page->GetContainer()->RemoveObject(page); // the document owns it
    else
        delete object;
}

// The object is taken out of its matrix and its name dropped before it is deleted, so neither the
// layout nor the registry keeps a pointer to freed memory. The search stops at the first matrix
// that held it.
bool advTemplateConsole::RemoveObjectByName(const wxString& name)
{
    wxObject* object = GetObjectByName(name);
    if (!HasObjectName(name))
        return false;
    for (advTemplateMatrix* matrix : m_matrices)
        if (matrix->RemoveObject(object))
            break;
    Unregister(name);
    DeleteObject(object);
    return true;
}

// Both names are checked before anything changes, so a refusal leaves the old entry intact.
// Renaming to the same name is refused too, because the new name is then already taken. The
// pointer is read first, as Unregister removes the entry.
bool advTemplateConsole::RenameObject(const wxString& oldName, const wxString& newName)
{
    if (!advTools::Assert(HasObjectName(oldName)) || !advTools::Assert(!newName.empty() && !HasObjectName(newName)))
        return false;
    wxObject* object = GetObjectByName(oldName);
    Unregister(oldName);
    return SetObjectName(object, newName);
}

// Puts the new object in the cell the old one occupied. The cell is found before any change, so an
// object that lies in no matrix leaves everything as it was. The old name is released first, which
// lets newName equal name, and the cell is switched before the old object is deleted.
bool advTemplateConsole::ReplaceObject(const wxString& name, const wxString& newName, wxObject* newObject)
{
    wxObject* object = GetObjectByName(name);
    advTemplateCell* cell = object ? FindCell(object) : nullptr;
    if (!advTools::Assert(cell != nullptr))
        return false;
    Unregister(name);
    cell->SetObject(newObject);
    DeleteObject(object);
    SetObjectName(newObject, newName);
    return true;
}

// ---------------------------------------------------------------- documents

advXmlDocument* advTemplateConsole::FindDocument(const wxString& name) const
{
    auto it = m_documents.find(name);
    return it == m_documents.end() ? nullptr : it->second.get();
}

// Takes ownership. An earlier document under the same name is deleted, so pointers obtained for it
// through FindDocument become invalid, as they do after Clear.
void advTemplateConsole::AddDocument(const wxString& name, advXmlDocument* document)
{
    m_documents[name].reset(document);
}

// Loads into the single member document, separate from the named ones kept by AddDocument. Null
// means either that the file did not load or that no node matched.
wxXmlNode* advTemplateConsole::LoadXmlNode(const wxString& file, const wxString& path, const wxString& key,
                                           const wxString& value)
{
    if (!advTools::Assert(m_document.Load(file, "UTF-8")))
        return nullptr;
    return m_document.FindNode(path, key, value);
}

bool advTemplateConsole::LoadTemplateXML(const wxString& file, const wxString& path, const wxString& key,
                                         const wxString& value)
{
    // A missing node is reported by the main compilation.
    return NodeMain(LoadXmlNode(file, path, key, value));
}

namespace
{
// The body is whatever node the Lua global "nodeBody" currently holds, so the three body methods
// below depend on that global having been set. Null when no console exists.
wxXmlNode* BodyNode(luaAppConsole* console)
{
    return console ? console->GetGlobalXmlNode("nodeBody") : nullptr;
}

// Works on direct children and leaves deeper elements of the same name alone. It returns true even
// when nothing matched, so the result says that a parent was available, not that something was
// removed.
bool RemoveChildren(wxXmlNode* parent, const wxString& name)
{
    wxXmlNode* child = parent->GetChildren();
    while (child)
    {
        // Read before the deletion, after which the child's own link is gone.
        wxXmlNode* next = child->GetNext();
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == name)
        {
            // RemoveChild only detaches the node; the delete that follows frees it with its
            // subtree.
            parent->RemoveChild(child);
            delete child;
        }
        child = next;
    }
    return true;
}
} // namespace

int advTemplateConsole::CountBodyTexts()
{
    wxXmlNode* body = BodyNode(GetLuaConsole(false));
    if (!advTools::Assert(body != nullptr))
        return 0;
    int count = 0;
    for (wxXmlNode* child = body->GetChildren(); child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == "text")
            ++count;
    return count;
}

bool advTemplateConsole::RemoveBodyImages()
{
    wxXmlNode* body = BodyNode(GetLuaConsole(false));
    return body && RemoveChildren(body, "image");
}

bool advTemplateConsole::RemoveBodyTexts()
{
    wxXmlNode* body = BodyNode(GetLuaConsole(false));
    return body && RemoveChildren(body, "text");
}

// ---------------------------------------------------------------- elements of the page engine

namespace
{
// Visits a matrix before the matrices held in its cells, so an outer match comes before inner
// ones. A matching matrix is still searched further down.
void CollectNamedMatrices(advTemplateMatrix* matrix, const wxString& name, std::vector<wxObject*>& elements)
{
    if (matrix->GetName() == name)
        elements.push_back(matrix);
    for (advTemplateCell* cell : matrix->GetCells())
        if (wxObject* object = cell ? cell->GetObject() : nullptr; object && object->IsKindOf(wxCLASSINFO(advTemplateMatrix)))
            CollectNamedMatrices(static_cast<advTemplateMatrix*>(object), name, elements);
}
} // namespace

// Appends to the given list from three sources: matrices with this name, the object registered
// under it, and page objects of matrices whose group has this name. The list is not cleared first.
void advTemplateConsole::GetNamedElements(const wxString& name, std::vector<wxObject*>& elements)
{
    for (advTemplateMatrix* matrix : m_matrices)
        CollectNamedMatrices(matrix, name, elements);
    wxObject* registered = GetObjectByName(name);
    if (registered && (AsPageObject(registered) || registered->IsKindOf(wxCLASSINFO(advTemplateMatrix))) &&
        std::find(elements.begin(), elements.end(), registered) == elements.end())
        elements.push_back(registered);
    // A report band's name is the group of its matrices: their page objects,
    // nested ones too, each once (a band moved to a new page moves whole).
    std::vector<vpeObject*> objects;
    // Starting from matrices without a parent cell is enough, because the recursive collection
    // reaches the nested ones.
    for (advTemplateMatrix* matrix : m_matrices)
        if (matrix->GetGroup() == name && !matrix->GetParentCell())
            GetElementObjects(matrix, true, objects);
    if (objects.empty())
        return;
    // Lists the page objects already covered directly by an element. If a found matrix holds T1
    // and T2 and the group yields T1, T2 and T3, only T3 is added. An object in a nested matrix is
    // not counted as covered by the outer one, hence the non-recursive call.
    std::vector<vpeObject*> named;
    for (wxObject* element : elements)
        GetElementObjects(element, false, named);
    for (vpeObject* object : objects)
        if (std::find(named.begin(), named.end(), object) == named.end())
        {
            elements.push_back(object);
            // Recording the object here also stops a second occurrence later in the same list.
            named.push_back(object);
        }
}

// A page object yields itself, a matrix yields the page objects in its cells, and other objects or
// null yield nothing. With recursive false, matrices inside cells are skipped.
void advTemplateConsole::GetElementObjects(wxObject* element, bool recursive, std::vector<vpeObject*>& objects)
{
    if (vpeObject* page = AsPageObject(element))
    {
        objects.push_back(page);
        return;
    }
    if (!element || !element->IsKindOf(wxCLASSINFO(advTemplateMatrix)))
        return;
    for (advTemplateCell* cell : static_cast<advTemplateMatrix*>(element)->GetCells())
    {
        wxObject* object = cell ? cell->GetObject() : nullptr;
        if (vpeObject* page = AsPageObject(object))
            objects.push_back(page);
        else if (recursive && object && object->IsKindOf(wxCLASSINFO(advTemplateMatrix)))
            GetElementObjects(object, true, objects);
    }
}

// ---------------------------------------------------------------- matrices

advTemplateMatrix* advTemplateConsole::AddMatrix(const wxString& rowSizes, const wxString& columnSizes,
                                                 const wxString& name, const wxString& group)
{
    auto* matrix = new advTemplateMatrix(this, name, group);
    AppendMatrix(matrix);
    matrix->AddSizes(rowSizes, true);
    matrix->AddSizes(columnSizes, false);
    return matrix;
}

advTemplateMatrix* advTemplateConsole::AddMatrix(const wxArrayInt& rows, const wxArrayInt& columns,
                                                 const wxString& name, const wxString& group)
{
    auto* matrix = new advTemplateMatrix(this, name, group);
    AppendMatrix(matrix);
    // The sign selects the argument: -40 becomes AddRows(40, 0, 1) and 2 becomes AddRows(0, 2, 1).
    // Columns follow the same rule.
    for (int entry : rows)
        matrix->AddRows(entry < 0 ? -entry : 0, entry < 0 ? 0 : entry, 1);
    for (int entry : columns)
        matrix->AddColumns(entry < 0 ? -entry : 0, entry < 0 ? 0 : entry, 1);
    return matrix;
}

advTemplateMatrix* advTemplateConsole::AddMatrix(int rowCount, int columnCount, const wxString& name,
                                                 const wxString& group)
{
    auto* matrix = new advTemplateMatrix(this, name, group);
    AppendMatrix(matrix);
    matrix->AddRows(0, 1, rowCount);
    matrix->AddColumns(0, 1, columnCount);
    return matrix;
}

// The list holds the matrix from here on and Clear deletes it, so the caller must not delete it as
// well.
void advTemplateConsole::AppendMatrix(advTemplateMatrix* matrix)
{
    if (advTools::Assert(matrix != nullptr))
        m_matrices.push_back(matrix);
}

// Creates an unnamed matrix without a group when the list is empty, so front() has an element to
// return.
advTemplateMatrix* advTemplateConsole::GetTemplateMatrix()
{
    if (m_matrices.empty())
        AppendMatrix(new advTemplateMatrix(this, wxString(), wxString()));
    return m_matrices.front();
}

advTemplateMatrix* advTemplateConsole::GetMatrixByIndex(int index) const
{
    if (!advTools::Assert(index >= 0 && static_cast<size_t>(index) < m_matrices.size()))
        return nullptr;
    return m_matrices[static_cast<size_t>(index)];
}

// Returns the first match in order of addition. Here an empty group matches matrices without a
// group, whereas in GetMatrix and FitInside it means no filter.
advTemplateMatrix* advTemplateConsole::GetMatrixByGroup(const wxString& group) const
{
    for (advTemplateMatrix* matrix : m_matrices)
        if (matrix->GetGroup() == group)
            return matrix;
    return nullptr;
}

advTemplateMatrix* advTemplateConsole::GetMatrix(const wxString& name, const wxString& group) const
{
    for (advTemplateMatrix* matrix : m_matrices)
        if (matrix->GetName() == name && (group.empty() || matrix->GetGroup() == group))
            return matrix;
    return nullptr;
}

// Asks each listed matrix in turn and returns the one its search reports, which need not be the
// listed matrix itself.
advTemplateMatrix* advTemplateConsole::GetMatrixOfObject(wxObject* object)
{
    for (advTemplateMatrix* matrix : m_matrices)
        if (advTemplateMatrix* found = matrix->FindMatrixOfObject(object))
            return found;
    return nullptr;
}

advTemplateCell* advTemplateConsole::FindCell(wxObject* object)
{
    for (advTemplateMatrix* matrix : m_matrices)
        if (advTemplateCell* cell = matrix->FindCell(object))
            return cell;
    return nullptr;
}

advTemplateCell* advTemplateConsole::AddCell(wxObject* object, const wxString& cellText, const wxString& name,
                                             const wxString& group, advTemplateMatrix* matrix)
{
    if (!name.empty())
        SetObjectName(object, name);
    // The part before the first colon names the matrix: "head:B2" looks for "head" and passes "B2"
    // on as the reference. Without a colon the whole text is the reference, and the given matrix,
    // or else the first of the group, is used.
    const int colon = cellText.Find(':');
    advTemplateMatrix* target = nullptr;
    wxString reference = cellText;
    if (colon == wxNOT_FOUND)
        target = matrix ? matrix : GetMatrixByGroup(group);
    else
    {
        // When the text names a matrix, the matrix argument no longer is the target; it only
        // supplies the group in which the name is sought.
        target = GetMatrix(cellText.Left(static_cast<size_t>(colon)), matrix ? matrix->GetGroup() : group);
        reference = cellText.Mid(static_cast<size_t>(colon) + 1);
    }
    if (!advTools::Assert(target != nullptr))
        return nullptr;
    return target->AddCellText(object, reference);
}

void advTemplateConsole::FitInside(const wxRect& rect, const wxString& group, bool force)
{
    // Counts down, with three matrices visiting 2, 1, 0. A nested matrix added after its parent
    // thus has its automatic sizes resolved before the parent's. The comparison precedes the
    // decrement, so an empty list does not wrap the unsigned index.
    for (size_t i = m_matrices.size(); i-- > 0;)
        if (group.empty() || m_matrices[i]->GetGroup() == group)
            m_matrices[i]->ResolveAutoSizes();
    for (size_t i = 0; i < m_matrices.size(); ++i)
    {
        advTemplateMatrix* matrix = m_matrices[i];
        // Second pass, once sizes are resolved: matrices lying in a cell are skipped, because the
        // rectangle given here is meant for the outermost level.
        if (!matrix->GetParentCell() && (group.empty() || matrix->GetGroup() == group))
            matrix->SetRect(rect, force);
    }
}

// Width and height are taken separately, so the result may match no single matrix: contents of
// 100x20 and 50x80 give 100x80. No matching matrix gives 0x0.
wxSize advTemplateConsole::GetSizeComputeMax(const wxString& group) const
{
    wxSize size(0, 0);
    for (const advTemplateMatrix* matrix : m_matrices)
    {
        if (!group.empty() && matrix->GetGroup() != group)
            continue;
        const wxSize content = matrix->GetContentSize();
        size.x = std::max(size.x, content.x);
        size.y = std::max(size.y, content.y);
    }
    return size;
}

void advTemplateConsole::ClearRows(const wxString& group)
{
    for (size_t i = m_matrices.size(); i-- > 0;)
        if (group.empty() || m_matrices[i]->GetGroup() == group)
            m_matrices[i]->ClearCellsAndRows();
}

// The group must match exactly; an empty one removes the matrices without a group, not the whole
// list.
void advTemplateConsole::RemoveMatrices(const wxString& group)
{
    advTemplateMatrixArray kept;
    advTemplateMatrixArray removed;
    for (advTemplateMatrix* matrix : m_matrices)
        (matrix->GetGroup() == group ? removed : kept).push_back(matrix);
    // The reduced list is in place before the deletions start, so code reached from a matrix
    // destructor does not meet matrices being deleted.
    m_matrices.swap(kept);
    removed.DeleteAll();
}

// ---------------------------------------------------------------- object measures

advTemplateMatrix* advTemplateConsole::GetContainerMatrix(wxObject* object)
{
    (void)object;
    return nullptr;
}

// Measuring performs a real layout: the matrix is forced to the full page rectangle and its
// content read afterwards. Its previous rectangle is not restored, so callers must place it again.
// A matrix that does not fit inside measures 0x0.
wxSize advTemplateConsole::MeasureMatrix(advTemplateMatrix* matrix)
{
    vpeEditorEngine* engine = matrix->GetOwner() ? matrix->GetOwner()->GetEditor() : nullptr;
    if (!advTools::Assert(engine != nullptr))
        return wxSize(0, 0);
    if (!matrix->IsFitInside())
        return wxSize(0, 0);
    matrix->SetRect(wxRect(0, 0, engine->GetPageWidth(), engine->GetPageHeight()), true);
    return matrix->GetContentSize();
}

// Dispatches on the kind of object. An image has a best size only with adjustment 0, and other
// adjustments assert and give 0x0, as do page objects of other types and unknown objects.
wxSize advTemplateConsole::GetBestSize(wxObject* object)
{
    if (advTemplateWindows::IsWindowObject(object))
        return advTemplateWindows::Get()->GetBestSize(object);
    if (advTemplateMatrix* matrix = advTemplateMatrix::FromPointer(object))
        return MeasureMatrix(matrix);
    if (vpeObject* page = AsPageObject(object))
    {
        switch (page->GetType())
        {
        case vpeOBJECT_TEXT:
            return static_cast<vpeObjectText*>(page)->GetNaturalSize(vpeSIZE_ALL);
        case vpeOBJECT_IMAGE:
        {
            auto* image = static_cast<vpeObjectImage*>(page);
            if (advTools::Assert(image->GetImageAdjust() == 0))
                return image->GetImageSize();
            return wxSize(0, 0);
        }
        case vpeOBJECT_LINE:
            return static_cast<vpeObjectLine*>(page)->GetNaturalSize(vpeSIZE_ALL);
        default:
            break;
        }
    }
    advTools::Assert(false);
    return wxSize(0, 0);
}

// Differs from GetBestSize for two kinds: texts use their own height measure, and images accept
// adjustment 1 as well as 0, giving 0 for others without an assertion. The remaining kinds take
// the height from GetBestSize.
int advTemplateConsole::GetBestHeight(wxObject* object)
{
    if (vpeObject* page = AsPageObject(object))
    {
        if (page->GetType() == vpeOBJECT_TEXT)
            return static_cast<vpeObjectText*>(page)->GetNaturalHeight(vpeSIZE_ALL);
        if (page->GetType() == vpeOBJECT_IMAGE)
        {
            auto* image = static_cast<vpeObjectImage*>(page);
            const int adjust = image->GetImageAdjust();
            return adjust == 0 || adjust == 1 ? image->GetImageSize().GetHeight() : 0;
        }
    }
    return GetBestSize(object).GetHeight();
}

bool advTemplateConsole::SetObjectRect(wxObject* object, const wxRect& rect)
{
    // Page objects first: a report lays out thousands of them.
    if (vpeObject* page = AsPageObject(object))
    {
        page->SetRect(rect);
        return true;
    }
    if (advTemplateMatrix* matrix = advTemplateMatrix::FromPointer(object))
    {
        // Not forced, unlike the layout made by MeasureMatrix.
        matrix->SetRect(rect, false);
        return true;
    }
    if (advTemplateWindows::IsWindowObject(object))
    {
        advTemplateWindows::Get()->SetRect(object, rect);
        return true;
    }
    return advTools::Assert(false);
}

// Texts report their natural size while images report the rectangle they currently occupy.
// Matrices and other page objects are not accepted here: they assert and give 0x0.
wxSize advTemplateConsole::GetObjectSize(wxObject* object)
{
    if (advTemplateWindows::IsWindowObject(object))
        return advTemplateWindows::Get()->GetSize(object);
    if (vpeObject* page = AsPageObject(object))
    {
        if (page->GetType() == vpeOBJECT_TEXT)
            return static_cast<vpeObjectText*>(page)->GetNaturalSize(vpeSIZE_ALL);
        if (page->GetType() == vpeOBJECT_IMAGE)
            return page->GetRect().GetSize();
    }
    advTools::Assert(false);
    return wxSize(0, 0);
}
