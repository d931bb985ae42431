// The construction record, its vocabulary and the creation of windows by kind.
#include <memory>

#include <lua.hpp>
#include <wx/combobox.h>
#include <wx/textctrl.h>
#include <wx/xml/xml.h>

#include "advBitmap.h"
#include "advContext.h"
#include "advControls.h"
#include "advPropertyGrid.h"
#include "advScrolledWindow.h"
#include "advValidator.h"
#include "luaArgs.h"
#include "luaGraphics.h"
#include "luaTools.h"
#include "sqlBase.h"
#include "sqlTable.h"
#include "testSupport.h"
#include "vpeContext.h"
#include "widgetTestSupport.h"

namespace
{
// Owns one interpreter per test. The destructor closes it with whatever is still on its stack, so
// a test that an ASSERT ends early needs no clean-up of its own.
struct LuaState
{
    LuaState() : L(luaL_newstate()) { luaL_openlibs(L); }
    ~LuaState() { lua_close(L); }
    // Runs the chunk, which returns one value left on the stack.
    void Push(const char* chunk)
    {
        // A failed ASSERT returns from Push, not from the calling test. The test then goes on with
        // Lua's error message on top of the stack where it expects its table.
        ASSERT_EQ(luaL_dostring(L, chunk), LUA_OK) << lua_tostring(L, -1);
    }
    lua_State* L;
};

// Counts its live copies, to see the record's ownership of validators.
class CountingValidator : public wxValidator
{
public:
    CountingValidator() { ++live; }
    // Clone comes through here, so the count has to rise here as well; otherwise the destructor of
    // a clone would lower a number it never raised.
    CountingValidator(const CountingValidator& other) : wxValidator() { Copy(other); ++live; }
    ~CountingValidator() override { --live; }
    wxObject* Clone() const override { return new CountingValidator(*this); }
    static int live;
};
// Static, so the number outlives a test; a test that counts sets it to 0 first.
int CountingValidator::live = 0;
} // namespace

using advContextRecord = WidgetTest;

TEST_F(advContextRecord, DefaultsAndDefaultedGetters)
{
    advContext context;
    // While no style is set, the getter hands back its argument, here 7 and 3. The name works in
    // the same way with the class name passed in.
    EXPECT_EQ(context.GetStyle(7), 7);
    EXPECT_EQ(context.GetStyleEx(3), 3);
    EXPECT_EQ(context.GetName("advTextCtrl"), "advTextCtrl");
    EXPECT_EQ(context.GetId(), -1);
    EXPECT_EQ(context.GetPosition(), wxDefaultPosition);
    EXPECT_EQ(context.GetSize(), wxDefaultSize);
    EXPECT_EQ(context.GetDirection(), wxLEFT);
    EXPECT_EQ(context.GetMin(), 0);
    EXPECT_EQ(context.GetMax(), 100);
    EXPECT_EQ(context.GetMaxLength(), -1);
    EXPECT_EQ(context.GetTransColour(), *wxBLACK);
    // Compares addresses: without a validator the record refers to the toolkit's shared default
    // object, not to a copy of it.
    EXPECT_EQ(&context.GetValidator(), &wxDefaultValidator);
    context.SetStyle(0).SetName("n").SetSizeWH(20, 30).SetColumn("Code");
    // Zero is a style like others, not the mark of an unset one: after SetStyle(0) the fallback 7
    // no longer applies.
    EXPECT_EQ(context.GetStyle(7), 0);
    EXPECT_EQ(context.GetName("advTextCtrl"), "n");
    EXPECT_EQ(context.GetSize(), wxSize(20, 30));
    // An empty display column shows the value column.
    EXPECT_EQ(context.GetColumnLabel(), "Code");
}

