/*
 * Edits one subject at a time on a single grid page: either an XML field or an object of the
 * editor. A Fill method appends rows that carry the subject as client data, and OnPropertyChanged
 * routes a change by the row's name: "node_" names go to ApplyNode, the others to ApplyObject.
 * Changes go straight into the node or the object; for nodes m_modified also records that there
 * was one, for the owner to read. The Fill methods only append, so Clear has to come before them
 * when the subject changes.
 */
#include "vpeDialogProperty.h"

#include <algorithm>

#include <wx/propgrid/advprops.h>
#include <wx/propgrid/manager.h>
#include <wx/propgrid/props.h>
#include <wx/xml/xml.h>

#include "advBitmap.h"
#include "advContext.h"
#include "advPropertyGrid.h"
#include "advString.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "vpeConvert.h"
#include "vpeEditor.h"
#include "vpeFrame.h"
#include "vpeObject.h"
#include "vpeReportConfig.h"

namespace
{
// One line of a choice list: a UTF-8 label and the number that becomes the row's value. The
// numbers need not follow the position: "Max" is sixth in kFontAdjust and has the value 7.
struct PropertyChoice
{
    const char* label;
    int code;
};

const PropertyChoice kFontAdjust[] = {
    {"Aucun", 0}, {"Largeur", 1}, {"Hauteur", 2}, {"Largeur et Hauteur", 3}, {"Points de suspension", 4}, {"Max", 7}};
const PropertyChoice kImageAdjust[] = {
    {"Aucun", 0}, {"Largeur", 1}, {"Hauteur", 2}, {"Largeur et Hauteur", 3}, {"Mise à l'échelle", 4}, {"Max", 7}};
// Horizontal and vertical codes use separate bits (256 and 512 here, 1024 and 2048 below), so one
// of each can be joined with OR and separated again by a mask, as ApplyObject does.
const PropertyChoice kAlignHorz[] = {{"Gauche", 0}, {"Centre", 256}, {"Droit", 512}};
const PropertyChoice kAlignVert[] = {{"Haut", 0}, {"Centre", 2048}, {"Bas", 1024}};
const PropertyChoice kBackground[] = {{"Transparent", 'T'},
                                      {"Plein", 'S'},
                                      {"Gradient Ligne Horizontale", 'H'},
                                      {"Gradient Ligne Verticale", 'V'},
                                      {"Gradient Ligne", 'L'},
                                      {"Gradient Ellipse", 'E'}};
const PropertyChoice kPenStyle[] = {
    {"Plein", 100}, {"Pointillé", 101}, {"Tiret long", 102}, {"Tiret court", 103}, {"Pointillé - Tiret", 104}};

template <size_t N>
wxPGChoices Choices(const PropertyChoice (&entries)[N])
{
    wxPGChoices choices;
    for (const PropertyChoice& entry : entries)
        choices.Add(wxString::FromUTF8(entry.label), entry.code);
    return choices;
}

template <size_t N>
wxPGProperty* Enum(const char* label, const wxString& name, const PropertyChoice (&entries)[N], int code)
{
    wxPGChoices choices = Choices(entries);
    return new wxEnumProperty(wxString::FromUTF8(label), name, choices, code);
}

wxPGProperty* Category(const char* label)
{
    return new wxPropertyCategory(wxString::FromUTF8(label));
}

wxPGProperty* Colour(const char* label, const wxString& name, const wxColour& colour)
{
    return new wxColourProperty(wxString::FromUTF8(label), name, colour);
}

// Goes in two steps, from the attribute's text to the vpe colour and from there to the wxColour
// the grid needs. A missing attribute yields def, for instance "black" for font_color.
wxColour ColourOf(const wxXmlNode* node, const wxString& name, const char* def)
{
    return vpeToColour(vpeContext::StringToColour(advXmlDocument::GetAttribute(node, name, def)));
}

// The way back from ColourOf, used when a node row changes. The << operator is how wxWidgets takes
// a colour out of a wxVariant.
wxString ColourText(const wxVariant& value)
{
    wxColour colour;
    colour << value;
    return vpeContext::ColourToString(vpeFromColour(colour));
}

wxFont FontOf(const wxVariant& value)
{
    wxFont font;
    font << value;
    return font;
}

// The attribute a node-mode row writes as it stands.
const char* PlainAttribute(const wxString& name)
{
    // Holds the rows that need no word table or font record; ApplyNode still turns the colours
    // among them into text. Null sends ApplyNode on to its own branches, so a new node row must be
    // known either here or there.
    static const std::pair<const char*, const char*> kRows[] = {{"node_label", "label"},
                                                                {"node_col", "col"},
                                                                {"node_condition", "condition"},
                                                                {"node_font_color", "font_color"},
                                                                {"node_bk_color_start", "bk_color_start"},
                                                                {"node_bk_color_end", "bk_color_end"},
                                                                {"node_pen_color", "pen_color"}};
    for (const auto& [row, attribute] : kRows)
        if (name == row)
            return attribute;
    return nullptr;
}
} // namespace

