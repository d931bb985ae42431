// The report configuration data without window: layer references and their
// one normalisation, layer files written in centimetres whatever the locale
// with the picture as an escaped literal and other layers untouched, the
// section flags, the sort key's five slots (a parenthesised key and entries
// after the fifth kept), the data fields written back in place (hidden
// fields and pictures kept) and the six layer slots of the settings (other
// entries kept in order).
#include <sys/stat.h>

#include <clocale>

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "advXmlDocument.h"
#include "luaText.h"
#include "testSupport.h"
#include "testTempFolder.h"
#include "vpeContext.h"
#include "vpeReportConfig.h"

using namespace vpeReportConfig;

namespace
{
const char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The node stays owned by the document passed in, so that document must outlive each use of the
// result. A failed load is recorded but does not stop the helper, and callers use the node
// unchecked, so the text must be well formed.
wxXmlNode* ParseElement(advXmlDocument& document, const wxString& text)
{
    EXPECT_TRUE(document.LoadFromString(kXmlHead + text));
    return document.GetRoot();
}

// The node is copied because SetRoot takes ownership: handing over the original would let this
// local document delete a node that the tested document still owns. The copy carries attributes
// and children but no siblings, so the text covers just this element.
std::string Serialised(const wxXmlNode* node)
{
    wxXmlDocument document;
    document.SetRoot(new wxXmlNode(*node));
    wxStringOutputStream out;
    document.Save(out, wxXML_NO_INDENTATION);
    // Drops the XML declaration line and the final newline, so "<?xml ...?>\n<main/>\n" becomes
    // "<main/>". Saving without indentation keeps the element on one line, which lets the tests
    // compare it with a plain literal.
    return out.GetString().AfterFirst('\n').Strip(wxString::trailing).utf8_string();
}
} // namespace

TEST(VpeReportConfigTest, LayerReferencesHaveOneNormalForm)
{
    struct Case
    {
        const char* reference;
        bool valid;
        // The full group name, "layer_" followed by the normalised reference, where a space or
        // hyphen becomes an underscore. It is null for a refused reference, and the loop then does
        // not ask for a group.
        const char* group;
    };
    const Case cases[] = {
        {"Logo", true, "layer_Logo"},
        {"Mon logo", true, "layer_Mon_logo"},
        {"sponsor-2 b", true, "layer_sponsor_2_b"},
        {"x'); os.exit(); --", false, nullptr},
        {"a\"b", false, nullptr},
        {"", false, nullptr},
        {"caf\xc3\xa9", false, nullptr},
    };
    for (const Case& c : cases)
    {
        // The table holds UTF-8 bytes. Decoding them explicitly makes the last case one accented
        // letter whatever the locale, and it is refused although it is a letter.
        const wxString reference = wxString::FromUTF8(c.reference);
        EXPECT_EQ(IsLayerReference(reference), c.valid) << c.reference;
        if (c.group)
        {
            EXPECT_EQ(LayerGroup(reference), c.group);
        }
    }
    EXPECT_EQ(NormaliseLayerReference("Mon logo"), "Mon_logo");
}

