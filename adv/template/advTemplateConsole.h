// The template compiler's core and run time. A template turns an XML node
// into Lua lines (through AddLine, which indents them), runs them in a Lua
// state of its own under the chunk name "instructions", and keeps what the
// running code builds: the named objects, the layout matrices, the group
// identifiers and the XML documents that templates pull in. Without a page
// engine it builds window content; with one (vpeEditorEngine) it builds
// printed pages.
//
// The generated code reaches the template as the Lua global "tpl" and calls
// the Lua library "template" (lua/template). Every element runs in its own Lua
// block with a fresh local context (PushContext/PopContext); the group's
// stack "stackContext_<group>" lets the library reach the enclosing ones.
//
// A failed run writes the numbered generated lines to the message sink and
// the template refuses every later run. Attribute texts and element texts
// become Lua string literals through QuoteString only, numbers only once
// checked as numbers: no template text is ever spliced into the generated
// code unescaped, except the "(expression)" form and the "cond" and "lua"
// texts meant as code.
//
// That code comes from files, not from the program: it runs in a template
// state (luaHostKind::Template), without os, io, package, debug, without
// loading files or compiled chunks, and without the program's functions that
// reach files, programs or the network. A "call" reads option files of the
// installation's edition folder only (advTools::ResolveEditionFile).
//
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/gdicmn.h>
#include <wx/object.h>
#include <wx/string.h>

#include "advHook.h"
#include "advTemplateMatrix.h"
#include "advXmlDocument.h"
#include "vpeTemplateLink.h"

class advMessage;
class luaAppConsole;
class sqlTable;
class vpeEditorEngine;
class vpeObject;
class wxXmlNode;

// The page engine reaches the template that built its document through
// vpeTemplateLink (it sits below the template engine).
class advTemplateConsole : public wxObject, public vpeTemplateLink
{
public:
    using ObjectNames = std::map<wxString, wxObject*>;

    explicit advTemplateConsole(vpeEditorEngine* editor = nullptr);
    ~advTemplateConsole() override;
    advTemplateConsole(const advTemplateConsole&) = delete;
    advTemplateConsole& operator=(const advTemplateConsole&) = delete;

    // The live template at that address, null for anything else.
    static advTemplateConsole* FromPointer(const void* pointer);

    // How windows get the template of their content: the window-template
    // layer installs its maker at start-up; without one a window gets a bare
    // console. The caller owns the result.
    using WindowTemplateMaker = advTemplateConsole* (*)(wxObject* window);
    using WindowMakerHook = advHook<struct advTemplateWindowMakerTag, WindowTemplateMaker>;
    static WindowTemplateMaker SetWindowTemplateMaker(WindowTemplateMaker maker) { return WindowMakerHook::Set(maker); }
    static advTemplateConsole* NewForWindow(wxObject* window);
    // The same for page editor windows, whose template is bound to the
    // window and to its engine; without a maker a bare console on the engine.
    using EditorTemplateMaker = advTemplateConsole* (*)(wxObject* window, vpeEditorEngine* engine);
    using EditorMakerHook = advHook<struct advTemplateEditorMakerTag, EditorTemplateMaker>;
    static EditorTemplateMaker SetEditorTemplateMaker(EditorTemplateMaker maker) { return EditorMakerHook::Set(maker); }
    static advTemplateConsole* NewForEditor(wxObject* window, vpeEditorEngine* engine);

    // ---------------------------------------------------------------- Lua state
    // With `create`, makes the state on first use and sets "tpl" (and, with a
    // page engine, "editor" and "container").
    luaAppConsole* GetLuaConsole(bool create = true) override;
    // The sink of the state's warning lines; null without a state.
    advMessage* GetMessage();
    vpeEditorEngine* GetEditor() const { return m_editor; }
    void SetDestroying(bool destroying) { m_destroying = destroying; }
    bool IsDestroying() const { return m_destroying; }

