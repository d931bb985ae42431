/*
 * Converts between wxWidgets XML nodes and plain structs for layers, sort keys, fields and layer
 * slots, keeping no state between calls. SaveLayerFile is the one path that writes to disk: it
 * loads the file, trims it, puts the layer in and saves. The other writers edit a tree the caller
 * holds and leave saving to the caller. The key read by ParseSortKey has to be handed back to
 * FormatSortKey, which takes from it what the five slots cannot hold. Nodes belong to their tree,
 * and replacing or removing one deletes it, so node pointers taken before a write may no longer be
 * valid.
 */
#include "vpeReportConfig.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include "advString.h"
#include "advTools.h"
#include "advXmlDocument.h"
#include "luaText.h"
#include "vpeContext.h"

namespace vpeReportConfig
{
const char* const kLayerFileOfficial = "./edition/layer.xml";
// Written as is into personal entries by NewEntry, while EntryKind compares resolved paths, so
// another spelling of the same file is still recognised.
const char* const kLayerFilePersonal = "./edition/layer.perso.xml";

namespace
{
// Looks at direct children only and accepts a null node, so callers can chain it without testing
// the parent first.
wxXmlNode* FirstChildNamed(wxXmlNode* node, const wxString& name)
{
    for (wxXmlNode* child = node ? node->GetChildren() : nullptr; child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == name)
            return child;
    return nullptr;
}

// The first element of that name, depth first from the node.
wxXmlNode* FindElement(wxXmlNode* node, const wxString& name)
{
    // The node's following siblings are searched too, which is what lets the recursive call cover
    // a whole child list from its first node. A null node, such as the root of an empty document,
    // gives null.
    for (; node; node = node->GetNext())
    {
        if (node->GetType() != wxXML_ELEMENT_NODE)
            continue;
        if (node->GetName() == name)
            return node;
        if (wxXmlNode* found = FindElement(node->GetChildren(), name))
            return found;
    }
    return nullptr;
}

wxXmlNode* NewElement(const wxString& name)
{
    return new wxXmlNode(wxXML_ELEMENT_NODE, name);
}

// Replaces `old` by `node` at its place and deletes it.
void ReplaceChild(wxXmlNode* parent, wxXmlNode* old, wxXmlNode* node)
{
    // The new node goes in before the old one is detached, because the old one marks the place.
    // RemoveChild only unlinks, hence the delete, after which the caller must not follow `old` any
    // more.
    parent->InsertChild(node, old);
    parent->RemoveChild(old);
    delete old;
}

// The text of an element that also holds elements, without the spaces
// around it: the writer indents such elements, and what it added would be
// read back and written again, one more line at each save.
void TrimMixedTexts(wxXmlNode* node)
{
    for (; node; node = node->GetNext())
    {
        if (node->GetType() != wxXML_ELEMENT_NODE)
            continue;
        // Elements holding only text keep their spaces, since there they may be part of the value.
        // A text node made only of indentation becomes empty.
        bool elements = false;
        for (wxXmlNode* child = node->GetChildren(); child && !elements; child = child->GetNext())
            elements = child->GetType() == wxXML_ELEMENT_NODE;
        for (wxXmlNode* child = node->GetChildren(); elements && child; child = child->GetNext())
            if (child->GetType() == wxXML_TEXT_NODE)
                child->SetContent(wxString(child->GetContent()).Strip(wxString::both));
        TrimMixedTexts(node->GetChildren());
    }
}

wxString Hundredths(int value)
{
    // The sign is written apart because integer division loses it below one unit: -50 gives
    // magnitude 50, then "-0.50", where -50 / 100 alone would print 0. Working in integers also
    // keeps the locale's decimal comma out.
    const int magnitude = std::abs(value);
    return wxString::Format("%s%d.%02d", value < 0 ? "-" : "", magnitude / 100, magnitude % 100);
}
} // namespace

// ---------------------------------------------------------------- layer references

bool IsLayerReference(const wxString& reference)
{
    if (reference.empty())
        return false;
    for (wxUniChar c : reference)
    {
        // The ranges are spelled out so that the locale has no say: an accented letter is refused
        // even where the system counts it as a letter.
        const auto v = c.GetValue();
        const bool ascii = (v >= 'a' && v <= 'z') || (v >= 'A' && v <= 'Z') || (v >= '0' && v <= '9');
        if (!ascii && v != '_' && v != '-' && v != ' ')
            return false;
    }
    return true;
}

// Different references can meet in one form: "a b" and "a-b" both give "a_b". Applying it twice
// changes nothing more.
wxString NormaliseLayerReference(const wxString& reference)
{
    wxString normal = reference;
    normal.Replace(" ", "_");
    normal.Replace("-", "_");
    return normal;
}

wxString LayerGroup(const wxString& reference)
{
    return "layer_" + NormaliseLayerReference(reference);
}

bool IsSameEditionFile(const wxString& name, const wxString& edition)
{
    wxString path, editionPath;
    // A name that does not resolve equals nothing, not even the same text, because both sides must
    // resolve before the paths are compared.
    return advTools::ResolveEditionFile(name, path) && advTools::ResolveEditionFile(edition, editionPath) &&
           path == editionPath;
}

// ---------------------------------------------------------------- layer files

wxString CentimetrePair(int offset, int size)
{
    return Hundredths(offset) + "cm, " + Hundredths(size) + "cm";
}

wxString ImageLiteral(const wxString& file)
{
    wxString name = file;
    // Done before quoting: afterwards it would also turn the backslashes of the escapes into
    // slashes and break the literal.
    name.Replace("\\", "/");
    return luaText::Quote(name);
}

// Builds the complete "layer" element first, then looks for its place. Each image becomes one
// "matrix" holding a row, a column and a picture, and the tree owns every node once it is
// attached.
void PutLayer(wxXmlDocument& document, const wxString& id, const std::vector<LayerImage>& images)
{
    wxXmlNode* layers = FindElement(document.GetRoot(), "layers");
    if (!layers)
    {
        layers = NewElement("layers");
        document.SetRoot(layers);
    }
    auto* layer = NewElement("layer");
    layer->AddAttribute("id", id);
    for (const LayerImage& image : images)
    {
        auto* matrix = NewElement("matrix");
        auto* row = NewElement("row");
        // The row carries the vertical pair and the column the horizontal one: a rectangle at x
        // 100, y 200, 300 wide and 50 high gives row "2.00cm, 0.50cm" and col "1.00cm, 3.00cm".
        row->AddAttribute("value", CentimetrePair(image.rect.y, image.rect.height));
        auto* col = NewElement("col");
        col->AddAttribute("value", CentimetrePair(image.rect.x, image.rect.width));
        auto* picture = NewElement("image");
        picture->AddAttribute("adjust", vpeContext::ImageAdjustToString(image.adjust));
        // The file name is a text node beside the "background" element, so "image" has mixed
        // content, the case TrimMixedTexts handles when the file is loaded again.
        picture->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxString(), ImageLiteral(image.file)));
        auto* background = NewElement("background");
        background->AddAttribute("mode", vpeContext::BackgroundModeToString(image.backgroundMode));
        picture->AddChild(background);
        matrix->AddChild(row);
        matrix->AddChild(col);
        matrix->AddChild(picture);
        layer->AddChild(matrix);
    }
    for (wxXmlNode* child = layers->GetChildren(); child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == "layer" &&
            advXmlDocument::GetAttribute(child, "id") == id)
        {
            ReplaceChild(layers, child, layer);
            // The loop has to stop here because `child` has just been deleted. Only the first
            // element with this id is replaced.
            return;
        }
    layers->AddChild(layer);
}

