/*
 * Keeps the values an object is built from (place, font, pen, background, alignment, spacing,
 * margins) and translates them between numeric codes and words. The constructors and assignment
 * end in Reset or CopyFrom, and the setters return the context so calls can be chained. The parse
 * and ToString functions for the full words look up one set of tables shared by the whole program;
 * InitTables must fill it first, as the tables start empty. The short forms at the end have word
 * lists or letter tests of their own and do not depend on InitTables.
 */
#include "vpeContext.h"

#include <cstdlib>

#include "advString.h"
#include "advTools.h"

// Lets wxWidgets create the class by name at run time, which needs a constructor callable without
// arguments.
wxIMPLEMENT_DYNAMIC_CLASS(vpeContext, wxObject);

// ---------------------------------------------------------------- values

vpeContext::vpeContext(int kind)
{
    Reset(kind);
}

// Names the wxObject base explicitly so that it starts fresh; CopyFrom then brings over the
// values. Assignment runs through CopyFrom too, so the two cannot drift apart.
vpeContext::vpeContext(const vpeContext& other) : wxObject()
{
    CopyFrom(other);
}

vpeContext& vpeContext::operator=(const vpeContext& other)
{
    return CopyFrom(other);
}

// The fields are copied by hand: a field added to the class must be added here too, or copies and
// assignments will silently miss it.
vpeContext& vpeContext::CopyFrom(const vpeContext& other)
{
    if (this == &other)
        return *this;
    m_x = other.m_x;
    m_y = other.m_y;
    m_width = other.m_width;
    m_height = other.m_height;
    m_font = other.m_font;
    m_pen = other.m_pen;
    m_hatchStyle = other.m_hatchStyle;
    m_hatchColour = other.m_hatchColour;
    m_backgroundMode = other.m_backgroundMode;
    m_backgroundStart = other.m_backgroundStart;
    m_backgroundEnd = other.m_backgroundEnd;
    m_transparent = other.m_transparent;
    m_text = other.m_text;
    m_alignHorz = other.m_alignHorz;
    m_alignVert = other.m_alignVert;
    m_spacingLeft = other.m_spacingLeft;
    m_spacingRight = other.m_spacingRight;
    m_spacingTop = other.m_spacingTop;
    m_spacingBottom = other.m_spacingBottom;
    // The argument picks the margin set: -1 reads the value for the other pages, 1 the one for the
    // first page. Both sets have to be copied, since SetMarginPair can make them differ.
    m_marginLeft = other.GetMarginLeft(-1);
    m_marginRight = other.GetMarginRight(-1);
    m_marginTop = other.GetMarginTop(-1);
    m_marginBottom = other.GetMarginBottom(-1);
    m_firstLeft = other.GetMarginLeft(1);
    m_firstRight = other.GetMarginRight(1);
    m_firstTop = other.GetMarginTop(1);
    m_firstBottom = other.GetMarginBottom(1);
    m_paperSize = other.m_paperSize;
    m_paperOrientation = other.m_paperOrientation;
    m_imageAdjust = other.m_imageAdjust;
    m_imageType = other.m_imageType;
    m_type = other.m_type;
    m_objStyle = other.m_objStyle;
    m_parentId = other.m_parentId;
    m_groupId = other.m_groupId;
    m_node = other.m_node;
    return *this;
}

