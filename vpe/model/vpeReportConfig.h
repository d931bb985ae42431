// What the preview's layer editor and configuration dialog read and write,
// without any window: layer references and their one normalisation, the
// layer files' "layer" elements, the four section flags of a report
// element, its "order" key split into five slots, the body's data fields and
// the layer choice of the settings ("main/edition/layers") in six slots.
//
// Every writer changes only what it was given: a parenthesised sort key and
// the entries after the fifth are kept, the body's hidden fields and pictures
// stay in place, and settings entries that fill no slot are kept in order.
#pragma once

#include <vector>

#include <wx/arrstr.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "vpeContext.h"

class advXmlDocument;
class wxXmlDocument;
class wxXmlNode;

namespace vpeReportConfig
{
// ---------------------------------------------------------------- layer references
extern const char* const kLayerFileOfficial; // "./edition/layer.xml"
extern const char* const kLayerFilePersonal; // "./edition/layer.perso.xml"

// A layer reference holds letters, digits, '_', '-' and spaces, and at
// least one of them.
bool IsLayerReference(const wxString& reference);
// The one form of a reference used for the edit group, the saved id and the
// report's group: spaces and '-' become '_'.
wxString NormaliseLayerReference(const wxString& reference);
// "layer_" followed by the normalised reference.
wxString LayerGroup(const wxString& reference);
// Whether a layer file name names that edition file (file names compared,
// not texts); false for a name outside the edition folder.
bool IsSameEditionFile(const wxString& name, const wxString& edition);

// ---------------------------------------------------------------- layer files
// One picture of a layer: its rectangle in tenths of a millimetre, its file,
// image adjust and background mode codes.
struct LayerImage
{
    wxRect rect;
    wxString file;
    int adjust = 0;
    int backgroundMode = 'T';
};
// "12.00cm, 1.50cm" for 1200 and 150 tenths, '.' whatever the locale.
wxString CentimetrePair(int offset, int size);
// The picture's file as the Lua string literal a layer file holds: every
// '\' becomes '/', then quotes and control characters are escaped.
wxString ImageLiteral(const wxString& file);
// Puts the layer of that id (normalised by the caller) into the document:
// its earlier "layer" element of that id is replaced in place, or a new one
// appended to the first "layers" element (a new root "layers" when there is
// none); every other node stays as it was.
void PutLayer(wxXmlDocument& document, const wxString& id, const std::vector<LayerImage>& images);
// Reads the file (when it exists), puts the layer and writes the file with
// an indentation of 2. False with the reason when the file cannot be read,
// is read-only or cannot be written.
bool SaveLayerFile(const wxString& path, const wxString& id, const std::vector<LayerImage>& images, wxString& error);
// The "id" of each "layer" child of the file's root, in order; empty when
// the file is missing or unreadable.
wxArrayString LayerReferencesOfFile(const wxString& path);

// ---------------------------------------------------------------- section flags
// "header", "first_header", "label", "footer": on unless exactly "0".
bool ReadSectionFlag(const wxXmlNode* report, const wxString& name);
void WriteSectionFlag(wxXmlNode* report, const wxString& name, bool on);

// ---------------------------------------------------------------- sort order
struct SortSlot
{
    wxString column;
    bool descending = false;
    bool operator==(const SortSlot& other) const { return column == other.column && descending == other.descending; }
};
struct SortKey
{
    SortSlot slots[5];
    // Entries after the fifth, trimmed, as they were.
    std::vector<wxString> rest;
    // The whole text was one parenthesised expression (slot 1).
    bool expression = false;
    wxString text;
};
SortKey ParseSortKey(const wxString& text);
// The key text of the slots: "column Asc|Desc" joined by ", ", the kept
// entries after them. A parenthesised key whose slot 1 the user did not
// edit comes back unchanged.
wxString FormatSortKey(const SortKey& read, const SortSlot (&slots)[5], bool slot1Edited);
// The "key" of the report's "order" child ("" when absent).
wxString ReadSortKey(const wxXmlNode* report);
// Writes the key, appending an empty "order" element when there is none.
void WriteSortKey(wxXmlNode* report, const wxString& key);

// ---------------------------------------------------------------- data fields
// A body's "text" child whose "config" is "1" or absent.
bool IsListedField(const wxXmlNode* node);
std::vector<wxXmlNode*> ListedFields(wxXmlNode* body);
// The listed fields of the body replaced by copies of `fields`, in order,
// at the places of the listed ones (extra ones after the last listed
// field, or at the end); hidden fields and pictures stay where they are.
// False (misuse) without a body.
bool ApplyFields(wxXmlNode* body, const std::vector<const wxXmlNode*>& fields);

// ---------------------------------------------------------------- a data field's attributes
// The integer a field's attribute starts with ("22.5" gives 22), the
// default's when absent.
int FieldInteger(const wxXmlNode* node, const wxString& name, const wxString& def);
// "font_name", "font_size", "font_weight", "font_style" and
// "font_underlined" (only "1" underlines) over the base record, each only
// when present.
vpeFont ReadFieldFont(const wxXmlNode* node, const vpeFont& base);
void WriteFieldFont(wxXmlNode* node, const vpeFont& font);
// The codes shown for "align" (absent reads as "center"): horizontal 0 when
// it holds "left", else 512 with "right", else 256; vertical 0 with "top",
// else 1024 with "bottom", else 2048.
void ReadFieldAlign(const wxXmlNode* node, int& horizontal, int& vertical);
// The one word a chosen code writes: "left", "center_horizontal",
// "right"; "top", "center_vertical", "bottom".
wxString HorizontalAlignWord(int code);
wxString VerticalAlignWord(int code);

// ---------------------------------------------------------------- layer choice
struct LayerSlot
{
    wxString reference;
    int scope = 0; // 0 every page, 1 the first, 2 the second and later
    bool operator==(const LayerSlot& other) const { return reference == other.reference && scope == other.scope; }
};
struct LayerSlots
{
    LayerSlot official[3];
    LayerSlot personal[3];
};
// The slots of "main/edition/layers" (the first three entries of each kind).
LayerSlots ReadLayerSlots(const advXmlDocument& settings);
// Writes the slots: the entries that filled a slot are replaced in place
// (removed when the slot's reference is now empty), further slots are
// appended after the last entry of their kind, every other entry stays in
// order. A slot whose reference is not valid (IsLayerReference) is not
// written, its entry stays as it was, and the answer is false.
bool WriteLayerSlots(advXmlDocument& settings, const LayerSlots& slots);
} // namespace vpeReportConfig