bool SaveLayerFile(const wxString& path, const wxString& id, const std::vector<LayerImage>& images, wxString& error)
{
    advXmlDocument document;
    if (wxFileExists(path))
    {
        struct stat st = {};
        // Refuses a file with no write bit for owner, group or others: mode 0444 stops here, 0644
        // goes on. If stat itself fails, the load or the save below reports the trouble.
        if (::stat(path.fn_str(), &st) == 0 && (st.st_mode & 0222) == 0)
        {
            error = "fichier en lecture seule";
            return false;
        }
        // Silences wxWidgets' own messages for the load only, as the reason goes back through
        // `error`. It ends with this block, so the save can still log.
        wxLogNull quiet;
        if (!document.Load(path, "UTF-8"))
        {
            // A file that cannot be read is not replaced by one layer.
            error = "fichier illisible ou mal formé";
            return false;
        }
    }
    // Must come before the save, which indents again. For a file that does not exist yet the root
    // is null and this does nothing.
    TrimMixedTexts(document.GetRoot());
    PutLayer(document, id, images);
    if (!document.SaveFile(path, 2))
    {
        error = "écriture impossible";
        return false;
    }
    return true;
}

// Reads direct children of the root only, whatever the root is called, while PutLayer searches the
// tree for "layers". Ids come back as stored, neither checked nor normalised, and duplicates are
// kept.
wxArrayString LayerReferencesOfFile(const wxString& path)
{
    wxArrayString references;
    if (!wxFileExists(path))
        return references;
    advXmlDocument document;
    wxLogNull quiet;
    if (!document.Load(path, "UTF-8") || !document.GetRoot())
        return references;
    for (wxXmlNode* child = document.GetRoot()->GetChildren(); child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == "layer")
            references.Add(advXmlDocument::GetAttribute(child, "id"));
    return references;
}