vpeDialogProperty::vpeDialogProperty(const advContext& context) : advDialog(context)
{
    SetIcon(advIcon("vpe32x32_mode.png", wxBITMAP_TYPE_PNG));
    LoadTemplate("./res/res_chrono.xml", "root/panel", "name", "vpe_property");
    m_modified = false;
    m_grid = GetTemplateObject<wxPropertyGridManager>("pg");
    if (m_grid)
    {
        m_grid->GetGrid()->AddActionTrigger(wxPG_ACTION_EDIT, WXK_RETURN);
        m_grid->GetGrid()->DedicateKey(WXK_RETURN);
        Bind(wxEVT_PG_CHANGED, &vpeDialogProperty::OnPropertyChanged, this);
    }
    Fit();
    // A position given by the creator is left alone: vpeDialogConfig passes one that starts at its
    // own middle. Without one the window is centred.
    if (context.GetPosition() == wxDefaultPosition)
        CentreOnScreen();
}

void vpeDialogProperty::Clear()
{
    // The mark belongs to the subject shown, so it goes with the rows. A caller that needs it has
    // to read IsModified first.
    m_modified = false;
    if (m_grid)
        m_grid->Clear();
}

// Takes over the property: the grid owns it once appended, and without a grid it is deleted here.
// The element is only pointed to, so it must outlive the row.
void vpeDialogProperty::Append(wxPGProperty* property, void* element)
{
    if (!m_grid)
    {
        delete property;
        return;
    }
    // wxPropertyGridManager::Clear removes the pages as well, so the first row after a Clear has
    // to make one again.
    if (m_grid->GetPageCount() == 0)
        m_grid->AddPage(wxString());
    m_grid->SelectPage(0);
    // Set on categories too. OnPropertyChanged gets its subject from the changed row and keeps no
    // other record of it.
    property->SetClientData(element);
    m_grid->Append(property);
}

// The prefix decides who handles the rows later: "node_" gives node_align_horz for ApplyNode, an
// empty one gives align_horz for ApplyObject. AppendBackground and AppendPen follow the same rule.
void vpeDialogProperty::AppendAlignment(int horizontal, int vertical, void* element, const char* prefix)
{
    Append(Category("Alignement"), element);
    Append(Enum("Horizontal", wxString(prefix) + "align_horz", kAlignHorz, horizontal), element);
    Append(Enum("Vertical", wxString(prefix) + "align_vert", kAlignVert, vertical), element);
}

void vpeDialogProperty::AppendBackground(int mode, const wxColour& start, const wxColour& end, void* element,
                                         const char* prefix)
{
    Append(Category("Fond"), element);
    Append(Enum("Remplissage", wxString(prefix) + "bk_mode", kBackground, mode), element);
    Append(Colour("Couleur Primaire", wxString(prefix) + "bk_color_start", start), element);
    Append(Colour("Couleur Secondaire", wxString(prefix) + "bk_color_end", end), element);
}

void vpeDialogProperty::AppendPen(int style, int size, const wxColour& colour, void* element, const char* prefix)
{
    Append(Category("Stylo"), element);
    Append(Enum("Style", wxString(prefix) + "pen_style", kPenStyle, style), element);
    Append(new wxIntProperty("Taille", wxString(prefix) + "pen_size", size), element);
    Append(Colour("Couleur", wxString(prefix) + "pen_color", colour), element);
}