    // ---------------------------------------------------------------- code emission
    // Appends one line, indented by the current level: "do", "if...",
    // "for ..." and "while..." lines (without " end") open a level, "else"
    // and "end" close one ("else" reopens it).
    void AddLine(const wxString& line);
    // A block with a fresh local ctx pushed onto stackContext_<name>.
    void PushContext(const wxString& name);
    void PopContext(const wxString& name);
    void ClearLines();
    const wxArrayString& GetLines() const { return m_lines; }
    // The code form of a template value: more than two characters, the
    // first "(" and the last ")".
    static bool IsExpression(const wxString& text);
    // "(expr)" gives the expression itself; anything else a Lua string
    // literal (QuoteString).
    static wxString QuoteValue(const wxString& text);
    // A value that must be a number or a boolean: "(expr)" as QuoteValue
    // gives it, a decimal number ("12", "-1.5") or true or false as
    // written. False for anything else, which must not reach the code.
    static bool NumberValue(const wxString& text, wxString& code);
    // The text content of an element, its surrounding white space dropped:
    // "(expr)" gives the expression with its cell references expanded, a
    // lone cell reference ("$(Nom)", "$(Table.Nom)") the read of that cell,
    // anything else a Lua string literal.
    static wxString ContentValue(const wxString& text);
    // The one escape of texts written into generated code: a single-quoted
    // Lua literal that reads back as the text (quotes, backslashes, line
    // ends and control characters escaped).
    static wxString QuoteString(const wxString& text);
    // Only ASCII letters, digits and '_': text that may stand inside a Lua name.
    static bool IsNameText(const wxString& name);
    // "(expr)" is evaluated now in the template's state and replaced by its
    // result as text (empty, and false, when it fails); anything else stays.
    bool EvaluateParenthesized(wxString& text, bool forceReturn);
    // "Int" for short, long, chrono and ranking; "Double" for double.
    static wxString GetCellSuffix(int typeCode);
    static int GetNodeKind(const wxString& name, int def);
    // The column type of a data format word; 0 with a report when unknown.
    static int GetFormatCode(const wxString& word);
    // Fills the vocabulary once (and has the page engine fill its tables).
    static void InitTables();

    // ---------------------------------------------------------------- running
    // Joins the lines and runs them; false at once after a failed run.
    bool RunLines();
    bool RunCode(const wxString& code);
    // Writes the numbered trace of the failed lines and stops the template.
    virtual void OnInstructionError(const wxArrayString& lines);
    bool IsStopped() const { return m_stopped; }

    // ---------------------------------------------------------------- clearing
    // Matrices, documents and the report state go; names, groups, lines and
    // the Lua state stay.
    void Clear() override;
    // Clear, and names, groups and the page engine's pages too.
    void Reset();

    // ---------------------------------------------------------------- groups
    int GetGroupId(const wxString& name) override;
    wxString GetGroupName(int id) const;

    // ---------------------------------------------------------------- names
    // Refused (report, false) for an empty name, a matrix or a name already
    // registered. A registered window leaves the registry when destroyed.
    bool SetObjectName(wxObject* object, const wxString& name);
    wxObject* GetObjectByName(const wxString& name) const;
    bool HasObjectName(const wxString& name) const;
    size_t GetObjectCount() const { return m_objectNames.size(); }
    const ObjectNames& GetObjectNames() const { return m_objectNames; }
    // The registered object when it is a window (as a wxObject: the window
    // library is not linked here), else null.
    wxObject* GetWindow(const wxString& name) const;
    // The registered object when it is a page object, else null.
    vpeObject* GetObjName(const wxString& name) const;
    vpeObject* GetObjText(const wxString& name) const { return GetObjName(name); }
    vpeObject* GetObjImage(const wxString& name) const { return GetObjName(name); }
    // The named elements of the page engine: the matrices of that name
    // (nested ones too), and the page object or matrix registered under it.
    void GetNamedElements(const wxString& name, std::vector<wxObject*>& elements) override;
    // A page object gives itself; a matrix the page objects of its cells,
    // and with `recursive` those of its nested matrices.
    void GetElementObjects(wxObject* element, bool recursive, std::vector<vpeObject*>& objects) override;
    wxObject* GetWindowById(int id) const;
    wxString GetNameById(int id) const;
    // Takes the object out of its cell and the registry and deletes it.
    bool RemoveObjectByName(const wxString& name);
    bool RenameObject(const wxString& oldName, const wxString& newName);
    // The new object takes the old one's cell; the old one is deleted.
    bool ReplaceObject(const wxString& name, const wxString& newName, wxObject* newObject);