// Kind 1 gives the page defaults: pen width 2, spacing 8 and 4, margins 80 and 150. Another kind
// gets pen width 1 and no spacing or margins. Of the font only face and size are set here, and of
// the pen only the width; the text and m_transparent are not touched, so a context reset after use
// keeps them.
vpeContext& vpeContext::Reset(int kind)
{
    m_font.face = "Arial";
    m_font.size = 9;
    m_pen.width = kind == 1 ? 2 : 1;
    m_hatchStyle = -1;
    m_hatchColour = vpeColor(0, 0, 0, 255);
    m_backgroundMode = vpeBACKGROUND_TRANSPARENT;
    m_backgroundStart = m_backgroundEnd = vpeColor(255, 255, 255, 255);
    m_alignHorz = 0;
    // The code of "center_vertical" in the align table; with horizontal 0 this means left, centred
    // in height.
    m_alignVert = 0x800;
    const bool page = kind == 1;
    m_spacingLeft = m_spacingRight = page ? 8 : 0;
    m_spacingTop = m_spacingBottom = page ? 4 : 0;
    m_marginLeft = m_marginRight = page ? 80 : 0;
    m_marginTop = m_marginBottom = page ? 150 : 0;
    // The first page starts with the same margins as the others, so this has to follow the lines
    // above that set them.
    m_firstLeft = m_marginLeft;
    m_firstRight = m_marginRight;
    m_firstTop = m_marginTop;
    m_firstBottom = m_marginBottom;
    m_paperSize = 3;
    m_paperOrientation = 1;
    m_imageAdjust = 3;
    m_imageType = 50;
    m_x = m_y = m_width = m_height = 0;
    m_type = vpeOBJECT_TEXT;
    m_objStyle = 9;
    m_parentId = -1;
    m_groupId = -1;
    m_node = nullptr;
    return *this;
}

// Stores the line as a rectangle whose sizes are not negative. Both end points count: from x 10 to
// x 50 the width is 41, and a horizontal line (y1 equal to y2) has height 1. Unlike SetRect, this
// also changes the type of the context, to a line.
vpeContext& vpeContext::SetLine(int x1, int y1, int x2, int y2)
{
    const int dx = x2 - x1 + 1;
    m_x = dx < 0 ? x2 + 1 : x1;
    m_width = std::abs(dx);
    const int dy = y2 - y1 + 1;
    m_y = dy < 0 ? y2 + 1 : y1;
    m_height = std::abs(dy);
    m_type = vpeOBJECT_LINE;
    return *this;
}

vpeContext& vpeContext::SetRect(int x, int y, int width, int height)
{
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
    return *this;
}

vpeContext& vpeContext::SetSpacing(int value)
{
    m_spacingLeft = m_spacingRight = m_spacingTop = m_spacingBottom = value;
    return *this;
}

namespace
{
// Mode 1: the first page only; above 1: the other pages only; else both.
void SetMarginPair(int32_t& first, int32_t& others, int value, int mode)
{
    // The two tests overlap on purpose: mode 0 or a negative mode passes both, mode 1 only this
    // one, mode 2 only the next.
    if (mode <= 1)
        first = value;
    if (mode != 1)
        others = value;
}
} // namespace

// Sets all four sides by way of the single-side setters, so the mode has the same meaning at every
// level.
vpeContext& vpeContext::SetMargin(int value, int mode)
{
    SetMarginHorz(value, mode);
    return SetMarginVert(value, mode);
}

vpeContext& vpeContext::SetMarginHorz(int value, int mode)
{
    SetMarginLeft(value, mode);
    return SetMarginRight(value, mode);
}

vpeContext& vpeContext::SetMarginVert(int value, int mode)
{
    SetMarginTop(value, mode);
    return SetMarginBottom(value, mode);
}

vpeContext& vpeContext::SetMarginLeft(int value, int mode)
{
    SetMarginPair(m_firstLeft, m_marginLeft, value, mode);
    return *this;
}

vpeContext& vpeContext::SetMarginRight(int value, int mode)
{
    SetMarginPair(m_firstRight, m_marginRight, value, mode);
    return *this;
}

vpeContext& vpeContext::SetMarginTop(int value, int mode)
{
    SetMarginPair(m_firstTop, m_marginTop, value, mode);
    return *this;
}

vpeContext& vpeContext::SetMarginBottom(int value, int mode)
{
    SetMarginPair(m_firstBottom, m_marginBottom, value, mode);
    return *this;
}

// ---------------------------------------------------------------- vocabulary