TEST_F(advContextRecord, CopiesKeepImagesValidatorAndOwnBitmap)
{
    CountingValidator::live = 0;
    auto source = std::make_unique<advContext>();
    source->SetImage("32x32_config.png", *wxRED).SetIcon("16x16_about.png").SetLabel("L").SetStyle(5);
    {
        // The block ends the local validator before the count is read. Inside it two copies live,
        // the local one and the record's clone; after it one is left.
        CountingValidator validator;
        source->SetValidator(validator);
    }
    source->LoadBitmap("32x32_config.png");
    ASSERT_TRUE(source->GetBitmap() && source->GetBitmap()->IsOk());
    EXPECT_EQ(CountingValidator::live, 1); // the record keeps its own clone only

    advContext copy(*source);
    EXPECT_EQ(CountingValidator::live, 2);
    // A copy of a record without name is named like anonymous controls.
    EXPECT_EQ(copy.GetName("advDialog"), wxString(wxControlNameStr));
    EXPECT_EQ(copy.GetImage(), "32x32_config.png");
    EXPECT_EQ(copy.GetIcon(), "16x16_about.png");
    EXPECT_EQ(copy.GetTransColour(), *wxRED);
    EXPECT_EQ(copy.GetStyle(9), 5);
    // Two records must not share one bitmap pointer. The source is deleted next, and the copy's
    // bitmap is still read after that.
    EXPECT_NE(copy.GetBitmap(), source->GetBitmap());
    source.reset();
    EXPECT_EQ(CountingValidator::live, 1);
    // The cast shows that the record copied through Clone, which keeps the derived class; a plain
    // wxValidator copy would fail here.
    EXPECT_TRUE(dynamic_cast<const CountingValidator*>(&copy.GetValidator()));
    ASSERT_TRUE(copy.GetBitmap());
    EXPECT_EQ(copy.GetBitmap()->GetWidth(), 32);

    // Replacing deletes the previous clone; the record's end deletes the last.
    {
        advContext record;
        CountingValidator first, second;
        record.SetValidator(first);
        record.SetValidator(second);
        // The clone of first is gone at this point. Had SetValidator kept it when second came in,
        // the count would be 5.
        EXPECT_EQ(CountingValidator::live, 4); // copy's, first, second, record's
    }
    EXPECT_EQ(CountingValidator::live, 1);
}

TEST_F(advContextRecord, ColumnsByIndexNeedATable)
{
    AssertCounter asserts;
    advContext context;
    // Without a table an index cannot be turned into a name: the call is reported once, the column
    // stays "kept", and the record is still returned for chaining.
    context.SetColumn("kept").SetColumnByIndex(0);
    EXPECT_EQ(asserts.Count(), 1);
    EXPECT_EQ(context.GetColumn(), "kept");
    sqlTable table("T");
    table.AddColumnLong("Dossard");
    table.AddColumnChar("Nom");
    // The table has to be set before the indexes in the chain, as they are looked up at once. They
    // count from 0 in the order the columns were added.
    context.SetSqlTable(&table).SetColumnByIndex(0).SetColumnLabelByIndex(1);
    EXPECT_EQ(context.GetColumn(), "Dossard");
    EXPECT_EQ(context.GetColumnLabel(), "Nom");
}

TEST_F(advContextRecord, StyleTexts)
{
    struct Case
    {
        const char* text;
        long expected;
        long asserts;
    };
    // Names are combined bit by bit, but a number replaces what was read before it:
    // "BORDER_NONE|16" gives 16, while "16|BORDER_NONE" gives 0x10 with 0x200000, so 0x200010. An
    // empty part between two separators acts like the number 0 and drops BORDER_NONE, whereas a
    // separator at the end changes nothing. An unknown name is reported and adds no bits. The four
    // names that give 0x200 share that one bit.
    const Case cases[] = {
        {"BORDER_NONE|TAB_TRAVERSAL", 0x280000, 0},
        {" CAPTION , CLOSE_BOX ", 0x20001000, 0},
        {"BORDER_NONE|16", 16, 0},
        {"16|BORDER_NONE", 0x200010, 0},
        {"BORDER_NONE||TAB_TRAVERSAL", 0x80000, 0},
        {"BORDER_NONE|", 0x200000, 0},
        {"-1", 0, 1},
        {"0x10", 0, 1},
        {"border_none", 0, 1},
        {"TAB_TRAVERSAL|border_none", 0x80000, 1},
        {"", 0, 0},
        {"2048", 0x800, 0},
        {"ALIGN_RIGHT|MAXIMIZE_BOX|PG_HIDE_MARGIN|TE_RIGHT", 0x200, 0},
        {"HSCROLL", 0x40000000, 0},
    };
    for (const Case& c : cases)
    {
        AssertCounter asserts;
        EXPECT_EQ(advContext::ParseStyle(c.text), c.expected) << c.text;
        EXPECT_EQ(asserts.Count(), c.asserts) << c.text;
    }
    // Extended names are added up, not combined bit by bit. PG_EX_MODE_BUTTONS is 0x8000, as the
    // LuaKeys test shows, so naming it twice gives 0x8000 + 0x8000 = 0x10000.
    EXPECT_EQ(advContext::ParseStyleEx("PG_EX_MODE_BUTTONS|PG_EX_MODE_BUTTONS"), 0x10000);
    EXPECT_EQ(advContext::ParseStyleEx("PG_EX_HELP_AS_TOOLTIPS,PG_EX_MULTIPLE_SELECTION"), 0x2010000);
}