// ---------------------------------------------------------------- section flags

bool ReadSectionFlag(const wxXmlNode* report, const wxString& name)
{
    return advXmlDocument::GetAttribute(report, name, "1") != "0";
}

void WriteSectionFlag(wxXmlNode* report, const wxString& name, bool on)
{
    advXmlDocument::SetAttribute(report, name, on ? "1" : "0");
}

// ---------------------------------------------------------------- sort order

SortKey ParseSortKey(const wxString& text)
{
    SortKey key;
    key.text = text;
    if (text.empty())
        return key;
    if (text.StartsWith("(") && text.EndsWith(")"))
    {
        key.expression = true;
        // The whole text, parentheses included, stands in slot 1 and the other four stay empty.
        key.slots[0].column = text;
        return key;
    }
    // The '\0' turns off wxSplit's escape character, so a backslash in a key stays an ordinary
    // character.
    wxArrayString entries = wxSplit(text, ',', '\0');
    for (size_t n = 0; n < entries.size(); ++n)
    {
        const wxString entry = entries[n].Strip(wxString::both);
        if (n >= 5)
        {
            key.rest.push_back(entry);
            continue;
        }
        std::vector<wxString> words;
        for (const wxString& word : wxSplit(entry, ' ', '\0'))
            if (!word.empty())
                words.push_back(word);
        // An empty entry still uses up its position: "a,,b" fills slots 1 and 3. FormatSortKey
        // skips the gap and writes "a Asc, b Asc".
        if (words.empty())
            continue;
        key.slots[n].column = words[0];
        // Only a second word "desc", in any case, means descending. Anything else, or no second
        // word, is ascending.
        key.slots[n].descending = words.size() > 1 && words[1].Lower() == "desc";
    }
    return key;
}

wxString FormatSortKey(const SortKey& read, const SortSlot (&slots)[5], bool slot1Edited)
{
    // A parenthesised key is one expression: cut at its commas it would
    // sort by pieces of it.
    if (read.expression && !slot1Edited)
        return read.text;
    // From here the text is rebuilt: slots {a, descending} and {b, ascending} with a kept entry "f
    // Asc" give "a Desc, b Asc, f Asc". For an expression this point is reached only once slot 1
    // was edited; until then the other slots have no effect.
    wxString key;
    const auto add = [&key](const wxString& entry) {
        if (!key.empty())
            key += ", ";
        key += entry;
    };
    for (const SortSlot& slot : slots)
        if (!slot.column.empty())
            add(slot.column + (slot.descending ? " Desc" : " Asc"));
    for (const wxString& entry : read.rest)
        add(entry);
    return key;
}

wxString ReadSortKey(const wxXmlNode* report)
{
    // The cast only serves FirstChildNamed's signature; the report is not changed.
    return advXmlDocument::GetAttribute(FirstChildNamed(const_cast<wxXmlNode*>(report), "order"), "key");
}

void WriteSortKey(wxXmlNode* report, const wxString& key)
{
    if (!advTools::Assert(report != nullptr))
        return;
    wxXmlNode* order = FirstChildNamed(report, "order");
    if (!order)
    {
        order = NewElement("order");
        report->AddChild(order);
    }
    advXmlDocument::SetAttribute(order, "key", key);
}

// ---------------------------------------------------------------- data fields

bool IsListedField(const wxXmlNode* node)
{
    return node && node->GetType() == wxXML_ELEMENT_NODE && node->GetName() == "text" &&
           advXmlDocument::GetAttribute(node, "config", "1") == "1";
}

// The pointers still belong to the body, and ApplyFields deletes the nodes they point to.
std::vector<wxXmlNode*> ListedFields(wxXmlNode* body)
{
    std::vector<wxXmlNode*> fields;
    for (wxXmlNode* child = body ? body->GetChildren() : nullptr; child; child = child->GetNext())
        if (IsListedField(child))
            fields.push_back(child);
    return fields;
}