namespace
{
struct Tables
{
    vpeContext::CodeTable align, background, border, fontAdjust, fontStyle, fontWeight, imageAdjust, penStyle;
};

// A static inside the function exists from the first call on, so code running during program start
// can use it whatever the order in which source files are initialised.
Tables& Vocabulary()
{
    static Tables tables;
    return tables;
}

struct NamedColour
{
    const char* name;
    uint8_t red, green, blue;
};

// Table order matters: the first name whose colour matches is the one given
// back for a colour.
constexpr NamedColour kColours[] = {
    {"Black", 0, 0, 0},        {"DkGray", 128, 128, 128}, {"Gray", 192, 192, 192},    {"LtGray", 230, 230, 230},
    {"White", 255, 255, 255},  {"DkRed", 128, 0, 0},      {"Red", 192, 0, 0},         {"LtRed", 255, 0, 0},
    {"DkOrange", 255, 64, 0},  {"Orange", 255, 128, 0},   {"LtOrange", 255, 192, 0},  {"DkYellow", 224, 224, 0},
    {"Yellow", 242, 242, 0},   {"LtYellow", 255, 255, 0}, {"DkGreen", 0, 128, 0},     {"Green", 0, 192, 0},
    {"LtGreen", 0, 255, 0},    {"HiGreen", 0, 255, 128},  {"BlueGreen", 0, 128, 128}, {"Olive", 128, 128, 0},
    {"Brown", 128, 80, 0},     {"DkBlue", 0, 0, 128},     {"Blue", 0, 0, 255},        {"LtBlue", 0, 128, 255},
    {"LtLtBlue", 0, 160, 255}, {"HiBlue", 0, 192, 255},   {"Cyan", 0, 255, 255},      {"DkPurple", 128, 0, 128},
    {"Purple", 192, 0, 192},   {"Magenta", 255, 0, 255}};

// True for an empty text as well, which ParseWord relies on. A sign or a space makes it false.
bool IsAllDigits(const wxString& text)
{
    for (wxUniChar c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// One word: the table's code, the value of an all-digit text, else the
// fallback with a report.
int ParseWord(const vpeContext::CodeTable& table, const wxString& text, int fallback)
{
    // The table comes first, so a word that is itself a digit string would win over its numeric
    // value.
    auto it = table.find(text);
    if (it != table.end())
        return it->second;
    // A number is taken as the code without checking that the table has it: "92" as a font weight
    // gives 92, bold, and "7" gives 7. Empty text, or a number too large to convert, gives 0
    // without a report, not the fallback. "-1" is not all digits and ends in the fallback.
    if (IsAllDigits(text))
    {
        unsigned long value = 0;
        return text.empty() || !text.ToULong(&value) ? 0 : static_cast<int>(value);
    }
    advTools::Assert(false);
    return fallback;
}

// Words joined by '|' or ',': OR of the codes found; unknown words reported.
int ParseWords(const vpeContext::CodeTable& table, const wxString& text)
{
    wxArrayString parts;
    advString::SplitTwo(parts, text, '|', ',', advString::TRIM_BOTH);
    int code = 0;
    for (const wxString& part : parts)
    {
        // Numbers are not converted here, unlike in ParseWord; "0" and "1" work for borders
        // because they are table entries. The lookup below relies on Assert returning its
        // condition, otherwise an unknown word would read past the table's end. Example:
        // "right,bottom" gives 0xA00 | 0x400 = 0xE00.
        auto it = table.find(part);
        if (advTools::Assert(it != table.end()))
            code |= it->second;
    }
    return code;
}
} // namespace

// Has to run before the full words are parsed or written: with empty tables a word ends in the
// fallback, or adds nothing to a joined code, with a report. Further calls return at once.
void vpeContext::InitTables()
{
    Tables& t = Vocabulary();
    if (!t.fontAdjust.empty())
        return;
    // The codes share bits: "left" equals "center_vertical" (0x800), "right" is 0x200 | 0x800 and
    // "center" is 0x100 | 0x800. Joining "left" and "center_horizontal" therefore gives the same
    // 0x900 as "center".
    t.align = {{"left", 0x800},
               {"right", 0xA00},
               {"top", 0},
               {"bottom", 0x400},
               {"center_horizontal", 0x100},
               {"center_vertical", 0x800},
               {"center", 0x900}};
    // The codes are letters whose case matters: 'T' and 't', or 'S' and 's', are different modes.
    t.background = {{"transparent", 'T'},        {"transparent_color", 't'},  {"solid", 'S'},
                    {"solid_text", 's'},         {"gradient_line_horz", 'H'}, {"gradient_line_vert", 'V'},
                    {"gradient_line", 'L'},      {"gradient_ellipse", 'E'}};
    // One bit for each line, so words can be joined: "all" is 1 + 2 + 4 + 8 = 15, the four sides,
    // and "*" sets all eight bits, diagonals and middle lines included.
    t.border = {{"none", 0},      {"left", 1},      {"right", 2},     {"top", 4}, {"bottom", 8},
                {"diag_up", 16},  {"diag_down", 32}, {"mid_horz", 64}, {"mid_vert", 128},
                {"all", 15},      {"*", 255},       {"0", 0},         {"1", 15}};
    // Style and weight codes overlap: 93 is "italic" here and "max" among the weights, so a code
    // means something only together with its own table.
    t.fontStyle = {{"normal", 90}, {"italic", 93}, {"slant", 94}, {"max", 95}};
    t.fontWeight = {{"normal", 90}, {"light", 91}, {"bold", 92}, {"max", 93}};
    t.imageAdjust = {{"none", 0}, {"width", 1}, {"height", 2}, {"best", 3}, {"scale", 4}};
    t.penStyle = {{"solid", 100},      {"dot", 101},      {"long_dash", 102},
                  {"short_dash", 103}, {"dot_dash", 104}, {"user_dash", 105}};
    // Filled last: it tells whether the tables are built.
    t.fontAdjust = {{"none", 0},      {"width", 1}, {"height", 2}, {"ellipsize", 4},
                    {"both", 3},      {"max", 7},   {"best", 7}};
}

// The quiet lookup: an unknown name gives def without a report, and digits are not converted.
int vpeContext::GetCodeByName(const CodeTable& table, const wxString& name, int def)
{
    auto it = table.find(name);
    return it == table.end() ? def : it->second;
}

const vpeContext::CodeTable& vpeContext::GetAlignTable() { return Vocabulary().align; }
const vpeContext::CodeTable& vpeContext::GetBackgroundTable() { return Vocabulary().background; }
const vpeContext::CodeTable& vpeContext::GetBorderTable() { return Vocabulary().border; }
const vpeContext::CodeTable& vpeContext::GetFontAdjustTable() { return Vocabulary().fontAdjust; }
const vpeContext::CodeTable& vpeContext::GetFontStyleTable() { return Vocabulary().fontStyle; }
const vpeContext::CodeTable& vpeContext::GetFontWeightTable() { return Vocabulary().fontWeight; }
const vpeContext::CodeTable& vpeContext::GetImageAdjustTable() { return Vocabulary().imageAdjust; }
const vpeContext::CodeTable& vpeContext::GetPenStyleTable() { return Vocabulary().penStyle; }

// This and the five parsers below take a single word; they differ only in table and fallback,
// which is the code of the plain choice, such as 90 for "normal" or 100 for "solid".
int vpeContext::ParseBackgroundMode(const wxString& text)
{
    return ParseWord(Vocabulary().background, text, vpeBACKGROUND_TRANSPARENT);
}

int vpeContext::ParseFontAdjust(const wxString& text)
{
    return ParseWord(Vocabulary().fontAdjust, text, 0);
}

int vpeContext::ParseFontStyle(const wxString& text)
{
    return ParseWord(Vocabulary().fontStyle, text, 90);
}

int vpeContext::ParseFontWeight(const wxString& text)
{
    return ParseWord(Vocabulary().fontWeight, text, 90);
}

int vpeContext::ParseImageAdjust(const wxString& text)
{
    return ParseWord(Vocabulary().imageAdjust, text, 0);
}

int vpeContext::ParsePenStyle(const wxString& text)
{
    return ParseWord(Vocabulary().penStyle, text, 100);
}

int vpeContext::ParseAlign(const wxString& text)
{
    return ParseWords(Vocabulary().align, text);
}

// Keeps the result within the eight border bits. Example: "left|top" gives 1 | 4 = 5.
int vpeContext::ParseBorder(const wxString& text)
{
    return ParseWords(Vocabulary().border, text) & 0xFF;
}

namespace
{
// Code to word over a table in its name order; the fallback with a report.
wxString WordOf(const vpeContext::CodeTable& table, int code, const char* fallback)
{
    // Where words share a code, the first in name order is given back: 0x800 comes out as
    // "center_vertical" though it may have been read from "left", and font adjust 7 as "best", not
    // "max". The code must match as a whole; 0xE00, joined from "right" and "bottom", has no word
    // and ends in the fallback.
    for (const auto& [name, value] : table)
        if (value == code)
            return name;
    advTools::Assert(false);
    return fallback;
}

// A colour component written in a text: its decimal value limited to
// 0..255; 0 for a non-number.
uint8_t ColourComponent(const wxString& text)
{
    long value = 0;
    // ToLong fails unless the whole text is a number, so "12px" gives 0, not 12.
    if (!text.ToLong(&value))
        return 0;
    return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}
} // namespace

wxString vpeContext::AlignToString(int code)
{
    return WordOf(Vocabulary().align, code, "center");
}

wxString vpeContext::BackgroundModeToString(int code)
{
    return WordOf(Vocabulary().background, code, "transparent");
}

wxString vpeContext::FontAdjustToString(int code)
{
    return WordOf(Vocabulary().fontAdjust, code, "none");
}

wxString vpeContext::FontStyleToString(int code)
{
    return WordOf(Vocabulary().fontStyle, code, "normal");
}

wxString vpeContext::FontWeightToString(int code)
{
    return WordOf(Vocabulary().fontWeight, code, "normal");
}

wxString vpeContext::ImageAdjustToString(int code)
{
    return WordOf(Vocabulary().imageAdjust, code, "none");
}

wxString vpeContext::PenStyleToString(int code)
{
    return WordOf(Vocabulary().penStyle, code, "solid");
}

// Example: "RGB 10 300 x" gives red 10, green 255, blue 0. Text without "rgb " followed by
// numbers, such as "rgb(1,2,3)", is looked up as a colour name.
vpeColor vpeContext::StringToColour(const wxString& text)
{
    // The numbers follow the "rgb " found, wherever it stands; a component
    // out of range is limited rather than wrapped.
    const int found = text.Lower().Find("rgb ");
    if (found == wxNOT_FOUND)
        return StringToNamedColour(text);
    // The 4 skips "rgb " itself. The search ran on a lower-case copy, but the numbers are cut from
    // the original text at the same position.
    wxArrayString parts;
    advString::Split(parts, text.Mid(static_cast<size_t>(found) + 4), ' ', advString::TRIM_BOTH);
    uint8_t components[3] = {0, 0, 0};
    size_t read = 0;
    // Repeated spaces leave empty parts, which must not use up a component. Values after the third
    // are ignored, and missing ones stay 0: "rgb 10" is (10, 0, 0).
    for (const wxString& part : parts)
        if (!part.empty() && read < 3)
            components[read++] = ColourComponent(part);
    return vpeColor(components[0], components[1], components[2], 255);
}

// Upper and lower case are not told apart. An unknown name is reported and gives white.
vpeColor vpeContext::StringToNamedColour(const wxString& text)
{
    for (const NamedColour& colour : kColours)
        if (text.IsSameAs(colour.name, false))
            return vpeColor(colour.red, colour.green, colour.blue, 255);
    advTools::Assert(false);
    return vpeColor(255, 255, 255, 255);
}

wxString vpeContext::ColourToString(const vpeColor& colour)
{
    for (const NamedColour& named : kColours)
        if (colour == vpeColor(named.red, named.green, named.blue, 255))
            return named.name;
    // This form can be read back by StringToColour. It carries no alpha, so the colour read back
    // has alpha 255.
    return wxString::Format("rgb %d %d %d", colour.red, colour.green, colour.blue);
}

// ---------------------------------------------------------------- short forms

int vpeContext::ParseFontAdjustShort(const wxString& text)
{
    // Not the same as ParseFontAdjust: there "1" is the plain number 1 (width), here it is a
    // switch meaning 7. Other numbers are not accepted, and an unknown word gives 0 without a
    // report.
    static const CodeTable words = {{"0", 0},      {"1", 7},    {"we", 3},        {"width", 1},
                                    {"height", 2}, {"both", 3}, {"ellipsize", 4}, {"total", 7}};
    return GetCodeByName(words, text, 0);
}

// Both results are in and out: the caller fills them with the values to keep beforehand. The codes
// are the bare bits, "right" being 0x200 here and not the 0xA00 of the align table.
void vpeContext::ParseAlignPair(const wxString& text, int& horizontal, int& vertical)
{
    wxArrayString words;
    advString::Split(words, text, ',', advString::TRIM_BOTH);
    int horz = 0, vert = 0;
    // A single word sets the direction it belongs to, and "center" sets both. Three or more words
    // change nothing.
    if (words.size() == 1)
    {
        if (words[0] == "right")
            horz = 0x200;
        else if (words[0] == "bottom")
            vert = 0x400;
        else if (words[0] == "center")
        {
            horz = 0x100;
            vert = 0x800;
        }
    }
    else if (words.size() == 2)
    {
        // The order is fixed, horizontal first: "right,bottom" gives 0x200 and 0x400, while
        // "bottom,right" matches neither test and changes nothing. "center,top" sets the
        // horizontal part and leaves the vertical one as it was.
        horz = words[0] == "right" ? 0x200 : words[0] == "center" ? 0x100 : 0;
        vert = words[1] == "bottom" ? 0x400 : words[1] == "center" ? 0x800 : 0;
    }
    // A part that comes out 0 (left, top, an unknown word) is left as it was.
    if (horz != 0)
        horizontal = horz;
    if (vert != 0)
        vertical = vert;
}

// Looks for the letters anywhere in the text, so order and repeats do not matter: "lt" and "tl"
// both give 1 | 4 = 5. Full words belong to ParseBorder; here "left" would also give 5, for its l
// and t. Capitals are not recognised, and an empty text gives 0.
int vpeContext::ParseBorderLetters(const wxString& text)
{
    if (text == "0")
        return 0;
    if (text == "1")
        return 15;
    return (text.Contains("l") ? 1 : 0) | (text.Contains("r") ? 2 : 0) | (text.Contains("t") ? 4 : 0) |
           (text.Contains("b") ? 8 : 0);
}

// The single letters are abbreviations, not codes: "s" is solid, 'S', whereas the code 's' stands
// for "solid_text".
int vpeContext::ParseBackgroundModeShort(const wxString& text)
{
    static const CodeTable words = {{"transparent", 'T'},
                                    {"t", 'T'},
                                    {"solid", 'S'},
                                    {"s", 'S'},
                                    {"gradient_line", 'L'},
                                    {"l", 'L'},
                                    {"gradient_line_horz", 'H'},
                                    {"h", 'H'},
                                    {"gradient_ellipse", 'E'},
                                    {"e", 'E'}};
    // No word in the list has code 0, so 0 can mean not found.
    const int code = GetCodeByName(words, text, 0);
    return advTools::Assert(code != 0) ? code : vpeBACKGROUND_TRANSPARENT;
}

// An unknown word gives 106, the transparent pen, after a report, where ParsePenStyle falls back
// to solid, 100.
int vpeContext::ParsePenStyleShort(const wxString& text)
{
    static const CodeTable words = {{"transparent", 106}, {"t", 106},        {"solid", 100},     {"s", 100},
                                    {"dot", 101},         {"d", 101},        {"long_dash", 102}, {"short_dash", 103},
                                    {"dot_dash", 104},    {"user_dash", 105}};
    const int code = GetCodeByName(words, text, 0);
    return advTools::Assert(code != 0) ? code : 106;
}

// Compares whole values, not bits. 240 is 16 + 32 + 64 + 128, all four directions together;
// another sum, such as 16 + 32 = 48, or 0, falls to the ellipse.
int vpeContext::BackgroundModeFromDirection(int direction)
{
    switch (direction)
    {
    case 16:
    case 32: return vpeBACKGROUND_GRADIENT_HORZ;
    case 64:
    case 128: return vpeBACKGROUND_GRADIENT_VERT;
    case 240: return vpeBACKGROUND_GRADIENT_LINE;
    default: return vpeBACKGROUND_GRADIENT_ELLIPSE;
    }
}