    // ---------------------------------------------------------------- documents
    const advXmlDocument& GetDocument() const { return m_document; }
    advXmlDocument* FindDocument(const wxString& name) const;
    // Keeps the document (owned) under the name, replacing an earlier one.
    void AddDocument(const wxString& name, advXmlDocument* document);
    // Loads the file into the document and finds the node; null (reported)
    // when the file does not load.
    wxXmlNode* LoadXmlNode(const wxString& file, const wxString& path, const wxString& key = wxString(),
                           const wxString& value = wxString());
    // LoadXmlNode, then compiles and runs the node as a window template.
    bool LoadTemplateXML(const wxString& file, const wxString& path, const wxString& key = wxString(),
                         const wxString& value = wxString());
    // LoadXmlNode, then runs the node as a report (NodeReport) named
    // "<file> [<path>:<key>=<value>]" (without ":<key>=<value>" when no key
    // is given); false when the file does not load or has no such node.
    bool LoadTemplateReportXML(const wxString& file, const wxString& path, const wxString& key = wxString(),
                               const wxString& value = wxString());
    // The "text" children of the report body node (global "nodeBody").
    int CountBodyTexts();
    bool RemoveBodyImages();
    bool RemoveBodyTexts();

    // ---------------------------------------------------------------- node compilers
    // The main element of a window template in the group "main": with `out`
    // null the code is run (the run's result), otherwise appended to it.
    bool NodeMain(wxXmlNode* element, wxString* out = nullptr);
    // Every element child, by its kind; unknown names are warned and skipped.
    void NodeChildren(wxXmlNode* element, const wxString& group);
    // A "lua" element: its text, cell references expanded, line by line.
    void NodeLua(wxXmlNode* element);
    // The opening "if (...) then " of the element's "cond"; true when it has
    // one (the caller then closes it with "end").
    bool NodeCond(wxXmlNode* element);
    // The attributes of a window or page-object element of the kind, through
    // the attribute table; unknown keys are warned and skipped.
    void NodeAttr(wxXmlNode* element, int kind);
    // A "call" element: the named "option" block (in this template, or in a
    // "file" loaded once), then the call's own children.
    void NodeCall(wxXmlNode* element, const wxString& group);
    // A window element (node kinds 1 to 4): created through the window
    // library, its children first, then placed in a cell.
    void NodeWindow(wxXmlNode* element, const wxString& group, int kind);
    // A "wnd" element: window parameters for the windows of its context.
    void NodeWnd(wxXmlNode* element, const wxString& group);
    // Page layout elements (advTemplatePageNodes.cpp). A "matrix" opens a
    // nested matrix in a cell of the current one; "col" and "row" add
    // tracks (a missing size is warned and taken as "1"; several "c" and
    // "p" terms join into one size, "5c+1p"); "need" breaks the page when
    // the band so far and the needed height pass the footer (no height: 0);
    // "pagebreak" always does.
    void NodeMatrix(wxXmlNode* element, const wxString& group);
    void NodeMatrixCol(wxXmlNode* element);
    void NodeMatrixRow(wxXmlNode* element);
    void NodeNeed(wxXmlNode* element);
    void NodePageBreak(wxXmlNode* element);
    // Style elements: without children they style the context around them,
    // with children only those.
    void NodeAlignment(wxXmlNode* element, const wxString& group);
    void NodeBackground(wxXmlNode* element, const wxString& group);
    void NodeFont(wxXmlNode* element, const wxString& group);
    void NodePen(wxXmlNode* element, const wxString& group);
    void NodeSpacing(wxXmlNode* element);
    void NodePadding(wxXmlNode* element);
    // A page object (kinds 5 to 9): created in the page container, styled by
    // its attributes and style children, placed in a cell. In the automatic
    // label band of a report it shows its "label" instead of its content.
    void NodeObject(wxXmlNode* element, const wxString& group, int kind);
    // The code texts (a cond, "lua" text or attribute, the inside of an
    // "(expr)" content) with their cell references made reads of the row of
    // "body".
    static wxString ExpandValue(const wxString& text);
    // The number of attribute keys the compiler knows.
    static size_t GetAttributeCount();