// The nodes in `fields` must not be the body's own listed fields: those are deleted one by one
// while later ones are still being copied. Reordering A, B to B, A that way would copy A after its
// deletion.
bool ApplyFields(wxXmlNode* body, const std::vector<const wxXmlNode*>& fields)
{
    if (!advTools::Assert(body != nullptr))
        return false;
    // Collected before any change, so the loop does not walk a child list that it is altering.
    const std::vector<wxXmlNode*> listed = ListedFields(body);
    size_t next = 0;
    wxXmlNode* last = nullptr;
    for (wxXmlNode* old : listed)
    {
        if (next < fields.size())
        {
            // The copy takes attributes and children but no parent or siblings, so it can be
            // inserted at once and the caller keeps its own node.
            last = new wxXmlNode(*fields[next++]);
            ReplaceChild(body, old, last);
        }
        else
        {
            body->RemoveChild(old);
            delete old;
        }
    }
    // With two listed fields and four given, the third and fourth follow the second in order. With
    // none listed, the first goes to the end of the body and the rest follow it.
    for (; next < fields.size(); ++next)
    {
        auto* copy = new wxXmlNode(*fields[next]);
        if (last)
            body->InsertChildAfter(copy, last);
        else
            body->AddChild(copy);
        last = copy;
    }
    // The counts differ when a given field is itself not a listed one, for example with "config"
    // set to "0". The body has already been changed by then.
    return advTools::Assert(ListedFields(body).size() == fields.size());
}

// ---------------------------------------------------------------- a data field's attributes

int FieldInteger(const wxXmlNode* node, const wxString& name, const wxString& def)
{
    // Held in a local because LeadingInt is given a pointer into it.
    const std::string text = advXmlDocument::GetAttribute(node, name, def).utf8_string();
    return luaText::LeadingInt(text.data(), text.size());
}

vpeFont ReadFieldFont(const wxXmlNode* node, const vpeFont& base)
{
    vpeFont font = base;
    wxString text;
    if (node && node->GetAttribute("font_name", &text))
        font.face = text;
    // The attribute is known to exist here, so the empty default is not used; when it is absent
    // the base size stays.
    if (node && node->GetAttribute("font_size", &text))
        font.size = FieldInteger(node, "font_size", wxString());
    if (node && node->GetAttribute("font_weight", &text))
        font.weight = vpeContext::ParseFontWeight(text);
    if (node && node->GetAttribute("font_style", &text))
        font.style = vpeContext::ParseFontStyle(text);
    font.underlined = advXmlDocument::GetAttribute(node, "font_underlined") == "1";
    return font;
}

void WriteFieldFont(wxXmlNode* node, const vpeFont& font)
{
    advXmlDocument::SetAttribute(node, "font_name", font.face);
    advXmlDocument::SetAttribute(node, "font_size", advString::FromInt(font.size));
    advXmlDocument::SetAttribute(node, "font_weight", vpeContext::FontWeightToString(font.weight));
    advXmlDocument::SetAttribute(node, "font_style", vpeContext::FontStyleToString(font.style));
    advXmlDocument::SetAttribute(node, "font_underlined", font.underlined ? "1" : "0");
}

void ReadFieldAlign(const wxXmlNode* node, int& horizontal, int& vertical)
{
    const wxString align = advXmlDocument::GetAttribute(node, "align", "center");
    // Words are searched for anywhere in the text, and the first test wins: "top right" gives 512
    // and 0, plain "center" gives 256 and 2048. The words written by the two functions below read
    // back to the same codes.
    horizontal = align.Contains("left") ? 0 : align.Contains("right") ? 512 : 256;
    vertical = align.Contains("top") ? 0 : align.Contains("bottom") ? 1024 : 2048;
}

wxString HorizontalAlignWord(int code)
{
    // Any code other than 0 and 512 counts as centred.
    return code == 0 ? "left" : code == 512 ? "right" : "center_horizontal";
}

wxString VerticalAlignWord(int code)
{
    return code == 0 ? "top" : code == 1024 ? "bottom" : "center_vertical";
}

// ---------------------------------------------------------------- layer choice

namespace
{
// Which slot list an entry fills: 0 official, 1 personal, -1 none.
int EntryKind(const wxXmlNode* entry)
{
    // An entry without "file" is official, which is why NewEntry writes that attribute for
    // personal entries only.
    const wxString file = advXmlDocument::GetAttribute(entry, "file", kLayerFileOfficial);
    if (IsSameEditionFile(file, kLayerFileOfficial))
        return 0;
    if (IsSameEditionFile(file, kLayerFilePersonal))
        return 1;
    return -1;
}

int ScopeOf(const wxString& page)
{
    // "*", an absent page and any unknown value all mean every page; NewEntry writes "*" for scope
    // 0.
    return page == "1" ? 1 : page == "2" ? 2 : 0;
}

wxXmlNode* NewEntry(const LayerSlot& slot, bool personal)
{
    auto* entry = NewElement("layer");
    entry->AddAttribute("id", slot.reference);
    if (personal)
        entry->AddAttribute("file", kLayerFilePersonal);
    entry->AddAttribute("page", slot.scope == 1 ? "1" : slot.scope == 2 ? "2" : "*");
    return entry;
}
} // namespace

