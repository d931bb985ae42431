// The Lua library "obj": one page object of a document, through a handle
// that the window and template libraries give out. Each function belongs to
// a group of kinds (any object; the frame kinds, everything but the line;
// texts and images; texts; images) and refuses the others as it refuses a
// value that is no object: a consistency report and its failure value.
// Integers read numeric text; a text that is no number takes the default.
#include <lua.hpp>
#include <wx/xml/xml.h>

#include "advTools.h"
#include "advXmlDocument.h"
#include "luaArgs.h"
#include "luaCoreDetail.h"
#include "luaGraphics.h"
#include "luaPage.h"
#include "luaPageDetail.h"
#include "luaTools.h"
#include "vpeConvert.h"
#include "vpeObject.h"

namespace
{
// Named apart: the library's units may be compiled as one.
namespace objLib
{
using namespace luaCore;
using luaPageDetail::kMetaObj;

enum class Group
{
    Any,
    Frame,     // frame, text, image, QR code, chart
    TextImage, // text, image
    Text,
    Image
};

// Kinds are told by their type code: every kind answers the class
// information of the base.
bool InGroup(int type, Group group)
{
    switch (group)
    {
    case Group::Any: return true;
    case Group::Frame:
        return type == vpeOBJECT_FRAME || type == vpeOBJECT_TEXT || type == vpeOBJECT_IMAGE ||
               type == vpeOBJECT_QRCODE || type == vpeOBJECT_CHART;
    case Group::TextImage: return type == vpeOBJECT_TEXT || type == vpeOBJECT_IMAGE;
    case Group::Text: return type == vpeOBJECT_TEXT;
    case Group::Image: return type == vpeOBJECT_IMAGE;
    }
    return false;
}

// The live object of argument 1 when it is of the group, else null: a
// value that is no object or an object of another kind is reported (unless
// `quiet`), a handle whose object is gone writes its line.
template <class Kind = vpeObject>
Kind* Object(lua_State* L, const char* function, Group group = Group::Any, bool quiet = false)
{
    auto* object = static_cast<vpeObject*>(luaPageDetail::Target(L, kMetaObj, "obj", function, quiet));
    if (object && !InGroup(object->GetType(), group))
    {
        if (!quiet)
            advTools::Assert(false);
        return nullptr;
    }
    return static_cast<Kind*>(object);
}

vpeObjectFrame* Frame(lua_State* L, const char* function)
{
    return Object<vpeObjectFrame>(L, function, Group::Frame);
}

vpeObjectText* TextObject(lua_State* L, const char* function)
{
    return Object<vpeObjectText>(L, function, Group::Text);
}

vpeObjectImage* ImageObject(lua_State* L, const char* function)
{
    return Object<vpeObjectImage>(L, function, Group::Image);
}

// The object when the call has exactly the object and one argument; a
// wrong count is reported.
vpeObject* ObjectWithOne(lua_State* L, const char* function)
{
    vpeObject* object = Object(L, function);
    return object && advTools::Assert(lua_gettop(L) == 2) ? object : nullptr;
}

int IntArg(lua_State* L, int index, int def)
{
    return luaTools::GetArgIntOr(L, index, def);
}

// A colour value at argument 2, else null (reported).
const vpeColor* ColourArg(lua_State* L)
{
    const vpeColor* colour = luaTools::CheckColor(L, 2);
    advTools::Assert(colour != nullptr);
    return colour;
}

// ================================================================ any object

int GetId(lua_State* L)
{
    vpeObject* object = Object(L, "GetId");
    return object ? Int(L, object->GetId()) : Nil(L);
}

int GetType(lua_State* L)
{
    vpeObject* object = Object(L, "GetType");
    return Int(L, object ? object->GetType() : 0);
}

int GetRect(lua_State* L)
{
    vpeObject* object = Object(L, "GetRect");
    if (!object)
        return Nil(L);
    luaTools::PushRect(L, object->GetRect());
    return 1;
}

// From a table ("x", "y", "width", "height"; a missing key 0) or from four
// numbers. A value that is no object fails without report.
int SetRect(lua_State* L)
{
    vpeObject* object = Object(L, "SetRect", Group::Any, true);
    if (!object)
        return Bool(L, false);
    wxRect rect(0, 0, 0, 0);
    if (lua_type(L, 2) == LUA_TTABLE)
        luaTools::GetArgRect(L, 2, rect);
    else
        rect = wxRect(IntArg(L, 2, 0), IntArg(L, 3, 0), IntArg(L, 4, 0), IntArg(L, 5, 0));
    object->SetRect(rect);
    return Bool(L, true);
}

int GetSize(lua_State* L)
{
    vpeObject* object = Object(L, "GetSize");
    if (!object)
        return Nil(L);
    luaTools::PushSize(L, object->GetRect().GetSize());
    return 1;
}

int GetPage(lua_State* L)
{
    vpeObject* object = Object(L, "GetPage");
    return Int(L, object ? object->GetPage() : -1);
}

int SetPage(lua_State* L)
{
    vpeObject* object = ObjectWithOne(L, "SetPage");
    return Bool(L, object && object->SetPage(IntArg(L, 2, 1)));
}

int GetParentId(lua_State* L)
{
    vpeObject* object = Object(L, "GetParentId");
    return Int(L, object ? object->GetParentId() : -1);
}

int SetParentId(lua_State* L)
{
    vpeObject* object = ObjectWithOne(L, "SetParentId");
    if (object)
        object->SetParentId(IntArg(L, 2, -1));
    return Bool(L, object != nullptr);
}

int GetStyle(lua_State* L)
{
    vpeObject* object = Object(L, "GetStyle");
    return Int(L, object ? object->GetStyle() : 0);
}

int SetStyle(lua_State* L)
{
    vpeObject* object = ObjectWithOne(L, "SetStyle");
    if (object)
        object->SetStyle(static_cast<uint8_t>(IntArg(L, 2, 0) & 0xFF));
    return Bool(L, object != nullptr);
}

int IsVisible(lua_State* L)
{
    vpeObject* object = Object(L, "IsVisible");
    return Bool(L, object && object->IsVisible());
}

int SetVisible(lua_State* L)
{
    vpeObject* object = ObjectWithOne(L, "SetVisible");
    if (object)
        object->SetVisible(luaTools::GetArgBool(L, 2, true));
    return Bool(L, object != nullptr);
}

int Refresh(lua_State* L)
{
    vpeObject* object = Object(L, "Refresh");
    if (object)
        object->Refresh(luaTools::GetArgBool(L, 2, false));
    return Bool(L, object != nullptr);
}

// Nil, without report, for an object without node.
int GetNode(lua_State* L)
{
    vpeObject* object = Object(L, "GetNode");
    if (!object || !object->GetNode())
        return Nil(L);
    luaTools::PushXmlNode(L, object->GetNode());
    return 1;
}

// An "xmlNode" value sets the node, nil clears it.
int SetNode(lua_State* L)
{
    vpeObject* object = ObjectWithOne(L, "SetNode");
    if (!object)
        return Bool(L, false);
    if (lua_isnil(L, 2))
    {
        object->SetNode(nullptr);
        return Bool(L, true);
    }
    wxXmlNode* node = luaTools::CheckXmlNode(L, 2);
    if (!advTools::Assert(node != nullptr))
        return Bool(L, false);
    object->SetNode(node);
    return Bool(L, true);
}

int GetNodeContent(lua_State* L)
{
    vpeObject* object = Object(L, "GetNodeContent");
    if (!object)
        return Nil(L);
    return Text(L, advXmlDocument::GetContent(object->GetNode(), luaTools::GetArgBool(L, 2, true)));
}

// ================================================================ frame kinds

int GetAlign(lua_State* L)
{
    vpeObjectFrame* frame = Frame(L, "GetAlign");
    return frame ? Int(L, frame->GetAlign()) : Nil(L);
}

int SetAlign(lua_State* L)
{
    vpeObjectFrame* frame = Frame(L, "SetAlign");
    if (frame)
        frame->SetAlign(IntArg(L, 2, 0x900));
    return Bool(L, frame != nullptr);
}

int SetAlignHorz(lua_State* L)
{
    vpeObjectFrame* frame = Frame(L, "SetAlignHorz");
    if (frame)
        frame->SetAlign((IntArg(L, 2, 0x100) & 0x300) | frame->GetAlignVert());
    return Bool(L, frame != nullptr);
}

int SetAlignVert(lua_State* L)
{
    vpeObjectFrame* frame = Frame(L, "SetAlignVert");
    if (frame)
        frame->SetAlign(frame->GetAlignHorz() | (IntArg(L, 2, 0x800) & 0xC00));
    return Bool(L, frame != nullptr);
}

int GetBkMode(lua_State* L)
{
    vpeObjectFrame* frame = Frame(L, "GetBkMode");
    return frame ? Int(L, frame->GetBackgroundMode()) : Nil(L);
}

// A character code: a word such as "solid" is no number and gives 'T'.
int SetBkMode(lua_State* L)
{
    vpeObjectFrame* frame = Frame(L, "SetBkMode");
    if (frame)
        frame->SetBkMode(IntArg(L, 2, vpeBACKGROUND_TRANSPARENT));
    return Bool(L, frame != nullptr);
}

// A colour getter of the frame kinds.
template <class Read>
int GetColour(lua_State* L, const char* function, Read read)
{
    vpeObjectFrame* frame = Frame(L, function);
    if (!frame)
        return Nil(L);
    luaTools::PushColor(L, read(*frame));
    return 1;
}

// A colour setter of the frame kinds: argument 2 must be a colour value.
template <class Write>
int SetColour(lua_State* L, const char* function, Write write)
{
    vpeObjectFrame* frame = Frame(L, function);
    const vpeColor* colour = frame ? ColourArg(L) : nullptr;
    if (colour)
        write(*frame, *colour);
    return Bool(L, colour != nullptr);
}

int GetBkColorStart(lua_State* L)
{
    return GetColour(L, "GetBkColorStart", [](const vpeObjectFrame& f) { return f.GetBackgroundColorStart(); });
}

int GetBkColorEnd(lua_State* L)
{
    return GetColour(L, "GetBkColorEnd", [](const vpeObjectFrame& f) { return f.GetBackgroundColorEnd(); });
}

int GetTransparentColor(lua_State* L)
{
    return GetColour(L, "GetTransparentColor", [](const vpeObjectFrame& f) { return f.GetTransparentColor(); });
}

int GetPenColor(lua_State* L)
{
    return GetColour(L, "GetPenColor", [](const vpeObjectFrame& f) { return vpeFromColour(f.GetPenColor()); });
}

int SetBkColorStart(lua_State* L)
{
    return SetColour(L, "SetBkColorStart", [](vpeObjectFrame& f, const vpeColor& c) { f.SetBkColorStart(c); });
}

int SetBkColorEnd(lua_State* L)
{
    return SetColour(L, "SetBkColorEnd", [](vpeObjectFrame& f, const vpeColor& c) { f.SetBkColorEnd(c); });
}

int SetTransparentColor(lua_State* L)
{
    return SetColour(L, "SetTransparentColor", [](vpeObjectFrame& f, const vpeColor& c) { f.SetTransparentColor(c); });
}

// Through the document's pen cache.
int SetPenColor(lua_State* L)
{
    return SetColour(L, "SetPenColor", [](vpeObjectFrame& f, const vpeColor& c) { f.SetPenColor(vpeToColour(c)); });
}

// An object without pen fails.
int GetPen(lua_State* L)
{
    vpeObjectFrame* frame = Frame(L, "GetPen");
    if (!frame || !advTools::Assert(frame->GetPen() != nullptr))
        return Nil(L);
    luaTools::PushPen(L, *frame->GetPen());
    return 1;
}

int GetPenBorder(lua_State* L)
{
    vpeObjectFrame* frame = Frame(L, "GetPenBorder");
    return frame ? Int(L, frame->GetPenBorder()) : Nil(L);
}

int GetPenSize(lua_State* L)
{
    vpeObjectFrame* frame = Frame(L, "GetPenSize");
    return frame ? Int(L, frame->GetPenSize()) : Nil(L);
}

int GetPenStyle(lua_State* L)
{
    vpeObjectFrame* frame = Frame(L, "GetPenStyle");
    return frame ? Int(L, frame->GetPenStyle()) : Nil(L);
}

// One pen field through the document's pen cache; an object without pen
// or document is left as it is, and the call still succeeds.
template <void (vpeObjectFrame::*Set)(int)>
int SetPenField(lua_State* L, const char* function, int def)
{
    vpeObjectFrame* frame = Frame(L, function);
    if (frame)
        (frame->*Set)(IntArg(L, 2, def));
    return Bool(L, frame != nullptr);
}

int SetPenBorder(lua_State* L)
{
    return SetPenField<&vpeObjectFrame::SetPenBorder>(L, "SetPenBorder", 0);
}

int SetPenSize(lua_State* L)
{
    return SetPenField<&vpeObjectFrame::SetPenSize>(L, "SetPenSize", 1);
}

int SetPenStyle(lua_State* L)
{
    return SetPenField<&vpeObjectFrame::SetPenStyle>(L, "SetPenStyle", 100);
}

// ================================================================ texts and images

int GetSpacing(lua_State* L)
{
    auto* frame = Object<vpeObjectFrame>(L, "GetSpacing", Group::TextImage);
    if (!frame)
        return Nil(L);
    luaTools::PushRectangle(L, frame->GetSpacingLeft(), frame->GetSpacingTop(), frame->GetSpacingRight(),
                            frame->GetSpacingBottom());
    return 1;
}

// A text's text, an image's file name.
int GetText(lua_State* L)
{
    vpeObject* object = Object(L, "GetText", Group::TextImage);
    if (!object)
        return Nil(L);
    return Text(L, object->GetType() == vpeOBJECT_TEXT ? static_cast<vpeObjectText*>(object)->GetText()
                                                       : static_cast<vpeObjectImage*>(object)->GetImageName());
}

// A text's text (the layout is not updated), an image's file name (the
// picture loaded through the document's cache); then, when asked, the
// object repainted.
int SetText(lua_State* L)
{
    vpeObject* object = Object(L, "SetText", Group::TextImage);
    if (!object)
        return Bool(L, false);
    if (object->GetType() == vpeOBJECT_TEXT)
        static_cast<vpeObjectText*>(object)->SetText(Arg(L, 2));
    else
        static_cast<vpeObjectImage*>(object)->SetImageName(Arg(L, 2));
    if (luaTools::GetArgBool(L, 3, false))
        object->Refresh(true);
    return Bool(L, true);
}

// ================================================================ texts

// The font record with the object's colour, orientation and adjust; a text
// without font fails.
int GetFont(lua_State* L)
{
    vpeObjectText* text = TextObject(L, "GetFont");
    if (!text || !advTools::Assert(text->GetFont() != nullptr))
        return Nil(L);
    vpeFont font = text->GetFontRecord();
    font.colour = vpeFromColour(text->GetFontColor());
    font.orientation = text->GetFontOrientation();
    font.adjust = text->GetFontAdjust();
    luaTools::PushFont(L, font);
    return 1;
}

// Face, size, weight, style and underline, through the document's font
// cache; the value's colour, orientation and adjust are not applied.
int SetFont(lua_State* L)
{
    vpeObjectText* text = TextObject(L, "SetFont");
    const vpeFont* font = text ? luaTools::CheckFont(L, 2) : nullptr;
    if (!text || !advTools::Assert(font != nullptr))
        return Bool(L, false);
    text->SetFont(vpeFontToWx(*font));
    return Bool(L, true);
}

int SetFontColor(lua_State* L)
{
    vpeObjectText* text = TextObject(L, "SetFontColor");
    const vpeColor* colour = text ? ColourArg(L) : nullptr;
    if (colour)
        text->SetFontColor(vpeToColour(*colour));
    return Bool(L, colour != nullptr);
}

int SetFontAdjust(lua_State* L)
{
    vpeObjectText* text = TextObject(L, "SetFontAdjust");
    if (text)
        text->SetFontAdjust(IntArg(L, 2, 3));
    return Bool(L, text != nullptr);
}

int SetFontStyle(lua_State* L)
{
    vpeObjectText* text = TextObject(L, "SetFontStyle");
    if (text)
        text->SetFontStyle(IntArg(L, 2, 90));
    return Bool(L, text != nullptr);
}

int SetFontWeight(lua_State* L)
{
    vpeObjectText* text = TextObject(L, "SetFontWeight");
    if (text)
        text->SetFontWeight(IntArg(L, 2, 90));
    return Bool(L, text != nullptr);
}

int SetFontOrientation(lua_State* L)
{
    vpeObjectText* text = TextObject(L, "SetFontOrientation");
    if (text)
        text->SetFontOrientation(luaTools::GetArgDouble(L, 2, 0.0));
    return Bool(L, text != nullptr);
}

// ================================================================ images

int GetImageName(lua_State* L)
{
    vpeObjectImage* image = ImageObject(L, "GetImageName");
    return image ? Text(L, image->GetImageName()) : Bool(L, false);
}

int SetImageName(lua_State* L)
{
    vpeObjectImage* image = ImageObject(L, "SetImageName");
    if (image)
        image->SetImageName(Arg(L, 2));
    return Bool(L, image != nullptr);
}

int GetImageAdjust(lua_State* L)
{
    vpeObjectImage* image = ImageObject(L, "GetImageAdjust");
    return image ? Int(L, image->GetImageAdjust()) : Nil(L);
}

int SetImageAdjust(lua_State* L)
{
    vpeObjectImage* image = ImageObject(L, "SetImageAdjust");
    if (image)
        image->SetImageAdjust(IntArg(L, 2, 3));
    return Bool(L, image != nullptr);
}

const luaL_Reg kObjFunctions[] = {
    {"GetId", GetId},
    {"GetType", GetType},
    {"GetRect", GetRect},
    {"SetRect", SetRect},
    {"GetSize", GetSize},
    {"GetPage", GetPage},
    {"SetPage", SetPage},
    {"GetParentId", GetParentId},
    {"SetParentId", SetParentId},
    {"GetStyle", GetStyle},
    {"SetStyle", SetStyle},
    {"IsVisible", IsVisible},
    {"SetVisible", SetVisible},
    {"Refresh", Refresh},
    {"GetNode", GetNode},
    {"SetNode", SetNode},
    {"GetNodeContent", GetNodeContent},
    {"GetAlign", GetAlign},
    {"SetAlign", SetAlign},
    {"SetAlignHorz", SetAlignHorz},
    {"SetAlignVert", SetAlignVert},
    {"GetBkMode", GetBkMode},
    {"SetBkMode", SetBkMode},
    {"GetBkColorStart", GetBkColorStart},
    {"GetBkColorEnd", GetBkColorEnd},
    {"SetBkColorStart", SetBkColorStart},
    {"SetBkColorEnd", SetBkColorEnd},
    {"GetTransparentColor", GetTransparentColor},
    {"SetTransparentColor", SetTransparentColor},
    {"GetPen", GetPen},
    {"GetPenBorder", GetPenBorder},
    {"SetPenBorder", SetPenBorder},
    {"GetPenColor", GetPenColor},
    {"SetPenColor", SetPenColor},
    {"GetPenSize", GetPenSize},
    {"SetPenSize", SetPenSize},
    {"GetPenStyle", GetPenStyle},
    {"SetPenStyle", SetPenStyle},
    {"GetSpacing", GetSpacing},
    {"GetText", GetText},
    {"SetText", SetText},
    {"GetFont", GetFont},
    {"SetFont", SetFont},
    {"SetFontColor", SetFontColor},
    {"SetFontAdjust", SetFontAdjust},
    {"SetFontStyle", SetFontStyle},
    {"SetFontWeight", SetFontWeight},
    {"SetFontOrientation", SetFontOrientation},
    {"GetImageName", GetImageName},
    {"SetImageName", SetImageName},
    {"GetImageAdjust", GetImageAdjust},
    {"SetImageAdjust", SetImageAdjust},
    {nullptr, nullptr},
};
} // namespace objLib
} // namespace

void luaPageDetail::OpenObj(lua_State* state)
{
    luaTools::RegisterLibrary(state, "obj", luaPageDetail::kMetaObj, objLib::kObjFunctions);
}