TEST_F(advContextRecord, LuaKeys)
{
    LuaState lua;
    sqlTable table("T");
    wxXmlNode node(wxXML_ELEMENT_NODE, "n");
    // The C++ objects become Lua globals so that the chunk's text can name them. lua_setglobal
    // pops what was pushed, which leaves the stack empty for the chunk's table.
    luaTools::PushWnd(lua.L, frame);
    lua_setglobal(lua.L, "frame");
    luaTools::PushSqlTable(lua.L, &table);
    lua_setglobal(lua.L, "tbl");
    luaTools::PushXmlNode(lua.L, &node);
    lua_setglobal(lua.L, "node");
    luaTools::PushColor(lua.L, vpeColor(10, 20, 30, 255));
    lua_setglobal(lua.L, "colour");

    // The values are mixed on purpose: numbers, texts with trailing letters, a fraction and
    // userdata. The unknown key and the integer key must be passed over without a failure.
    lua.Push("return { parent = frame, sqlTable = tbl, node = node, x = 5, y = '7px', width = '120abc',"
             " height = 40.9, style = 2048, styleEx = 'PG_EX_MODE_BUTTONS', name = 'n', label = 'lab',"
             " value = 12, key = 'k', icon = 'i.png', maxlen = 8, visibleColumns = 'A,B',"
             " image = 'x.png', transColor = colour, bitmap = '16x16_list.png', unknown = 1, [1] = 'ignored' }");
    advContext context;
    // Reading the table must leave the stack as high as it was, since the caller goes on using
    // relative indexes such as -1.
    const int top = lua_gettop(lua.L);
    EXPECT_TRUE(context.SetFromLuaTable(lua.L, -1));
    EXPECT_EQ(lua_gettop(lua.L), top);
    EXPECT_EQ(context.GetParent(), frame);
    EXPECT_EQ(context.GetSqlTable(), &table);
    EXPECT_EQ(context.GetNode(), &node);
    // Texts are read up to the first character that is no digit, so '7px' gives 7 and '120abc'
    // gives 120. The height 40.9 loses its fraction and becomes 40.
    EXPECT_EQ(context.GetPosition(), wxPoint(5, 7));
    EXPECT_EQ(context.GetSize(), wxSize(120, 40));
    // The fallback -5 would come back if the key had been ignored, so it cannot be mistaken for
    // the style read. The next line does the same for the extended style.
    EXPECT_EQ(context.GetStyle(-5), 0x800);
    EXPECT_EQ(context.GetStyleEx(-5), 0x8000);
    EXPECT_EQ(context.GetName(""), "n");
    EXPECT_EQ(context.GetLabel(), "lab");
    EXPECT_EQ(context.GetValue(), "12");
    EXPECT_EQ(context.GetKey(), "k");
    EXPECT_EQ(context.GetIcon(), "i.png");
    EXPECT_EQ(context.GetMaxLength(), 8);
    EXPECT_EQ(context.GetVisibleColumns(), "A,B");
    EXPECT_EQ(context.GetImage(), "x.png");
    // The colour is applied after the image, which resets it.
    EXPECT_EQ(context.GetTransColour(), wxColour(10, 20, 30));
    ASSERT_TRUE(context.GetBitmap());
    EXPECT_EQ(context.GetBitmap()->GetWidth(), 16);
    lua_pop(lua.L, 1);

    // Userdata of another kind empties the pointers; other values leave them.
    lua.Push("return { parent = tbl, sqlTable = frame, node = 3, width = true, size = 'x' }");
    {
        AssertCounter asserts;
        // The same record reads a second table, so what the table does not change stays from the
        // first. The width true becomes 0, the unusable size is reported and skipped, and the
        // height 40 remains, which gives (0, 40).
        EXPECT_TRUE(context.SetFromLuaTable(lua.L, -1));
        EXPECT_EQ(asserts.Count(), 1); // "size" that is no table
    }
    EXPECT_EQ(context.GetParent(), nullptr);
    EXPECT_EQ(context.GetSqlTable(), nullptr);
    EXPECT_EQ(context.GetNode(), &node);
    EXPECT_EQ(context.GetSize(), wxSize(0, 40));
    lua_pop(lua.L, 1);

    lua.Push("return { size = { 200, 100 } }");
    EXPECT_TRUE(context.SetFromLuaTable(lua.L, -1));
    EXPECT_EQ(context.GetSize(), wxSize(200, 100));
    lua_pop(lua.L, 1);

    // Four refusals, each reported once: a value that is no table, an index above the top, no
    // interpreter, and an index below the bottom of the stack.
    AssertCounter asserts;
    lua_pushinteger(lua.L, 3);
    EXPECT_FALSE(context.SetFromLuaTable(lua.L, -1));
    EXPECT_FALSE(context.SetFromLuaTable(lua.L, 10));
    EXPECT_FALSE(context.SetFromLuaTable(nullptr, 1));
    EXPECT_FALSE(context.SetFromLuaTable(lua.L, -10));
    EXPECT_EQ(asserts.Count(), 4);
    lua_pop(lua.L, 1);

    // The constructor from a Lua table applies it over the defaults.
    lua.Push("return { label = 'from Lua', style = 'TAB_TRAVERSAL' }");
    const advContext made(lua.L, -1);
    EXPECT_EQ(made.GetLabel(), "from Lua");
    EXPECT_EQ(made.GetStyle(0), 0x80000);
    EXPECT_EQ(made.GetMax(), 100);
}