TEST(VpeReportConfigTest, LayerFileInCentimetresWhateverTheLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied at once because setlocale returns a pointer to storage that the next
    // setlocale call may overwrite; restoring from the raw pointer could set the wrong locale.
    const std::string locale = previous ? previous : "C";
    // The French locale may not be installed; the C one then shows the form.
    std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    // The integers are hundredths of a centimetre: 1200 gives 12.00. A comma as decimal separator
    // would be confused with the one between the two values, hence the check under a French
    // locale.
    EXPECT_EQ(CentimetrePair(1200, 150), "12.00cm, 1.50cm");
    EXPECT_EQ(CentimetrePair(250, 400), "2.50cm, 4.00cm");
    EXPECT_EQ(CentimetrePair(1234, 5), "12.34cm, 0.05cm");
    // The sign has to survive although the whole part is zero: -5 divided by 100 as an integer is
    // 0, which alone would print as 0.05.
    EXPECT_EQ(CentimetrePair(-5, 0), "-0.05cm, 0.00cm");
    // Three steps of the literal are checked in turn: backslashes of a path become slashes, a
    // quote inside the name gets a backslash, and a line break becomes the two characters \n so
    // that the literal stays on one line.
    EXPECT_EQ(ImageLiteral("C:\\img\\logo.png"), "'C:/img/logo.png'");
    EXPECT_EQ(ImageLiteral("a'b.png"), "'a\\'b.png'");
    EXPECT_EQ(ImageLiteral("x\ny.png"), "'x\\ny.png'");

    TempFolder folder;
    const wxString path =
        folder.Write("layer.perso.xml", std::string(kXmlHead) + "<layers><!-- kept -->"
                                                                "<layer id=\"Pub\"><matrix/></layer>"
                                                                "<layer id=\"Mon_logo\"><old/></layer>"
                                                                "<layer id=\"Autre\"/></layers>");
    LayerImage image;
    // The rectangle is x 250, y 1200, width 400, height 150. The row element takes y and height
    // and the column element x and width, so the numbers appear in the file in a different order
    // from here.
    image.rect = wxRect(250, 1200, 400, 150);
    image.file = "C:\\img\\logo.png";
    image.adjust = 3;
    image.backgroundMode = 'T';
    wxString error;
    ASSERT_TRUE(SaveLayerFile(path, "Mon_logo", {image}, error)) << error;
    // Just the first save runs under the French locale. The later saves run under the restored one
    // and are compared with the first text byte for byte, so they also show that the locale leaves
    // no trace in the file.
    std::setlocale(LC_NUMERIC, locale.c_str());

    const std::string text = folder.Read("layer.perso.xml");
    // The expected block begins at the tag, without the indentation before it, while its closing
    // tag carries two blanks. The picture literal directly follows its opening tag, adjust 3 reads
    // "best" and mode 'T' reads "transparent".
    const std::string saved = "<layer id=\"Mon_logo\">\n    <matrix>\n      <row value=\"12.00cm, 1.50cm\"/>\n"
                              "      <col value=\"2.50cm, 4.00cm\"/>\n"
                              "      <image adjust=\"best\">'C:/img/logo.png'\n"
                              "        <background mode=\"transparent\"/>\n      </image>\n    </matrix>\n  </layer>";
    EXPECT_NE(text.find(saved), std::string::npos) << text;
    // The other layers and the comment stay, in their order; the old one is gone.
    EXPECT_LT(text.find("id=\"Pub\""), text.find("id=\"Mon_logo\""));
    EXPECT_LT(text.find("id=\"Mon_logo\""), text.find("id=\"Autre\""));
    EXPECT_NE(text.find("<!-- kept -->"), std::string::npos);
    EXPECT_EQ(text.find("<old/>"), std::string::npos);

    // Saved again: the same bytes; another layer saved: this one as it was.
    ASSERT_TRUE(SaveLayerFile(path, "Mon_logo", {image}, error));
    EXPECT_EQ(folder.Read("layer.perso.xml"), text);
    ASSERT_TRUE(SaveLayerFile(path, "Autre", {image}, error));
    EXPECT_NE(folder.Read("layer.perso.xml").find(saved), std::string::npos);
    // An empty picture list writes the layer as an empty element, which is how "Autre" stood after
    // the first save. The file therefore returns to exactly the earlier bytes.
    ASSERT_TRUE(SaveLayerFile(path, "Autre", {}, error));
    EXPECT_EQ(folder.Read("layer.perso.xml"), text);

    // A new file, then a read-only and a malformed one.
    ASSERT_TRUE(SaveLayerFile(folder.File("new.xml"), "L", {}, error));
    // A missing file is not an error when saving: it is created with a "layers" root holding the
    // one layer.
    EXPECT_NE(folder.Read("new.xml").find("<layers>\n  <layer id=\"L\"/>\n</layers>"), std::string::npos);
    ASSERT_EQ(::chmod(path.fn_str(), 0444), 0);
    EXPECT_FALSE(SaveLayerFile(path, "Mon_logo", {}, error));
    EXPECT_EQ(error, "fichier en lecture seule");
    EXPECT_EQ(folder.Read("layer.perso.xml"), text);
    folder.Write("bad.xml", "<layers><layer");
    // A file that cannot be parsed is refused instead of being replaced, since writing a fresh
    // document over it would lose whatever layers it still holds.
    EXPECT_FALSE(SaveLayerFile(folder.File("bad.xml"), "L", {}, error));
    EXPECT_EQ(folder.Read("bad.xml"), "<layers><layer");

    // Reads back the file made by the save above. For a file that does not exist the list is
    // empty, so a caller can offer choices without testing for the file first.
    EXPECT_EQ(LayerReferencesOfFile(folder.File("new.xml")), wxArrayString(1, "L"));
    EXPECT_TRUE(LayerReferencesOfFile(folder.File("missing.xml")).empty());
}

