// The XML exchange engine: federation XML files (points lists, events with
// their results, reference data) are read and written as Lua scripts say,
// not by code that knows their formats. The script "./xml/" +
// kProtocolList lists the known formats (protocols) in the global array
// "xmlProtocol"; each protocol's description script declares the element
// tree of its files in the global table "xmlDescription": how elements and
// attributes are checked, which database column ("field", "table.column" of
// the base held by the global "base") an element fills or is filled from,
// and which Lua functions run around each element.
//
// One engine serves one operation (an import, an export or a description
// check) on the thread that built it, in a Lua state of its own. Problems
// are recorded, never thrown: each goes to the message sink of "base" as a
// line "<path> line n : text" and, as bare text, into the global arrays
// "xmlError" or "xmlWarning"; an operation fails when "xmlError" holds
// anything. Lua code is called in protected mode only: an error inside a
// description's function is recorded and the walk goes on. The Lua stack is
// left as it was found by every operation.
//
// Texts inside the state are in the local 8-bit set (Windows-1252); the
// files read and written are UTF-8 (ISO-8859-1 is accepted on reading).
#pragma once

#include <functional>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <wx/string.h>

struct lua_State;
class advMessage;
class advXmlDocument;
class luaBlockPool;
class sqlData;
class sqlField;
class sqlTable;
class wxXmlDocument;
class wxXmlNode;

class luaXmlProtocol
{
public:
    // The folder of the scripts and the protocol list's file name.
    static constexpr const char kScriptFolder[] = "./xml/";
    static constexpr const char kProtocolList[] = "xmlProtocolDataExange.lua";

    using KeywordSet = std::set<std::string, std::less<>>;

    // Fills the keyword sets (once per process, whatever the threads), then
    // builds the Lua state: the standalone state without windows, no debug
    // hook.
    luaXmlProtocol();
    ~luaXmlProtocol();
    luaXmlProtocol(const luaXmlProtocol&) = delete;
    luaXmlProtocol& operator=(const luaXmlProtocol&) = delete;

    // The state, on which callers set the globals their scripts expect
    // ("base" above all) before an operation.
    lua_State* GetLuaState() const { return m_state; }

    // ---------------------------------------------------------------- the description language
    // Fills the keys allowed in a description node (14) and in an attribute
    // descriptor (4). The first call on any thread fills them; the others
    // wait for it and leave them as they are: they are read-only afterwards.
    static void InitKeywords();
    static const KeywordSet& TagKeywords();
    static const KeywordSet& AttributeKeywords();
    // "required": a count, or a minimum and a maximum joined by "-" (parts
    // trimmed, each a decimal integer, anything else 0); empty means 1 to 1.
    static void ParseRequired(const wxString& text, int& minimum, int& maximum);

    // ---------------------------------------------------------------- check, counts and messages
    // Validates the "xmlDescription" present in the state (the caller ran
    // the description script) in three stages, each only while the ones
    // before it found nothing: tags, children, attributes. True when
    // "xmlError" is empty afterwards.
    bool CheckDescription();
    int GetNbErrors();
    int GetNbWarnings();
    // Records a problem: the line "<" tag "> " ["line " n " : "] text (the
    // line part for n of 1 or more) to the sink, the bare text into
    // "xmlError" or "xmlWarning".
    void AddError(const wxString& tag, int line, const wxString& text);
    void AddWarning(const wxString& tag, int line, const wxString& text);
    // One line to the sink: plain, error, warning, success.
    void Message(const wxString& text);
    void MessageError(const wxString& text);
    void MessageWarning(const wxString& text);
    void MessageSuccess(const wxString& text);
    // The sink of the engine of the base held by "base" (the engine's own,
    // else the application's main sink); none without "base".
    advMessage* GetMessageSink();

    // ---------------------------------------------------------------- field references
    // "table.column" in the base of "base": the column's field (its value
    // is the table's current record value), or null.
    sqlField* GetField(const wxString& field);
    // The cell of that column in the row given by the global "row" + the
    // table's name (counted from 0; missing, negative or beyond the rows:
    // the last row); null as GetField, and for a table without rows.
    sqlData* GetCellData(const wxString& field);
    // The "required" text of the description node at the stack index (read
    // from its "props" when that is a table) and its bounds.
    wxString GetRequired(int description, int& minimum, int& maximum);

    // ---------------------------------------------------------------- import
    // Reads the file (UTF-8, else ISO-8859-1) and imports it. The file is
    // read as a stream into a compact tree (luaXmlTree): the scripts see
    // "xmlData" as the node form's tables, made as they reach them.
    bool ImportFile(const wxString& path);
    // The document into "xmlData", the protocol whose import pattern fits,
    // then its description.
    bool Import(const wxXmlDocument& document);
    // The file into "xmlData" and the given description script over it,
    // without protocol list or protocol name.
    bool ImportFileWithDescription(const wxString& path, const wxString& script);
    // Runs one description script over "xmlData".
    bool ImportDescription(const wxString& script);