    // ---------------------------------------------------------------- reports (advTemplateReport.cpp)
    // Runs the report node against the page engine: the data is the global
    // "body" (an sqlTable, or a Lua array of row tables). Pages stay in the
    // engine; run it again on a cleared console.
    bool NodeReport(wxXmlNode* node, const wxString& name) override;
    // The acting keys of a report, in document order; false when the key
    // could not act (its faults are reported).
    bool NodeReportColumn(wxXmlNode* node);
    bool NodeReportFilter(wxXmlNode* node);
    bool NodeReportOrder(wxXmlNode* node);
    bool NodeReportMargin(wxXmlNode* node);
    bool NodeReportPaper(wxXmlNode* node);
    bool NodeReportRupture(wxXmlNode* node);
    // The report's own band, else the one under "edition" of its document,
    // else null; null too when the global of that name is "0".
    wxXmlNode* FindHeaderNode(wxXmlNode* report);
    wxXmlNode* FindFirstHeaderNode(wxXmlNode* report);
    wxXmlNode* FindFooterNode(wxXmlNode* report);
    // The layers of the global "layers" (file and id), else of the report's
    // "layers", else of the settings' "main/edition/layers", read into one
    // list of references; each layer comes from its file in the edition
    // folder (a missing file or id is skipped with a line).
    bool LoadReportLayers(wxXmlNode* report);
    bool NodeReportLayers();
    bool NodeReportLayer(wxXmlNode* node);
    // Row bands: compiled once into "stackChunk_<name>", laid out at the
    // cursor; a band passing the footer breaks the page.
    virtual bool NodeReportBand(wxXmlNode* node, const wxString& name);
    bool NodeReportBandCode(wxXmlNode* node, const wxString& name);
    virtual bool NodeReportHeader(wxXmlNode* node);
    bool NodeReportHeaderCode(wxXmlNode* node);
    bool NodeReportFirstHeader(wxXmlNode* node);
    virtual bool NodeReportFooter(wxXmlNode* node);
    bool NodeReportFooterCode(wxXmlNode* node);
    // A new page with its layers, header, footer (and labels for the body),
    // the band moved under them.
    virtual bool NodeReportPageBreak(const wxString& band);
    virtual bool NodeReportBody(wxXmlNode* node);

    struct ReportBreak;