TEST_F(advContextRecord, FilterKeys)
{
    struct Case
    {
        const char* key;
        const char* value;
        advCharFilter expected;
    };
    // The texts '0', 'no', 'false' and the letter 'O' switch off, as do 0 and false; '1', 'yes', 1
    // and true switch on.
    const Case cases[] = {
        {"digit", "'1'", advCHAR_FILTER_DIGITS},   {"digit", "true", advCHAR_FILTER_DIGITS},
        {"digit", "'yes'", advCHAR_FILTER_DIGITS}, {"digit", "1", advCHAR_FILTER_DIGITS},
        {"digit", "'O'", advCHAR_FILTER_NONE},     {"digit", "'false'", advCHAR_FILTER_NONE},
        {"digit", "'0'", advCHAR_FILTER_NONE},     {"digit", "0", advCHAR_FILTER_NONE},
        {"digit", "'no'", advCHAR_FILTER_NONE},    {"digit", "false", advCHAR_FILTER_NONE},
        {"uppercase", "'1'", advCHAR_FILTER_UPPER}, {"uppercase", "false", advCHAR_FILTER_NONE},
        {"lowercase", "'1'", advCHAR_FILTER_LOWER}, {"lowercase", "'no'", advCHAR_FILTER_NONE},
    };
    LuaState lua;
    for (const Case& c : cases)
    {
        advContext context;
        // Starts from a filter other than the expected one, so that an ignored key shows. It also
        // proves that switching off one key clears the filter altogether: digit = false turns
        // UPPER into NONE.
        context.SetCharFilter(advCHAR_FILTER_UPPER == c.expected ? advCHAR_FILTER_DIGITS : advCHAR_FILTER_UPPER);
        // The UTF-8 buffer is a temporary that lives until the end of this statement, which covers
        // the whole run of the chunk.
        lua.Push(wxString::Format("return { %s = %s }", c.key, c.value).utf8_str());
        EXPECT_TRUE(context.SetFromLuaTable(lua.L, -1));
        EXPECT_EQ(context.GetCharFilter(), c.expected) << c.key << " = " << c.value;
        lua_pop(lua.L, 1);
    }
}

TEST_F(advContextRecord, ParameterArrays)
{
    LuaState lua;
    advContext context;
    lua.Push("return { { wnd = { label = 'A', name = 'w' }, button = { label = 'B' } } }");
    // Both keys stand in one item. The label of "button" wins over that of "wnd", while the name,
    // given under "wnd" alone, remains.
    EXPECT_TRUE(context.SetFromLuaParams(lua.L, -1, "wnd", "button"));
    EXPECT_EQ(context.GetLabel(), "B");
    EXPECT_EQ(context.GetName(""), "w");
    lua_pop(lua.L, 1);

    // Later items override earlier ones; an item that is no table is reported.
    lua.Push("return { { button = { label = 'B' } }, 7, { wnd = { label = 'C' } } }");
    {
        AssertCounter asserts;
        // The place in the array counts for more than the key: "wnd" in the third item overrides
        // the label that "button" set in the first. The 7 between them does not stop the reading.
        EXPECT_TRUE(context.SetFromLuaParams(lua.L, -1, "wnd", "button"));
        EXPECT_EQ(asserts.Count(), 1);
    }
    EXPECT_EQ(context.GetLabel(), "C");
    lua_pop(lua.L, 1);

    AssertCounter asserts;
    lua_pushstring(lua.L, "x");
    EXPECT_FALSE(context.SetFromLuaParams(lua.L, -1, "wnd", "button"));
    EXPECT_FALSE(context.SetFromLuaParams(nullptr, 1, "wnd", "button"));
    EXPECT_EQ(asserts.Count(), 2);
}

