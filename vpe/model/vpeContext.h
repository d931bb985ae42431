// The page engine's style context: everything needed to make one page object
// (kind, text, rectangle, font, pen, background, alignment, inner spacing,
// image handling, links) and, for a page, its margins and paper. Objects are
// built from a context (vpeObject::FromContext); report templates and scripts
// fill contexts through the chained setters and through the Lua style keys
// (SetFromLuaTable), whose words (alignments, colours, pen styles...) are
// translated by the vocabulary tables below.
//
// All lengths are tenths of a millimetre. Codes outside the tables are stored
// as given: setters never validate; the word conversions never fail (a word
// outside its table gives the table's fallback and a consistency report).
#pragma once

#include <cstdint>
#include <map>

#include <wx/object.h>
#include <wx/string.h>

struct lua_State;
class advXmlDocument;
class luaTable;
class wxWindow;
class wxXmlNode;

// A colour: red, green, blue, alpha, one byte each, in that order.
struct vpeColor
{
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 0;

    vpeColor() = default;
    vpeColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) : red(r), green(g), blue(b), alpha(a) {}
    bool operator==(const vpeColor& other) const = default;
};

struct vpeFont
{
    wxString face;
    int32_t size = 9;
    int32_t weight = 90;
    int32_t style = 90;
    bool underlined = false;
    vpeColor colour{0, 0, 0, 255};
    double orientation = 0.0;
    int32_t adjust = 4;

    bool operator==(const vpeFont& other) const = default;
};

struct vpePen
{
    int32_t width = 1;
    int32_t style = 100;
    vpeColor colour{0, 0, 0, 255};
    int32_t border = 0; // bits of the lines to draw

    bool operator==(const vpePen& other) const = default;
};

// How a background is filled: one character code.
enum vpeBackGroundMode : int32_t
{
    vpeBACKGROUND_TRANSPARENT = 'T',
    vpeBACKGROUND_TRANSPARENT_COLOR = 't',
    vpeBACKGROUND_SOLID = 'S',
    vpeBACKGROUND_SOLID_TEXT = 's',
    vpeBACKGROUND_GRADIENT_HORZ = 'H',
    vpeBACKGROUND_GRADIENT_VERT = 'V',
    vpeBACKGROUND_GRADIENT_LINE = 'L',
    vpeBACKGROUND_GRADIENT_ELLIPSE = 'E',
};

// The kinds of page object a context asks for.
enum vpeObjectType : int32_t
{
    vpeOBJECT_FRAME = 1,
    vpeOBJECT_TEXT = 100,
    vpeOBJECT_IMAGE = 101,
    vpeOBJECT_LINE = 102,
    vpeOBJECT_QRCODE = 105,
    vpeOBJECT_CHART = 107,
};

class vpeContext : public wxObject
{
public:
    // A name-to-code table of the vocabulary (exact, case-sensitive names).
    using CodeTable = std::map<wxString, int>;

    // Every context of the program is made with kind 1 (the page defaults);
    // other kinds have no spacing and no margins.
    explicit vpeContext(int kind = 1);
    vpeContext(const vpeContext& other);
    vpeContext& operator=(const vpeContext& other);
    ~vpeContext() override = default;

    // Takes every value of the other context (font, pen and text as copies,
    // the node as the same pointer).
    vpeContext& CopyFrom(const vpeContext& other);
    // Back to the defaults of the kind; text, the pen's style, colour and
    // border and the transparent colour are kept.
    vpeContext& Reset(int kind);