// Each kind has its own counter, so the order official, personal, official fills official 1,
// personal 1 and official 2. WriteLayerSlots counts in the same way, and the two must stay in step
// for a slot to return to the entry it came from.
LayerSlots ReadLayerSlots(const advXmlDocument& settings)
{
    LayerSlots slots;
    size_t counts[2] = {0, 0};
    wxXmlNode* layers = settings.FindNode("main/edition/layers");
    for (wxXmlNode* entry = layers ? layers->GetChildren() : nullptr; entry; entry = entry->GetNext())
    {
        if (entry->GetType() != wxXML_ELEMENT_NODE || entry->GetName() != "layer")
            continue;
        const int kind = EntryKind(entry);
        // A fourth entry of a kind gets no slot, and neither does one naming another file;
        // WriteLayerSlots leaves both alone.
        if (kind < 0 || counts[kind] >= 3)
            continue;
        LayerSlot& slot = (kind == 0 ? slots.official : slots.personal)[counts[kind]++];
        slot.reference = advXmlDocument::GetAttribute(entry, "id");
        slot.scope = ScopeOf(advXmlDocument::GetAttribute(entry, "page"));
    }
    return slots;
}

// Works in two passes, first over the existing entries, then over the slots left. With official
// entries x and y and slots a, empty, c, x becomes a, y is removed and c is inserted after a.
// False does not undo anything: the valid slots are written all the same.
bool WriteLayerSlots(advXmlDocument& settings, const LayerSlots& slots)
{
    wxXmlNode* root = settings.GetRoot();
    if (!advTools::Assert(root != nullptr))
        return false;
    wxXmlNode* layers = settings.FindNode("main/edition/layers");
    if (!layers)
    {
        wxXmlNode* edition = settings.FindNode("main/edition");
        if (!edition)
        {
            edition = NewElement("edition");
            root->AddChild(edition);
        }
        layers = NewElement("layers");
        edition->AddChild(layers);
    }
    bool valid = true;
    // An empty reference is not a refusal but a request to have no entry, so it must not make the
    // answer false.
    const auto refused = [&valid](const LayerSlot& slot) {
        if (slot.reference.empty() || IsLayerReference(slot.reference))
            return false;
        valid = false;
        return true;
    };
    // The entries that fill slots, replaced at their places.
    size_t counts[2] = {0, 0};
    wxXmlNode* lastOfKind[2] = {nullptr, nullptr};
    for (wxXmlNode* entry = layers->GetChildren(); entry;)
    {
        // Taken first, because the entry may be deleted below.
        wxXmlNode* next = entry->GetNext();
        if (entry->GetType() == wxXML_ELEMENT_NODE && entry->GetName() == "layer")
        {
            const int kind = EntryKind(entry);
            if (kind >= 0 && counts[kind] < 3)
            {
                // The counter moves on even when the entry is refused or removed, so the following
                // entries keep their own slots.
                const LayerSlot& slot = (kind == 0 ? slots.official : slots.personal)[counts[kind]++];
                if (refused(slot))
                    lastOfKind[kind] = entry; // kept as it was
                else if (!slot.reference.empty())
                {
                    wxXmlNode* made = NewEntry(slot, kind == 1);
                    ReplaceChild(layers, entry, made);
                    lastOfKind[kind] = made;
                }
                else
                {
                    layers->RemoveChild(entry);
                    delete entry;
                }
            }
        }
        entry = next;
    }
    // Slots beyond the entries there were: after the last entry of their
    // kind, else at the end.
    for (int kind = 0; kind < 2; ++kind)
        for (size_t n = counts[kind]; n < 3; ++n)
        {
            const LayerSlot& slot = (kind == 0 ? slots.official : slots.personal)[n];
            // The empty test comes first, so an unused slot adds nothing and leaves `valid` alone.
            if (slot.reference.empty() || refused(slot))
                continue;
            wxXmlNode* made = NewEntry(slot, kind == 1);
            if (lastOfKind[kind])
                layers->InsertChildAfter(made, lastOfKind[kind]);
            else
                layers->AddChild(made);
            // Moves the mark on so that several new slots of a kind keep their order; without it
            // each would land before the one added just before it.
            lastOfKind[kind] = made;
        }
    return valid;
}
} // namespace vpeReportConfig