    // ---------------------------------------------------------------- export
    // The protocol whose "export" function answers true, then its
    // description.
    bool Export(const wxString& path);
    // Runs one description script and writes the file it generates.
    bool ExportFile(const wxString& path, const wxString& script);

protected:
    // Every problem goes through here; tag and text in the local 8-bit set.
    void Record(bool error, const std::string& tag, int line, const std::string& text);
    void Error(const std::string& tag, int line, const std::string& text) { Record(true, tag, line, text); }
    void Warning(const std::string& tag, int line, const std::string& text) { Record(false, tag, line, text); }
    // Runs a script of the engine's operations (the local 8-bit mode).
    bool RunScript(const wxString& path);
    // Pushes the table the engine works on under that global name.
    void PushWorkTable(const char* name);
    // Pushes the properties of the description node at the index: its
    // "props" when that is a table, else the node itself.
    void PushProperties(int description);
    // The table and column index named by a field text (and the text's
    // table name); false when none.
    bool FindColumn(const wxString& field, sqlTable*& table, int& column, wxString* tableName = nullptr);
    // The cell of the column in the row the global "row" + the table's name
    // gives (the last row when it gives none); null for a table without rows.
    sqlData* CellOf(sqlTable* table, int column, const wxString& tableName);
    // The result line of an import or an export.
    void ResultLine(const wxString& head);

    // ---- description check (stack indices of description nodes)
    void CheckDescriptionTags(int node, const std::string& path, int depth);
    void CheckDescriptionChildren(int node, const std::string& path, int depth);
    void CheckDescriptionAttributes(int node, const std::string& path, int depth);

    // ---- import
    // The protocol list, "xmlData" filled by `fill`, the protocol whose
    // import pattern fits, then its description.
    bool ImportData(const std::function<bool()>& fill);
    bool FillData(const wxXmlDocument& document);
    // The file read as a stream into a compact tree under "xmlData" (UTF-8
    // or the encoding it declares, else its bytes taken as ISO-8859-1); a
    // line when it does not read.
    bool FillDataFromFile(const wxString& path);
    bool MatchDocument(int pattern, int data);
    bool MatchPattern(int pattern, int container);
    bool MatchAttributes(int pattern, int attributes);
    void ImportNode(int description, int node, const std::string& parentPath, const std::string& name, int depth);
    void ImportAttributes(int properties, int node, const std::string& tag, int line);
    std::string ImportContent(int properties, int node, const std::string& tag, int line);
    void ImportChildren(int properties, int node, const std::string& tag, int line, int depth);
    void CallImportHook(int properties, int node, const std::string& tag, int line, const char* key);
    void ReportIgnored(int node, const std::string& path, const std::string& name, int depth);

    // ---- export
    void ExportNode(int description, int properties, int node, const std::string& parentPath, const std::string& name,
                    int depth);
    void ExportContent(int properties, int node, const std::string& tag);
    void ExportChildren(int properties, int node, const std::string& tag, const std::string& name, int depth);
    // Calls "before" or "after" and leaves what it returned above the
    // stack's height (the caller restores it): the table of the last value
    // when it is a table object, else null.
    sqlTable* CallExportHook(int properties, int node, const std::string& tag, const char* key);
    void SetParent(int node, const std::string& parentName, int parent);
    bool BuildDocument(advXmlDocument& document, int data);
    bool BuildNode(wxXmlNode* element, std::vector<std::string>& path, int node, int depth);
    // Push the "attributes" or "children" of the description of the
    // element at the path (names from the root); false (nothing pushed)
    // when there is none, and then nothing of the element is written.
    bool GetAttributesDescription(const std::vector<std::string>& path);
    bool GetChildrenDescription(const std::vector<std::string>& path);

    // Whether the import compares names and values with regard to case.
    bool m_caseSensitive = false;

private:
    // One hook call shared by the import and the export: false when nothing
    // was called or the call failed (recorded); the results stay pushed.
    bool CallHook(int properties, int node, const std::string& tag, int line, const char* key);
    bool GetDescriptionPart(const std::vector<std::string>& path, const char* part);

    // The memory of the state's small objects (tables of a document built
    // from a node tree, stand-ins made and let go by the walk); it outlives
    // the state.
    std::unique_ptr<luaBlockPool> m_blocks;
    lua_State* m_state = nullptr;
};