TEST(VpeReportConfigTest, SectionFlags)
{
    advXmlDocument document;
    wxXmlNode* report = ParseElement(document, "<report first_header=\"\" label=\"0\" footer=\"x\"/>");
    // A missing attribute counts as on, and so do an empty value and "x"; of the values tried
    // here, "0" alone turns the section off.
    EXPECT_TRUE(ReadSectionFlag(report, "header"));
    EXPECT_TRUE(ReadSectionFlag(report, "first_header"));
    EXPECT_FALSE(ReadSectionFlag(report, "label"));
    EXPECT_TRUE(ReadSectionFlag(report, "footer"));
    WriteSectionFlag(report, "header", false);
    WriteSectionFlag(report, "label", true);
    // A written flag ends up last: "label" stood before "footer" and is now behind "header".
    // Comparisons of saved reports depend on this attribute order.
    EXPECT_EQ(Serialised(report), "<report first_header=\"\" footer=\"x\" header=\"0\" label=\"1\"/>");
}

TEST(VpeReportConfigTest, SortKeySlots)
{
    SortSlot slots[5];
    slots[0] = {"Rang", false};
    slots[2] = {"Dossard", true};
    // Slot 1 is left empty between two filled ones. It is skipped when the key is built, so no
    // blank entry or double comma appears between "Rang" and "Dossard".
    EXPECT_EQ(FormatSortKey(ParseSortKey(""), slots, true), "Rang Asc, Dossard Desc");

    struct Case
    {
        const char* key;
        const char* column1;
        bool descending1;
        // What comes out when the parsed slots are formatted again unchanged. The direction is
        // always spelled out, so "Rang" becomes "Rang Asc", and it is read whatever its case.
        const char* written;
    };
    // In the long row the slots take A to E, which are rewritten with a direction. "F desc" and
    // "G" have no slot and come back as typed, without a changed spelling or an added "Asc". The
    // commas inside the parentheses do not split that key: it fills slot 1 whole.
    const Case cases[] = {
        {"Nom desc, Rang", "Nom", true, "Nom Desc, Rang Asc"},
        {"  Nom   DESC extra ,Rang", "Nom", true, "Nom Desc, Rang Asc"},
        {"(Clt, Tps)", "(Clt, Tps)", false, "(Clt, Tps)"},
        {"A, B desc, C, D, E, F desc, G", "A", false, "A Asc, B Desc, C Asc, D Asc, E Asc, F desc, G"},
        {"", "", false, ""},
    };
    for (const Case& c : cases)
    {
        const SortKey key = ParseSortKey(c.key);
        EXPECT_EQ(key.slots[0].column, c.column1) << c.key;
        EXPECT_EQ(key.slots[0].descending, c.descending1) << c.key;
        EXPECT_EQ(FormatSortKey(key, key.slots, false), c.written) << c.key;
    }
    // A parenthesised key gives way only when slot 1 is edited.
    const SortKey expression = ParseSortKey("(Clt, Tps)");
    SortSlot edited[5];
    edited[0] = {"Nom", true};
    EXPECT_EQ(FormatSortKey(expression, edited, true), "Nom Desc");
    // The last argument tells whether slot 1 was edited. When it is false the parenthesised key
    // wins over the slots passed in, so changes made elsewhere cannot destroy an expression that
    // the slots are unable to represent.
    EXPECT_EQ(FormatSortKey(expression, edited, false), "(Clt, Tps)");

    advXmlDocument document;
    wxXmlNode* report = ParseElement(document, "<report><body/></report>");
    EXPECT_EQ(ReadSortKey(report), "");
    WriteSortKey(report, "");
    // Writing creates the "order" element when there is none, even for an empty key, and puts it
    // after the existing children.
    EXPECT_EQ(Serialised(report), "<report><body/><order key=\"\"/></report>");
    WriteSortKey(report, "Rang Asc");
    EXPECT_EQ(ReadSortKey(report), "Rang Asc");
}