TEST_F(advContextRecord, ValidatorBindingMovesCellValues)
{
    sqlBase base;
    auto* table = new sqlTable("Coureur");
    table->AddColumnLong("Dossard");
    table->AddColumnChar("Nom", 30);
    table->AddRow();
    table->AddRow();
    table->SetCellByName("Dossard", 0, "7");
    table->SetCellByName("Dossard", 1, "42");
    table->SetCellByName("Nom", 1, "Durand");
    base.AddTable(table);

    // A cell of a row: written into the control and read back.
    LuaState lua;
    lua.Push("return { { wnd = { validator = 'Coureur[1].Dossard', name = 'bib' } } }");
    advContext context;
    // The base has to be in the record before the parameters are read, because the validator text
    // is looked up in it during the reading.
    context.SetBase(&base).SetParent(frame);
    // In 'Coureur[1].Dossard' the row counts from 0, so it means the second row added, which holds
    // 42.
    ASSERT_TRUE(context.SetFromLuaParams(lua.L, -1, "wnd", "combobox"));
    ASSERT_TRUE(context.HasValidator());
    wxObject* object = advContext::NewByKind("combobox");
    ASSERT_TRUE(context.CreateWindow(object));
    auto* combo = static_cast<advComboBox*>(object);
    ASSERT_TRUE(combo->GetValidator());
    EXPECT_TRUE(combo->TransferDataToWindow());
    EXPECT_EQ(combo->GetValue(), "42");
    combo->SetValue("43");
    EXPECT_TRUE(combo->TransferDataFromWindow());
    // The edited 43 must land in row 1, with the 7 of row 0 untouched; a binding that ignored the
    // row number would show here.
    EXPECT_EQ(table->GetCellInt(0, 1, 0), 43);
    EXPECT_EQ(table->GetCellInt(0, 0, 0), 7);

    // The table's own record, in a text control with the column's value.
    advContext record;
    record.SetBase(&base);
    // Without a row number the text is bound to the table's current record, so neither of the two
    // rows takes part in this transfer.
    ASSERT_TRUE(record.SetValidatorText("Coureur.Nom"));
    table->GetRecord()->GetValueByName("Nom")->SetString("Martin");
    auto* text = new wxTextCtrl(frame, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                record.GetValidator());
    EXPECT_TRUE(text->TransferDataToWindow());
    EXPECT_EQ(text->GetValue(), "Martin");
    text->ChangeValue("Bernard");
    EXPECT_TRUE(text->TransferDataFromWindow());
    EXPECT_EQ(table->GetRecord()->GetValueByName("Nom")->Format(), "Bernard");

    // "ipv4" asks for the address check.
    advContext address;
    EXPECT_TRUE(address.SetValidatorText("ipv4"));
    const auto* check = dynamic_cast<const advValidator*>(&address.GetValidator());
    ASSERT_TRUE(check);
    EXPECT_EQ(check->GetFlags(), advValidator::advVALIDATOR_IPV4);

    // Every failed step is reported and leaves the validator as it was.
    const char* refused[] = {"Coureur[2].Dossard", "Coureur.Absent", "Coureur[0].Absent", "Autre.Nom",
                             "IPV4", "a.b.c"};
    for (const char* refusedText : refused)
    {
        advContext bound;
        bound.SetBase(&base);
        AssertCounter asserts;
        EXPECT_FALSE(bound.SetValidatorText(refusedText)) << refusedText;
        EXPECT_EQ(asserts.Count(), 1) << refusedText;
        EXPECT_FALSE(bound.HasValidator()) << refusedText;
    }
    advContext noBase;
    AssertCounter asserts;
    EXPECT_FALSE(noBase.SetValidatorText("Coureur.Nom"));
    EXPECT_EQ(asserts.Count(), 1);
}