    // ---------------------------------------------------------------- matrices
    // Reads a size text: terms joined by '+': "auto", a proportion (digits,
    // or "<n>p"), a constant ("-<n>", "<n>c", "<n>px", "<d>cm" x 100). An
    // unknown term is reported and skipped.
    static void ParseSize(const wxString& text, int& constant, int& proportion);
    advTemplateMatrix* AddMatrix(const wxString& rowSizes, const wxString& columnSizes, const wxString& name,
                                 const wxString& group);
    // -n: a constant of n; n >= 0: a proportion of n.
    advTemplateMatrix* AddMatrix(const wxArrayInt& rows, const wxArrayInt& columns, const wxString& name,
                                 const wxString& group);
    advTemplateMatrix* AddMatrix(int rowCount, int columnCount, const wxString& name, const wxString& group);
    // The template owns the matrix from now on.
    void AppendMatrix(advTemplateMatrix* matrix);
    advTemplateMatrix* GetTemplateMatrix();
    advTemplateMatrixArray& GetMatrixArray() { return m_matrices; }
    advTemplateMatrix* GetMatrixByIndex(int index) const;
    advTemplateMatrix* GetMatrixByGroup(const wxString& group) const;
    // The first matrix of the name in the group (any group when empty).
    advTemplateMatrix* GetMatrix(const wxString& name, const wxString& group) const;
    advTemplateMatrix* GetMatrixOfObject(wxObject* object);
    advTemplateCell* FindCell(wxObject* object);
    // Registers a non-empty name, then places the object by the reference
    // ("B3", "A1..C3", or "matrix:B3") in `matrix` or the group's first one.
    advTemplateCell* AddCell(wxObject* object, const wxString& cellText, const wxString& name,
                             const wxString& group, advTemplateMatrix* matrix);
    // Resolves the auto tracks of the group (all when empty), then gives
    // every top-level matrix of the group the rectangle.
    void FitInside(const wxRect& rect, const wxString& group, bool force);
    wxSize GetSizeComputeMax(const wxString& group) const;
    void ClearRows(const wxString& group);
    void RemoveMatrices(const wxString& group);

    // ---------------------------------------------------------------- objects as the layout sees them
    virtual bool ResolvesNested() const { return false; }
    virtual advTemplateMatrix* GetContainerMatrix(wxObject* object);
    virtual wxSize GetBestSize(wxObject* object);
    virtual int GetBestHeight(wxObject* object);
    virtual bool SetObjectRect(wxObject* object, const wxRect& rect);
    virtual wxSize GetObjectSize(wxObject* object);

protected:
    // The state GetLuaConsole makes on first use.
    virtual luaAppConsole* NewLuaConsole();

private:
    struct LayerReference
    {
        wxString file;
        wxString id;
        wxString page; // empty: the layer's own "page"
    };
    void ReadLayerReferences(wxXmlNode* report, std::vector<LayerReference>& references);
    wxXmlNode* FindLayerNode(const LayerReference& reference);
    // Frees the layer copies of the last run.
    void ReleaseReportLayers();
    wxXmlNode* FindBandNode(wxXmlNode* report, const wxString& global, const wxString& band);
    // The "cond" attribute of a key, evaluated now (true without one).
    bool ReportCondition(wxXmlNode* node, bool& holds);
    // Compiles the chunk when missing (from the lines `generate` leaves),
    // then calls it; a failure gives the numbered trace.
    bool RunBandChunk(const wxString& chunk, const std::function<bool()>& generate);
    int NodeReportBodyRuptureBefore(int row, sqlTable* body, const std::vector<ReportBreak>& breaks);
    bool NodeReportBodyRuptureAfter(int row, sqlTable* body, const std::vector<ReportBreak>& breaks);
    bool NodeReportBodyRuptureArray(int row, int count, bool before, const std::vector<ReportBreak>& breaks);
    void Unregister(const wxString& name);
    // Deletes an object taken out of the template: a page object through
    // its document, a window through the window library.
    static void DeleteObject(wxObject* object);
    // The content size of a matrix laid out on its template's page.
    wxSize MeasureMatrix(advTemplateMatrix* matrix);

    advXmlDocument m_document;
    bool m_destroying = false;
    ObjectNames m_objectNames;
    std::map<wxString, std::unique_ptr<advTemplateWatch>> m_watches;
    std::map<wxString, int> m_groupIds;
    int m_groupCounter = 0;
    std::map<wxString, std::unique_ptr<advXmlDocument>> m_documents;
    advTemplateMatrixArray m_matrices;
    wxArrayString m_lines;
    int m_indent = 0;
    bool m_stopped = false;
    bool m_checkKinds = false;
    // While a layer is compiled: an object's content is a Lua string literal,
    // parsed and never run, else plain text.
    bool m_literalContent = false;
    luaAppConsole* m_luaConsole = nullptr;
    vpeEditorEngine* m_editor = nullptr;

    wxDECLARE_DYNAMIC_CLASS(advTemplateConsole);
};