void vpeDialogProperty::FillNode(wxXmlNode* node, const wxPGChoices& references)
{
    if (!node || !m_grid)
        return;
    // Defaults are shown, not written: looking at a field changes nothing.
    const auto attribute = [node](const char* name, const char* def) {
        return advXmlDocument::GetAttribute(node, name, def);
    };
    Append(Category("Texte"), node);
    auto* content = new advSingleChoiceProperty(wxString::FromUTF8("Valeur (expression)"), "node_content", references,
                                                advXmlDocument::GetContent(node));
    content->SetHelpString(wxString::FromUTF8("Expression : une colonne $(Nom) ou un texte entre apostrophes"));
    Append(content, node);
    Append(new wxStringProperty("Label", "node_label", attribute("label", "Label")), node);
    Append(new wxStringProperty("Largeur", "node_col", attribute("col", "10")), node);
    Append(new wxStringProperty("Condition", "node_condition", attribute("condition", "")), node);

    Append(Category("Police de Caractères"), node);
    // The font shown starts as the normal one and takes over what the element states; testing the
    // attribute tells a written value from a default in the record. The string text only receives
    // the value and is not used. A size must also be above 0. With font_size 12 as the sole font
    // attribute, the row shows the normal face at 12 points. The underline is copied without such
    // a test.
    const vpeFont font = vpeReportConfig::ReadFieldFont(node, vpeFont());
    wxFont shown = *wxNORMAL_FONT;
    wxString text;
    if (node->GetAttribute("font_name", &text))
        shown.SetFaceName(font.face);
    if (node->GetAttribute("font_size", &text) && font.size > 0)
        shown.SetPointSize(font.size);
    if (node->GetAttribute("font_weight", &text))
        shown.SetWeight(vpeWeightToWx(font.weight));
    if (node->GetAttribute("font_style", &text))
        shown.SetStyle(vpeStyleToWx(font.style));
    shown.SetUnderlined(font.underlined);
    Append(new wxFontProperty("Fonte", "node_font", shown), node);
    Append(Enum("Ajustement", "node_font_adjust", kFontAdjust,
                vpeContext::ParseFontAdjust(attribute("font_adjust", "none"))),
           node);
    Append(Colour("Couleur du Texte", "node_font_color", ColourOf(node, "font_color", "black")), node);
    Append(new wxFloatProperty("Orientation", "node_font_orientation",
                               vpeReportConfig::FieldInteger(node, "font_orientation", "0")),
           node);

    int horizontal = 0, vertical = 0;
    vpeReportConfig::ReadFieldAlign(node, horizontal, vertical);
    AppendAlignment(horizontal, vertical, node, "node_");
    // Stored words such as "solid" are parsed into the codes the choice tables use, and a missing
    // attribute is shown as its default word.
    AppendBackground(vpeContext::ParseBackgroundMode(attribute("bk_mode", "solid")),
                     ColourOf(node, "bk_color_start", "white"), ColourOf(node, "bk_color_end", "white"), node, "node_");
    AppendPen(vpeContext::ParsePenStyle(attribute("pen_style", "solid")),
              vpeReportConfig::FieldInteger(node, "pen_size", "0"), ColourOf(node, "pen_color", "white"), node,
              "node_");
}

void vpeDialogProperty::FillText(vpeObjectText* object)
{
    if (!object || !m_grid)
        return;
    // The cast to wxObject* comes before the type is lost: OnPropertyChanged casts the void
    // pointer back to wxObject*, and that round trip holds only for the same pointer type.
    void* element = static_cast<wxObject*>(object);
    Append(Category("Texte"), element);
    Append(new wxStringProperty("Valeur", "text_string", object->GetText()), element);
    Append(Category("Police de Caractères"), element);
    // An object without a font is shown with the normal one; the object itself is not changed by
    // that.
    Append(new wxFontProperty("Fonte", "font", object->GetFont() ? *object->GetFont() : *wxNORMAL_FONT), element);
    Append(Enum("Ajustement", "font_adjust", kFontAdjust, object->GetFontAdjust()), element);
    Append(Colour("Couleur du Texte", "font_color", object->GetFontColor()), element);
    Append(new wxFloatProperty("Orientation", "font_orientation", object->GetFontOrientation()), element);
    AppendAlignment(object->GetAlignHorz(), object->GetAlignVert(), element, "");
    // The background colours are in the vpe form and need converting, while the font and pen
    // colours are passed on directly.
    AppendBackground(object->GetBackgroundMode(), vpeToColour(object->GetBackgroundColorStart()),
                     vpeToColour(object->GetBackgroundColorEnd()), element, "");
    AppendPen(object->GetPenStyle(), object->GetPenSize(), object->GetPenColor(), element, "");
}

void vpeDialogProperty::FillImage(vpeObjectImage* object)
{
    if (!object || !m_grid)
        return;
    void* element = static_cast<wxObject*>(object);
    Append(Category("Image"), element);
    auto* file = new wxImageFileProperty("Fichier", "image_file", object->GetImageName());
    file->SetAttribute(wxPG_FILE_WILDCARD, ".PNG files (*.PNG)|*.png|.JPG files (*.JPG)|*.jpg|"
                                           ".BMP files (*.BMP)|*.bmp|All files (*.*)|*.*");
    Append(file, element);
    Append(Enum("Ajustement", "image_adjust", kImageAdjust, object->GetImageAdjust()), element);
    AppendAlignment(object->GetAlignHorz(), object->GetAlignVert(), element, "");
    AppendBackground(object->GetBackgroundMode(), vpeToColour(object->GetBackgroundColorStart()),
                     vpeToColour(object->GetBackgroundColorEnd()), element, "");
    AppendPen(object->GetPenStyle(), object->GetPenSize(), object->GetPenColor(), element, "");
}