    // ---------------------------------------------------------------- setters (each returns the context)
    vpeContext& SetType(int type) { m_type = type; return *this; }
    vpeContext& SetTextObject(const wxString& text) { m_text = text; m_type = vpeOBJECT_TEXT; return *this; }
    vpeContext& SetImageObject(const wxString& file) { m_text = file; m_type = vpeOBJECT_IMAGE; return *this; }
    vpeContext& SetLineObject() { m_type = vpeOBJECT_LINE; return *this; }
    vpeContext& SetLine(int x1, int y1, int x2, int y2);
    vpeContext& SetText(const wxString& text) { m_text = text; return *this; }
    vpeContext& SetRect(int x, int y, int width, int height);
    vpeContext& SetX(int x) { m_x = x; return *this; }
    vpeContext& SetY(int y) { m_y = y; return *this; }
    vpeContext& SetWidth(int width) { m_width = width; return *this; }
    vpeContext& SetHeight(int height) { m_height = height; return *this; }
    vpeContext& SetAlign(int bits) { m_alignHorz = bits & 0x300; m_alignVert = bits & 0xC00; return *this; }
    vpeContext& SetAlignHorz(int bits) { m_alignHorz = bits & 0x300; return *this; }
    vpeContext& SetAlignVert(int bits) { m_alignVert = bits & 0xC00; return *this; }
    vpeContext& SetSpacing(int value);
    vpeContext& SetSpacingHorz(int value) { m_spacingLeft = m_spacingRight = value; return *this; }
    vpeContext& SetSpacingVert(int value) { m_spacingTop = m_spacingBottom = value; return *this; }
    vpeContext& SetSpacingLeft(int value) { m_spacingLeft = value; return *this; }
    vpeContext& SetSpacingRight(int value) { m_spacingRight = value; return *this; }
    vpeContext& SetSpacingTop(int value) { m_spacingTop = value; return *this; }
    vpeContext& SetSpacingBottom(int value) { m_spacingBottom = value; return *this; }
    // Margin mode: 1 the first page only, above 1 the other pages only, 0 or
    // below both.
    vpeContext& SetMargin(int value, int mode);
    vpeContext& SetMarginHorz(int value, int mode);
    vpeContext& SetMarginVert(int value, int mode);
    vpeContext& SetMarginLeft(int value, int mode);
    vpeContext& SetMarginRight(int value, int mode);
    vpeContext& SetMarginTop(int value, int mode);
    vpeContext& SetMarginBottom(int value, int mode);
    vpeContext& SetPaperSize(int code) { m_paperSize = code; return *this; }
    vpeContext& SetPaperOrientation(int code) { m_paperOrientation = code; return *this; }
    vpeContext& SetBackgroundMode(int mode) { m_backgroundMode = mode; return *this; }
    vpeContext& SetBackgroundColor(const vpeColor& c) { m_backgroundStart = m_backgroundEnd = c; return *this; }
    vpeContext& SetBackgroundColorStart(const vpeColor& c) { m_backgroundStart = c; return *this; }
    vpeContext& SetBackgroundColorEnd(const vpeColor& c) { m_backgroundEnd = c; return *this; }
    vpeContext& SetTransparentColor(const vpeColor& c) { m_transparent = c; return *this; }
    vpeContext& SetHatchStyle(int code) { m_hatchStyle = code; return *this; }
    vpeContext& SetHatchColor(const vpeColor& c) { m_hatchColour = c; return *this; }
    vpeContext& SetFontName(const wxString& face) { m_font.face = face; return *this; }
    vpeContext& SetFontSize(int points) { m_font.size = points; return *this; }
    vpeContext& SetFontWeight(int code) { m_font.weight = code; return *this; }
    vpeContext& SetFontStyle(int code) { m_font.style = code; return *this; }
    vpeContext& SetFontUnderlined(bool flag) { m_font.underlined = flag; return *this; }
    vpeContext& SetFontColor(const vpeColor& c) { m_font.colour = c; return *this; }
    vpeContext& SetFontAdjust(int code) { m_font.adjust = code; return *this; }
    vpeContext& SetFontOrientation(int degrees) { m_font.orientation = degrees; return *this; }
    vpeContext& SetPenSize(int width) { m_pen.width = width; return *this; }
    vpeContext& SetPenStyle(int code) { m_pen.style = code; return *this; }
    vpeContext& SetPenColor(const vpeColor& c) { m_pen.colour = c; return *this; }
    vpeContext& SetBorder(int bits) { m_pen.border = bits; return *this; }
    vpeContext& SetImageAdjust(int code) { m_imageAdjust = code; return *this; }
    vpeContext& SetImageType(int code) { m_imageType = code; return *this; }
    vpeContext& SetObjStyle(uint8_t style) { m_objStyle = style; return *this; }
    vpeContext& SetParentId(int id) { m_parentId = id; return *this; }
    vpeContext& SetGroupId(int id) { m_groupId = id; return *this; }
    vpeContext& SetNode(wxXmlNode* node) { m_node = node; return *this; }