TEST(VpeReportConfigTest, DataFieldsReplacedInPlace)
{
    advXmlDocument document;
    wxXmlNode* body = ParseElement(document, "<body><row h=\"1\"/><text>$(Nom)</text><text config=\"0\">secret</text>"
                                             "<image>'logo.png'</image><text config=\"1\">$(Rang)</text></body>");
    const std::vector<wxXmlNode*> listed = ListedFields(body);
    // The row, the text with config="0" and the picture are left out; a text without the attribute
    // is listed just like one with "1". The size is asserted because the next lines index both
    // entries.
    ASSERT_EQ(listed.size(), 2u);

    // Moved down, one added: hidden text and picture keep their places.
    wxXmlNode added(wxXML_ELEMENT_NODE, "text");
    std::vector<const wxXmlNode*> fields = {listed[1], listed[0], &added};
    // Copies are handed over because the listed nodes are part of the body being rewritten. The
    // list then keeps pointing at valid nodes while the originals are replaced.
    wxXmlNode rang(*listed[1]), nom(*listed[0]);
    fields = {&rang, &nom, &added};
    ASSERT_TRUE(ApplyFields(body, fields));
    // Traced: the first listed place gets "Rang" and the second gets "Nom". The third field has no
    // place of its own and follows the last one. The hidden text and the picture stay between
    // them, where they were.
    EXPECT_EQ(Serialised(body), "<body><row h=\"1\"/><text config=\"1\">$(Rang)</text><text config=\"0\">secret</text>"
                                "<image>'logo.png'</image><text>$(Nom)</text><text/></body>");
    // All deleted: only the listed ones go.
    ASSERT_TRUE(ApplyFields(body, {}));
    EXPECT_EQ(Serialised(body), "<body><row h=\"1\"/><text config=\"0\">secret</text><image>'logo.png'</image></body>");
    // Counts assertions instead of letting them interrupt the test. A null body is a caller's
    // error: it gives one assertion and a false result.
    AssertCounter asserts;
    EXPECT_FALSE(ApplyFields(nullptr, {}));
    EXPECT_EQ(asserts.Count(), 1);
}