void vpeDialogProperty::FillQRCode(vpeObjectQRCode* object)
{
    if (!object || !m_grid)
        return;
    void* element = static_cast<wxObject*>(object);
    Append(Category("QR-Code"), element);
    // The row has a name of its own, so ApplyObject can tell it from the "text_string" row of a
    // text object.
    Append(new wxStringProperty("Valeur", "qrcode_string", object->GetText()), element);
    AppendAlignment(object->GetAlignHorz(), object->GetAlignVert(), element, "");
    AppendBackground(object->GetBackgroundMode(), vpeToColour(object->GetBackgroundColorStart()),
                     vpeToColour(object->GetBackgroundColorEnd()), element, "");
    AppendPen(object->GetPenStyle(), object->GetPenSize(), object->GetPenColor(), element, "");
}

// Node rows raise the modified mark and leave writing to the report to the node's owner; object
// rows change the editor's object and redraw it.
void vpeDialogProperty::OnPropertyChanged(wxPropertyGridEvent& event)
{
    wxPGProperty* property = event.GetProperty();
    if (!property)
        return;
    const wxString name = property->GetName();
    const wxVariant value = property->GetValue();
    void* element = property->GetClientData();
    if (name.StartsWith("node_"))
    {
        if (!element)
            return;
        if (advTools::Assert(ApplyNode(name, value, static_cast<wxXmlNode*>(element))))
            m_modified = true;
        return;
    }
    auto* object = dynamic_cast<vpeObject*>(static_cast<wxObject*>(element));
    if (!object)
        return;
    const int applied = ApplyObject(name, value, object);
    if (!advTools::Assert(applied >= 0))
        return;
    // 0 means the row does not fit this kind of object, so nothing was set and there is nothing to
    // redraw.
    if (applied > 0)
        object->Refresh(true);
}

// Tries the content, then the plain attributes, then the rows that need a conversion. Choices are
// turned back into words, and the orientation goes through FromCDouble, which writes a dot
// whatever the locale: 12.5 becomes "12.5" on a French system too. False means that the name is
// unknown or that the content could not be set.
bool vpeDialogProperty::ApplyNode(const wxString& name, const wxVariant& value, wxXmlNode* node)
{
    if (name == "node_content")
        return advXmlDocument::SetContent(node, value.GetString());
    if (const char* attribute = PlainAttribute(name))
    {
        // Colour rows are known by the end of their name: node_pen_color, node_bk_color_start and
        // node_bk_color_end match, node_label and node_col do not. They hold a wxColour, which has
        // to become text.
        const bool colour = name.EndsWith("_color") || name.EndsWith("_start") || name.EndsWith("_end");
        advXmlDocument::SetAttribute(node, attribute, colour ? ColourText(value) : value.GetString());
        return true;
    }
    if (name == "node_align_horz")
        advXmlDocument::SetAttribute(node, "align", vpeReportConfig::HorizontalAlignWord(value.GetLong()));
    else if (name == "node_align_vert")
        advXmlDocument::SetAttribute(node, "align", vpeReportConfig::VerticalAlignWord(value.GetLong()));
    else if (name == "node_font")
    {
        vpeFont record;
        vpeFontFromWx(FontOf(value), record);
        vpeReportConfig::WriteFieldFont(node, record);
    }
    else if (name == "node_font_adjust")
        advXmlDocument::SetAttribute(node, "font_adjust", vpeContext::FontAdjustToString(value.GetLong()));
    else if (name == "node_font_orientation")
        advXmlDocument::SetAttribute(node, "font_orientation", wxString::FromCDouble(value.GetDouble()));
    else if (name == "node_bk_mode")
        advXmlDocument::SetAttribute(node, "bk_mode", vpeContext::BackgroundModeToString(value.GetLong()));
    else if (name == "node_pen_style")
        advXmlDocument::SetAttribute(node, "pen_style", vpeContext::PenStyleToString(value.GetLong()));
    else if (name == "node_pen_size")
        advXmlDocument::SetAttribute(node, "pen_size", advString::FromLong(value.GetLong()));
    else
        return false;
    return true;
}