    // ---------------------------------------------------------------- getters
    // Page 1 gives the first-page margin, any other number the other pages'.
    int GetMarginLeft(int page) const { return page == 1 ? m_firstLeft : m_marginLeft; }
    int GetMarginRight(int page) const { return page == 1 ? m_firstRight : m_marginRight; }
    int GetMarginTop(int page) const { return page == 1 ? m_firstTop : m_marginTop; }
    int GetMarginBottom(int page) const { return page == 1 ? m_firstBottom : m_marginBottom; }
    wxString GetText() const { return m_text; }
    wxString GetFontName() const { return m_font.face; }
    bool HasBorder() const { return m_pen.border != 0 && m_pen.width > 0; }
    const vpeFont& GetFont() const { return m_font; }
    vpeFont& GetFont() { return m_font; }
    const vpePen& GetPen() const { return m_pen; }
    vpePen& GetPen() { return m_pen; }
    int GetBackgroundMode() const { return m_backgroundMode; }
    const vpeColor& GetBackgroundColorStart() const { return m_backgroundStart; }
    const vpeColor& GetBackgroundColorEnd() const { return m_backgroundEnd; }
    const vpeColor& GetTransparentColor() const { return m_transparent; }
    int GetAlignHorz() const { return m_alignHorz; }
    int GetAlignVert() const { return m_alignVert; }
    int GetSpacingLeft() const { return m_spacingLeft; }
    int GetSpacingRight() const { return m_spacingRight; }
    int GetSpacingTop() const { return m_spacingTop; }
    int GetSpacingBottom() const { return m_spacingBottom; }
    int GetPaperSize() const { return m_paperSize; }
    int GetPaperOrientation() const { return m_paperOrientation; }
    int GetImageAdjust() const { return m_imageAdjust; }
    int GetImageType() const { return m_imageType; }
    int GetX() const { return m_x; }
    int GetY() const { return m_y; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetHatchStyle() const { return m_hatchStyle; }
    const vpeColor& GetHatchColor() const { return m_hatchColour; }
    int GetType() const { return m_type; }
    uint8_t GetObjStyle() const { return m_objStyle; }
    int GetParentId() const { return m_parentId; }
    int GetGroupId() const { return m_groupId; }
    wxXmlNode* GetNode() const { return m_node; }

    // ---------------------------------------------------------------- Lua style keys (vpeContextLua.cpp)
    // Applies every known string key of the table at the index (unknown keys
    // are ignored); false, with a report, when the value is no table.
    bool SetFromLuaTable(lua_State* state, int index);
    // For every element 1..n of the array at the index, applies its sub-table
    // under `entry` (later elements override earlier ones).
    bool SetFromLuaParams(lua_State* state, int index, const char* entry);
    // The window keys (background and text colours, font size, face,
    // weight, style, underline) applied to a window; false, with a report,
    // without a table or a window.
    static bool SetWindowFromLuaTable(lua_State* state, int index, wxWindow* window);
    static bool SetWindowFromLuaParams(lua_State* state, int index, const char* entry, wxWindow* window);

    // ---------------------------------------------------------------- page set-up (vpeContextLua.cpp)
    // First-page margins, other-pages margins, orientation and paper from a
    // report's parameters ("margin_first_left"..., "margin_left"...,
    // "paper_orientation", "paper_size"); a value the parameters lack comes
    // from the settings' node "main/edition/first_margin", "margin" or
    // "paper" (a missing attribute: 80 left and right, 150 top and bottom,
    // portrait, A4; a non-number margin 0); without the node it is left.
    // The one-argument form reads the application's settings.
    void LoadPageSetup(luaTable& params);
    void LoadPageSetup(luaTable& params, const advXmlDocument* settings);
    // Writes the context's margins, orientation and paper into those nodes
    // (made when missing), in the form LoadPageSetup reads back.
    void SavePageSetup(advXmlDocument& settings) const;
    // The paper names of the settings, "a1" to "a6" (lower case, exact),
    // and their window-library codes; any other name is A4 (3), and a code
    // without a name "a4".
    static int PaperCodeFromName(const wxString& name);
    static wxString PaperName(int code);

    // ---------------------------------------------------------------- vocabulary (static)
    // Builds the tables once; later calls do nothing.
    static void InitTables();
    static int GetCodeByName(const CodeTable& table, const wxString& name, int def);
    // One word: the table's code, else the decimal value of an all-digit text
    // (the empty text gives 0), else a report and the table's fallback.
    static int ParseBackgroundMode(const wxString& text);
    static int ParseFontAdjust(const wxString& text);
    static int ParseFontStyle(const wxString& text);
    static int ParseFontWeight(const wxString& text);
    static int ParseImageAdjust(const wxString& text);
    static int ParsePenStyle(const wxString& text);
    // Words joined by '|' or ',', their codes OR-ed; an unknown word is
    // reported and skipped (no numeric form). Borders keep 8 bits.
    static int ParseAlign(const wxString& text);
    static int ParseBorder(const wxString& text);
    // Code to word: the first name of the table (in name order) carrying the
    // code, else a report and the table's fallback word. So 7 gives "best"
    // and 0x800 "center_vertical".
    static wxString AlignToString(int code);
    static wxString BackgroundModeToString(int code);
    static wxString FontAdjustToString(int code);
    static wxString FontStyleToString(int code);
    static wxString FontWeightToString(int code);
    static wxString ImageAdjustToString(int code);
    static wxString PenStyleToString(int code);
    // "rgb r g b" anywhere in the text (ignoring case; the numbers after it,
    // each limited to 0..255, a missing or non-numeric one 0), else one of
    // the 30 colour names; white with a report otherwise.
    static vpeColor StringToColour(const wxString& text);
    // The first colour name of the table with these four components, else
    // "rgb r g b" (the alpha is not written).
    static wxString ColourToString(const vpeColor& colour);
    // One of the 30 colour names, ignoring case; white with a report
    // otherwise.
    static vpeColor StringToNamedColour(const wxString& text);

    // Short forms of the settings and banners (exact, case-sensitive words).
    // "0" none, "1" and "total" all, "we" width and height, or a font-adjust
    // word; 0 for anything else.
    static int ParseFontAdjustShort(const wxString& text);
    // "right", "bottom" or "center" alone, or "horizontal,vertical" words;
    // only the parts the text makes non-zero are set.
    static void ParseAlignPair(const wxString& text, int& horizontal, int& vertical);
    // "0" none, "1" the four sides, else the sides whose letters (l, r, t, b)
    // the text contains.
    static int ParseBorderLetters(const wxString& text);
    // Background and pen style words or their first letter; 'T' and the
    // transparent pen (106) with a report for anything else.
    static int ParseBackgroundModeShort(const wxString& text);
    static int ParsePenStyleShort(const wxString& text);
    // A gradient along a direction: left or right (16, 32) horizontal, up or
    // down (64, 128) vertical, all four (240) both; an ellipse otherwise.
    static int BackgroundModeFromDirection(int direction);

    static const CodeTable& GetAlignTable();
    static const CodeTable& GetBackgroundTable();
    static const CodeTable& GetBorderTable();
    static const CodeTable& GetFontAdjustTable();
    static const CodeTable& GetFontStyleTable();
    static const CodeTable& GetFontWeightTable();
    static const CodeTable& GetImageAdjustTable();
    static const CodeTable& GetPenStyleTable();

private:
    vpeFont m_font;
    vpePen m_pen;
    int32_t m_backgroundMode = vpeBACKGROUND_TRANSPARENT;
    vpeColor m_backgroundStart{255, 255, 255, 255};
    vpeColor m_backgroundEnd{255, 255, 255, 255};
    vpeColor m_transparent{0, 0, 0, 0};
    wxString m_text;
    int32_t m_alignHorz = 0;
    int32_t m_alignVert = 0x800;
    int32_t m_spacingLeft = 0, m_spacingRight = 0, m_spacingTop = 0, m_spacingBottom = 0;
    int32_t m_marginLeft = 0, m_marginRight = 0, m_marginTop = 0, m_marginBottom = 0;
    int32_t m_firstLeft = 0, m_firstRight = 0, m_firstTop = 0, m_firstBottom = 0;
    int32_t m_paperSize = 3;
    int32_t m_paperOrientation = 1;
    int32_t m_imageAdjust = 3;
    int32_t m_imageType = 50;
    int32_t m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    int32_t m_hatchStyle = -1;
    vpeColor m_hatchColour{0, 0, 0, 255};
    int32_t m_type = vpeOBJECT_TEXT;
    uint8_t m_objStyle = 9;
    int32_t m_parentId = -1;
    int32_t m_groupId = -1;
    wxXmlNode* m_node = nullptr;

    wxDECLARE_DYNAMIC_CLASS(vpeContext);
};