TEST_F(advContextRecord, KindsAndCreation)
{
    // Kind names are case-sensitive: "button" exists, "Button" does not. An unknown kind gives
    // null, and the caller has to check for it.
    EXPECT_EQ(advContext::NewByKind("Button"), nullptr);
    EXPECT_EQ(advContext::NewByKind("unknown"), nullptr);
    AssertCounter asserts;
    EXPECT_FALSE(advContext().CreateWindow(nullptr));
    // This object lives on the stack, so CreateWindow must not delete an object that it refuses.
    wxObject plain;
    EXPECT_FALSE(advContext().CreateWindow(&plain));
    EXPECT_EQ(asserts.Count(), 2);
}

namespace
{
struct KindCase
{
    const char* kind;
    wxClassInfo* classInfo;
    const char* defaultName;
};

const KindCase kKinds[] = {
    {"bannerwindow", wxCLASSINFO(advBannerWindow), "advBannerWindow"},
    {"button", wxCLASSINFO(advButton), "advButton"},
    {"checkbox", wxCLASSINFO(advCheckBox), "advCheckBox"},
    {"collapsiblepane", wxCLASSINFO(advCollapsiblePane), "advCollapsiblePane"},
    {"colourpickerctrl", wxCLASSINFO(advColourPickerCtrl), "advColourPickerCtrl"},
    {"combobox", wxCLASSINFO(advComboBox), "advComboBox"},
    {"hyperlinkctrl", wxCLASSINFO(advHyperlinkCtrl), "advHyperlinkCtrl"},
    {"propertygridmanager", wxCLASSINFO(advPropertyGridManager), "advPropertyGridManager"},
    {"scrolledwindow", wxCLASSINFO(advScrolledWindow), "advScrolledWindow"},
};
} // namespace

TEST_F(advContextRecord, EveryKindFromAParameterArray)
{
    LuaState lua;
    luaTools::PushWnd(lua.L, frame);
    lua_setglobal(lua.L, "frame");
    for (const KindCase& c : kKinds)
    {
        ASSERT_TRUE(advContext::HasKind(c.kind)) << c.kind;
        // The kind is written into the chunk as the second item's key. Parent, position, size and
        // label come from "wnd" and the name from the kind's table, so a window with both proves
        // that the items were merged.
        const wxString chunk = wxString::Format(
            "return { { wnd = { parent = frame, x = 10, y = 20, size = { 150, 60 }, label = 'Libelle' } },"
            " { %s = { name = 'from_%s' } } }",
            c.kind, c.kind);
        lua.Push(chunk.utf8_str());
        advContext context;
        ASSERT_TRUE(context.SetFromLuaParams(lua.L, -1, "wnd", c.kind));
        lua_pop(lua.L, 1);
        wxObject* object = advContext::NewByKind(c.kind);
        ASSERT_TRUE(object && object->IsKindOf(c.classInfo)) << c.kind;
        ASSERT_TRUE(context.CreateWindow(object)) << c.kind;
        // CreateWindow refuses an object that is no window, and the ASSERT above stops the test in
        // that case, so the static cast holds here.
        auto* window = static_cast<wxWindow*>(object);
        EXPECT_EQ(window->GetParent(), frame) << c.kind;
        EXPECT_EQ(window->GetName(), wxString("from_") + c.kind);
        EXPECT_EQ(window->GetPosition(), wxPoint(10, 20)) << c.kind;
    }
}

TEST_F(advContextRecord, EveryKindFromSetters)
{
    for (const KindCase& c : kKinds)
    {
        advContext context;
        // No name is set, so the window must take its class's default name. The identifier lies
        // above the toolkit's predefined range and cannot match one of those by chance.
        context.SetParent(frame).SetId(wxID_HIGHEST + 1).SetPosition(wxPoint(4, 6)).SetSizeWH(140, 50).SetLabel("x");
        wxObject* object = advContext::NewByKind(c.kind);
        ASSERT_TRUE(context.CreateWindow(object)) << c.kind;
        auto* window = static_cast<wxWindow*>(object);
        EXPECT_EQ(window->GetParent(), frame) << c.kind;
        EXPECT_EQ(window->GetId(), wxID_HIGHEST + 1) << c.kind;
        EXPECT_EQ(window->GetName(), c.defaultName);
        EXPECT_EQ(window->GetPosition(), wxPoint(4, 6)) << c.kind;
    }
}