// Returns 1 when a value was set, 0 when the row is known but the object is of another kind, and
// -1 for an unknown name, on which the caller asserts. The kind is found by dynamic_cast, so a
// null text, image or frame just means "not that kind".
int vpeDialogProperty::ApplyObject(const wxString& name, const wxVariant& value, vpeObject* object)
{
    auto* text = dynamic_cast<vpeObjectText*>(object);
    auto* image = dynamic_cast<vpeObjectImage*>(object);
    auto* frame = dynamic_cast<vpeObjectFrame*>(object);
    if (name == "text_string" || name == "font" || name == "font_color" || name == "font_adjust" ||
        name == "font_orientation")
    {
        if (!text)
            return 0;
        if (name == "text_string")
            text->SetText(value.GetString());
        else if (name == "font")
            text->SetFont(FontOf(value));
        else if (name == "font_color")
        {
            wxColour colour;
            colour << value;
            text->SetFontColor(colour);
        }
        else if (name == "font_adjust")
            text->SetFontAdjust(value.GetLong());
        else
            text->SetFontOrientation(static_cast<float>(value.GetDouble()));
        return 1;
    }
    if (name == "image_file" || name == "image_adjust")
    {
        if (!image)
            return 0;
        if (name == "image_file")
            image->SetImageName(value.GetString());
        else
            image->SetImageAdjust(value.GetLong());
        return 1;
    }
    if (name == "qrcode_string")
    {
        auto* code = dynamic_cast<vpeObjectQRCode*>(object);
        if (!code)
            return 0;
        code->SetText(value.GetString());
        return 1;
    }
    // Checked up front so that the chain below can end in a plain else: with the name in this
    // list, what is left after the seven tests is align_vert. A name added here needs its own
    // branch there, or it would be taken for a vertical alignment.
    static const char* const kFrameRows[] = {"bk_mode",  "bk_color_start", "bk_color_end", "pen_style",
                                             "pen_size", "pen_color",      "align_horz",   "align_vert"};
    if (std::find(std::begin(kFrameRows), std::end(kFrameRows), name) == std::end(kFrameRows))
        return -1;
    if (!frame)
        return 0;
    wxColour colour;
    // Only the colour rows hold a wxColour; the others carry numbers, which must not be extracted
    // as one.
    if (name.Contains("color"))
        colour << value;
    // SetAlign takes both axes in one number, so the axis not edited is read back and joined in.
    // Choosing "Centre" horizontally (256) for an object set to "Bas" (1024) gives (256 & 0x300) |
    // 1024 = 1280. The masks cover the codes of one axis each: 256 + 512 = 0x300 and 1024 + 2048 =
    // 0xC00.
    if (name == "bk_mode")
        frame->SetBkMode(value.GetLong());
    else if (name == "bk_color_start")
        frame->SetBkColorStart(vpeFromColour(colour));
    else if (name == "bk_color_end")
        frame->SetBkColorEnd(vpeFromColour(colour));
    else if (name == "pen_style")
        frame->SetPenStyle(value.GetLong());
    else if (name == "pen_size")
        frame->SetPenSize(value.GetLong());
    else if (name == "pen_color")
        frame->SetPenColor(colour);
    else if (name == "align_horz")
        frame->SetAlign((value.GetLong() & 0x300) | frame->GetAlignVert());
    else
        frame->SetAlign(frame->GetAlignHorz() | (value.GetLong() & 0xC00));
    return 1;
}

// ---------------------------------------------------------------- installation

void vpeDialogProperty::Install()
{
    vpeEditor::PropertyDialogHook::Set(
        [](vpeEditor* parent, const wxString& title, long style, const wxSize& size) -> wxDialog* {
            advContext record;
            record.SetParent(parent).SetLabel(title).SetStyle(style).SetSize(size);
            return new vpeDialogProperty(record);
        });
    vpeFrame::PropertyFillHook::Set([](wxDialog* dialog, vpeEditor* editor, int objectId) {
        auto* property = dynamic_cast<vpeDialogProperty*>(dialog);
        if (!property || !editor)
            return;
        // Comes before the lookup, so the previous object's rows go even when objectId is negative
        // or the object has no matching Fill method; the grid then stays empty.
        property->Clear();
        vpeObject* object = objectId >= 0 ? editor->GetObject(objectId) : nullptr;
        if (auto* text = dynamic_cast<vpeObjectText*>(object))
            property->FillText(text);
        else if (auto* image = dynamic_cast<vpeObjectImage*>(object))
            property->FillImage(image);
        else if (auto* code = dynamic_cast<vpeObjectQRCode*>(object))
            property->FillQRCode(code);
    });
}