TEST(VpeReportConfigTest, LayerSlotsKeepOtherEntries)
{
    TempFolder folder;
    wxMkdir(folder.File("edition"));
    DataFolder data(folder.path);
    advXmlDocument settings;
    ASSERT_TRUE(settings.LoadFromString(std::string(kXmlHead) +
                                        "<main><edition><layers>"
                                        "<layer id=\"Logo\"/>"
                                        "<layer id=\"Sponsor\" page=\"1\" file=\"edition/layer.xml\"/>"
                                        "<layer id=\"Z\" file=\"./other.xml\"/>"
                                        "<layer id=\"X\" page=\"2\"/>"
                                        "<layer id=\"Perso1\" page=\"2\" file=\"./edition/layer.perso.xml\"/>"
                                        "<layer id=\"Y\" page=\"bad\"/>"
                                        "</layers></edition></main>"));
    // The file attribute decides the kind of slot: none, or "edition/layer.xml" with or without
    // "./", is official; layer.perso.xml is personal; another file belongs to neither. A missing
    // page reads as 0. "Y" comes after the three official slots are filled, so it stays outside
    // them.
    LayerSlots slots = ReadLayerSlots(settings);
    EXPECT_EQ(slots.official[0], (LayerSlot{"Logo", 0}));
    EXPECT_EQ(slots.official[1], (LayerSlot{"Sponsor", 1}));
    EXPECT_EQ(slots.official[2], (LayerSlot{"X", 2}));
    EXPECT_EQ(slots.personal[0], (LayerSlot{"Perso1", 2}));
    EXPECT_EQ(slots.personal[1], (LayerSlot{}));

    // A slot with an empty reference means no layer, whatever its page number. Here this removes
    // "Sponsor", and for the third personal slot it adds nothing.
    slots.official[1] = LayerSlot{"", 1};
    slots.personal[1] = LayerSlot{"Perso 2", 1};
    slots.personal[2] = LayerSlot{"", 2};
    ASSERT_TRUE(WriteLayerSlots(settings, slots));
    // Page 0 is written as "*". "Perso 2" is placed directly after the last personal entry and
    // keeps its blank, so settings hold the reference as typed and not its normalised form. "Z"
    // and "Y" are untouched, including the unreadable page.
    EXPECT_EQ(Serialised(settings.FindNode("main/edition/layers")),
              "<layers><layer id=\"Logo\" page=\"*\"/><layer id=\"Z\" file=\"./other.xml\"/>"
              "<layer id=\"X\" page=\"2\"/>"
              "<layer id=\"Perso1\" file=\"./edition/layer.perso.xml\" page=\"2\"/>"
              "<layer id=\"Perso 2\" file=\"./edition/layer.perso.xml\" page=\"1\"/>"
              "<layer id=\"Y\" page=\"bad\"/></layers>");

    // No node yet: made under main; a bad reference is not written.
    advXmlDocument empty;
    ASSERT_TRUE(empty.LoadFromString(std::string(kXmlHead) + "<main/>"));
    LayerSlots fresh;
    fresh.official[0] = {"x'); os.exit(); --", 0};
    fresh.personal[0] = {"P", 0};
    // The false result reports the refused reference, but the rest is still done: the missing
    // nodes are created and the valid personal slot is written.
    EXPECT_FALSE(WriteLayerSlots(empty, fresh));
    EXPECT_EQ(Serialised(empty.GetRoot()),
              "<main><edition><layers><layer id=\"P\" file=\"./edition/layer.perso.xml\" page=\"*\"/>"
              "</layers></edition></main>");
}

// The picture's literal reads back as the name; what is no literal is refused.
TEST(VpeReportConfigTest, PictureLiteralsReadBack)
{
    for (const char* name : {"logo.png", "a'b.png", "x'); os.exit(); --", "tab\there", "back\\slash", "]]", "\x01"})
    {
        wxString back;
        ASSERT_TRUE(luaText::Unquote(ImageLiteral(name), back)) << name;
        wxString expected(name);
        // The literal turns backslashes into slashes, so the name that comes back differs from the
        // one given in just this respect.
        expected.Replace("\\", "/");
        EXPECT_EQ(back, expected);
    }
    wxString text;
    // Blanks around the literal, double quotes and decimal escapes are accepted too: \065 is
    // character 65, "A".
    EXPECT_TRUE(luaText::Unquote("  \"a\\\"b\\065\"  ", text));
    EXPECT_EQ(text, "a\"bA");
    for (const char* bad : {"x'); os.exit(); --", "'a", "'a'..'b'", "'a\\q'", "'\\300'", "''''", "'a\nb'", "(x)", ""})
    {
        EXPECT_FALSE(luaText::Unquote(bad, text)) << bad;
        // The output still held a value from the successful call above, so this also shows that a
        // refusal empties it. The refused texts include code after the closing quote, a
        // concatenation, an unknown escape, a code above 255 and a raw line break.
        EXPECT_TRUE(text.empty());
    }
}
